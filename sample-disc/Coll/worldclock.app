Sample installer of World Clock (Siena). Not a real program.
