// Any bytes as the two crowd sample archives ("crwd.big" and "como.big",
// the input split where its first byte says): the archive rules (checking,
// counting, picking each reaction type's variants), then the crowd's set-up
// over them with sound beds and a sample bank of our own, every reaction
// and random sample played, the sound run and the crowd freed.  Whatever
// is picked must lie inside the archive.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/aud.h"
#include "audio/audcrowd.h"
#include "cmn/memstd.h"
#include "cmn/ticks.h"
#include "fuzztemp.h"
#include "mix/sndtestdrv.h"
#include "platform/hostfs.h"
#include "audio/crowdfiles.h"
#include "system/matchset.h"

namespace {

bool start()
{
    const std::string folder = fuzztempdir("kesto-fuzz-crowdarchives");
    if (folder.empty() || !plat::host_setcurdir(folder))
        return false;
    plat::host_makefolder("data");
    plat::host_makefolder("data/audio");
    plat::host_makefolder("data/audio/crwd");
    using namespace crowdfiles;
    Bytes beds = bank(2, true), samples = bank(3, false), crd = crowdfile();
    if (!fuzzrewrite("data/audio/crwd/crowd.bnk", beds.data(), beds.size()) ||
        !fuzzrewrite("data/audio/crwd/crowd.crd", crd.data(), crd.size()) ||
        !fuzzrewrite("data/audio/crwd/cmidi.bnk", samples.data(), samples.size()))
        return false;
    initmemdefault();
    sndtestdrv::install();
    return AUD_init() == 1;
}

// The archive rules alone: whatever they give lies inside the image.
void rules(const uint8_t* image, uint32_t size)
{
    if (!AUD_crowdarchiveok(image, size))
        return;
    uint32_t n = AUD_crowdentries(image);
    for (uint32_t k = 0; k < n && k < 64; ++k) {
        const uint8_t* e = nullptr;
        uint32_t bytes = 0;
        if (AUD_crowdentry(image, size, k, &e, &bytes) && (e < image || e + bytes > image + size))
            abort();
    }
    for (int type = 0; type < 16; ++type) {
        for (uint32_t r : {0u, 1u, 7u, 0xFFFFFFFFu}) {
            const uint8_t* e = nullptr;
            uint32_t bytes = 0;
            if (AUD_crowdpick(image, size, type, r, &e, &bytes) && (e < image || e + bytes > image + size))
                abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 18)
        return 0;
    static bool ready = start();
    if (!ready)
        return 0;
    size_t split = 1 + (size - 1) * data[0] / 255;
    std::vector<uint8_t> reactions(data + 1, data + split), randoms(data + split, data + size);
    rules(reactions.data(), uint32_t(reactions.size()));
    rules(randoms.data(), uint32_t(randoms.size()));
    if (!fuzzrewrite("data/audio/crwd/crwd.big", reactions.data(), reactions.size()) ||
        !fuzzrewrite("data/audio/crwd/como.big", randoms.data(), randoms.size()))
        return 0;
    matchsettings.matchtype = 0;
    if (AUD_crowdinit()) {
        AUD_crowdstart(60);
        for (int type = 0; type < 16; ++type) {
            AUD_crowdevent(type, 100);
            AUD_crowdrandomsample(100);
            advanceticks();
            sndtestdrv::run(1, 40);
            AUD_crowdsamplereap();
        }
        sndtestdrv::run(4, 40);
        AUD_crowdfree();
    }
    sndtestdrv::run(1, 40);
    return 0;
}
