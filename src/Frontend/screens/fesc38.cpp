// The import screen.
#include "Frontend/screens/fesc38.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Frontend/febase.h"
#include "Frontend/fedialog.h"
#include "Frontend/fectrl.h"
#include "Frontend/femouse.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/fepoly.h"
#include "Frontend/feprofile.h"
#include "Frontend/fescreen.h"
#include "Frontend/festate.h"
#include "Frontend/fetrace.h"
#include "Frontend/feuser.h"
#include "Frontend/loadsave.h"
#include "database/loadsave.h"
#include "system/arena.h"
#include "win/winfile.h"

namespace {

// Set by enter, cleared by release, and shared by the code below. It is null outside the screen's
// life or when the arena has no room, so FESC38 and mousefilter test it; the other helpers expect
// it set.
ImportLocals* L;

enum : int { STR_SURE = 228, STR_REPLACE = 288, STR_CLASH = 447, STR_RENAME = 448, STR_CANCEL = 351 };
enum : int { STR_YES = 229, STR_NO = 230 };
constexpr int CONFIRMSLOT = 5;

// Row objects: target teams 0..3, source teams 4..7, target users 8..11,
// source users 12..15.
enum : int { TARGETTEAMS = 0, SOURCETEAMS = 4, TARGETUSERS = 8, SOURCEUSERS = 12 };

// Two digits are needed: row 14 gives "NM14", row 3 "NM03". The buffer leaves room for them and
// the terminator.
uint32_t rowid(int n)
{
    char name[8];
    snprintf(name, sizeof name, "NM%02d", n);
    return FE_makeId(name);
}

FeObject* rowobject(int n)
{
    return FEOBJ_findObject(rowid(n));
}

// The row number of an object id, -1 for another object.
int rowof(uint32_t id)
{
    for (int n = 0; n < 16; n++)
        if (rowid(n) == id)
            return n;
    return -1;
}

const CustomTeamList& mine()
{
    return L->lists[0];
}

// The indexes follow the order in which buildlists fills the lists: 1 from the import file, 2 from
// the floppy.
const CustomTeamList& theirs()
{
    return L->lists[L->fromFloppy ? 2 : 1];
}

// Either image can be null when its file could not be read.
const SaveImage* sourceimage()
{
    return L->fromFloppy ? L->floppy : L->import;
}

// Kind 0 means teams and 1 users. Profile set 1 holds whatever FE_setImportedProfiles was last
// given, so that call has to follow each change of fromFloppy, or teams and users would come from
// different sources.
bool sourceused(int kind, int i)
{
    return kind == 0 ? theirs().used[i] != 0 : FE_isProfileUsed(1, i) != 0;
}

bool targetused(int kind, int i)
{
    return kind == 0 ? mine().used[i] != 0 : FE_isProfileUsed(0, i) != 0;
}

// The next used source entry from 'from' in the step's direction, -1 past
// the end.
int nextsource(int kind, int from, int step)
{
    // A start already outside 0..3 is allowed and gives -1 at once, so callers can pass source +
    // step unchecked: from entry 3 downwards the start is 4.
    for (int i = from; i >= 0 && i < 4; i += step)
        if (sourceused(kind, i))
            return i;
    return -1;
}

// The next target the list allows: a free one, or a used one when full.
int nexttarget(int from, int step)
{
    // With entries 0 and 1 used and full 0, a start of 0 stepping 1 gives 2. With full set the
    // used entries match instead, since only replacing is possible.
    for (int i = from; i >= 0 && i < 4; i += step)
        if (targetused(L->kind, i) == (L->full != 0))
            return i;
    return -1;
}

void settext(FeObject* o, const char* text)
{
    if (o) {
        o->literalText = text;
        FEOBJ_setRedraw(o);
    }
}

// Reads the lists and both profile sets as they stand, so buildlists and FE_setImportedProfiles
// have to run first after a change. Unused entries become empty rows, and longer names are cut to
// the row's size.
void fillnames()
{
    for (int i = 0; i < 4; i++) {
        snprintf(L->rows[TARGETTEAMS + i], sizeof L->rows[0], "%s", mine().used[i] ? mine().names[i] : "");
        snprintf(L->rows[SOURCETEAMS + i], sizeof L->rows[0], "%s", theirs().used[i] ? theirs().names[i] : "");
        char name[4];
        FE_getProfileName(0, i, name);
        snprintf(L->rows[TARGETUSERS + i], sizeof L->rows[0], "%s", FE_isProfileUsed(0, i) ? name : "");
        FE_getProfileName(1, i, name);
        snprintf(L->rows[SOURCEUSERS + i], sizeof L->rows[0], "%s", FE_isProfileUsed(1, i) ? name : "");
    }
    for (int n = 0; n < 16; n++)
        settext(rowobject(n), L->rows[n]);
    settext(FEOBJ_findObject(FEOBJ_id("DN01")), L->drives[0]);
    settext(FEOBJ_findObject(FEOBJ_id("DN02")), L->drives[1]);
}

void look(FeObject* o, const char* shape, const char* colour)
{
    if (!o)
        return;
    o->f.shape = FE_makeId(shape);
    o->f.textColour = FE_makeId(colour);
    FEOBJ_setRedraw(o);
}

// The source row and target row in play (-1 none).
int sourcerow()
{
    // Once a target is being chosen or confirmed, mode no longer tells which source list was used,
    // but returnMode still does. In SC38_TARGETUSER with returnMode SC38_SOURCEUSER and source 2
    // the result is 12 + 2 = 14.
    const uint16_t m = L->mode == SC38_CONFIRM || L->mode <= SC38_TARGETUSER ? L->returnMode : L->mode;
    if (m == SC38_SOURCETEAM)
        return SOURCETEAMS + L->source;
    if (m == SC38_SOURCEUSER)
        return SOURCEUSERS + L->source;
    return -1;
}

int targetrow()
{
    // Outside the target and confirmation modes kind and target may be left from an earlier
    // choice, so they are not looked at. In those modes kind 1 with target 3 gives row 11.
    if (L->mode > SC38_TARGETUSER && L->mode != SC38_CONFIRM)
        return -1;
    return (L->kind == 0 ? TARGETTEAMS : TARGETUSERS) + L->target;
}

void showpointer(int from, int to)
{
    // A row of -1 is passed on as a null object, so leaving the lists also updates the pointer.
    FeObject* a = from >= 0 ? rowobject(from) : nullptr;
    FEOBJ_pointRows(FEOBJ_findObject(FEOBJ_id("EB01")), a, a ? a->f.x + 220 : 0, to >= 0 ? rowobject(to) : nullptr);
}

// Redraws the whole state from mode, source, target and answer, so those have to be set before it
// is called. Target and source rows never coincide, as they come from separate groups of four.
void looks()
{
    const int source = sourcerow(), target = targetrow();
    for (int n = 0; n < 16; n++) {
        const bool used = n < 4 ? mine().used[n] : n < 8 ? theirs().used[n - 4] : n < 12 ? FE_isProfileUsed(0, n - 8)
                                                                                        : FE_isProfileUsed(1, n - 12);
        // A full list gives the target a different shape, because the import then takes the place
        // of an existing entry.
        if (n == target)
            look(rowobject(n), L->full ? "rd01" : "yw01", "BLAK");
        else if (n == source)
            look(rowobject(n), "yw01", "BLAK");
        else
            look(rowobject(n), used ? "wh01" : "ta02", "BLAK");
    }
    showpointer(source, target);
    // Turns the source row into its list: none gives -1 and hides both objects, row 6 gives 0, row
    // 14 gives 1.
    const int m = sourcerow() < 0 ? -1 : sourcerow() < SOURCEUSERS ? 0 : 1;
    FEOBJ_show(FEOBJ_findObject(FEOBJ_id("YL01")), m == 0);
    FEOBJ_show(FEOBJ_findObject(FEOBJ_id("YL02")), m == 1);
    if (L->mode == SC38_CONFIRM) {
        FeObject* yes = FEOBJ_findObject(FEOBJ_id("YE01"));
        FeObject* no = FEOBJ_findObject(FEOBJ_id("NO01"));
        // An answer of 0 is yes, anything else no; the bar is then placed just left of and above
        // the chosen button.
        FeObject* chosen = L->answer ? no : yes;
        look(yes, L->answer ? "BZ01" : "BZ00", "wite");
        look(no, L->answer ? "BZ00" : "BZ01", "wite");
        if (FeObject* bar = FEOBJ_findObject(FEOBJ_id("SB03")); bar && chosen) {
            bar->f.x = (uint16_t)(chosen->f.x - 4);
            bar->f.y = (uint16_t)(chosen->f.y - 3);
            FEOBJ_setRedraw(bar);
        }
    }
}

void buildlists()
{
    // The floppy image is passed only while it is the source, so togglesource must set fromFloppy
    // before calling this. The lists of the save and the import file are rebuilt each time.
    FE_buildCustomLists(L->player, &L->lists[0], L->import, &L->lists[1], L->fromFloppy ? L->floppy : nullptr,
                        &L->lists[2]);
}

// The mouse may highlight what the mode lets it.
int mousefilter(const FeObject* o)
{
    // Without locals there is no mode to restrict the mouse, so everything may be highlighted.
    if (!L)
        return 1;
    const uint32_t id = o->f.id;
    const int n = rowof(id);
    const bool sideobjects = id == FEOBJ_id("BT09") || id == FEOBJ_id("BT04");
    // While a target or an answer is awaited, only the rows or buttons that can give it pass; in
    // the source modes the list's own head button and its neighbours BT09 and BT04 pass too.
    switch (L->mode) {
    case SC38_TARGETTEAM: return n >= TARGETTEAMS && n < TARGETTEAMS + 4;
    case SC38_TARGETUSER: return n >= TARGETUSERS && n < TARGETUSERS + 4;
    case SC38_SOURCETEAM: return sideobjects || id == FEOBJ_id("BT02") || (n >= SOURCETEAMS && n < SOURCETEAMS + 4);
    case SC38_SOURCEUSER: return sideobjects || id == FEOBJ_id("BT05") || (n >= SOURCEUSERS && n < SOURCEUSERS + 4);
    case SC38_CONFIRM: return id == FEOBJ_id("YE01") || id == FEOBJ_id("NO01");
    default: return 1;
    }
}

void enter(ScreenState* screen, int message, uint32_t parameter)
{
    L = (ImportLocals*)ARENA_reservememadrz("FESC38 Locals", sizeof(ImportLocals), 0);
    FE_setHighlight(screen, FEOBJ_id("BT04"));
    FE_screenInit(screen, message, parameter, nullptr);
    // The default screen set-up has already run, so without locals the screen still works through
    // FE_screenDefault.
    if (!L)
        return;
    L->player = LOADSAVE_readSaveFile();
    L->import = LOADSAVE_readImportFile();
    // Has to come before fillnames, which reads the users of set 1; a missing import file gives
    // null.
    FE_setImportedProfiles(L->import ? L->import->profiles : nullptr);
    char root[8] = {};
    drivefrompath(SAVE_IMPORTFILE, root);
    // Only the first two characters of the root are kept, a drive letter and its colon. Both
    // labels start alike because the import file is the first source.
    snprintf(L->drives[0], sizeof L->drives[0], "%.2s", root);
    memcpy(L->drives[1], L->drives[0], sizeof L->drives[1]);
    if (LOADSAVE_findFloppyDrive()) {
        snprintf(L->floppyRoot, sizeof L->floppyRoot, "%s", LOADSAVE_floppyRoot());
        // The cast keeps toupper defined for characters above 127, which may be negative as plain
        // char.
        for (char* c = L->floppyRoot; *c; c++)
            *c = (char)toupper((unsigned char)*c);
    }
    buildlists();
    fillnames();
    // The mode is set before looks, which draws from it, and the filter goes in last, when the
    // locals it reads are filled.
    L->mode = SC38_OUTSIDE;
    FE_setControllerEnabled(CONFIRMSLOT, 0);
    looks();
    FEMOUSE_setFilter(mousefilter);
}

void setmode(uint16_t mode)
{
    L->mode = mode;
    looks();
}

void setsource(uint16_t mode, int index)
{
    // returnMode is stored along with the source, so that going back or finishing an import lands
    // in this list. It precedes setmode because that redraws at once.
    L->source = (uint16_t)index;
    L->returnMode = mode;
    setmode(mode);
}

// The lists entered from BT02: from above at the first source team, from
// below at the last source user; an empty side is passed on.
void enterlists()
{
    int i;
    // direction is 1 when the last pad move was down, as recorded in FESC38 before the highlight
    // reached BT02.
    if (L->direction == 1) {
        if ((i = nextsource(0, 0, 1)) >= 0)
            return setsource(SC38_SOURCETEAM, i);
        if ((i = nextsource(1, 0, 1)) >= 0)
            return setsource(SC38_SOURCEUSER, i);
        // No team and no user to import: the highlight passes over the lists to the button on the
        // far side, here BT04 and from below BT09.
        FE_setHighlight(FE_getScreen(), FEOBJ_id("BT04"));
        return setmode(SC38_OUTSIDE);
    }
    if ((i = nextsource(1, 3, -1)) >= 0)
        return setsource(SC38_SOURCEUSER, i);
    if ((i = nextsource(0, 3, -1)) >= 0)
        return setsource(SC38_SOURCETEAM, i);
    FE_setHighlight(FE_getScreen(), FEOBJ_id("BT09"));
    setmode(SC38_SOURCEBUTTON);
}

void leavelists(const char* to, uint16_t mode)
{
    // The mode changes before the message goes out, so the highlight handler finds the screen
    // already outside the lists.
    L->returnMode = mode;
    setmode(mode);
    FE_sendMessage(FE_getScreen(), FEMSG_CHANGE_HILITE, FE_makeId(to));
}

// Up and down through the source side (BT09, their teams, their users,
// BT04) or the targets.
void move(int step)
{
    L->direction = step > 0;
    const int m = L->mode;
    if (m == SC38_TARGETTEAM || m == SC38_TARGETUSER) {
        // Entries the list does not allow are jumped over, and at either end the target stays
        // where it is.
        const int i = nexttarget(L->target + step, step);
        if (i >= 0)
            L->target = (uint16_t)i;
        return looks();
    }
    const int kind = m == SC38_SOURCETEAM ? 0 : 1;
    // With entries 0, 1 and 3 used, a step down from 1 searches from 2 and lands on 3.
    int i = nextsource(kind, L->source + step, step);
    if (i >= 0)
        return setsource(m, i);
    // Only the outer ends leave at once: above the teams is BT09, below the users BT04.
    if (kind == 0 && step < 0)
        return leavelists("BT09", SC38_SOURCEBUTTON);
    if (kind == 1 && step > 0)
        return leavelists("BT04", SC38_OUTSIDE);
    // Across to the other list, or on past it.
    i = kind == 0 ? nextsource(1, 0, 1) : nextsource(0, 3, -1);
    if (i >= 0)
        return setsource(kind == 0 ? SC38_SOURCEUSER : SC38_SOURCETEAM, i);
    // The other list is empty too. Kind 0 can only get here going down and kind 1 going up, so
    // kind alone tells which button comes next.
    leavelists(kind == 0 ? "BT04" : "BT09", kind == 0 ? SC38_OUTSIDE : SC38_SOURCEBUTTON);
}

void choosesource(int kind, int index)
{
    // renamestep still needs source and target when the typing ends, so no new choice may
    // overwrite them.
    if (L->renaming)
        return;
    // Sets the source mode first so that returnMode names this list; the last line then moves on
    // to the targets with returnMode kept.
    setsource(kind == 0 ? SC38_SOURCETEAM : SC38_SOURCEUSER, index);
    L->kind = (uint16_t)kind;
    const int used = kind == 0 ? mine().count : FE_usedProfiles(0);
    L->full = used >= 4;
    L->target = 0;
    // With entries 0, 1 and 3 used the first free target is 2. With all four used it starts at 0,
    // and move may go to any of them. full has to be set before, as nexttarget reads it.
    L->target = (uint16_t)(L->full ? 0 : nexttarget(0, 1));
    setmode(kind == 0 ? SC38_TARGETTEAM : SC38_TARGETUSER);
}

void showconfirmation(int shown)
{
    FE_setControllerEnabled(CONFIRMSLOT, shown);
    if (shown)
        FEOBJ_textId(FEOBJ_id("TK01"), (uint16_t)(L->full ? STR_REPLACE : STR_SURE));
}

void closeconfirmation()
{
    // Both no and back end in the source list, not in the choice of target.
    showconfirmation(0);
    setmode(L->returnMode);
}

void traceimport(const char* what, int source, int target)
{
    char line[64];
    snprintf(line, sizeof line, "import %s %d to %d", what, source, target);
    FE_traceFigures(line);
}

void importteam()
{
    if (L->fromFloppy && LOADSAVE_findFloppyDrive() && diskfreespace(LOADSAVE_floppyRoot()) == 0)
        return;
    // A refused import leaves the save image and the changed flag alone.
    if (!FE_importCustomTeam(sourceimage(), L->source, L->player, L->target))
        return;
    // Puts the edits into the save image only; release writes the file when changed is set. The
    // lists are rebuilt before the rows, which take their names from them.
    LOADSAVE_storeEdits(L->player);
    L->changed = 1;
    traceimport("team", L->source, L->target);
    buildlists();
    fillnames();
}

void importuser()
{
    // A name that does not clash is copied straight away. Otherwise the user may rename the entry,
    // and the copy waits for renamestep.
    if (!FE_importedNameClashes(L->source, L->target)) {
        FE_importProfile(L->source, L->target);
        L->changed = 1;
        traceimport("user", L->source, L->target);
        fillnames();
        return;
    }
    FE_setDialogButtons(FE_languageString(STR_RENAME), FE_languageString(STR_CANCEL));
    const int rename = FE_showStringDialog(STR_CLASH, 3) == 1;
    // The button texts are put back to yes and no whichever answer was given, before the early
    // return.
    FE_setDialogButtons(FE_languageString(STR_YES), FE_languageString(STR_NO));
    if (!rename)
        return;
    // The target's flag and name are kept before the edit starts, since renamestep restores them
    // if it is given up.
    UserProfile* t = FE_getUserProfile(0, L->target);
    L->savedInUse = t ? t->inUse : 0;
    FE_getProfileName(0, L->target, L->savedName);
    L->renaming = 1;
    // Cleared before the edit begins, so that a result of an earlier one is not taken for this
    // one's.
    PROFILE_nameEditResult = 0;
    PROFILE_beginNameEdit(L->target);
}

// While a rename runs: the entry's frame, and once it ended the copy (or
// the target as it was).
void renamestep()
{
    PROFILE_endNameEdit();
    // The initials are still being typed; everything below runs once, on the first tick after the
    // panel has left that state.
    if (FE_getUserPanelState() == FE_PANELINITIALS)
        return;
    const uint8_t result = PROFILE_nameEditResult;
    PROFILE_nameEditResult = 0;
    // Only 2 means the name was accepted; any other result puts the target back.
    if (result == 2) {
        char name[4] = {};
        // Three characters go into a zeroed buffer of four, so the name stays terminated.
        memcpy(name, PROFILE_getNameEditBuffer(), 3);
        FE_importProfile(L->source, L->target);
        // The typed name is set after the copy, so that the entry ends up with it and not with the
        // clashing one.
        FE_setProfileName(0, L->target, name);
        L->changed = 1;
        traceimport("user", L->source, L->target);
    } else {
        FE_setProfileInUse(0, L->target, L->savedInUse);
        FE_setProfileName(0, L->target, L->savedName);
    }
    L->renaming = 0;
    FE_closeUserPanel();
    fillnames();
    looks();
}

void confirm()
{
    const int yes = L->answer == 0;
    showconfirmation(0);
    if (yes)
        L->kind == 0 ? importteam() : importuser();
    // After yes or no alike the source list is in focus again, so another entry can be imported at
    // once. A rename started by importuser goes on from here in the ticks.
    setmode(L->returnMode);
}

void togglesource()
{
    if (!L->fromFloppy) {
        // The floppy is read on the first switch that succeeds and the copy is kept until release.
        // A failed read leaves the import file as the source.
        if (!L->floppy)
            L->floppy = LOADSAVE_readFloppyFile();
        if (!L->floppy)
            return;
        L->fromFloppy = 1;
        buildlists();
        FE_setImportedProfiles(L->floppy->profiles);
        snprintf(L->drives[1], sizeof L->drives[1], "%.2s", L->floppyRoot);
    } else {
        // The import file's list needs no rebuilding, as each buildlists call fills it; only the
        // profiles and the drive label are switched back.
        L->fromFloppy = 0;
        FE_setImportedProfiles(L->import ? L->import->profiles : nullptr);
        memcpy(L->drives[1], L->drives[0], sizeof L->drives[1]);
    }
    fillnames();
    looks();
}

// A result of 0 lets the base handler go on with the selection, another value ends it here.
int selected(uint32_t id)
{
    const int n = rowof(id);
    if (id == FEOBJ_id("BT44")) {
        // Only a request: the flag is handed to FE_goToEditor on the next tick, and it stays 0
        // when FE_customTeamsExist returns 0.
        L->editor = (uint16_t)FE_customTeamsExist();
        return 0;
    }
    if (id == FEOBJ_id("BT09"))
        return togglesource(), 0;
    if (L->mode == SC38_CONFIRM) {
        // A click on a button sets the answer; any other id confirms the answer already marked,
        // which is how a pad selection works.
        if (id == FEOBJ_id("YE01") || id == FEOBJ_id("NO01"))
            L->answer = id == FEOBJ_id("NO01");
        confirm();
        return FEMSG_RETURN_DONT_SELECT_BUTTON;
    }
    // A row clicked: the entry it names.
    if (n >= SOURCETEAMS && n < SOURCETEAMS + 4 && theirs().used[n - SOURCETEAMS])
        return choosesource(0, n - SOURCETEAMS), FEMSG_RETURN_DONT_SELECT_BUTTON;
    if (n >= SOURCEUSERS && n < SOURCEUSERS + 4 && FE_isProfileUsed(1, n - SOURCEUSERS))
        return choosesource(1, n - SOURCEUSERS), FEMSG_RETURN_DONT_SELECT_BUTTON;
    if ((L->mode == SC38_TARGETTEAM && n >= TARGETTEAMS && n < TARGETTEAMS + 4) ||
        (L->mode == SC38_TARGETUSER && n >= TARGETUSERS && n < TARGETUSERS + 4)) {
        // Each group of rows starts at a multiple of 4, so the remainder is the entry: row 10 is
        // target user 2.
        const int i = n % 4;
        // Refuses the same entries that nexttarget skips: a used one while there is room, so
        // nothing is replaced without need.
        if (targetused(L->kind, i) != (L->full != 0))
            return FEMSG_RETURN_DONT_SELECT_BUTTON;
        L->target = (uint16_t)i;
    }
    // With no source row clicked, the mode tells what the selection acts on, which lets the head
    // buttons BT02 and BT05 stand for the entry in focus.
    switch (L->mode) {
    case SC38_SOURCETEAM: choosesource(0, L->source); break;
    case SC38_SOURCEUSER: choosesource(1, L->source); break;
    case SC38_TARGETTEAM:
    case SC38_TARGETUSER:
        // A -1 from nexttarget would be 65535 in this unsigned field, so it opens no confirmation.
        if (L->target < 4) {
            showconfirmation(1);
            // Yes is marked at first. The answer is set before setmode, which draws it.
            L->answer = 0;
            setmode(SC38_CONFIRM);
        }
        break;
    default: return 0;
    }
    return FEMSG_RETURN_DONT_SELECT_BUTTON;
}

int back()
{
    // Steps back one stage within the screen. FESC38 returns the 0 directly, so the base handler
    // does not see the button.
    if (L->mode == SC38_TARGETTEAM || L->mode == SC38_TARGETUSER)
        setmode(L->returnMode);
    else if (L->mode == SC38_CONFIRM)
        closeconfirmation();
    return 0;
}

void release()
{
    if (!L)
        return;
    // Writes before the copies and the locals go. Team edits were already stored in the image,
    // while imported users set only the flag.
    if (L->changed)
        LOADSAVE_storeEditsAndWrite(L->player);
    LOADSAVE_freeCopy(L->import);
    LOADSAVE_freeCopy(L->floppy);
    // The imported profiles came from the copies just freed, so set 1 must not go on using them.
    FE_setImportedProfiles(nullptr);
    FEMOUSE_clearFilter();
    ARENA_purgememadr(L);
    // Makes a second purge harmless and sends later messages to the base handler.
    L = nullptr;
}

bool inlists()
{
    // Depends on the order of the mode values: both target modes and both source modes lie at or
    // below SC38_SOURCEUSER, and move handles just these four.
    return L->mode <= SC38_SOURCEUSER;
}

// The pointer over a used source entry makes it the one in focus (through
// its list's head button), a click chooses it; in the confirmation the
// pointer over yes or no answers, a click confirms.
void mousetick(ScreenState* screen)
{
    if (FEMOUSE_isCursorHidden() || L->renaming)
        return;
    const bool click = FE_getMouseCode(0) == 4;
    if (L->mode == SC38_CONFIRM) {
        for (const char* name : {"YE01", "NO01"})
            if (FEMOUSE_isOverId(FE_makeId(name))) {
                // The first letter tells the two ids apart: NO01 gives 1, YE01 gives 0.
                L->answer = name[0] == 'N';
                looks();
                if (click)
                    selected(FE_makeId(name));
            }
        return;
    }
    // While a target is being chosen, hovering must not move the source under it.
    if (L->mode < SC38_SOURCETEAM || (L->mode > SC38_OUTSIDE && L->mode != SC38_SOURCEBUTTON))
        return;
    for (int k = 0; k < 2; k++)
        for (int i = 0; i < 4; i++) {
            const bool used = k ? FE_isProfileUsed(1, i) : theirs().used[i] != 0;
            if (!used || !FEMOUSE_isOverId(rowid((k ? SOURCEUSERS : SOURCETEAMS) + i)))
                continue;
            const uint16_t mode = k ? SC38_SOURCEUSER : SC38_SOURCETEAM;
            const uint32_t head = FEOBJ_id(k ? "BT05" : "BT02");
            // Acts only when the focus changes, otherwise the highlight message would go out on
            // each tick the pointer rests on the row.
            if (L->mode != mode || L->source != i) {
                setsource(mode, i);
                FE_sendMessage(screen, FEMSG_CHANGE_HILITE, head);
            }
            // The head button's id is no row, so selected falls through to its switch and takes
            // L->source, which was set just above.
            if (click)
                FE_sendMessage(screen, FEMSG_BUTTON_SELECTED, head);
            return;
        }
}

} // namespace

