// No compression managers: every installation fails.
#include "platform/codec.h"

namespace plat {

bool codec_installvideo(uint32_t, uint32_t, void*) { return false; }
bool codec_removevideo(uint32_t, uint32_t) { return false; }
uintptr_t codec_addaudio(void*, int) { return 0; }
bool codec_removeaudio(uintptr_t) { return false; }

} // namespace plat
