// The screen manager.
#include "Frontend/fescreen.h"

#include <cstdio>
#include <cstring>

#include "Frontend/fectrl.h"
#include "Frontend/fedialog.h"
#include "Frontend/feobj.h"
#include "Frontend/fehooks.h"
#include "Frontend/femain.h"
#include "Frontend/fenav.h"
#include "Frontend/fepc.h"
#include "Frontend/festate.h"
#include "Frontend/fetrace.h"
#include "Frontend/layman.h"
#include "database/fclg.h"
#include "database/season.h"
#include "system/arena.h"
#include "system/inputsvc.h"
#include "win/abort.h"

namespace {

// Holds the one current screen and carries out the change from one screen to the next.
// FE_sendMessage wraps the framework's own actions around a screen's handler, which FE_callHandler
// finds from the two digits in the record's name. FE_changeScreen first asks the old screen, then
// fades out, purges it, fills the object pool from the new layout and sends the entry messages.
// Ticks reach a handler only while the ready flag is set, and input stays off from the fade-out to
// the end of entry.
constexpr int HISTORY = 10;
constexpr int ESCAPEKEY = 27;
constexpr int QUITSTRING = 270;
constexpr int QUITFLAGS = 35;    // two buttons, mouse, the second first

struct Manager {
    ScreenState screen;
    uint32_t nextId, currentId;
    char history[HISTORY][FE_NAMELEN];
    int historyCount;
    uint8_t inputEnabled, mouseMessages, ready, leaving, rememberOnChange, entering;
    uint32_t inProgress;
    void* locals;               // the current screen's locals
    void* retired;              // the left screen's, freed after the change
    uint32_t menuFlag;
};
Manager M;

// Kept outside Manager, so FE_resetScreens leaves the handlers registered. Slot 0 stays null, as
// both access functions refuse it.
FeScreenHandler handlers[FE_SCREENS];

void copyname(char* out, const char* name)
{
    // Keeps at most four characters and always terminates; a null name becomes the empty name.
    snprintf(out, FE_NAMELEN, "%.4s", name ? name : "");
}

bool isname(const char* a, const char* b)
{
    return strncmp(a, b, 4) == 0;
}

// The Escape question of the tick: 3 when the player quits.
int escapetick(ScreenState* record)
{
    const bool dialog = fehooks.dialogShowing && fehooks.dialogShowing();
    if (dialog || svc_inmatch() || !FE_escapeArmed())
        return 0;
    // The countdown is called only when no dialog, match or disarmed state has already ended the
    // check.
    if (!FE_escapeCountdown() || !FE_getKeyNavigation() || !FE_keyReady())
        return 0;
    if (FE_takeKey() != ESCAPEKEY)
        return 0;
    const int answer = FE_showStringDialog(QUITSTRING, QUITFLAGS);
    if (answer != 1)
        return 0;
    // This goes straight to the handler, without the mouse reset that FE_sendMessage does for a
    // purge. The code returned below makes FE_sendMessage skip the handler's tick.
    FE_callHandler(record, FEMSG_PURGE, 0);
    FE_setExitCode(FE_EXIT_QUIT);
    return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
}

void chattick()
{
    // Chat is serviced only on a screen whose pool has a DOG1 object. In a net game that is each
    // tick; otherwise only when the state is 2, which is moved to 4 first.
    if (!FEOBJ_findObject(FEOBJ_id("DOG1")) || !fehooks.chatService)
        return;
    if (svc_isnetgame()) {
        fehooks.chatService();
    } else if (fehooks.chatState && fehooks.setChatState && fehooks.chatState() == 2) {
        fehooks.setChatState(4);
        fehooks.chatService();
    }
}

// The framework's defaults at a screen's entry.
void entrydefaults(const char* name)
{
    // What is pressed while the sync point waits for the other machines
    // is cleared below: a script's presses for the screen count from
    // after the wait.
    if (svc_isnetgame()) {
        svc_command(18, nullptr, 0);
        FE_markScreen(name);
    }
    FE_clearPadButtons();
    FE_clearMouse();
}

} // namespace

// ---- Names ----

uint32_t FE_makeId(const char* name)
{
    if (!name || !name[0] || (name[0] == '0' && !name[1]))
        return 0;
    uint32_t id = 0;
    bool ended = false;
    for (int i = 0; i < 4; i++) {
        uint8_t c = ' ';
        // Once the terminator is met no later byte is read and the rest are blanks: "SC04" gives
        // 0x34304353 and "AB" gives 0x20204241.
        if (!ended && name[i])
            c = (uint8_t)name[i];
        else
            ended = true;
        id |= (uint32_t)c << (8 * i);
    }
    return id;
}

