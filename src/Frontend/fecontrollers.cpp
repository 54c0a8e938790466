// The controller table.
#include "Frontend/fecontrollers.h"

#include <algorithm>
#include <cstring>

#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/festate.h"
#include "database/profile.h"
#include "database/season.h"
#include "database/tourn.h"
#include "system/ctrl.h"

namespace {

// Decides which pad sits in which row, on which side and with which user profile. A table has to
// be built first; pads are then placed in the middle and moved to a side or back, and SC69_apply
// passes the outcome to the input layer and the side map. Pad and row refer to each other by
// index, and the side, machine and total counts repeat what the rows hold, so a change to a row
// has to keep links and counts in step.
ControllerTable persistent;
int32_t rowsides[SC69_ROWS] = {-1, -1, -1, -1};
int linkkind;

bool validrow(int row)
{
    return row >= 0 && row < SC69_ROWS;
}

bool validpad(int index)
{
    return index >= 0 && index < SC69_PADRECORDS;
}

bool onside(int position, int side)
{
    return position != SC69_MIDDLE && SC69_sideOf(position) == side;
}

// The other row holding a pad on the row's side, or -1.
int partner(const ControllerTable* t, int row)
{
    // The side comes from the row's present position, so a caller that is about to move the row
    // has to ask first.
    const int side = SC69_sideOf(t->rows[row].position);
    if (side == SC69_SIDENONE)
        return -1;
    for (int r = 0; r < SC69_ROWS; r++)
        if (r != row && t->rows[r].pad != SC69_NOPAD && onside(t->rows[r].position, side))
            return r;
    return -1;
}

uint32_t& sidecount(ControllerTable* t, int side)
{
    // Whatever is not home counts as away, so callers have to rule out SC69_SIDENONE beforehand.
    return side == SC69_SIDEHOME ? t->homeCount : t->awayCount;
}

} // namespace

uint32_t SC69_objectId(const char* prefix, int n)
{
    // The added 100 brings negative numbers into range: -1 gives 99, and 105 gives 05.
    n = ((n % 100) + 100) % 100;
    const char name[5] = {prefix[0], prefix[1], (char)('0' + n / 10), (char)('0' + n % 10), 0};
    return FE_makeId(name);
}

ControllerTable* SC69_persistentTable()
{
    return &persistent;
}

void SC69_copyTable(ControllerTable* to, const ControllerTable* from)
{
    if (to && from && to != from)
        memcpy(static_cast<void*>(to), static_cast<const void*>(from), SC69_COPYBYTES);
}

int SC69_usableRows(int practice, int linked, int joysticks)
{
    if (practice)
        return 1;
    if (linked)
        return SC69_ROWS;
    return std::clamp(joysticks + 1, 1, SC69_ROWS);
}

int SC69_machineLimit(int linked)
{
    return linked ? 2 : SC69_PADS;
}

void SC69_buildTable(ControllerTable* t)
{
    // Zero already means middle, no user and not placed. The pad and row links get their own
    // "none" values below, because 0 is a valid index for them.
    memset(static_cast<void*>(t), 0, sizeof *t);
    for (int r = 0; r < SC69_ROWS; r++) {
        Sc69Row& row = t->rows[r];
        row.icon = SC69_objectId("PX", r);
        row.anchor = SC69_objectId("PY", r);
        row.label = SC69_objectId("CL", r);
        row.marker = SC69_objectId("DO", r + 1);
        row.fifth = SC69_objectId("WX", r);
        row.rememberedUser = SC69_NOREMEMBERED;
        row.pad = row.lastPad = SC69_NOPAD;
    }
    for (int i = 0; i < SC69_PADRECORDS; i++) {
        Sc69Pad& p = t->pads[i];
        p.slot = (uint32_t)i;
        // Record 6, for example, is pad 2 of machine 1.
        p.machine = (uint8_t)(i / SC69_PADS);
        p.pad = (uint8_t)(i % SC69_PADS);
        p.row = SC69_NOROW;
    }
    t->initialised = 1;
}

Sc69Pad* SC69_padRecord(ControllerTable* t, int machine, int pad)
{
    if (!t || machine < 0 || machine >= SC69_MACHINES || pad < 0 || pad >= SC69_PADS)
        return nullptr;
    return &t->pads[machine * SC69_PADS + pad];
}

Sc69Row* SC69_row(ControllerTable* t, int row)
{
    return t && validrow(row) ? &t->rows[row] : nullptr;
}

Sc69Pad* SC69_rowPad(ControllerTable* t, int row)
{
    if (!t || !validrow(row) || !validpad(t->rows[row].pad))
        return nullptr;
    return &t->pads[t->rows[row].pad];
}

int SC69_sideOf(int position)
{
    if (position == SC69_HOME1 || position == SC69_HOME2)
        return SC69_SIDEHOME;
    if (position == SC69_AWAY1 || position == SC69_AWAY2)
        return SC69_SIDEAWAY;
    return SC69_SIDENONE;
}

