Sample installer of go moku (Series3). Not a real program.
