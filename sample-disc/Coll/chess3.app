Sample installer of Chess 3 (Series3, copy in Coll). Not a real program.
