// The team sheet editor's layouts (mkfelayout16.cpp): SC16 (the overview)
// and SC15, SC20, SC18, SC19 (the same screen opening a view at once), the
// view menu, and their strings; its art (mkfeart16.cpp): the pitch
// diagram, the jerseys in two team colours, the level, card and ring
// markers, the row slabs.
#pragma once
#include <vector>

#include "mkfelayout.h"

std::vector<MkLayoutFile> mklayout_teamsheet();
std::vector<MkLayoutString> mklayout_teamsheetstrings();

struct MkFeFile;
// The bank "TS01" of the pictures above.
MkFeFile mkfe_teamsheetart();
