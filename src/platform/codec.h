// Installable codecs.  This platform has no video or audio compression
// manager, so installing a codec's driver function fails exactly as on a
// system without one; removal of what was never installed does nothing.
#pragma once
#include <cstdint>

namespace plat {

constexpr uint32_t fourcc(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

// A video compressor function driver of the given type and handler.
bool codec_installvideo(uint32_t type, uint32_t handler, void* driverproc);
bool codec_removevideo(uint32_t type, uint32_t handler);

// An audio compression manager function driver; its handle, 0 on failure.
uintptr_t codec_addaudio(void* driverproc, int priority);
bool codec_removeaudio(uintptr_t driver);

} // namespace plat
