// A turning badge file from the input, loaded into a side's badge buffer
// the way the team choice screens load one (a file larger than the buffer
// is not taken) and drawn at every view of both turn tables, at a place
// and a clip rectangle the first knob bytes give, through draw kind 4.
//
// Input: 6 knob bytes, then the badge file.
#include <cstdint>
#include <cstring>

#include "Frontend/feobj.h"
#include "Frontend/screens/teamchoice.h"
#include "fuzzfront.h"

namespace {

TeamChoiceLocals* const locals = new TeamChoiceLocals();
FeObject* const badge = new FeObject();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzfront(96, 64);
    if (size < 6)
        return 0;
    const uint8_t* k = data;
    data += 6, size -= 6;
    teamchoice = locals;
    uint8_t* buffer = locals->badgeBuffers[1];
    locals->badgeShape[0][1] = locals->badgeShape[1][1] = buffer;
    locals->badgeBytes[1] = 0;
    if (size <= TEAMCHOICE_BADGEBYTES) {
        memcpy(buffer, data, size);
        locals->badgeBytes[1] = (uint32_t)size;
    }
    Image32 image = FE_graphics.image;
    image->minx = k[0] % (image->width + 1);
    image->miny = k[1] % (image->height + 1);
    image->maxx = image->minx + k[2] % (image->width - image->minx + 1);
    image->maxy = image->miny + k[3] % (image->height - image->miny + 1);
    badge->f.x = (uint16_t)(k[4] % 128);
    badge->f.y = (uint16_t)(k[5] % 96);
    IMG_fade.blend = k[5];
    for (const char* id : {"BD01", "BD02"}) {
        memcpy(&badge->f.id, id, 4);
        for (int direction : {1, -1}) {
            locals->badgeDirection[0] = locals->badgeDirection[1] = direction;
            for (uint32_t frame = 0; frame < TEAMCHOICE_TURNFRAMES; frame++) {
                locals->badgeFrame[0] = locals->badgeFrame[1] = frame;
                FEOBJ_drawTeamBadge(badge);
            }
        }
    }
    teamchoice = nullptr;
    return 0;
}
