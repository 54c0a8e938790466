// SC69, the controller screen.
#include "Frontend/screens/fesc69.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Frontend/febase.h"
#include "Frontend/fecontrollers.h"
#include "Frontend/fectrl.h"
#include "Frontend/fedialog.h"
#include "Frontend/fegfx.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/feshape.h"
#include "Frontend/fesession.h"
#include "Frontend/festate.h"
#include "Frontend/feuser.h"
#include "database/fcdbview.h"
#include "database/profile.h"
#include "database/season.h"
#include "database/tourn.h"
#include "system/arena.h"
#include "system/ctrl.h"
#include "system/inputsvc.h"
#include "system/sessionsvc.h"

// Nine characters and the terminator make the ten bytes, and all ten are sent and compared in
// panelclosed.
const char SC69_HANDSHAKE[10] = "OR30_MQAO";
void (*SC69_userPanel)(int row);

namespace {

// ASSIGNING is the only state in which rows move and a confirm is taken from pads or mouse. DONE
// and LEAVING are acted on at the end of tick; PANEL lasts until panelclosed returns to ASSIGNING.
enum : int { ASSIGNING = 0, DONE = 1, LEAVING = 3, PANEL = 4, WAITING = 5 };
constexpr int NAMELEN = 32, MACHINENAME = 76;
constexpr int STR_NOUSER = 88, STR_ONEPAD = 1887, STR_LINKLOST = 344;
// The framework's interface sounds: the highlight moved, moved to "GO00",
// a button selected.
constexpr int SOUNDMOVED = 0, SOUNDTOGO = 2, SOUNDSELECTED = 3;
// Counted down at the start of tick, before the pads are read: 3 becomes 2, then 1, and both
// frames read as idle; on the third it reaches 0, input is enabled and the pads are read again.
constexpr int SYNCDELAY = 3;

// Everything one visit works on. The table is a private copy of the persistent one: pads are read
// into it, rows are moved in it, and it is written back only when the screen is confirmed or the
// link changes. The names and user texts live here because the screen objects point at them.
struct Locals {
    ControllerTable table;
    int32_t state;
    uint16_t home, away;
    char homeName[NAMELEN], awayName[NAMELEN];
    int32_t goRow;              // the row whose pad moved the highlight to "GO00" (-1 none)
    int32_t chooseRow;          // the row whose user is being chosen (-1 none)
    int32_t inputDelay;
    char machineNames[SC69_MACHINES][MACHINENAME];
    int32_t host, thisMachine, controlMachine;
    int32_t linkKind;
    uint8_t modeChanged;        // game mode 25 became 0 for the visit
    char userText[SC69_ROWS][NAMELEN];
};

Locals* locals()
{
    return static_cast<Locals*>(FE_getScreenLocals());
}

// Inside a match: its scene says so, or the in-match front end is open.
bool inmatch()
{
    return svc_inmatch() != 0 || (FE_inMatchFlags & FE_INMATCH_OPEN) != 0;
}

bool practice()
{
    return FE_getGameMode() == GAMEMODE_PRACTICE;
}

// A linked game of two machines or more (the session reports at most four).
bool linked(const Locals* L)
{
    return L->linkKind != 0 && svc_machinecount() >= 2;
}

// Clamped so the result can be used as a loop bound over the machine records; outside a linked
// game it is 1.
int machines(const Locals* L)
{
    return linked(L) ? std::clamp(svc_machinecount(), 1, SC69_MACHINES) : 1;
}

// A snapshot of the conditions the table functions need, made anew at each use so that a change of
// link, pad count or mode is picked up.
Sc69Rules rules(const Locals* L)
{
    Sc69Rules r{};
    r.usableRows = SC69_usableRows(practice(), linked(L), FE_getJoystickCount());
    r.machineLimit = SC69_machineLimit(linked(L));
    r.practice = practice();
    r.inMatch = inmatch();
    r.gameMode = FE_getGameMode();
    r.thisMachine = L->thisMachine;
    r.teams[0] = L->home;
    r.teams[1] = L->away;
    r.persistent = SC69_persistentTable();
    return r;
}

uint32_t id(const char* name)
{
    return FE_makeId(name);
}

void show(uint32_t object, bool shown)
{
    if (FeObject* o = FEOBJ_findObject(object))
        FEOBJ_show(o, shown ? 1 : 0);
}

// Only an object the layout has is highlighted.
void highlight(ScreenState* s, const char* name)
{
    if (FEOBJ_findObject(id(name)))
        FE_setHighlight(s, id(name));
}

// The pad moves the highlight itself: with the framework's sound for
// the move.
void moveto(ScreenState* s, const char* name, int sound)
{
    highlight(s, name);
    FE_playObjectSound(FEOBJ_findObject(id(name)), sound, 0);
}

// ---- Rows on the screen ----

void showrow(const Sc69Row& w, bool shown)
{
    for (uint32_t o : {w.icon, w.anchor, w.label, w.marker, w.fifth})
        show(o, shown);
}

void labelrow(Locals* L, int row)
{
    Sc69Row* w = SC69_row(&L->table, row);
    const Sc69Pad* p = SC69_rowPad(&L->table, row);
    // A row without a pad has nothing to label and is left as it is.
    if (!w || !p)
        return;
    if (linked(L))
        snprintf(w->text, sizeof w->text, "%s Pad %d", L->machineNames[p->machine], p->pad + 1);
    else
        snprintf(w->text, sizeof w->text, "Pad %d", p->pad + 1);
    // The object points at the text inside the row itself, so the row must stay in place while the
    // label is shown. Pads count from 0: pad 0 of the first machine reads "Machine 1 Pad 1" when
    // linked and "Pad 1" otherwise.
    FEOBJ_textPointer(w->label, w->text);
    if (FeObject* icon = FEOBJ_findObject(w->icon)) {
        icon->f.shape = id(w->extra ? "PAD1" : "PAD0");
        FEOBJ_setRedraw(icon);
    }
    showrow(*w, true);
}

// Each row's icon at its place: a side's anchor "SF00".."SF03", or its own
// middle anchor.
void placeicons(Locals* L)
{
    for (int r = 0; r < SC69_ROWS; r++) {
        const Sc69Row& w = L->table.rows[r];
        FeObject* icon = FEOBJ_findObject(w.icon);
        if (!icon || w.pad == SC69_NOPAD)
            continue;
        // Side positions count from 1 and anchors from 0, so position 1 sits on "SF00" and
        // position 4 on "SF03".
        const uint32_t at = w.position == SC69_MIDDLE ? w.anchor : SC69_objectId("SF", w.position - 1);
        const FeObject* anchor = FEOBJ_findObject(at);
        // Runs every frame while assigning, so an icon already in place is not marked for redraw.
        if (anchor && (icon->f.x != anchor->f.x || icon->f.y != anchor->f.y)) {
            icon->f.x = anchor->f.x;
            icon->f.y = anchor->f.y;
            FEOBJ_setRedraw(icon);
        }
    }
}

// "UR01".."UR04": the user of each place this machine's pads hold.
void showusers(Locals* L)
{
    // All four places are blanked first; a place whose pad has moved away would otherwise keep its
    // old user. Practice stops after this step and so shows no users.
    for (int p = 0; p < SC69_ROWS; p++) {
        if (FeObject* o = FEOBJ_findObject(SC69_objectId("UR", p + 1))) {
            L->userText[p][0] = 0;
            o->literalText = L->userText[p];
            o->f.shapeFile = 0;
            o->f.shape = id("NULL");
            FEOBJ_setRedraw(o);
        }
    }
    if (practice())
        return;
    for (int r = 0; r < SC69_ROWS; r++) {
        const Sc69Row& w = L->table.rows[r];
        const Sc69Pad* p = SC69_rowPad(&L->table, r);
        if (!p || p->machine != L->thisMachine || w.position == SC69_MIDDLE)
            continue;
        const int place = w.position - 1;
        FeObject* o = FEOBJ_findObject(SC69_objectId("UR", place + 1));
        if (!o)
            continue;
        o->f.shapeFile = id("bi01");
        // The place picks the object but the row picks the picture: the third row at position 1
        // fills "UR01" with "YP03".
        o->f.shape = SC69_objectId("YP", r + 1);
        // Users are stored from 1 with 0 for none, while profiles count from 0. A row without a
        // profile shows string 88.
        const UserProfile* u = w.user ? FE_getUserProfile(0, w.user - 1) : nullptr;
        if (u)
            snprintf(L->userText[place], NAMELEN, "%.3s", u->name);
        else
            snprintf(L->userText[place], NAMELEN, "%s", FE_languageString(STR_NOUSER));
        o->literalText = L->userText[place];
        FEOBJ_setRedraw(o);
    }
}

// ---- Entry ----

void setuptable(Locals* L)
{
    ControllerTable* kept = SC69_persistentTable();
    // During a match the table already in use is kept, so the screen opens on the current
    // assignment. Outside one, or when none was ever made, it is built anew.
    if (!inmatch() || !kept->initialised) {
        SC69_buildTable(kept);
    }
    SC69_copyTable(&L->table, kept);
    L->table.initialised = 1;
    for (int r = 0; r < SC69_ROWS; r++) {
        const Sc69Row& w = L->table.rows[r];
        if (w.pad == SC69_NOPAD)
            showrow(w, false);
        else
            labelrow(L, r);
    }
    placeicons(L);
}

void teamname(char* out, int team)
{
    out[0] = 0;
    if (team > 0)
        SEASON_getTeamName(out, team);
}

// The source of the pair depends on where the screen was opened: the running match, the friendly's
// own teams, or the competition's current fixture. If none applies both ids stay 0 and the names
// are empty.
void taketeams(Locals* L)
{
    int home = 0, away = 0;
    const uint16_t mode = FE_getGameMode();
    if (inmatch()) {
        if (sessionservices.teamId) {
            home = sessionservices.teamId(0);
            away = sessionservices.teamId(1);
        }
    } else if (mode == GAMEMODE_FRIENDLY || mode == GAMEMODE_PRACTICE) {
        home = feseason.friendlyTeams[0];
        away = feseason.friendlyTeams[1];
    } else if (Competition* c = FE_getCompetition()) {
        if (const Fixture* f = TOURN_getCurrentFixture(c)) {
            home = f->home;
            away = f->away;
        }
    }
    L->home = (uint16_t)home;
    L->away = (uint16_t)away;
    teamname(L->homeName, home);
    teamname(L->awayName, away);
    FE_setTeamBadges(home, away);
    FEOBJ_textPointer(id("TN01"), L->homeName);
    FEOBJ_textPointer(id("TN02"), L->awayName);
}

void machinenumbers(Locals* L)
{
    L->linkKind = FE_getLinkKind();
    L->host = L->thisMachine = L->controlMachine = 0;
    // Without a link all three numbers stay 0, so the "is this the control machine" tests hold for
    // the one machine there is.
    if (L->linkKind != 0 && svc_machinecount() != 1) {
        L->host = svc_command(8, nullptr, 0);
        // Clamped because the number is later compared with, and used to find, machine records.
        L->thisMachine = std::clamp(svc_command(9, nullptr, 0), 0, SC69_MACHINES - 1);
        L->controlMachine = std::clamp(FE_getControlSlot() / SC69_PADS, 0, SC69_MACHINES - 1);
    }
    for (int m = 0; m < SC69_MACHINES; m++)
        snprintf(L->machineNames[m], MACHINENAME, "Machine %d", m + 1);
}

// The pads as they are when the screen comes: a press held over the
// change acted on the screen before, so it counts here only once let go
// and pressed again.
void takeheld(Locals* L)
{
    // readpads counts a button as pressed only if it was up in current. Seeding current with what
    // is held now makes ~held & held = 0 on the first frame.
    for (int m = 0; m < SC69_MACHINES; m++)
        for (int p = 0; p < SC69_PADS; p++)
            if (Sc69Pad* r = SC69_padRecord(&L->table, m, p))
                r->current = FE_readSlotPad((int)r->slot);
}

int preenter(ScreenState* s)
{
    FE_graphics.reducedEffects = 0;
    FE_resetEscape();
    for (const char* name : {"NM01", "wh36", "wh50", "BB00"})
        show(id(name), false);
    // Asked for afresh on each entry. If it fails, preenter stops here and FESC69 finds no locals
    // to work with.
    Locals* L = static_cast<Locals*>(ARENA_reservememadrz("FESC69 Locals", sizeof(Locals), 0));
    if (!L)
        return 0;
    FE_setScreenLocals(L);
    if (FE_getGameMode() == GAMEMODE_OPTIONS) {
        FE_setGameMode(GAMEMODE_FRIENDLY);
        // Remembered so that the exit message can put the options mode back.
        L->modeChanged = 1;
    }
    // Has to come before the table and users are shown: labelrow uses the link kind and machine
    // names, and showusers compares pads with thisMachine.
    machinenumbers(L);
    L->state = ASSIGNING;
    L->goRow = L->chooseRow = -1;
    setuptable(L);
    showusers(L);
    taketeams(L);
    FE_setControllerEnabled(6, practice() ? 0 : 1);
    // Practice and a running match share slot 5; every other visit uses slot 7.
    FE_setControllerEnabled(practice() || inmatch() ? 5 : 7, 1);
    highlight(s, "BB00");
    FE_screenInit(s, FEMSG_PRE_ENTER, 0, nullptr);
    if (linked(L))
        svc_command(20, nullptr, 1);
    L->inputDelay = 0;
    // Last, because it writes into the pad records that setuptable has filled.
    takeheld(L);
    return 0;
}

// ---- Every frame ----

// Confirming: in practice exactly one pad must play.
void confirm(Locals* L)
{
    // One pad on either side passes (1 + 0); two pads (1 + 1) or none bring up the dialog and the
    // state stays as it was.
    if (practice() && L->table.homeCount + L->table.awayCount != 1) {
        FE_showStringDialog(STR_ONEPAD, DLG_NOBUTTONROW);
        return;
    }
    L->state = DONE;
}

void readpads(Locals* L)
{
    const int count = machines(L);
    for (int i = 0; i < count; i++) {
        // Linked, every machine's pads are read; otherwise only this machine's.
        const int m = linked(L) ? i : L->thisMachine;
        for (int p = 0; p < SC69_PADS; p++) {
            Sc69Pad* r = SC69_padRecord(&L->table, m, p);
            if (!r)
                continue;
            // A press is a bit that was up and is now down: with 0011 held before and 0110 now,
            // the inverse 1100 & 0110 leaves 0100. previousInverted must be taken before current
            // is overwritten.
            r->previousInverted = ~r->current;
            r->current = L->inputDelay ? 0 : FE_readSlotPad((int)r->slot);
            r->pressed = r->previousInverted & r->current;
            if (!r->pressed || L->state != ASSIGNING)
                continue;
            // Start confirms only from a pad of the controlling machine; on the others it does
            // nothing here.
            if ((r->pressed & SC69_START) && m == L->controlMachine)
                confirm(L);
        }
    }
}

// One row's turn of the assignment step; false once the state left 0.
bool steprow(ScreenState* s, Locals* L, const Sc69Rules& r, int row)
{
    Sc69Row& w = L->table.rows[row];
    const Sc69Pad* p = SC69_rowPad(&L->table, row);
    if (!p)
        return true;
    const uint32_t held = p->current, pressed = p->pressed;
    // A pad in the middle holds its row only as long as left or right is down. Letting go frees
    // the row and hides it, and takes the highlight back if this row had moved it.
    if (w.position == SC69_MIDDLE && !(held & (SC69_LEFT | SC69_RIGHT))) {
        SC69_leaveRow(&L->table, row);
        showrow(w, false);
        if (L->goRow == row) {
            L->goRow = -1;
            highlight(s, "BB00");
        }
        return true;
    }
    // Only pads of the controlling machine that have taken a side may go to "GO00" and confirm, or
    // open the user panel.
    if (p->machine == L->controlMachine && w.position != SC69_MIDDLE) {
        if (L->goRow == row) {
            if (pressed & (SC69_UP | SC69_DOWN)) {
                L->goRow = -1;
                moveto(s, "BB00", SOUNDMOVED);
            } else if (pressed & SC69_SELECT) {
                // The screen leaves before the framework sees the press:
                // the select sounds here.
                FE_playObjectSound(FEOBJ_findObject(id("GO00")), SOUNDSELECTED, 0);
                confirm(L);
            }
        } else if (pressed & (SC69_UP | SC69_DOWN)) {
            L->goRow = row;
            moveto(s, "GO00", SOUNDTOGO);
        } else if ((pressed & SC69_SELECT) && p->machine == L->thisMachine && SC69_userPanel &&
                   SC69_openUserPanel(row)) {
            SC69_userPanel(row);
            // SC69_openUserPanel has already set PANEL and the row, so the frame ends here before
            // other rows can act on the old state.
            return false;
        }
        if (pressed & SC69_START)
            confirm(L);
    }
    if (L->state != ASSIGNING)
        return false;
    // While its highlight is on "GO00" a row cannot change sides; up or down has to bring it back
    // first.
    if (L->goRow == row)
        return true;
    // Each press moves one step, so going from away to home takes two lefts. The row survives in
    // the middle between them only while a direction stays held.
    if (pressed & SC69_LEFT) {
        if (w.position == SC69_MIDDLE)
            SC69_moveToSide(&L->table, r, row, SC69_SIDEHOME);
        else if (SC69_sideOf(w.position) == SC69_SIDEAWAY)
            SC69_moveToMiddle(&L->table, r, row);
    } else if (pressed & SC69_RIGHT) {
        if (w.position == SC69_MIDDLE)
            SC69_moveToSide(&L->table, r, row, SC69_SIDEAWAY);
        else if (SC69_sideOf(w.position) == SC69_SIDEHOME)
            SC69_moveToMiddle(&L->table, r, row);
    }
    return true;
}

void assign(ScreenState* s, Locals* L)
{
    const Sc69Rules r = rules(L);
    // First the pads without a row that pressed left or right are given one; a negative row means
    // there was no place for it. The rows step afterwards, so the same press is looked at again in
    // this frame.
    for (int i = 0; i < SC69_PADRECORDS; i++) {
        const Sc69Pad& p = L->table.pads[i];
        if (p.placed || !(p.pressed & (SC69_LEFT | SC69_RIGHT)))
            continue;
        const int row = SC69_place(&L->table, r, i);
        if (row >= 0)
            labelrow(L, row);
    }
    for (int row = 0; row < SC69_ROWS; row++)
        if (!steprow(s, L, r, row))
            break;
    placeicons(L);
}

void apply(Locals* L)
{
    // Applied to the working table first, so the persistent copy made next carries the result.
    SC69_apply(&L->table, rules(L));
    SC69_copyTable(SC69_persistentTable(), &L->table);
}

void panelbutton(Locals* L, uint32_t button);

// The panel's frame; new initials accepted make that user the row's.
void userpanel(Locals* L)
{
    // Cleared before the panel runs so that only a name accepted in this very frame counts.
    PROFILE_nameEditResult = 0;
    FE_userPanelTick();
    if (PROFILE_nameEditResult == 2 && L->state == PANEL) {
        PROFILE_nameEditResult = 0;
        // Naming slot 0 is sent as button 4, which panelbutton turns into user 1, the same as
        // choosing that user by hand.
        panelbutton(L, 4 + FE_userPanel.namingSlot);
        FE_closeUserPanel();
    }
}

int tick(ScreenState* s, Locals* L)
{
    // A link kind other than the one seen on entry ends the visit. The state test keeps the dialog
    // from being raised twice.
    if (L->state != LEAVING && FE_getLinkKind() != L->linkKind) {
        L->state = LEAVING;
        FE_showStringDialog(STR_LINKLOST, DLG_NOBUTTONROW);
    }
    if (L->inputDelay > 0 && --L->inputDelay == 0)
        FE_enableInput();
    // Comes before the state is handled, so assigning works on this frame's presses, and a Start
    // seen here is completed by the DONE step below in the same frame.
    readpads(L);
    switch (L->state) {
    case ASSIGNING:
        assign(s, L);
        showusers(L);
        break;
    case PANEL:
        userpanel(L);
        break;
    case WAITING:
        if (const Sc69Pad* p = SC69_rowPad(&L->table, L->chooseRow); p && (p->pressed & SC69_SELECT))
            L->state = ASSIGNING;
        break;
    default:
        break;
    }
    if (L->state == DONE) {
        apply(L);
        // Read before the message is sent, because sending it can change the screen and with it
        // the answer.
        const bool match = inmatch();
        FE_sendMessage(s, FEMSG_START_PUSHED, 0);
        // The locals may be gone now: the screen has changed.
        if (match)
            SESSION_assigncontrollers();
        return 0;
    }
    if (L->state == LEAVING) {
        // Keeps the rows as they stand but without SC69_apply, unlike the confirmed way out.
        SC69_copyTable(SC69_persistentTable(), &L->table);
        FE_changeScreen(inmatch() ? "SC99" : "SC01");
        return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
    }
    return 0;
}

// ---- The user panel's answers ----

void forgetuser(Locals* L, uint32_t slot)
{
    const int user = (int)slot + 1;
    // A row naming this user in any of its three fields loses all three. Slots count from 0 and
    // users from 1, so slot 2 clears user 3.
    for (Sc69Row& w : L->table.rows)
        if (w.user == user || w.savedUser == user || w.rememberedUser == user) {
            w.user = w.savedUser = 0;
            w.rememberedUser = SC69_NOREMEMBERED;
        }
    showusers(L);
}

void panelbutton(Locals* L, uint32_t button)
{
    Sc69Row* w = SC69_row(&L->table, L->chooseRow);
    const Sc69Pad* p = SC69_rowPad(&L->table, L->chooseRow);
    if (!w || !p)
        return;
    ControllerTable& t = L->table;
    const int side = SC69_sideOf(w->position);
    const uint32_t onside = side == SC69_SIDEHOME ? t.homeCount : side == SC69_SIDEAWAY ? t.awayCount : 0;
    const bool mine = p->machine == L->thisMachine;
    // The row keeps its user only if the pad belongs to this machine and is alone on its side, and
    // button 2 drops it even then.
    if (!(mine && onside == 1) || button == 2)
        w->user = 0;
    // Buttons 4 to 7 stand for users 1 to 4. A user that is not free for this row is not taken,
    // and the row keeps what the step above left it.
    if (button >= 4 && button <= 7 && mine && SC69_userFree(&t, L->chooseRow, (int)button - 3))
        w->user = (uint8_t)(button - 3);
    w->rememberedUser = w->user;
}

// The panel closed: linked machines meet on the handshake block first.
void panelclosed(ScreenState* s, Locals* L)
{
    if (linked(L)) {
        const Sc69Pad* p = SC69_rowPad(&L->table, L->chooseRow);
        char block[sizeof SC69_HANDSHAKE];
        if (p && p->machine != L->thisMachine) {
            // The buffer starts uninitialised; a zero first byte makes the first comparison fail,
            // so at least one block is fetched while the net game lasts.
            block[0] = 0;
            // The wait ends when the block matches, when the net game is over or when the command
            // reports failure, so a lost partner does not hold this machine for good.
            while (memcmp(block, SC69_HANDSHAKE, sizeof block) != 0 && svc_isnetgame())
                if (!svc_command(35, block, (int)sizeof block))
                    break;
        } else {
            // The machine whose pad opened the panel does not wait; it supplies the block the
            // others are looking for.
            memcpy(block, SC69_HANDSHAKE, sizeof block);
            svc_command(29, block, (int)sizeof block);
        }
        L->inputDelay = SYNCDELAY;
        FE_disableInput();
        svc_command(18, nullptr, 0);
    }
    L->chooseRow = -1;
    L->state = ASSIGNING;
    highlight(s, "BB00");
}

} // namespace

