// The user record.
#include "Frontend/screens/fesc24.h"

#include <cstdio>
#include <cstring>

#include "Frontend/febase.h"
#include "Frontend/fekeyb.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/feprofile.h"
#include "Frontend/fescreen.h"
#include "Frontend/feshape.h"
#include "Frontend/festate.h"
#include "Frontend/feuser.h"
#include "Frontend/screens/fesc28.h"
#include "cmn/fixmath.h"
#include "database/profile.h"
#include "database/tmng.h"

namespace {

// Fills one page with the career figures of a user and lets the user panel change whose profile is
// shown. FESC24 takes the screen's messages and keeps a block of locals; enter picks the first
// used profile, and fill turns that profile into texts for the named objects. The formatted texts
// live in the locals because SC28_setText stores the pointer and copies nothing. A new choice sets
// L->shown and then calls fill again. The SC24_ formatters need no locals and write only to the
// buffer they are given.
constexpr int HONOURS = 5;
// Trophy line s has controller slot 11 + s, so the five lines take slots 11 to 15.
constexpr int FIRSTHONOURSLOT = 11;

struct Locals {
    uint16_t used;
    int32_t shown;
    // The slot on show when the panel was opened, put back if the choice is cancelled.
    int32_t kept;
    // Twelve buffers, exactly used up by fill: ten plain counts, the win percentage at index 10
    // and the biggest win's score at index 11.
    char numbers[12][16];
    char fastest[2][32];
    char longest[2][32];
    char best[2][32];
    char time[8];
    char distance[12];
    char minutes[16];
    char honours[HONOURS][8];
};
Locals* L;

constexpr uint32_t BT01 = FEOBJ_id("BT01"), BT02 = FEOBJ_id("BT02");
const FeIconEntry FRIENDLYICONS[] = {{BT01, FEOBJ_id("BT29"), 0xBB, nullptr}, {}};
const FeIconEntry OTHERICONS[] = {{BT01, FEOBJ_id("BT32"), 0xBB, nullptr}, {}};
const FeIconTable FRIENDLYTABLE = {{0, 0, BT02, BT01}, FRIENDLYICONS};
const FeIconTable OTHERTABLE = {{0, 0, BT02, BT01}, OTHERICONS};

const FeIconTable* table()
{
    return FE_getGameMode() == GAMEMODE_FRIENDLY ? &FRIENDLYTABLE : &OTHERTABLE;
}

void text(const char* name, const char* value)
{
    SC28_setText(FEOBJ_findObject(FE_makeId(name)), value);
}

// The buffer must hold 16 bytes and last as long as the object shows it.
void number(const char* name, char* buffer, int value)
{
    snprintf(buffer, 16, "%d", value);
    text(name, buffer);
}

// Stops after 31 characters, so even a name field without a terminator ends inside the 32-byte
// buffer.
void team(char* out, const char* name)
{
    snprintf(out, 32, "%.31s", name);
}

// Several objects may carry the same slot, so the walk goes on after a match.
void slotalpha(int slot, int alpha)
{
    for (FeObject* o = FEOBJ_first(); o; o = FEOBJ_next(o))
        if (o->f.controllerSlot == slot) {
            o->f.alpha = (uint16_t)alpha;
            FEOBJ_setRedraw(o);
        }
}

// Packs the trophies won into the upper lines and skips kinds with a count of zero. With counts 2,
// 0, 1, 0, 0 the first line shows text 102 and "2", the second text 104 and "1", and the other
// three are blanked and stay dim.
void honours(int n)
{
    static const char* const LINES[HONOURS] = {"pg01", "eu01", "wc01", "wl01", "df01"};
    const int counts[HONOURS] = {PROFILE_getLeagueTitles(0, n), PROFILE_getKnockout32Wins(0, n),
                                 PROFILE_getKind17Wins(0, n), PROFILE_getKnockout8Wins(0, n),
                                 PROFILE_getSingleFinalWins(0, n)};
    // Dims the five lines first; the loop below brightens just the ones it fills.
    for (int s = 0; s < HONOURS; s++)
        slotalpha(FIRSTHONOURSLOT + s, 130);
    int line = 0;
    for (int h = 0; h < HONOURS; h++) {
        if (!counts[h])
            continue;
        if (FeObject* o = FEOBJ_findObject(FE_makeId(LINES[line]))) {
            // Drops the empty literal an earlier pass may have left on this line, so that the text
            // id can show.
            o->literalText = nullptr;
            o->f.textId = (uint16_t)(102 + h);
            FEOBJ_setRedraw(o);
        }
        snprintf(L->honours[line], sizeof L->honours[line], "%d", counts[h]);
        SC28_setText(SC28_numbered("PR", 12 + line), L->honours[line]);
        slotalpha(FIRSTHONOURSLOT + line, 255);
        line++;
    }
    for (; line < HONOURS; line++) {
        text(LINES[line], "");
        if (FeObject* c = SC28_numbered("PR", 12 + line))
            SC28_setText(c, "");
    }
}

void fill()
{
    // Stands in when the slot has no profile, so the figures come out as zeros and blanks.
    static const UserProfile none{};
    const UserProfile* p = FE_getUserProfile(0, L->shown);
    if (!p)
        p = &none;
    text("BT02", p->name[0] ? p->name : "");
    const int drawn = p->played - p->won - p->lost;
    const struct {
        const char* name;
        int value;
    } counts[] = {{"PR00", p->played},  {"PR01", p->won},          {"PR02", drawn},       {"PR03", p->lost},
                  {"PR05", p->goalsFor}, {"PR06", p->goalsAgainst}, {"PR07", p->cleanSheets},
                  {"pi02", p->reds},     {"yw02", p->yellows},      {"bk01", p->tally}};
    int k = 0;
    for (const auto& c : counts)
        number(c.name, L->numbers[k++], c.value);
    // k is 10 here, after the ten counts. The division drops the fraction, so 7 wins in 9 matches
    // give 77; no matches give 0 instead of a division by zero.
    snprintf(L->numbers[k], sizeof L->numbers[k], "%d\xA3", p->played ? p->won * 100 / p->played : 0);
    text("PR04", L->numbers[k]);
    SC24_goalTime(L->time, sizeof L->time, p->fastestGoal);
    text("PR08", L->time);
    // Zero means there is no such goal; scorer and team are then blanked whatever the name fields
    // hold.
    const int hasfast = p->fastestGoal != 0, haslong = p->longestGoal != 0;
    SC24_scorer(L->fastest[0], 32, p->fastestInitial, hasfast ? p->fastestSurname : "", sizeof p->fastestSurname);
    team(L->fastest[1], hasfast ? p->fastestTeam : "");
    text("tm00", L->fastest[0]);
    text("tm01", L->fastest[1]);
    SC24_distance(L->distance, sizeof L->distance, p->longestGoal, FE_language == FE_LANGUAGE_GERMAN);
    text("PR09", L->distance);
    SC24_scorer(L->longest[0], 32, p->longestInitial, haslong ? p->longestSurname : "", sizeof p->longestSurname);
    team(L->longest[1], haslong ? p->longestTeam : "");
    text("tm05", L->longest[0]);
    text("tm02", L->longest[1]);
    team(L->best[0], p->bestHomeTeam);
    team(L->best[1], p->bestAwayTeam);
    // Either team name is enough for a biggest win to count as present; without one the score
    // reads 0-0.
    const int haswin = L->best[0][0] || L->best[1][0];
    snprintf(L->numbers[k + 1], sizeof L->numbers[k + 1], "%d-%d", haswin ? p->bestHomeGoals : 0,
             haswin ? p->bestAwayGoals : 0);
    text("PR10", L->numbers[k + 1]);
    text("tm03", L->best[0]);
    text("tm04", L->best[1]);
    SC24_minutes(L->minutes, sizeof L->minutes, p->minutes);
    text("PR11", L->minutes);
    honours(L->shown);
}

void firstused()
{
    // A negative result means that no profile is used, and slot 0 is shown.
    const int first = FE_firstUsedProfile(0);
    L->shown = first < 0 ? 0 : first;
}

void enter(ScreenState* screen, int message, uint32_t parameter)
{
    FE_initKeyboardKeys();
    FE_setHighlight(screen, BT01);
    FE_screenInit(screen, message, parameter, table());
    // Back to the competition's user teams; the main menu would end it.
    if (FeObject* back = FEOBJ_findObject(BT01); back && FE_getGameMode() != GAMEMODE_FRIENDLY)
        back->f.gotoId = FE_makeId(strcmp(screen->previousName, "SC59") == 0 ? "SC59" : "SC58");
    FE_setTeamBadges(-1, -1);
    TMNG_open(TMNG_NOPLAYER);
    L->used = (uint16_t)FE_usedProfiles(0);
    firstused();
    fill();
}

} // namespace

