// The option screens' layouts (mkfelayout79.cpp): the options menus SC30
// and SC35, the pre-match menu SC21, the friendly set-up SC63, the rules
// SC32 (SC52 inside a match), the game options SC31 (SC51 inside a match)
// and the presentation and audio options SC33, with their strings.
#pragma once
#include <vector>

#include "mkfelayout.h"

std::vector<MkLayoutFile> mklayout_optionfiles();
std::vector<MkLayoutString> mklayout_optionstrings();
