// espeak-ng's library inside mkdata: a server process loads the voice once
// and forks a fresh copy of itself for every text, so each text is spoken
// from the same untouched state, exactly as one run of the espeak-ng
// command speaks it, without paying the command's start-up each time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Starts up to 'servers' servers, before the threads that use them.
void mkespeak_prepare(int servers);
// Ends the idle servers and waits for them (the next text starts anew).
void mkespeak_stopall();
// 1 when mkdata was built with the library and its server runs.
bool mkespeak_available();
// A text (UTF-8) at 22050 Hz in voice "en-gb+m3", pitch 40, amplitude 160,
// 'speed' words a minute; empty without the library or when it fails.
std::vector<int16_t> mkespeak_say(const std::string& text, int speed);
