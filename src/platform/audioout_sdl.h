// The SDL sound device behind plat::audio_open (platform-internal).
#pragma once
#include <cstdint>

namespace plat {

// A device id, or 0 when SDL is not built in or no device opens.
uint32_t sdlaudio_open(int channels, int rate);
uint32_t sdlaudio_queuedbytes(uint32_t dev);
void sdlaudio_queue(uint32_t dev, const void* data, uint32_t bytes);
void sdlaudio_close(uint32_t dev);

} // namespace plat
