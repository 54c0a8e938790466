// SC08, the line-up before a match: its layout and the strings it shows.
#pragma once
#include <vector>

#include "mkfelayout.h"

MkLayoutFile mklayout_sc08();
std::vector<MkLayoutString> mklayout_sc08strings();
