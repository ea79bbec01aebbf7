Sample installer of Budget Book (Series3). Not a real program.
