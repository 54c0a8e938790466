// What the season lists share.
#include "Frontend/screens/seasonlist.h"

#include <cstdarg>
#include <cstdio>

#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesetup.h"
#include "Frontend/festate.h"
#include "database/loadsave.h"
#include "database/season.h"

namespace {

// Season list screens call these helpers to show, hide and fill objects they know by id. Text is
// formatted at the cursor of the season's text buffer, the cursor moves on, and the object is
// handed the resulting pointer and marked for redraw. Ids with no object are skipped where an
// object is filled. The running or chosen game mode decides the competition name and which hub the
// player returns to.
enum : int { STR_WEEKDAY0 = 144, STR_SUNDAY = 151, STR_MONTH0 = 152 };

} // namespace

uint32_t SEASONLIST_id(const char* prefix, int n)
{
    char name[8];
    snprintf(name, sizeof name, "%.2s%02d", prefix, n);
    return FE_makeId(name);
}

void SEASONLIST_entryLook(int chooser, uint32_t line0, uint32_t line2, uint32_t arrow0, uint32_t arrow2)
{
    SEASONLIST_show(chooser ? line0 : line2, 0);
    SEASONLIST_show(chooser ? arrow0 : arrow2, 0);
    if (FeObject* plate = FEOBJ_findObject(chooser ? FEOBJ_id("ML01") : FEOBJ_id("MR01"))) {
        plate->f.shape = FEOBJ_id("CR00");
        plate->f.flip = chooser ? 2 : 0;
        FEOBJ_setRedraw(plate);
    }
}

void SEASONLIST_hideBadges()
{
    SEASONLIST_show(FEOBJ_id("BBG1"), 0);
    SEASONLIST_show(FEOBJ_id("BBG2"), 0);
}

int SEASONLIST_isUser(int team)
{
    const int n = SEASON_getUserTeamCount();
    // The second bound keeps the loop inside the ids array if the count is ever larger than it.
    for (int i = 0; i < n && i < TOURN_SEASONUSERS; i++)
        if (seasonusers.ids[i] == team)
            return 1;
    return 0;
}

const char* SEASONLIST_text(const char* format, ...)
{
    // The start is taken before SEASON_textNext moves the cursor, and it is what the caller gets
    // back. Text longer than the room is cut but still terminated.
    char* at = SEASON_textCursor();
    const int room = SEASON_textRoom();
    if (!at || room < 1)
        return "";
    va_list args;
    va_start(args, format);
    vsnprintf(at, (size_t)room, format, args);
    va_end(args);
    SEASON_textNext();
    return at;
}

void SEASONLIST_setText(uint32_t id, const char* text)
{
    if (FeObject* o = FEOBJ_findObject(id)) {
        o->literalText = text;
        FEOBJ_setRedraw(o);
    }
}

void SEASONLIST_teamName(uint32_t id, int team)
{
    FeObject* o = FEOBJ_findObject(id);
    if (!o)
        return;
    // This buffer ends with the call, so the name is copied into the season's text buffer before
    // the object gets it.
    char name[32];
    SEASON_getTeamName(name, team);
    o->literalText = SEASONLIST_text("%s", name);
    o->f.shape = SEASONLIST_isUser(team) ? FEOBJ_id("rd01") : FEOBJ_id("bk01");
    FEOBJ_setRedraw(o);
}

void SEASONLIST_show(uint32_t id, int shown)
{
    FEOBJ_show(FEOBJ_findObject(id), shown);
}

int SEASONLIST_weekdayString(int weekday)
{
    // Saturday, 6, gives 150. The mask keeps the value within 0-7, and 7 lands on 151, the same
    // string as 0.
    return weekday == 0 ? STR_SUNDAY : STR_WEEKDAY0 + (weekday & 7);
}

const char* SEASONLIST_dateText(int weekday, int day, int month, int year)
{
    // Month 7 with year 0 takes string 159 and prints 1999.
    return SEASONLIST_text("%s %d %s %d", FE_languageString(SEASONLIST_weekdayString(weekday)), day,
                           FE_languageString(STR_MONTH0 + month % 12), 1999 + year);
}

int SEASONLIST_kindString(int kind)
{
    // The mode is tested before the kind, so in a custom cup the kind has no effect.
    if (FE_getGameMode() == GAMEMODE_CUSTOMCUP)
        return 9;
    switch (kind) {
    case 4:
        return 102;
    case 19:
        return 103;
    case 17:
        return 104;
    case 18:
        return 105;
    case 20:
        return 106;
    default:
        return 0;
    }
}

int SEASONLIST_customCup()
{
    return FE_getGameMode() == GAMEMODE_CUSTOMCUP || FE_chosenGameMode == GAMEMODE_CUSTOMCUP;
}

void SEASONLIST_leave(int save)
{
    if (save) {
        LOADSAVE_autoSave();
        FE_changeScreen(FE_getGameMode() == GAMEMODE_SEASON ? "SC58" : "SC07");
        return;
    }
    FE_changeScreen(SEASONLIST_customCup() ? "SC07" : "SC58");
}