const char* FE_idToName(uint32_t id)
{
    static char buffer[5];
    for (int i = 0; i < 4; i++)
        buffer[i] = (char)(id >> (8 * i));
    buffer[4] = 0;
    return buffer;
}

void FE_upperName(char* text)
{
    // Bytes are handled as unsigned so that the ranges above 127 compare correctly. Most letters
    // drop by 32, for example 228 to 196, while 148 and 152 have capitals elsewhere in the set. A
    // null text is left alone.
    for (unsigned char* p = (unsigned char*)text; p && *p; ++p) {
        const unsigned char c = *p;
        if (c >= 'a' && c <= 'z')
            *p = (unsigned char)(c - 32);
        else if ((c >= 224 && c <= 246) || (c >= 249 && c <= 252))
            *p = (unsigned char)(c - 32);
        else if (c == 148)
            *p = 153;
        else if (c == 152)
            *p = 138;
    }
}

int FE_screenNumber(uint32_t id)
{
    const char* n = FE_idToName(id);
    if (n[0] != 'S' || n[1] != 'C' || n[2] < '0' || n[2] > '9' || n[3] < '0' || n[3] > '9')
        return -1;
    return 10 * (n[2] - '0') + (n[3] - '0');
}

int FE_screenNumberOfId(uint32_t id)
{
    return FE_screenNumber(id);
}

int FE_screenNumberOfRecord(const ScreenState* record)
{
    // An empty name packs to 0 and so gives -1, which is why a record without a screen gets no
    // handler call.
    return record ? FE_screenNumber(FE_makeId(record->name)) : -1;
}

const char* FE_languageString(int id)
{
    const char* s = FCLG_getString(id);
    return s ? s : "";
}

// ---- The current screen and the handlers ----

ScreenState* FE_getScreen()
{
    return &M.screen;
}

uint32_t FE_getScreenIdCurrent()
{
    return M.currentId;
}

void FE_setScreenHandler(int n, FeScreenHandler handler)
{
    if (n >= 1 && n < FE_SCREENS)
        handlers[n] = handler;
}

FeScreenHandler FE_getScreenHandler(int n)
{
    return n >= 1 && n < FE_SCREENS ? handlers[n] : nullptr;
}

// ---- Changes ----

int FE_changeScreen(const char* name)
{
    M.inProgress = 1;
    char target[FE_NAMELEN];
    copyname(target, name);
    M.nextId = FE_makeId(target);
    // Saved now because leaving the screen empties its name.
    M.currentId = FE_makeId(M.screen.name);
    ScreenState* s = &M.screen;
    // Keeps the name and the packed id in step, since the exit messages carry nextId while the
    // entry uses target.
    auto retarget = [&](uint32_t id) {
        copyname(target, FE_idToName(id));
        M.nextId = id;
    };
    if (s->name[0]) {
        // Any nonzero answer is used as a screen id here, return codes included, so a handler must
        // answer 0 to accept the target.
        if (const int r = FE_sendMessage(s, FEMSG_CHANGE_SCREEN, M.nextId))
            retarget((uint32_t)r);
        const int r = FE_callHandler(s, FEMSG_PRE_EXIT, M.nextId);
        // A refusal comes before the fade and the purge, so the old screen stays intact. The
        // remember flag is dropped so that it does not apply to a later change.
        if (r == FEMSG_RETURN_DONT_CHANGE_SCREEN) {
            M.inProgress = 0;
            M.rememberOnChange = 0;
            return 0;
        }
        if (r != 0 && r != 9)
            retarget((uint32_t)r);
    }
    // The push has to come before FE_leaveScreen, because it records the name that leaving clears.
    if (M.rememberOnChange) {
        FE_pushHistory();
        M.rememberOnChange = 0;
    }
    // The kind is chosen from the target as it stands now; a redirect answered to FEMSG_EXIT comes
    // too late to alter it.
    int kind = 2;
    if (isname(target, "SC00"))
        kind = 0;
    else if (isname(target, "SC01") || isname(s->name, "SC01"))
        kind = 1;
    if (fehooks.setFadeKind)
        fehooks.setFadeKind(kind);
    if (!FE_graphics.fadesOff && fehooks.fadeOut)
        fehooks.fadeOut();
    FE_disableInput();
    // From here FEMSG_TICK_SCREEN is held back from handlers until the new screen has been
    // entered.
    M.ready = 0;
    if (const uint32_t r = FE_leaveScreen())
        retarget(r);
    // While leaving, the change ends with no new screen, input still off and the in-progress flag
    // still set.
    if (M.leaving)
        return 1;
    // SC99 is never entered as a screen: it only raises the leaving flag for the match and, in a
    // net game, sets the exit code. The record's name stays empty.
    if (isname(target, "SC99")) {
        FE_inMatchFlags |= FE_INMATCH_LEAVING;
        if (svc_isnetgame())
            FE_setExitCode(FE_EXIT_PLAY);
    } else {
        FE_enterScreen(target);
    }
    // The old locals are freed only after the new screen's entry messages have run. Locals the new
    // screen set meanwhile are in M.locals and are not touched.
    FE_freeScreenLocals();
    M.inProgress = 0;
    return 1;
}