int SC69_place(ControllerTable* t, const Sc69Rules& rules, int index)
{
    if (!validpad(index))
        return -1;
    Sc69Pad& p = t->pads[index];
    if (p.placed || p.machine >= SC69_MACHINES || (int)t->machineCount[p.machine] >= rules.machineLimit)
        return -1;
    const int usable = std::clamp(rules.usableRows, 0, SC69_ROWS);
    // A pad that has never sat anywhere remembers row 255, which fails the range test before the
    // table is indexed.
    auto isfree = [&](int r) { return r >= 0 && r < usable && t->rows[r].pad == SC69_NOPAD; };
    int row = isfree(p.row) ? p.row : -1;
    // A row that some pad has left is held back for its return: with row 0 left and row 1 never
    // used, a new pad gets row 1. Row 0 is given away only when no unused row is free.
    for (int r = 0; row < 0 && r < usable; r++)
        if (isfree(r) && t->rows[r].lastPad == SC69_NOPAD)
            row = r;
    for (int r = 0; row < 0 && r < usable; r++)
        if (isfree(r))
            row = r;
    if (row < 0)
        return -1;
    Sc69Row& w = t->rows[row];
    w.pad = (int8_t)index;
    w.position = SC69_MIDDLE;
    w.user = 0;
    w.extra = p.current & SC69_EXTRA;
    p.placed = 1;
    p.row = (uint8_t)row;
    t->machineCount[p.machine]++;
    t->total++;
    return row;
}

void SC69_leaveRow(ControllerTable* t, int row)
{
    Sc69Pad* p = SC69_rowPad(t, row);
    if (!p)
        return;
    Sc69Row& w = t->rows[row];
    // Read before the position is reset below, or the side's count could not be lowered.
    const int side = SC69_sideOf(w.position);
    if (side != SC69_SIDENONE && sidecount(t, side) > 0)
        sidecount(t, side)--;
    if (t->machineCount[p->machine] > 0)
        t->machineCount[p->machine]--;
    if (t->total > 0)
        t->total--;
    p->placed = 0;
    // Together with the pad's own row number, which stays as it is, this lets SC69_place give the
    // pad its old row again.
    w.lastPad = w.pad;
    w.pad = SC69_NOPAD;
    w.position = SC69_MIDDLE;
    w.user = 0;
    w.extra = 0;
}

// The row has to be in the middle: the count of a side it already held would not be lowered here.
int SC69_moveToSide(ControllerTable* t, const Sc69Rules& rules, int row, int side)
{
    if (!SC69_rowPad(t, row) || (side != SC69_SIDEHOME && side != SC69_SIDEAWAY))
        return 0;
    if (rules.practice && side == SC69_SIDEAWAY)
        return 0;
    if (sidecount(t, side) >= 2)
        return 0;
    Sc69Row& w = t->rows[row];
    const uint8_t first = side == SC69_SIDEHOME ? SC69_HOME1 : SC69_AWAY1;
    int other = -1;
    for (int r = 0; r < SC69_ROWS; r++)
        if (r != row && t->rows[r].pad != SC69_NOPAD && onside(t->rows[r].position, side))
            other = r;
    if (other < 0) {
        w.position = first;
    } else {
        Sc69Row& o = t->rows[other];
        // Takes whichever place is free: with the other pad on 3 the row gets 4, with it on 4 the
        // row gets 3.
        w.position = o.position == first ? (uint8_t)(first + 1) : first;
        // Two pads on one side play without a profile. The first one's user is put aside for
        // SC69_moveToMiddle, and SC69_defaultUser gives the newcomer 0 because it now has a
        // partner.
        o.savedUser = o.user;
        o.user = 0;
    }
    w.savedUser = 0;
    w.rememberedUser = SC69_NOREMEMBERED;
    sidecount(t, side)++;
    w.user = (uint8_t)SC69_defaultUser(t, rules, row);
    return 1;
}

void SC69_moveToMiddle(ControllerTable* t, const Sc69Rules& rules, int row)
{
    if (!SC69_rowPad(t, row))
        return;
    Sc69Row& w = t->rows[row];
    const int side = SC69_sideOf(w.position);
    if (side == SC69_SIDENONE)
        return;
    if (sidecount(t, side) > 0)
        sidecount(t, side)--;
    // The partner is looked up while the row still has its side. The position has to change before
    // the partner's user is restored, since SC69_userFree refuses a row that shares its side.
    const int other = partner(t, row);
    w.position = SC69_MIDDLE;
    if (other >= 0) {
        Sc69Row& o = t->rows[other];
        // If user 3 was put aside when the second pad joined, the pad that stays gets 3 back,
        // provided no row has taken it meanwhile.
        if (o.savedUser != 0 && SC69_userFree(t, other, o.savedUser))
            o.user = o.savedUser;
        else if (o.savedUser == 0 && o.rememberedUser == SC69_NOREMEMBERED)
            o.user = (uint8_t)SC69_defaultUser(t, rules, other);
        o.savedUser = 0;
    }
    w.user = (uint8_t)SC69_defaultUser(t, rules, row);
}

