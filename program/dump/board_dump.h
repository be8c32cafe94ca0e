#pragma once
// The state dump's `board` section: the play screen's board as the game holds it (tubes, colours, the
// lifted ball, history top, undos left, deal order). Null when the running screen is not a play screen.

/// Registers the `board` section with the state dump; call once at start-up.
void registerBoardDumpSection();