int SC69_state()
{
    const Locals* L = locals();
    return L ? L->state : -1;
}

void SC69_openPanel(int row)
{
    Locals* L = locals();
    if (const Sc69Pad* p = L ? SC69_rowPad(&L->table, row) : nullptr)
        FE_openUserPanelFor((int)p->slot);
}

// Refused with 0 unless rows are being assigned and the row has a pad, so a second panel cannot
// open over the first. On success the caller still has to show the panel.
int SC69_openUserPanel(int row)
{
    Locals* L = locals();
    if (!L || L->state != ASSIGNING || !SC69_rowPad(&L->table, row))
        return 0;
    L->chooseRow = row;
    L->state = PANEL;
    return 1;
}

// The pointer is good only while the screen has its locals; with none it is null.
ControllerTable* SC69_workingTable()
{
    Locals* L = locals();
    return L ? &L->table : nullptr;
}

int FESC69(ScreenState* s, int message, uint32_t parameter)
{
    // Entry creates the locals, so it has to run before they are fetched below.
    if (message == FEMSG_PRE_ENTER)
        preenter(s);
    Locals* L = locals();
    if (!L)
        return 0;
    int result = 0;
    switch (message) {
    case FEMSG_TICK_SCREEN:
        result = tick(s, L);
        // A confirmed tick may have replaced the screen; L would then point at locals that are
        // gone, so nothing more may touch it.
        if (!locals())
            return result;
        break;
    case FEMSG_START_PUSHED:
        // The player's own Start is held back, as readpads handles it. The message passes only
        // once the state is DONE, which is when tick sends it itself after applying the table.
        if (L->state != DONE)
            return FEMSG_RETURN_DONT_CHANGE_SCREEN;
        break;
    case FEMSG_BUTTONA_PUSHED:
    case FEMSG_BUTTONB_PUSHED:
        return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
    case FEMSG_BUTTON_SELECTED:
        return FEMSG_RETURN_DONT_SELECT_BUTTON;
    case FEMSG_MOUSE_RELEASE:
        // A click on "GO00" counts only while assigning and with no user being chosen. It sets the
        // state; the next tick applies the table and leaves.
        if (parameter == id("GO00") && L->chooseRow < 0 && L->state == ASSIGNING) {
            confirm(L);
            return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
        }
        break;
    case FEMSG_POPUP_OPTION1:
        forgetuser(L, parameter);
        break;
    case FEMSG_POPUP_OPTION2:
        panelbutton(L, parameter);
        break;
    case FEMSG_POPUP_OPTION3:
        panelclosed(s, L);
        break;
    case FEMSG_EXIT:
        if (L->modeChanged)
            FE_setGameMode(GAMEMODE_OPTIONS);
        break;
    case FEMSG_PURGE:
        FE_armEscape();
        break;
    default:
        break;
    }
    const int base = FE_screenDefault(s, message, parameter);
    // The default handler runs in either case, but a non-zero answer from tick takes precedence
    // over its result.
    return result ? result : base;
}
