Sample installer of Currency Pad (Series3). Not a real program.
