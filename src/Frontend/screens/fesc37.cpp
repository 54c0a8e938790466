// The custom teams and export screen.
#include "Frontend/screens/fesc37.h"

#include <cstdio>
#include <initializer_list>

#include "Frontend/febase.h"
#include "Frontend/fecustom.h"
#include "Frontend/fedialog.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/fescreen.h"
#include "database/fcdbview.h"
#include "database/loadsave.h"
#include "system/arena.h"

namespace {

CustomScreenLocals* L;

enum : int { STR_SURE = 228, STR_ONECUP = 432, STR_BOTHCUPS = 433, STR_NOFLOPPY = 434, STR_COPIED = 451 };
constexpr int ASKFLAGS = 3, TELLFLAGS = 4;

uint32_t rowid(int n)
{
    char name[8];
    snprintf(name, sizeof name, "NM%02d", n);
    return FE_makeId(name);
}

void look(uint32_t id, const char* shape, const char* colour)
{
    if (FeObject* o = FEOBJ_findObject(id)) {
        o->f.shape = FE_makeId(shape);
        o->f.textColour = FE_makeId(colour);
        FEOBJ_setRedraw(o);
    }
}

void showcustomteams()
{
    LOADSAVE_scanCustomTeams();
    for (int k = 0; k < FE_CUSTOMTEAMS; k++) {
        TeamView t;
        L->names[k][0] = 0;
        if (LOADSAVE_isCustomTeamUsed(k) && FCDB_getTeam(&t, FE_CUSTOMFIRST + k))
            snprintf(L->names[k], sizeof L->names[k], "%.31s", t.name);
        if (FeObject* o = FEOBJ_findObject(rowid(8 + k))) {
            o->literalText = L->names[k];
            FEOBJ_setRedraw(o);
        }
        look(rowid(8 + k), L->deleting && LOADSAVE_isCustomTeamUsed(k) ? "rd01" : "wh01", "BLAK");
    }
}

void copytofloppy()
{
    LOADSAVE_storeEditsAndWrite(L->image);
    LOADSAVE_exportToFloppy(L->image);
    const int status = LOADSAVE_getStatus();
    if (status == SAVE_OK)
        FE_showStringDialog(STR_COPIED, TELLFLAGS);
    else if (status == SAVE_NOWRITE)
        FE_showStringDialog(STR_NOFLOPPY, TELLFLAGS);
}

// Custom team 81 + k deleted once the question is answered yes; the
// saved custom cups that play with it go too.
void deleteteam(int k)
{
    const int cups = FE_customTeamCups(L->image, FE_CUSTOMFIRST + k);
    const int question = cups == 0 ? STR_SURE : cups == 3 ? STR_BOTHCUPS : STR_ONECUP;
    if (FE_showStringDialog(question, ASKFLAGS) == 1) {
        FE_deleteCustomTeam(L->image, k);
        LOADSAVE_storeEdits(L->image);
        L->changed = 1;
    }
    L->deleting = 0;
    showcustomteams();
}

int selected(uint32_t id)
{
    if (id == FEOBJ_id("BT44")) {
        L->editor = (uint16_t)FE_customTeamsExist();
        return 0;
    }
    if (id == rowid(13)) {
        copytofloppy();
        return FEMSG_RETURN_DONT_SELECT_BUTTON;
    }
    if (id == rowid(12)) {
        L->deleting = LOADSAVE_getCustomTeamCount() > 0;
        showcustomteams();
        return FEMSG_RETURN_DONT_SELECT_BUTTON;
    }
    for (int k = 0; k < FE_CUSTOMTEAMS; k++)
        if (id == rowid(8 + k) && L->deleting && LOADSAVE_isCustomTeamUsed(k)) {
            deleteteam(k);
            return FEMSG_RETURN_DONT_SELECT_BUTTON;
        }
    return 0;
}

void enter(ScreenState* screen, int message, uint32_t parameter)
{
    L = (CustomScreenLocals*)ARENA_reservememadrz("FESC37 Locals", sizeof(CustomScreenLocals), 0);
    FE_setHighlight(screen, FEOBJ_id("BT04"));
    FE_screenInit(screen, message, parameter, nullptr);
    if (!L)
        return;
    L->image = LOADSAVE_readSaveFile();
    for (const char* hidden : {"SX02", "EB01"})
        FEOBJ_show(FEOBJ_findObject(FE_makeId(hidden)), 0);
    FE_setControllerEnabled(4, 0);
    showcustomteams();
}

} // namespace

const CustomScreenLocals* SC37_locals()
{
    return L;
}

int FESC37(ScreenState* screen, int message, uint32_t parameter)
{
    if (message == FEMSG_PRE_ENTER) {
        enter(screen, message, parameter);
        return 0;
    }
    if (!L)
        return FE_screenDefault(screen, message, parameter);
    switch (message) {
    case FEMSG_TICK_SCREEN:
        if (FE_goToEditor(&L->editor))
            return 0;
        break;
    case FEMSG_BUTTON_SELECTED:
        if (const int r = selected(parameter))
            return r;
        break;
    case FEMSG_MENU_SELECTION:
        if (parameter == FEOBJ_id("BT44"))
            L->editor = (uint16_t)FE_customTeamsExist();
        return 0;
    case FEMSG_BUTTONB_PUSHED:
        if (L->deleting) {
            L->deleting = 0;
            showcustomteams();
            return 0;
        }
        break;
    case FEMSG_EXIT:
        if (L->changed)
            LOADSAVE_storeEditsAndWrite(L->image);
        LOADSAVE_exportSaveFile(L->image);
        break;
    case FEMSG_PURGE:
        ARENA_purgememadr(L);
        L = nullptr;
        return 0;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
