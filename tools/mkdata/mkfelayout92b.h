// The network lobby SC75 (mkfelayout92b.cpp): the link-type button, the
// machine and match names, the host and leave button, four game or player
// rows, the message box (slot 5), the chat window (slot 16) and the
// keyboard (slot 4); its strings and those of the custom team transfers.
#pragma once
#include <vector>

#include "mkfelayout.h"

std::vector<MkLayoutFile> mklayout_lobbyfiles();
std::vector<MkLayoutString> mklayout_lobbystrings();