const ImportLocals* SC38_locals()
{
    return L;
}

int FESC38(ScreenState* screen, int message, uint32_t parameter)
{
    // Handled before the test of L, as this message creates the locals.
    if (message == FEMSG_PRE_ENTER) {
        enter(screen, message, parameter);
        return 0;
    }
    if (!L)
        return FE_screenDefault(screen, message, parameter);
    switch (message) {
    case FEMSG_TICK_SCREEN:
        if (L->renaming)
            renamestep();
        mousetick(screen);
        if (FE_goToEditor(&L->editor))
            return 0;
        break;
    case FEMSG_PURGE:
        release();
        return 0;
    case FEMSG_CHANGE_HILITE:
        // A hidden cursor means the pad moved the highlight here. With the mouse, mousetick has
        // already picked the entry, and entering again would replace it by the first or last one.
        if (parameter == FEOBJ_id("BT02") && FEMOUSE_isCursorHidden() && !inlists())
            enterlists();
        else if (parameter == FEOBJ_id("BT09"))
            setmode(SC38_SOURCEBUTTON);
        else if (parameter == FEOBJ_id("BT04") && (L->mode == SC38_SOURCETEAM || L->mode == SC38_SOURCEUSER))
            setmode(SC38_OUTSIDE);
        break;
    case FEMSG_BUTTON_SELECTED:
        // What the lists leave alone (Back) the base handler selects, so
        // that letting A go acts on it.
        if (const int r = selected(parameter))
            return r;
        break;
    case FEMSG_MENU_SELECTION:
        if (parameter == FEOBJ_id("BT44"))
            L->editor = (uint16_t)FE_customTeamsExist();
        return 0;
    case FEMSG_PAD_UP:
    case FEMSG_PAD_DOWN:
        // Recorded even when the base handler does the move, because the highlight it may put on
        // BT02 makes enterlists ask from which side it came.
        L->direction = message == FEMSG_PAD_DOWN;
        // Up and down mean nothing to a yes or no question, and during a rename they must not
        // change source or target.
        if (L->mode == SC38_CONFIRM || L->renaming)
            return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
        if (inlists()) {
            move(message == FEMSG_PAD_DOWN ? 1 : -1);
            return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
        }
        break;
    case FEMSG_PAD_LEFT:
    case FEMSG_PAD_RIGHT:
        if (L->mode == SC38_CONFIRM) {
            // Left is yes and right is no, without wrapping round.
            L->answer = message == FEMSG_PAD_RIGHT;
            looks();
            return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
        }
        // Swallowed so that the base handler cannot move the highlight out of the lists sideways
        // while mode still says they are in focus.
        if (inlists())
            return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
        break;
    case FEMSG_BUTTONB_PUSHED:
        if (L->mode <= SC38_TARGETUSER || L->mode == SC38_CONFIRM)
            return back();
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
