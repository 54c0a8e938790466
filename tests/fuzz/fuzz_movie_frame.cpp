// Arbitrary bytes decoded as a movie frame (key or predicted, a few frame
// sizes), then converted into small windows in every scale mode.
#include <cstdint>
#include <cstring>
#include <vector>

#include "exactwindow.h"
#include "win/madconv.h"
#include "win/maddec.h"
#include "win/window.h"

// The first three bytes choose the settings and the rest is the frame; one decode then feeds the
// window, overlay and YUY2 conversions.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    int flags = data[0], q = data[1], place = data[2];
    int width = 16 * (1 + (flags >> 1 & 3)), height = 16 * (1 + (flags >> 3 & 3));
    // Two bytes a pixel: 16 by 16 takes 128 words.
    std::vector<uint32_t> ref(width * height / 2), frame(ref.size());
    for (size_t i = 0; i < ref.size(); ++i)
        ref[i] = (uint32_t)(i * 0x01030507u) & 0x7F7F7F7F;
    MAD_decodeframe(data + 3, (uint32_t)(size - 3), flags & 1, q, (flags & 0x20) ? ref.data() : nullptr,
                    frame.data(), width, height, (uint32_t)frame.size() * 4);
    // Each nibble is a signed offset, x from -32 to 28 by 4, y from -16 to 14 by 2: 0xF8 gives
    // -32, -2.
    int x = (int8_t)(place << 4) / 4, y = (int8_t)(place & 0xF0) / 8;
    for (int bpp : {15, 16, 32}) {
        ExactWindow t(40, 24, bpp);
        for (int mode = 0; mode < 4; ++mode)
            MAD_converttoscreen(&t.w, x, y, frame.data(), width, height, mode);
        CURWIND = t.w;
        MAD_overlayconvert(x, y, frame.data(), width, height, flags >> 6);
        // The global copy must not outlive t, which ends with this pass.
        memset(&CURWIND, 0, sizeof CURWIND);
    }
    uint8_t yuy2[8 * 64 / 2 * 4];
    MAD_rowtoyuy2(frame.data(), yuy2, width / 2);
    return 0;
}
