Sample installer of Word Chain (Siena). Not a real program.
