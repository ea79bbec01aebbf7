Sample installer of Alarm Pad (Siena). Not a real program.
