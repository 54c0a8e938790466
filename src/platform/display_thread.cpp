// Per-thread clean-up of the display backend.
#include "platform/display_thread.h"

#ifdef KESTO_HAVE_SDL
#include <SDL.h>
#endif

namespace plat {

void display_threadend()
{
#ifdef KESTO_HAVE_SDL
    SDL_TLSCleanup();
#endif
}

} // namespace plat
