// Which presentation backend runs: headless ("null") or a real window ("sdl").
#pragma once

namespace plat {

enum Backend { BACKEND_NULL = 0, BACKEND_SDL = 1 };

// KESTO_VIDEO=null|sdl decides; unset, SDL is used when it was built in and
// a display exists.
Backend videobackend();

// True when the SDL backend was compiled into this build.
bool sdlbuiltin();

} // namespace plat