void SC24_goalTime(char* out, int size, int seconds)
{
    // 125 seconds give "2:05".
    if (seconds <= 0)
        snprintf(out, (size_t)size, "0:00");
    else
        snprintf(out, (size_t)size, "%d:%02d", seconds / 60, seconds % 60);
}

void SC24_minutes(char* out, int size, uint32_t minutes)
{
    // 605 minutes give "10:05"; the hours do not wrap at 24.
    snprintf(out, (size_t)size, "%u:%02u", minutes / 60, minutes % 60);
}

void SC24_distance(char* out, int size, int yards, int german)
{
    // yards is a plain integer, so multiplying by the 16.16 factor gives whole metres directly: 30
    // yards become 27.
    if (german)
        snprintf(out, (size_t)size, "%d MTR", (int)fixmul(yards, 0xE9FB));
    else
        snprintf(out, (size_t)size, "%d YDS", yards);
}

// surnameSize limits the read, so the surname field may be full and lack a terminator. The empty
// case writes one byte, so size must be at least 1.
void SC24_scorer(char* out, int size, char initial, const char* surname, int surnameSize)
{
    if (!surname[0])
        out[0] = 0;
    else if (initial && initial != ' ')
        snprintf(out, (size_t)size, "%c.%.*s", initial, surnameSize, surname);
    else
        snprintf(out, (size_t)size, "%.*s", surnameSize, surname);
}

