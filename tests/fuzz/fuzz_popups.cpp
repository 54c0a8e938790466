// Popups from arbitrary bytes: a message, the match figures the popups
// print (scores, corners, shots, kick marks, possession, team names) and
// the language strings they format, composed by the popup kind the input
// picks into the popup window and shown through the state machine.  The
// font and sheets come from the generator's writers, once a process (only
// those, not the whole sample set): they have their own fuzz targets.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "7limra/glimrastate.h"
#include "7limra/initgrf.h"
#include "7limra/inithal.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "database/fclg.h"
#include "database/matchside.h"
#include "fuzztemp.h"
#include "match/ref.h"
#include "match/stat.h"
#include "scene/overlay/igpopup.h"
#include "scene/overlay/popkind.h"
#include "scene/overlay/popup.h"
#include "scene/pipeline/r3dmath.h"
#include "scene/textures/dtexture.h"
#include "system/arena.h"
#include "system/matchset.h"
#include "system/settings.h"
#include "win/abort.h"
#include "fuzzmkdata.h"
#include "fuzzquarantine.h"

namespace {

PopupManager* manager;
TeamView teams[2];
PlayerView views[2][SQUAD_MAX];
PlayerStatsView season[2][SQUAD_MAX];
std::vector<char> strings;

void setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    aborthook = [](const char*) { return 0; };
    abortonerror = 0;
    const size_t size = 16 << 20;
    initmemadr(aligned_alloc(64, size), size);
    initrow();
    ARENA_reserve(ARENA_SIZE);
    R3D_initConstants();
    GLIMRA_host = GLIMRA_defaulthost();
    GLIMRA_host.addexitfunc = [](void (*)()) {};
    if (!GLIMRA_setdriver("!GlimraSoftwareR") || !inithal() || !GLIMRA_initgraphics(0, 0, 0))
        abort();
    const std::string dir = fuzztempdir("fuzz-popups");
    if (dir.empty() || !mkfonts(dir) || !mkpopups(dir) || chdir(dir.c_str()) != 0)
        abort();
    gamesettings.popups = 1;
    IGPOPUP_startMatch(0, nullptr);
    manager = POPUP_new();
    if (!manager || !POPUP_create(manager))
        abort();
    DTEX_uploadAll();
    FCLG_reserveIndex(FCLG_STRINGS, 0);
    for (int t = 0; t < 2; ++t) {
        matchteamsetup[t].view = &teams[t];
        for (int i = 0; i < SQUAD_MAX; ++i) {
            matchteamsetup[t].squad[i] = &views[t][i];
            matchteamsetup[t].stats[i] = &season[t][i];
        }
    }
}

// Takes the next n bytes of the input (zeros past its end).
struct Reader {
    const uint8_t* data;
    size_t size, at = 0;
    void take(void* out, size_t n)
    {
        memset(out, 0, n);
        size_t k = at < size ? std::min(n, size - at) : 0;
        if (k)
            memcpy(out, data + at, k);
        at += n;
    }
    template <class T>
    T value()
    {
        T v;
        take(&v, sizeof v);
        return v;
    }
};

} // namespace

// The font and sheets are written once, before the first input, so their
// time never counts against an input's time limit.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzabsolutepaths(argc, argv);
    setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setup();
    if (size > (1 << 16))
        return 0;
    Reader in{data, size};
    IgPopupMessage msg;
    in.take(&msg, sizeof msg);
    matchlog.score[0] = in.value<int32_t>();
    matchlog.score[1] = in.value<int32_t>();
    for (int t = 0; t < 2; ++t) {
        matchlog.teams[t].stats.corners = in.value<uint32_t>();
        matchlog.teams[t].stats.shots = in.value<uint32_t>();
        in.take(teams[t].name, sizeof teams[t].name);
        in.take(shootoutrecord.marks[t], sizeof shootoutrecord.marks[t]);
        matchteamsetup[t].squadSize = in.value<int8_t>();
        for (int i = 0; i < 3; ++i) {
            PlayerRatings* r = stat_ratings(t, i);
            r->possessionTicks = in.value<int32_t>();
            r->possessionTicksExtra = in.value<int32_t>();
        }
    }
    matchsettings.halflength = in.value<int32_t>();

    // The rest: the strings from id 1000 on.
    strings.assign(1000, '\0');
    if (in.at < size)
        strings.insert(strings.end(), data + in.at, data + size);
    FCLG_buildIndex(strings.data(), (uint32_t)strings.size());

    // One popup kind an input, chosen by its last byte (every kind over the
    // inputs), so that thousands of inputs run a minute.  Its message goes
    // through the state machine, which composes it (with the intro strips
    // where the kind has them), uploads and draws it; a kind no message
    // type finds is composed directly.
    Popup* p = manager->popups[size ? data[size - 1] % POPUP_KINDS : 0];
    p->init(manager->font->font, manager->banks[p->style + 1]);
    msg.type = p->type();
    if (POPUP_find(manager, msg.type) != p)
        p->compose(manager->image->window, msg);
    IgPopupQueue& q = igpopupqueue;
    q.count = 1;
    q.messages[0] = msg;
    for (int32_t step = 0; step < 3; ++step) {
        POPUP_update(manager, step);
        POPUP_draw(manager);
    }
    POPUP_advance(manager);
    q.count = 0;
    return 0;
}
