Sample installer of anagram hunt (Siena). Not a real program.
