// The line-up list the team screens read and edit: the shown team's squad
// as rows of the team manager (the picked players first, from the sheet's
// places), with a backup of the sheet to undo what was not kept.
//
//     TMNG_selectTeam(team, 0);
//     FE_openLineupList();
//     ... TMNG_getPlayerFlags(0, row) ...
//     FE_closeLineupList(0);       // 1 keeps the rows' order as the sheet
#pragma once

// The sheet backed up, the rows built (pitch, squad, left out), no chosen
// row, nothing changed.  The row count.
int FE_openLineupList();
// accept 1: the sheet's places take the players of the sheet rows in their
// present order, and the sheet is committed; any other value puts the
// backup back.  The rows are dropped either way.
void FE_closeLineupList(int accept);
// How many of the entries after the set-piece takers accepting rewrites
// (each non-zero one takes the player at the matching place among the
// last rows of the order); 0 unless the list's screen keeps some.  Never
// more than the sheet has room for.
void FE_setLineupTrailing(int count);
// The sheet rows of the open list (the places the sheet uses).
int FE_lineupSheetRows();
