// The custom teams' screens and the credits (mkfelayout91.cpp): the custom
// teams and export SC37, the custom team editor SC34, the custom teams menu
// SC76, the import SC38 and the credits SC77, their strings, and the
// credits' text "dataingame\credits.txt".
#pragma once
#include <string>
#include <vector>

#include "mkfelayout.h"

std::vector<MkLayoutFile> mklayout_customfiles();
std::vector<MkLayoutString> mklayout_customstrings();
// The credits' text: role headings in upper case, names in mixed case,
// CR LF lines.
std::string mkcredits_text();