int SC69_defaultUser(const ControllerTable* t, const Sc69Rules& rules, int row)
{
    if (!t || !validrow(row) || t->rows[row].pad == SC69_NOPAD)
        return 0;
    const Sc69Row& w = t->rows[row];
    const int side = SC69_sideOf(w.position);
    if (side == SC69_SIDENONE)
        return 0;
    // In a match no new user is chosen: a row regains the one it has in the persistent copy, and
    // only with the same pad, on the same side and alone there.
    if (rules.inMatch) {
        const ControllerTable* before = rules.persistent;
        if (!before || partner(t, row) >= 0)
            return 0;
        const Sc69Row& b = before->rows[row];
        return b.pad == w.pad && SC69_sideOf(b.position) == side ? b.user : 0;
    }
    if (rules.gameMode == GAMEMODE_FRIENDLY || rules.gameMode == GAMEMODE_PRACTICE)
        return 0;
    const int team = rules.teams[side];
    const Competition* c = FE_getCompetition();
    if (!c || !TOURN_hasTeam(c, 0, team))
        return 0;
    const int count = std::clamp(seasonusers.count, 0, TOURN_SEASONUSERS);
    for (int i = 0; i < count; i++)
        if (seasonusers.ids[i] == team) {
            // Only the two low bits count, so the user is 1 to 4; number 6 gives 3. The team's
            // first entry settles it, even if that user is taken and the row gets 0.
            const int user = (seasonusers.numbers[i] & 3) + 1;
            return SC69_userFree(t, row, user) ? user : 0;
        }
    return 0;
}

int SC69_userFree(const ControllerTable* t, int row, int user)
{
    if (user == 0)
        return 1;
    if (!t || !validrow(row) || user < 1 || user > PROFILE_USERS)
        return 0;
    // Users count from 1 and profiles from 0, with 0 kept for "no user".
    const UserProfile* profile = FE_getUserProfile(0, user - 1);
    if (!profile || profile->inUse != 1 || partner(t, row) >= 0)
        return 0;
    for (int r = 0; r < SC69_ROWS; r++)
        if (r != row && t->rows[r].pad != SC69_NOPAD && t->rows[r].user == user)
            return 0;
    return 1;
}

void SC69_apply(const ControllerTable* t, const Sc69Rules& rules)
{
    for (int i = 0; i < SC69_PADRECORDS; i++) {
        const Sc69Pad& p = t->pads[i];
        int team = SC69_SIDENONE, icon = 0;
        // Pad and row have to name each other; otherwise the pad is sent on with no side and icon
        // 0, which also clears what an earlier apply had set.
        if (p.placed && validrow(p.row) && t->rows[p.row].pad == i) {
            team = SC69_sideOf(t->rows[p.row].position);
            icon = p.row;
        }
        CTRL_setteam((int)p.slot, team);
        if (p.machine == rules.thisMachine)
            CTRL_setlocalside(p.pad, team);
        CTRL_setpadicon((int)p.slot, icon);
    }
    // A side without a user is written as -1, replacing any earlier mapping; user 3 is written as
    // profile 2.
    int sidemap[2] = {-1, -1};
    for (int r = 0; r < SC69_ROWS; r++) {
        const Sc69Row& w = t->rows[r];
        const int side = w.pad == SC69_NOPAD ? SC69_SIDENONE : SC69_sideOf(w.position);
        rowsides[r] = side == SC69_SIDENONE ? -1 : side;
        if (side != SC69_SIDENONE && w.user != 0)
            sidemap[side] = w.user - 1;
    }
    FE_setSideMap(0, sidemap[0]);
    FE_setSideMap(1, sidemap[1]);
}

int SC69_rowSide(int row)
{
    return validrow(row) ? rowsides[row] : -1;
}

int FE_getLinkKind()
{
    return linkkind;
}

void FE_setLinkKind(int kind)
{
    linkkind = kind >= 0 && kind <= 3 ? kind : 0;
}

void FE_hideLineSet(int set)
{
    static const char* const SET0[] = {"PY00", "linv", "linw", "linx"};
    static const char* const SET1[] = {"PY01", "liny", "linz"};
    auto hide = [](const char* name) {
        if (FeObject* o = FEOBJ_findObject(FE_makeId(name)))
            FEOBJ_show(o, 0);
    };
    if (set == 0)
        for (const char* n : SET0)
            hide(n);
    else if (set == 1)
        for (const char* n : SET1)
            hide(n);
}

void SC69_resetTables()
{
    // Zeroed rows name pad 0 and not SC69_NOPAD, so the table needs SC69_buildTable before its
    // rows mean anything; the cleared 'initialised' flag shows that this is still to be done.
    memset(static_cast<void*>(&persistent), 0, sizeof persistent);
    for (int32_t& s : rowsides)
        s = -1;
    linkkind = 0;
}
