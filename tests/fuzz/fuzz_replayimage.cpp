// Stored replays from arbitrary bytes: an image is refused or played, and
// playing it back and forth across its whole span, with the scene's
// positions, the play time and every actor's pose sampled from the
// generator's motion archive, never reads outside the image, the frames or
// the motion library, whatever descriptor indices its snapshots hold.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "cmn/bigfile.h"
#include "match/mochan.h"
#include "match/mopose.h"
#include "match/motionwriter.h"
#include "scene/replay/replay.h"
#include "fuzzmkdata.h"
#include "mkmotion.h"

namespace {

motest::Library* library = nullptr;

// The generator's archive, made in memory and bound under its own names,
// then the replay on the same arena.  Set up once a process and kept.
void setup()
{
    if (library)
        return;
    const std::vector<uint8_t> bytes = mkmotion_archive();
    const std::string arch(bytes.begin(), bytes.end());
    if (arch.size() < 16)
        abort();
    std::vector<std::string> names;
    for (uint32_t i = 0; i < bigfilecount(arch.data()); ++i) {
        char n[260];
        bigentryname(arch.data(), int(i), n, sizeof n);
        names.push_back(n);
    }
    library = new motest::Library(names, arch);
    if (library->loaded != 1 || !REPLAY_create(0x20000, 0))
        abort();
}

void show()
{
    PitchPoint home[REPLAY_TEAMPLAYERS], away[REPLAY_TEAMPLAYERS], referee, ball;
    float orientation[4];
    int32_t a, b;
    REPLAY_getScene(home, away, &referee, &ball, orientation, &a, &b);
    int32_t ticks, fraction;
    REPLAY_getPlayTime(&ticks, &fraction);
    for (int32_t slot = 0; slot < 23; ++slot) {
        Pose* pose;
        REPLAY_getPose(slot, nullptr, &pose, 0);
    }
}

} // namespace

// The archive is made once, before the first input, so its time never
// counts against an input's time limit.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setup();
    // A copy of exactly the input's size, so reading past it shows.
    std::vector<uint8_t> image(data, data + size);
    const int32_t span = REPLAY_startPlayback(image.data(), uint32_t(size), 7);
    if (span == 0)
        return 0;
    show();
    // Back to the oldest frame in steps of every size (whole frames,
    // fractions, both), then forward again, and back once in a single jump.
    const int32_t amounts[] = {0x10000, 0x6666, 0x18000, 0x3000, 0x40000};
    int i = 0;
    while (REPLAY_stepBack(amounts[i++ % 5]) == 0)
        show();
    show();
    while (REPLAY_stepForward(amounts[i++ % 5]) != 1)
        show();
    show();
    REPLAY_stepBack(span << 16);
    show();
    REPLAY_stepForward(0x8000);
    show();
    REPLAY_stopPlayback(7);
    return 0;
}
