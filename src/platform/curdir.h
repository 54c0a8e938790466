// The current directory's health.
#pragma once

namespace plat {

// Makes the current directory current again; false when it can no longer
// be reached (removed, unmounted, or its medium is gone).
bool current_drive_ready();

} // namespace plat
