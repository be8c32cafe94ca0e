#pragma once
// The state dump's `board` section: the play screen's board as the game holds it (tubes, colours, the
// lifted ball, history top, undos left, deal order), and the `hint` section: the move the hint marks, as
// [from, to] tube numbers. Each is null when the running screen is not a play screen (or marks no hint).

/// Registers the `board` and `hint` sections with the state dump; call once at start-up.
void registerBoardDumpSection();
