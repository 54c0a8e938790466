// For threads that call the display from outside the backend's own threads.
#pragma once

namespace plat {

// Frees what the display backend kept for the calling thread (SDL keeps
// per-thread error text); call last thing on a thread that used it.
void display_threadend();

} // namespace plat
