// The cut-scene table from arbitrary bytes: installed, then the all-matching
// query the match session loads by and the situation query of every group
// code, over contexts of every kind of match and both pitch orientations
// (the input's first byte chooses them).  Every listed name must make a
// path inside the data folder.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "match/match.h"
#include "match/pitch.h"
#include "match/stat.h"
#include "match/team.h"
#include "scene/cutscenes/scene.h"
#include "system/matchset.h"

namespace {

void check(const SceneList* list)
{
    if (list->count < 0 || list->count > SCTABLE_MAX)
        abort();
    for (int i = 0; i < list->count; ++i) {
        char path[40];
        if (!SCTABLE_path(list->entries[i], path, sizeof path) || strstr(path, "..") || strchr(path + 11, '\\'))
            abort();
        if (list->tags[i] != list->entries[i]->tag)
            abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> image(data, data + size);
    uint8_t knobs = size ? data[0] : 0;
    SCENE_init();
    matchsettings = MatchSettings{};
    matchsettings.matchtype = knobs & 7;
    matchsettings.compfamily = (knobs >> 3) & 3;
    matchsettings.cup = (knobs >> 5) & 3;
    matchsettings.stagevalue = knobs & 0x80 ? 8 : 1;
    pitchgeom.endPoint[0] = knobs & 0x40 ? PitchPoint{2364, 0, 0} : PitchPoint{-2364, 0, 5000};
    matchstate = MatchState{};
    matchlog.score[0] = knobs & 0xF;
    matchlog.score[1] = knobs >> 4;
    matchstate.scorer = knobs & 1 ? &matchplayers[3] : nullptr;
    SCTABLE_set(image.data(), image.size());
    int32_t code;
    check(SCENE_chooseFiles(&code, SCENE_ALLFILES));
    check(SCENE_chooseFiles(&code, SCENE_COREFILES));
    for (int c = 16; c <= 288; c += 16) {
        check(SCENE_chooseFiles(&code, c));
        check(SCENE_chooseFiles(&code, SCENE_CHOSENFILE));
        if (code != c)
            abort();
    }
    return 0;
}
