// Compact competitions from outside: a compact form and the state block
// beside it, as a save slot carries them.  A pair the save file's checks
// let through is rebuilt in either mode (a saved competition, or the one in
// use after a match, abandoned or not) and played for its first turns (a
// short competition to its end), so that thousands of inputs run a minute.
//
// Input: the 1104-byte compact form, the 6484-byte state block, then one
// byte: bit 0 the mode, bit 1 abandoned, bit 2 without the tables.
#include <cstdint>
#include <cstring>
#include <memory>

#include "database/loadsave.h"
#include "database/tourncompact.h"
#include "fuzzclubs.h"

// The turns a competition plays.
constexpr int TURNS = 2;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    static std::unique_ptr<Competition> record(new Competition);
    static std::unique_ptr<SaveImage> image(new SaveImage);
    if (!ready) {
        fuzzclubs::setup();
        ready = true;
    }
    constexpr size_t need = sizeof(CompactCompetition) + sizeof(CompetitionStateBlock) + 1;
    if (size < need)
        return 0;
    SaveImage& img = *image;
    LOADSAVE_defaultImage(&img, 0);
    CupSlot& slot = img.cups[0];
    memcpy(&slot.cup, data, sizeof slot.cup);
    memcpy(&slot.state, data + sizeof slot.cup, sizeof slot.state);
    slot.inUse = 1;
    if (!LOADSAVE_checkImage(&img))
        return 0;
    uint8_t flags = data[need - 1];
    FCDB_clearStats();
    tournstate = slot.state;
    TOURN_setActiveSlot0();
    uint8_t settings[TOURN_SETTINGSBYTES] = {};
    Competition* r = record.get();
    memset(r, 0, sizeof *r);
    if (!TOURN_rebuild(r, &slot.cup, (flags & 4) ? nullptr : settings, sizeof settings, flags & 1, flags & 2))
        return 0;
    fuzzclubs::play(r, TURNS);
    uint8_t again[sizeof(CompactCompetition)];
    TOURN_packCompact(r, again, (flags & 4) ? nullptr : settings, sizeof settings, 1);
    return 0;
}
