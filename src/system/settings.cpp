// Default settings.
#include "system/settings.h"

#include <cstring>

#include "7limra/inithal.h"
#include "system/cpuinfo.h"
#include "system/matchset.h"

// Owns the one GameSettings object the program shares and fills it in two steps. A static object
// sets the 3D options and the processor record before main; SETUP_defaults later sets the main
// part and the weather tables in matchsettings. The second step leaves the 3D options alone, and a
// field neither step writes, such as linkasked, starts at zero because the object is static.
GameSettings gamesettings;

void SETUP_init3doptions()
{
    GameSettings& s = gamesettings;
    s.card3d = 0;
    memset(s.cardname, 0, sizeof s.cardname);
    memset(s.cardname2, 0, sizeof s.cardname2);
    s.cardtype = CARD_UNKNOWN;
    s.triple = 0;
    s.skydome = 1;
    // There is no Direct3D driver on this platform.
    s.software = GLIMRA_DEFAULTSOFTWARE;
    s.lightmaps = 0;
    s.shadows = 1;
    s.texdetail = 1;
    s.lightmaplevel = 2;
    s.loddist[0] = 300.0f;
    s.loddist[1] = 700.0f;
    s.loddist[2] = 1200.0f;
    s.sideflag = 0;
    s.farlimit = 65536.0f;
}

namespace {
// Relies on gamesettings being defined above it in this file. Only the address of setupcpuinfo is
// taken, so it does not matter whether that object has been filled yet.
struct StaticDefaults {
    StaticDefaults()
    {
        SETUP_init3doptions();
        gamesettings.cpuinfo = &setupcpuinfo;
    }
} staticdefaults;

// N comes from the braced list, so the count cannot disagree with the values copied: the nine drop
// values give a count of 9. Entries past N keep their old contents, and a list that is too long
// fails to compile.
template <size_t N>
void settable(int32_t (&table)[MATCH_WEATHERMAX], int32_t& count, const int32_t (&values)[N])
{
    static_assert(N <= MATCH_WEATHERMAX);
    memcpy(table, values, sizeof values);
    count = (int32_t)N;
}
} // namespace

void SETUP_defaults()
{
    GameSettings& s = gamesettings;
    s.gamemode = GAMEMODE_FE;
    s.displaykind = DISPLAY_NONE;
    s.gamespeed = SPEED_FAST;
    memset(s.stadiumname, 0, sizeof s.stadiumname);
    s.playaudiocd = 0;
    s.stadiumnamed = 0;
    s.cutscenes = 0;
    s.hometeam = 4;
    s.awayteam = 32;
    s.halflength = 3;
    s.refstrictness = 50;
    s.bookings = 1;
    s.offsides = 1;
    s.injuries = 1;
    s.popups = 1;
    s.moviesdisabled = 0;
    s.lightmapson = 1;
    s.replaysdisabled = 0;
    s.pmscale[0] = s.pmscale[1] = s.pmscale[2] = 1.0f;
    s.readpackets = 0;
    s.writepackets = 0;
    s.difficulty = DIFFICULTY_NOVICE;
    s.soundoff = 0;
    s.competition = 5;   // none named: an ordinary match
    s.input = nullptr;
    s.cpuinfo = &setupcpuinfo;

    MatchSettings& m = matchsettings;
    settable(m.ndrops, m.ndropscount, {100, 100, 50, 20, 60, 40, 30, 20, 10});
    settable(m.speeds, m.speedscount, {100, 10, 100, 100, 100, 100, 100});
    settable(m.wetness, m.wetnesscount, {100, 90, 80, 70, 60, 50, 40});
    for (auto& pair : m.wind)
        pair[0] = pair[1] = 50;
    m.windcount = 4;
    m.dayornight = 2;
}

void SETUP_setsoundoff(uint32_t bit)
{
    // Bits only gather here; SETUP_defaults is what clears them, so it must run before the command
    // file is read. The cast drops anything above bit 7.
    gamesettings.soundoff |= (uint8_t)bit;
}

uint32_t SESSION_getreadpackets()
{
    return gamesettings.readpackets;
}

uint32_t SESSION_getwritepackets()
{
    return gamesettings.writepackets;
}

void SESSION_setreadpackets(uint32_t on)
{
    gamesettings.readpackets = on;
}

void SESSION_setwritepackets(uint32_t on)
{
    gamesettings.writepackets = on;
}
