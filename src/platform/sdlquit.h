// Letting go of SDL, for the SDL backends only.
#pragma once
#include <SDL.h>

namespace plat {

// Quits the subsystems; the last backend out lets SDL go entirely, with
// what it keeps beside them (its D-Bus connection, for one).
inline void sdl_quitsubsystem(Uint32 flags)
{
    SDL_QuitSubSystem(flags);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

} // namespace plat
