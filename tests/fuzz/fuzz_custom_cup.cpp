// Custom cups from the user's settings: any eight setting bytes and team
// ids make a cup (or are refused), which is played for its first six
// turns: a short cup ends in them, and a long league's every further round
// is the same code again (a whole league was a second an input).
//
// Input: the eight settings, one byte of user teams (low two bits + 1),
// then up to 32 team ids as 16-bit little-endian words.
#include <cstdint>
#include <cstring>
#include <memory>

#include "database/tourncustom.h"
#include "fuzzclubs.h"

namespace {

constexpr int TURNS = 6;

} // namespace

// Set up before the first input, so that the set-up's time never counts
// against an input's time limit.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzclubs::setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<Competition> record(new Competition);
    if (size < 9)
        return 0;
    FCDB_clearStats();
    memset(&tournstate, 0, sizeof tournstate);
    tournstate.injuryOption = 2;
    tournstate.suspensionOption = 1;
    TOURN_setActiveSlot0();
    CompetitionSetup s{};
    s.kind = 22;
    memcpy(s.customSettings, data, 8);
    int n = 0;
    for (size_t at = 9; at + 1 < size && n < 32; at += 2)
        s.customTeams[n++] = (uint16_t)(data[at] | data[at + 1] << 8);
    s.userCount = (uint8_t)((data[8] & 3) + 1);
    for (int i = 0; i < s.userCount; i++)
        s.userTeams[i] = s.customTeams[i];
    for (int i = 0; i < 6; i++)
        s.seeds[i] = (uint32_t)data[i] * 0x01010101u + (uint32_t)i;
    uint32_t words[2048];
    TOURN_customCupStream(s.customSettings, words, 2048);
    Competition* r = record.get();
    memset(r, 0, sizeof *r);
    if (!TOURN_create(r, &s))
        return 0;
    fuzzclubs::play(r, TURNS);
    TOURN_getWinner(r, 0);
    return 0;
}
