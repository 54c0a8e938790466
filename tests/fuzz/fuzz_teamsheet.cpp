// Team sheets and player views from the database, a save file or the front
// end: whatever their bytes, the match takes the line-up in (shape counts,
// formation index, members and takers limited), changes formation and plays
// on for a few steps without reading outside its records.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "database/invent.h"
#include "database/matchside.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/squad.h"
#include "match/team.h"
#include "mkform.h"
#include "system/matchset.h"

namespace {

// Copies as much of the input as fits over the record; returns what is left.
template <class T>
size_t overlay(T* record, const uint8_t*& data, size_t& size)
{
    size_t n = size < sizeof(T) ? size : sizeof(T);
    memcpy(reinterpret_cast<uint8_t*>(record), data, n);
    data += n;
    size -= n;
    return size;
}

std::vector<uint8_t> tables;
InventedSide sides[2];

}  // namespace

// Set up before the first input, so that the set-up's time never counts
// against an input's time limit.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tables = mkform_archive();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const MatchImage forms{tables.data(), tables.size()}, none{};
    matchsettings = MatchSettings{};
    matchsettings.halflength = 3;
    matchsettings.sprintenergy = 1;
    matchsettings.subsallowed = 3;
    matchsettings.difficulty = 1;
    for (int t = 0; t < 2; t++) {
        INVENT_buildside(&sides[t], t + 1, (uint32_t)(t + 1));
        INVENT_bindside(t, &sides[t]);
    }
    // Team 0's sheet and first players, then a sheet to import.
    overlay(&sides[0].sheet, data, size);
    for (int i = 0; i < SQUAD_MAX && size; i++)
        overlay(&sides[0].players[i], data, size);
    static TeamSheet imported;
    memset(&imported, 0, sizeof imported);
    overlay(&imported, data, size);

    if (!match_init(&forms, &none, &none, 0))
        return 0;
    const PitchPoint stand{2364, 0, 0};
    pitch_setrefpoints(&stand, &stand, &stand, &stand);
    match_start(5);
    match_setschedule(0, 0);
    match_startperiod(0);
    squad_importlineup(&imported, 0);
    squad_setformation(0, size ? data[0] % 4 : 1);
    // A short play: each step is the whole match's tick again.
    for (int i = 0; i < 16; i++)
        match_step(2 << 16, 2 << 16);
    return 0;
}
