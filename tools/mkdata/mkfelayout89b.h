// A season's squad screens (mkfelayout89b.cpp): player development SC11
// and transfers SC12, and their strings.
#pragma once
#include <vector>

#include "mkfelayout.h"

std::vector<MkLayoutFile> mklayout_squadfiles();
std::vector<MkLayoutString> mklayout_squadstrings();
