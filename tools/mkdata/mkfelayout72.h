// The screens after a match (mkfelayout72.cpp): the match awards SC72 and
// the last match statistics SC22 (teams) and SC23 (players), with their
// strings.
#pragma once
#include <vector>

#include "mkfelayout.h"

std::vector<MkLayoutFile> mklayout_afterfiles();
std::vector<MkLayoutString> mklayout_afterstrings();
