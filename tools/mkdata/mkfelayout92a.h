// The cable and modem link screens (mkfelayout92a.cpp): SC73 and SC74 with
// the message box (slot 5), the modem's idle and connected panels (slots 8
// and 9), the chat window (slot 16) and the keyboard (slot 4), and their
// strings.
#pragma once
#include <vector>

#include "mkfelayout.h"

std::vector<MkLayoutFile> mklayout_linkfiles();
std::vector<MkLayoutString> mklayout_linkstrings();
