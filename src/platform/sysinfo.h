// What the game's start-up asks of the system: how much memory it could
// still hand out, and the screen saver kept off while the game runs.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

// Bytes the system could still give this process: MemAvailable plus
// SwapFree of /proc/meminfo (0 when it cannot be read).
uint64_t freememory();
// Tests: the answer freememory gives from now on; UINT64_MAX reads the
// system again.
void setfreememory(uint64_t bytes);
// The sum above from the text of /proc/meminfo (values in kB).
uint64_t meminfo_free(const std::string& text);

// The screen-saver-running flag: set, the system's screen saver stays off
// (SDL_DisableScreenSaver when a real window may be shown; a flag of the
// process headless).
void setscreensaverrunning(bool on);
bool screensaverrunning();

} // namespace plat
