Sample installer of Reversi Duel (Series3). Not a real program.