int SC24_shownSlot()
{
    return L ? L->shown : -1;
}

int FESC24(ScreenState* screen, int message, uint32_t parameter)
{
    // A quit purges without an exit, and the team manager's block lies in
    // the run's memory.
    if (message == FEMSG_EXIT || message == FEMSG_PURGE)
        TMNG_close();
    // The pointer is renewed on each message and may be null; entry then still sets up the screen,
    // and other messages get the default handling.
    L = (Locals*)FE_screenBlock(L, "FESC24 Locals", (int)sizeof(Locals), message);
    if (message == FEMSG_PRE_ENTER) {
        if (L)
            enter(screen, message, parameter);
        else
            FE_screenInit(screen, message, parameter, table());
        return 0;
    }
    if (!L)
        return FE_screenDefault(screen, message, parameter);
    switch (message) {
    case FEMSG_TICK_SCREEN:
        if (FE_getUserPanelState() != FE_PANELCLOSED)
            FE_userPanelTick();
        break;
    case FEMSG_BUTTON_SELECTED:
        if (parameter == BT02) {
            FE_openUserPanelHere();
            L->kept = L->shown;
        }
        break;
    case FEMSG_POPUP_OPTION1:
        // The parameter is compared as a profile slot: the page falls back to the first used
        // profile only if the slot on show is meant.
        if ((int32_t)parameter == L->shown) {
            firstused();
            fill();
        }
        break;
    case FEMSG_POPUP_OPTION2:
        // Values 4 to 7 mean slots 0 to 3, so 6 shows slot 2; other values change nothing.
        if (parameter >= 4 && parameter <= 7) {
            L->shown = (int32_t)parameter - 4;
            fill();
        }
        break;
    case FEMSG_MENU_CHANGE_RIGHT:
        if (parameter == BT01)
            FE_playArrow(FEOBJ_id("AR01"));
        break;
    case FEMSG_BUTTON_CANCEL:
        // Goes back to the slot kept when BT02 opened the panel.
        if (parameter == BT02) {
            L->shown = L->kept;
            fill();
        }
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
