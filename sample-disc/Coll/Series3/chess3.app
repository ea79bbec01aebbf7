Sample installer of Chess 3 (Series3, copy in Coll\Series3). Not a real program.
