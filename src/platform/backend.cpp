// Backend choice.
#include "platform/backend.h"

#include <cstdlib>
#include <cstring>

namespace plat {

// Picks a headless or an SDL backend from the build, KESTO_VIDEO and the display variables.
bool sdlbuiltin()
{
#ifdef KESTO_HAVE_SDL
    return true;
#else
    return false;
#endif
}

Backend videobackend()
{
    const char* v = getenv("KESTO_VIDEO");
    if (v && strcmp(v, "null") == 0)
        return BACKEND_NULL;
    if (!sdlbuiltin())
        return BACKEND_NULL;
    // An explicit "sdl" needs no display variable, but the build check above still comes first.
    if (v && strcmp(v, "sdl") == 0)
        return BACKEND_SDL;
    const char* x = getenv("DISPLAY");
    const char* w = getenv("WAYLAND_DISPLAY");
    return ((x && *x) || (w && *w)) ? BACKEND_SDL : BACKEND_NULL;
}

} // namespace plat
