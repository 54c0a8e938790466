// The SDL sound device: frames are queued and the device pulls them.
#include "platform/audioout_sdl.h"

#ifdef KESTO_HAVE_SDL
#include "platform/sdlquit.h"

#include <SDL.h>
#endif

namespace plat {

#ifdef KESTO_HAVE_SDL

// Plays sound through an SDL queue: sdlaudio_open starts the audio subsystem and a device, the
// queue calls feed and measure it, and sdlaudio_close undoes both steps. Without SDL in the build,
// empty versions take their place.
uint32_t sdlaudio_open(int channels, int rate)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    SDL_AudioSpec want{}, have{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = uint8_t(channels);
    want.samples = 512;
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!dev) {
        // Balances the init above, as a caller that gets 0 has nothing to close.
        sdl_quitsubsystem(SDL_INIT_AUDIO);
        return 0;
    }
    // SDL opens a device paused; without this call the queue would never drain.
    SDL_PauseAudioDevice(dev, 0);
    return dev;
}

uint32_t sdlaudio_queuedbytes(uint32_t dev)
{
    return SDL_GetQueuedAudioSize(dev);
}

void sdlaudio_queue(uint32_t dev, const void* data, uint32_t bytes)
{
    SDL_QueueAudio(dev, data, bytes);
}

void sdlaudio_close(uint32_t dev)
{
    // The device goes before the subsystem it runs on.
    SDL_CloseAudioDevice(dev);
    sdl_quitsubsystem(SDL_INIT_AUDIO);
}

#else

uint32_t sdlaudio_open(int, int) { return 0; }
uint32_t sdlaudio_queuedbytes(uint32_t) { return 0; }
void sdlaudio_queue(uint32_t, const void*, uint32_t) {}
void sdlaudio_close(uint32_t) {}

#endif

} // namespace plat