uint32_t FE_leaveScreen()
{
    ScreenState* s = &M.screen;
    uint32_t result = 0;
    if (s->name[0]) {
        result = (uint32_t)FE_sendMessage(s, FEMSG_EXIT, M.nextId);
        FE_traceScreen(s->name, 0);
    }
    FE_purgeLayout(s);
    // Moved aside after the purge, so the handler can still reach its locals during FEMSG_EXIT and
    // FEMSG_PURGE.
    M.retired = M.locals;
    M.locals = nullptr;
    return result;
}

void FE_enterScreen(const char* name)
{
    M.entering = 1;
    char target[FE_NAMELEN];
    copyname(target, name);
    FE_traceNewScreen();
    FE_traceScreen(target, 1);
    ScreenState* s = &M.screen;
    // The layout comes before the messages: it sets the record's name, which selects the handler,
    // and fills the pool the handler works on.
    FE_enterLayout(s, target);
    FE_sendMessage(s, FEMSG_PRE_ENTER, FE_makeId(target));
    if (fehooks.refreshTeamBadges)
        fehooks.refreshTeamBadges();
    FE_sendMessage(s, FEMSG_POST_ENTER, FE_makeId(target));
    if (FE_graphics.fadesOff)
        IMG_fade.blend = 254;
    if (fehooks.fadeIn)
        fehooks.fadeIn();
    if (FE_graphics.reducedEffects)
        FEPC_hideSparkles();
    FE_enableInput();
    // Set after both entry messages, so the handler gets its first tick with the screen complete.
    M.ready = 1;
    M.screen.remember = 0;
    M.entering = 0;
}

void FE_pushHistory()
{
    const char* name = M.screen.name;
    // A name already in the history is neither added again nor moved, so the order is that of
    // first visits.
    for (int i = 0; i < M.historyCount; i++)
        if (isname(M.history[i], name))
            return;
    // A full history drops its oldest entry.
    if (M.historyCount == HISTORY) {
        // With 10 names, entries 1 to 9 move down to 0 to 8 and the new one takes slot 9.
        memmove(M.history[0], M.history[1], sizeof M.history[0] * (HISTORY - 1));
        M.historyCount--;
    }
    copyname(M.history[M.historyCount++], name);
}

void FE_popHistory(char* out)
{
    if (M.historyCount > 0)
        copyname(out, M.history[--M.historyCount]);
    else
        out[0] = 0;
    // The history is never left empty by a pop. With only SC04 stored, the caller gets SC04 and
    // SC00 takes its place, so a further Back leads there.
    if (M.historyCount == 0) {
        copyname(M.history[0], "SC00");
        M.historyCount = 1;
    }
}

int FE_historyCount()
{
    return M.historyCount;
}

const char* FE_historyAt(int i)
{
    return i >= 0 && i < M.historyCount ? M.history[i] : "";
}

void FE_clearHistory()
{
    M.historyCount = 0;
}

void FE_resetHistory(const char* name)
{
    copyname(M.history[0], name);
    M.historyCount = 1;
}

void FE_goBack()
{
    char name[FE_NAMELEN];
    FE_popHistory(name);
    // The entry is used up even when it names the current screen and no change follows.
    if (name[0] && !isname(name, M.screen.name))
        FE_changeScreen(name);
}

void FE_setRememberScreen(int flag)
{
    // Holds for one change only: FE_changeScreen clears it whether the change goes ahead or is
    // refused.
    M.rememberOnChange = (uint8_t)(flag != 0);
}

