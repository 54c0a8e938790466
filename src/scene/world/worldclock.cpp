// The score board: the team names kept for the match, the clock in display
// time (45 minutes a half, 15 an extra-time period, whatever the real
// length) and the seven boxes drawn from the match log and clock.
#include <cstdio>
#include <cstring>

#include "database/fcdbview.h"
#include "database/fclg.h"
#include "database/matchside.h"
#include "match/match.h"
#include "match/stat.h"
#include "scene/overlay/gamefont.h"
#include "scene/overlay/screenquad.h"
#include "scene/world/world.h"
#include "system/matchset.h"
#include "system/scenesvc.h"

namespace {

constexpr int32_t NAMELEN = 40;
constexpr int32_t ADDEDLABEL = 1152;   // language string of the added-time box
constexpr int32_t ADDEDRUNNING = 4;    // period flag: added time is running
constexpr float NAMESCALE = 0.95f;     // the board's text scale

int32_t homeId = 0;
char homeName[NAMELEN];
char awayName[NAMELEN];
int32_t addedTime = 0;

void copyName(char* out, const MatchTeamSetup& side)
{
    out[0] = 0;
    if (side.view) {
        strncpy(out, side.view->name, NAMELEN - 1);
        out[NAMELEN - 1] = 0;
    }
}

// A box's text, narrowed to fit inside it: a long name, and the clock,
// whose four digits are wider than its box in the game font.
void box(MatchWorld* world, int32_t i, const char* text, int32_t align)
{
    if (world->scoreboard && world->scoreboard[i]) {
        ScreenQuad* q = world->scoreboard[i];
        q->drawWithText(text, WORLD_font(), align, WORLD_nameScale(WORLD_font(), text, q->width));
    }
}

} // namespace

void WORLD_setTeamNames(int32_t home, int32_t away)
{
    (void)away;
    homeId = home;
    copyName(homeName, matchteamsetup[0]);
    copyName(awayName, matchteamsetup[1]);
    WORLD_upperCase(homeName);
    WORLD_upperCase(awayName);
}

int32_t WORLD_clockTime()
{
    const MatchClock& c = matchclock;
    if (c.periodLength == 0)
        return 0;
    const uint32_t ticks = (uint32_t)c.periodSeconds * 60u + (uint32_t)c.clockTicks;
    uint32_t t;
    if (c.periodKind == 2)
        t = ticks * 15u / (uint32_t)c.periodLength;
    else {
        t = ticks * 45u / (uint32_t)c.periodLength;
        if (c.periodKind == 1)
            t += 2700;
    }
    addedTime = 0;
    uint32_t cap = 0;
    switch (c.periodIndex) {
    case 0: cap = 2700; break;
    case 1: cap = 5400; break;
    case 2:
    case 3: cap = 900; break;
    default: return (int32_t)t;
    }
    if (t >= cap) {
        addedTime = (int32_t)(t - cap);
        return (int32_t)cap;
    }
    return (int32_t)t;
}

void WORLD_drawClock(MatchWorld* world)
{
    const int32_t t = WORLD_clockTime();
    if (!sceneoptions.clock)
        return;
    char text[32];
    snprintf(text, sizeof text, "%02d:%02d", t / 60, t % 60);
    box(world, 4, text, GFONT_CENTRE);
    if (matchclock.periodFlags & ADDEDRUNNING) {
        const char* label = FCLG_getString(ADDEDLABEL);
        snprintf(text, sizeof text, "%s", label ? label : "");
        box(world, 5, text, GFONT_CENTRE);
        snprintf(text, sizeof text, "%02d:%02d", addedTime / 60, addedTime % 60);
        box(world, 6, text, GFONT_CENTRE);
    }
}

float WORLD_nameScale(const GameFont* font, const char* text, int32_t boxWidth)
{
    if (!font || !text)
        return NAMESCALE;
    // The text's width is its glyphs' scaled widths and a pixel after each;
    // it keeps two pixels clear at both ends of the box.
    float glyphs = 0, room = (float)boxWidth - 4.0f;
    for (const char* c = text; *c && c - text < GFONT_MAXCHARS; ++c) {
        glyphs += (float)font->glyphs[(uint8_t)*c].width;
        room -= 1.0f;
    }
    if (glyphs * NAMESCALE <= room)
        return NAMESCALE;
    return room > 0 ? room / glyphs : 0.0f;
}

void WORLD_drawScoreboard(MatchWorld* world)
{
    if (sceneoptions.score) {
        const bool training = matchsettings.matchtype == 1;
        char text[16];
        box(world, 0, homeName, GFONT_RIGHT);
        if (!training) {
            snprintf(text, sizeof text, "%d", matchlog.score[0]);
            box(world, 1, text, GFONT_CENTRE);
        }
        box(world, 2, awayName, GFONT_LEFT);
        if (!training) {
            snprintf(text, sizeof text, "%d", matchlog.score[1]);
            box(world, 3, text, GFONT_CENTRE);
        }
    }
    WORLD_drawClock(world);
}

const char* WORLD_homeName()
{
    return homeName;
}

const char* WORLD_awayName()
{
    return awayName;
}

int32_t WORLD_homeId()
{
    return homeId;
}

void WORLD_setHomeId(int32_t id)
{
    homeId = id;
}

int32_t WORLD_addedTime()
{
    return addedTime;
}
