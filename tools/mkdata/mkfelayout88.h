// The season lists' layouts (mkfelayout88.cpp): the fixtures and results
// SC10, the league tables SC09, a user team's calendar SC26 and the season
// review SC65, and their strings (months, weekdays, positions, labels).
#pragma once
#include <vector>

#include "mkfelayout.h"

std::vector<MkLayoutFile> mklayout_seasonlistfiles();
std::vector<MkLayoutString> mklayout_seasonliststrings();