// ---- Messages ----

int FE_callHandler(ScreenState* record, int message, uint32_t parameter)
{
    if (!M.ready && message == FEMSG_TICK_SCREEN)
        return FEMSG_RETURN_MSG_NOT_PROCESSED;
    const int n = FE_screenNumberOfRecord(record);
    if (n < 1 || n >= FE_SCREENS || !handlers[n] || message == 0)
        return 0;
    return handlers[n](record, message, parameter);
}

int FE_sendMessage(ScreenState* record, int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_TICK_SCREEN:
        if (!svc_isnetgame()) {
            chattick();
            // The quit question exists only outside net games, and a nonzero answer keeps the tick
            // from the handler.
            if (const int r = escapetick(record))
                return r;
        } else {
            chattick();
        }
        return FE_callHandler(record, message, parameter);
    case FEMSG_PRE_ENTER:
        FEPC_resetSnapshots();
        if (fehooks.mouseUpdateCursor)
            fehooks.mouseUpdateCursor();
        // Stale presses are cleared before the handler runs, so it starts with no input from the
        // previous screen.
        entrydefaults(record->name);
        if (svc_inmatch())
            if (FeObject* b = FEOBJ_findObject(FEOBJ_id("BAK1")))
                b->f.drawKind = 8;
        // A chat in state 3 is carried over into the new screen.
        if (fehooks.chatReset && (!fehooks.chatState || fehooks.chatState() != 3))
            fehooks.chatReset();
        return FE_callHandler(record, message, parameter);
    case FEMSG_PURGE:
        if (fehooks.mouseResetScreen)
            fehooks.mouseResetScreen();
        return FE_callHandler(record, message, parameter);
    case FEMSG_BACKUP_PUSHED:
        // The handler may refuse Back with FEMSG_RETURN_DONT_CHANGE_SCREEN; any other answer lets
        // it go ahead.
        if (FE_callHandler(record, message, parameter) != FEMSG_RETURN_DONT_CHANGE_SCREEN)
            FE_goBack();
        return 0;
    case FEMSG_CHANGE_HILITE:
        // The highlight is already the new one when the handler hears of it.
        FE_setHighlight(record, parameter);
        return FE_callHandler(record, message, parameter);
    case FEMSG_SELECTION_UP:
    case FEMSG_SELECTION_DOWN:
    case FEMSG_SELECTION_LEFT:
    case FEMSG_SELECTION_RIGHT:
        // The handler can get two calls for one press: the direction, then the animation start
        // with the same parameter.
        if (FE_callHandler(record, message, parameter) != FEMSG_RETURN_NO_BUTTON_ANIM)
            FE_callHandler(record, FEMSG_SELECTION_ANIM_START, parameter);
        return 0;
    case FEMSG_BUTTON_SELECTED:
        if (FE_callHandler(record, message, parameter) != FEMSG_RETURN_DONT_SELECT_BUTTON)
            FEOBJ_select(parameter);
        return 0;
    case FEMSG_BUTTON_UNSELECTED:
        if (FE_callHandler(record, message, parameter) != FEMSG_RETURN_DONT_UNSELECT_BUTTON)
            FEOBJ_unselect(parameter);
        return 0;
    case FEMSG_NORMAL_BUTTON_RELEASED: {
        FeObject* o = FEOBJ_unselect(parameter);
        if (o && o->f.gotoId) {
            char target[FE_NAMELEN];
            // Copied because every handler lookup with a named record goes through FE_idToName and
            // overwrites its shared buffer during the change.
            copyname(target, FE_idToName(o->f.gotoId));
            FE_changeScreen(target);
        }
        return FE_callHandler(record, message, parameter);
    }
    case FEMSG_BUTTON_CANCEL:
        // FEMSG_RETURN_FORCE_SC00_OVERLAY leaves the button selected.
        if (FE_callHandler(record, message, parameter) != FEMSG_RETURN_FORCE_SC00_OVERLAY)
            FEOBJ_unselect(parameter);
        return 0;
    default:
        return message ? FE_callHandler(record, message, parameter) : 0;
    }
}

void FE_tickMessage()
{
    // Taken before the tick, because a handler that changes screens turns input off and on again;
    // the frame keeps the earlier value.
    M.mouseMessages = M.inputEnabled;
    FE_sendMessage(&M.screen, FEMSG_TICK_SCREEN, 0);
}

