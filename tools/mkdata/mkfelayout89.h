// The competition's statistics screens (mkfelayout89.cpp): the player
// lists SC28 and SC61, the team list SC29, the team and player profiles
// SC42 and SC43, a user team's season record SC60 and the user record
// SC24; their strings, and the lists' column, marker and level shapes.
#pragma once
#include <vector>

#include "mkfelayout.h"

std::vector<MkLayoutFile> mklayout_statsfiles();
std::vector<MkLayoutString> mklayout_statsstrings();