void FE_tickScreen()
{
    FE_tickMessage();
    FE_translateInput();
}

void FE_enableInput()
{
    M.inputEnabled = 1;
}

void FE_disableInput()
{
    M.inputEnabled = 0;
}

int FE_isInputEnabled()
{
    return M.inputEnabled;
}

int FE_mouseMessages()
{
    return M.mouseMessages;
}

void FE_setScreenReady()
{
    M.ready = 1;
}

void FE_clearScreenReady()
{
    M.ready = 0;
}

int FE_isScreenReady()
{
    return M.ready;
}

void FE_setLeaving(int flag)
{
    M.leaving = (uint8_t)(flag != 0);
}

int FE_isLeaving()
{
    return M.leaving;
}

int FE_isEntering()
{
    return M.entering;
}

int FE_changeInProgress()
{
    return (int)M.inProgress;
}

void FE_clearChangeInProgress()
{
    M.inProgress = 0;
}

// ---- Layouts ----

void FE_enterLayout(ScreenState* record, const char* name)
{
    // Entering SC01 always drops the season data and goes back to friendly mode.
    if (isname(name, "SC01")) {
        SEASON_free();
        FE_setGameMode(GAMEMODE_FRIENDLY);
    }
    FEOBJ_clearPool();
    FE_clearControllerSlots();
    char layout[FE_NAMELEN];
    copyname(layout, name);
    // In a match these two screens borrow another layout, but the record keeps the name asked for,
    // so SC31 and SC32 still get their own handlers.
    if (svc_inmatch() && isname(name, "SC31"))
        copyname(layout, "SC51");
    else if (svc_inmatch() && isname(name, "SC32"))
        copyname(layout, "SC52");
    // Must precede the load, which sets the first highlight. The load writes it to the manager's
    // own record, so 'record' has to be that one for the check below to see it.
    record->highlight = 0;
    FE_loadLayout(layout);
    record->firstObject = record->firstObject2 = FEOBJ_first();
    copyname(record->name, name);
    FEOBJ_linkPool();
    // A first highlight of subtype 255 is dropped; the check needs the pool to be filled already.
    if (FeObject* h = FEOBJ_findObject(record->highlight); h && h->f.subtype == 255)
        record->highlight = 0;
    record->startTarget = 0;
    record->remember = 0;
}

void FE_loadLayout(const char* name)
{
    if (!LAYMAN_open(FEOBJ_POOLSIZE)) {
        ABORTPOS();
        fatalabort("FE_loadLayout - no memory to read the layout %s\n", name);
        return;
    }
    if (LAYMAN_readLayout(name, nullptr) < 0) {
        // The reason is copied out before the reader is closed, so the message does not depend on
        // its state afterwards.
        char why[320];
        snprintf(why, sizeof why, "%s", LAYMAN_error());
        LAYMAN_close();
        ABORTPOS();
        fatalabort("Bad layout: %s\n", why);
        return;
    }
    for (LayoutObject* r = LAYMAN_firstObject(); r; r = r->next)
        FEOBJ_createFromLayout(r);
    // Read while the layout is still open.
    FE_setHighlight(&M.screen, LAYMAN_firstHighlight());
    LAYMAN_close();
}

void FE_purgeLayout(ScreenState* record)
{
    // The purge needs the name to find the handler, so the name is moved to previousName only
    // afterwards.
    if (record->name[0])
        FE_sendMessage(record, FEMSG_PURGE, 0);
    record->highlight = 0;
    copyname(record->previousName, record->name);
    record->name[0] = 0;
    record->startTarget = 0;
    record->remember = 0;
}

void FE_setScreenLocals(void* block)
{
    // The block passes to the manager, which frees it with ARENA_purgememadr after the screen is
    // left, so it must come from the arena.
    M.locals = block;
}

void* FE_getScreenLocals()
{
    return M.locals;
}

void FE_freeScreenLocals()
{
    if (M.retired)
        ARENA_purgememadr(M.retired);
    M.retired = nullptr;
}

int FE_redraw()
{
    int whole = 0;
    FEPC_drawFrame(&whole);
    return whole;
}

// ---- The menu-context flag ----

void FE_setFlagOn()
{
    M.menuFlag = 1;
}

void FE_setFlagOff()
{
    M.menuFlag = 0;
}

int FE_getFlag()
{
    return (int)M.menuFlag;
}

void FE_resetScreens()
{
    // Forgets the locals pointers without freeing their blocks.
    M = Manager{};
}
