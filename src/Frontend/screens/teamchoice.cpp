// The team choice screens' shared part: cycle list, turning badges, grounds.
#include "Frontend/screens/teamchoice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Frontend/febase.h"
#include "Frontend/fecm.h"
#include "Frontend/fecontrollers.h"
#include "Frontend/fegfx.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "cmn/shape.h"
#include "database/fcdbview.h"
#include "database/loadsave.h"
#include "database/tmng.h"
#include "system/arena.h"
#include "system/gamefile.h"
#include "system/inputsvc.h"

// Keeps two sides stepping through one cycle of teams, the listed ones first and the custom ones
// after, and shows each side's badge turning to its new team. A step moves the side's list index
// and starts a turn; each screen tick advances the turn, and at its middle the loaded badges are
// exchanged. Drawing reads the side's middle buffer and the frame. The locals must be allocated
// and the cycle built before the badges are loaded, since the neighbours come from the cycle. The
// list indices are kept outside the locals and outlast them.
TeamChoiceLocals* teamchoice;
int16_t TEAMCHOICE_listIndex[2];
BadgeNameRow BadgeNameTable[TEAMCHOICE_CYCLEMAX];
LobbyTeamTable TEAMCHOICE_lobby;
FeIconEntry* TEAMCHOICE_sideRows[2];

const char CustomBadgeNames[9][5] = {"PB81", "PB82", "PB83", "PB84", "PB85", "PB86", "PB87", "PB88", "PB89"};

// Team id, stadium number, ground.
const StadiumRow StadiumTable[TEAMCHOICE_LISTTEAMS + 1] = {
    {1, 0, "Kestrel Park"},      {2, 1, "Anvil Road"},        {3, 2, "Harbour Lane"},
    {4, 3, "Beacon Hill"},       {5, 4, "Fenwick Meadow"},    {6, 5, "Granby Works Ground"},
    {7, 6, "Ironside Stadium"},  {8, 7, "Juniper Green"},     {9, 8, "Millbrook Mill"},
    {10, 9, "Lantern Row"},      {11, 10, "Northgate Arena"}, {12, 11, "Ostra Bowl"},
    {13, 12, "Oakhurst Fields"}, {14, 13, "Pinewood Park"},   {15, 14, "Pitfield Lane"},
    {16, 15, "Quarry End"},      {17, 16, "Riverside Road"},  {18, 17, "Leyton Common"},
    {19, 18, "Lowmoor Moss"},    {20, 19, "Marsh Gate"},      {0, 0, nullptr},
};

namespace {

// Frames 0 and 8 both show view 0, so a turn starts and ends at rest. Frame 4 is view 4 in both
// directions, and there TEAMCHOICE_stepBadges changes the badge.
constexpr int TURN[2][TEAMCHOICE_TURNFRAMES] = {{0, 7, 6, 5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 0}};
constexpr uint8_t VIEWTYPE = 0x7B, PALETTETYPE = 0x2A;

void fixedrows()
{
    for (int r = 0; r < TEAMCHOICE_LISTTEAMS; r++) {
        BadgeNameTable[r].team = (uint16_t)(r + 1);
        snprintf(BadgeNameTable[r].name, sizeof BadgeNameTable[r].name, "PB%02d", r + 1);
    }
}

// The badge of a base team: the last of rows 0..19 with its id.
const char* basebadge(int team)
{
    // An id without a row leaves the name empty, and TEAMCHOICE_loadBadgeFile then loads nothing
    // for it.
    const char* name = "";
    for (int r = 0; r < TEAMCHOICE_LISTTEAMS; r++)
        if (BadgeNameTable[r].team == team)
            name = BadgeNameTable[r].name;
    return name;
}

// This initialiser fills the fixed rows during static initialisation, so they can be looked up
// before a cycle list has been built.
[[maybe_unused]] const bool fixed = (fixedrows(), true);

void customrow(int row, int team, uint32_t word, int base)
{
    // A design word of 9 or more, such as 65535, names no design, and the team then wears the
    // badge of its base team.
    const char* custom = TEAMCHOICE_customBadgeName(word);
    BadgeNameTable[row].team = (uint16_t)team;
    snprintf(BadgeNameTable[row].name, sizeof BadgeNameTable[row].name, "%.4s", custom ? custom : basebadge(base));
}

FeObject* badgeobject(int side)
{
    return FEOBJ_findObject(FEOBJ_id(side == 0 ? "BD01" : "BD02"));
}

void markbadge(int side)
{
    if (FeObject* o = badgeobject(side))
        FEOBJ_setRedraw(o);
}

int bufferindex(const uint8_t* buffer)
{
    // Turns permute the pointers in badgeShape, so a place there does not tell which buffer it
    // holds. The distance from the first buffer does: side 1's second buffer is 4, its entry in
    // badgeBytes.
    return (int)((buffer - teamchoice->badgeBuffers[0]) / TEAMCHOICE_BADGEBYTES);
}

uint32_t read32(const uint8_t* p)
{
    // Built byte by byte, low byte first, so the offset in the file needs no alignment.
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

uint16_t read16(const uint8_t* p)
{
    return (uint16_t)(p[0] | p[1] << 8);
}

// The turn's buffers and teams move one place: +1 towards the next team,
// -1 towards the previous; the freed place takes the new neighbour.
void shiftbadges(int side, int direction)
{
    TeamChoiceLocals& L = *teamchoice;
    uint8_t** s = L.badgeShape[side];
    uint16_t* t = L.badgeTeam[side];
    if (direction > 0) {
        // Previous, current, next become current, next, previous: the old next badge moves to the
        // middle, and the oldest buffer is free for the new neighbour.
        std::rotate(s, s + 1, s + 3);
        std::rotate(t, t + 1, t + 3);
    } else {
        // The other way round, next, previous, current: the old previous badge moves to the middle
        // and place 0 is free.
        std::rotate(s, s + 2, s + 3);
        std::rotate(t, t + 2, t + 3);
    }
    // The list index was already moved by TEAMCHOICE_step, so the neighbour is counted from the
    // new team. Place direction + 1 is 2 or 0, the one just freed.
    TEAMCHOICE_badgeNeighbour(side, direction);
    TEAMCHOICE_loadBadgeFile(side, direction, L.badgeTeam[side][direction + 1]);
}

} // namespace

int SC03_stadiumOfTeam(int team)
{
    for (const StadiumRow* r = StadiumTable; r->name; r++)
        if ((int)r->team == team)
            return (int)r->stadium;
    // 0 is also the stadium number of team 1, so the result alone does not show whether a row was
    // found.
    return 0;
}

int SC03_teamOfStadium(int stadium)
{
    for (const StadiumRow* r = StadiumTable; r->name; r++)
        if ((int)r->stadium == stadium)
            return (int)r->team;
    return 0;
}

int TEAMCHOICE_linked()
{
    return FE_getLinkKind() != 0 && svc_machinecount() >= 2;
}

const char* TEAMCHOICE_customBadgeName(uint32_t word)
{
    // The word is unsigned, so a negative value cast to it becomes large and gives null too.
    return word < 9 ? CustomBadgeNames[word] : nullptr;
}

void SC02_buildCycleList()
{
    TeamChoiceLocals& L = *teamchoice;
    fixedrows();
    // Custom rows left from an earlier build are cleared first, or their teams would still be
    // found by TEAMCHOICE_badgeName.
    for (int r = TEAMCHOICE_LISTTEAMS; r < TEAMCHOICE_CYCLEMAX; r++)
        BadgeNameTable[r] = BadgeNameRow{};
    int filled = 0;
    uint16_t custom[4];
    if (TEAMCHOICE_linked()) {
        // Four is the limit of the lobby entries, the custom array and the rows 20 to 23 alike.
        const int count = std::clamp(TEAMCHOICE_lobby.count, 0, 4);
        for (int k = 0; k < count; k++) {
            const LobbyTeamEntry& e = TEAMCHOICE_lobby.entries[k];
            customrow(TEAMCHOICE_LISTTEAMS + k, TEAMCHOICE_CUSTOMFIRST + k, e.badge, e.baseTeam);
            custom[filled++] = (uint16_t)(TEAMCHOICE_CUSTOMFIRST + k);
        }
    } else {
        const SaveImage* image = LOADSAVE_getImage();
        for (int k = 0; k < 4; k++)
            if (image && LOADSAVE_isCustomTeamUsed(k)) {
                // Rows are filled without gaps while the team id keeps its save slot: with only
                // slots 1 and 3 used, rows 20 and 21 hold teams 82 and 84.
                customrow(TEAMCHOICE_LISTTEAMS + filled, TEAMCHOICE_CUSTOMFIRST + k,
                          (uint32_t)LOADSAVE_getCustomBadgeOwner(image, k), LOADSAVE_getCustomBadgeTeam(image, k));
                custom[filled++] = (uint16_t)(TEAMCHOICE_CUSTOMFIRST + k);
            }
    }
    // A short (or empty) team list gives a shorter cycle, never a gap.
    const int listed = std::clamp(TMNG_getTeamCount(0), 0, TEAMCHOICE_LISTTEAMS);
    for (int i = 0; i < listed; i++)
        L.cycleTeams[i] = (uint16_t)TMNG_getTeamIdAt(0, i);
    for (int k = 0; k < filled; k++)
        L.cycleTeams[listed + k] = custom[k];
    L.cycleCount = (uint16_t)(listed + filled);
}

void SC02_setMenuEntry(int side)
{
    FeIconEntry* row = side == 0 || side == 1 ? TEAMCHOICE_sideRows[side] : nullptr;
    if (!row || !teamchoice)
        return;
    char name[8];
    // The index counts from 0 and the names from 1, so index 0 opens on "TN01". The clamp keeps
    // the number at two digits.
    snprintf(name, sizeof name, "TN%02d", std::clamp(TEAMCHOICE_listIndex[side] + 1, 1, 99));
    row->icon = FE_makeId(name);
}

// ---- Badges ----

void TEAMCHOICE_initBadges()
{
    TeamChoiceLocals& L = *teamchoice;
    for (int side = 0; side < 2; side++) {
        if (FeObject* o = badgeobject(side))
            o->f.drawKind = 4;
        // Side 0 owns buffers 0 to 2 and side 1 buffers 3 to 5. The pointers must be set before
        // the loads below, which write through them.
        for (int k = 0; k < 3; k++)
            L.badgeShape[side][k] = L.badgeBuffers[side * 3 + k];
    }
    TEAMCHOICE_loadBadges(0);
    TEAMCHOICE_loadBadges(1);
}

void TEAMCHOICE_loadBadges(int side)
{
    teamchoice->badgeFrame[side] = 0;
    for (int k = -1; k <= 1; k++) {
        TEAMCHOICE_badgeNeighbour(side, k);
        TEAMCHOICE_loadBadgeFile(side, k, teamchoice->badgeTeam[side][k + 1]);
    }
    markbadge(side);
}

void TEAMCHOICE_badgeNeighbour(int side, int k)
{
    TeamChoiceLocals& L = *teamchoice;
    const int count = L.cycleCount;
    // With an empty cycle the team is 0, which TEAMCHOICE_badgeName refuses, so no file is read.
    if (count == 0) {
        L.badgeTeam[side][k + 1] = 0;
        return;
    }
    // Neighbours wrap round the ends: with 22 teams and index 0, k = -1 gives entry 21. The clamp
    // covers an index left over from a longer cycle.
    int p = TEAMCHOICE_listIndex[side] + k;
    if (p < 0)
        p += count;
    else if (p >= count)
        p -= count;
    L.badgeTeam[side][k + 1] = L.cycleTeams[std::clamp(p, 0, count - 1)];
}

const char* TEAMCHOICE_badgeName(int team)
{
    // Cleared rows carry team 0, so 0 must not match them.
    for (const BadgeNameRow& r : BadgeNameTable)
        if (r.team == team && team != 0)
            return r.name;
    return nullptr;
}

void TEAMCHOICE_loadBadgeFile(int side, int k, int team)
{
    TeamChoiceLocals& L = *teamchoice;
    const char* name = TEAMCHOICE_badgeName(team);
    if (!name || !name[0])
        return;
    char path[96];
    snprintf(path, sizeof path, "artingame\\fescreens\\fsh\\bdgs\\%s.fsh", name);
    uint8_t* buffer = L.badgeShape[side][k + 1];
    const int b = bufferindex(buffer);
    const uint32_t size = FILE_Size(path);
    // A missing file leaves the buffer as it was; one too large for it is
    // not read at all, and the badge shows nothing.
    if (size == 0)
        return;
    if (size > TEAMCHOICE_BADGEBYTES) {
        L.badgeBytes[b] = 0;
        return;
    }
    // The size is recorded only after the load succeeds; TEAMCHOICE_badgeView checks its reads
    // against it.
    if (FILE_LoadInto(path, buffer, TEAMCHOICE_BADGEBYTES))
        L.badgeBytes[b] = size;
}

void TEAMCHOICE_startBadgeTurn(int side, int delta)
{
    if (delta == 0)
        return;
    teamchoice->badgeDirection[side] = delta;
    teamchoice->badgeFrame[side] = 0;
}

void TEAMCHOICE_step(int side, int delta, int count)
{
    if (count <= 0)
        return;
    // With 22 entries, index 21 and delta +1 give 22, which wraps to 0. A delta of more than one
    // whole round is not wrapped again but held at an end by the clamp.
    int index = TEAMCHOICE_listIndex[side] + delta;
    if (index < 0)
        index += count;
    if (index > count - 1)
        index -= count;
    TEAMCHOICE_listIndex[side] = (int16_t)std::clamp(index, 0, count - 1);
    TEAMCHOICE_startBadgeTurn(side, delta);
}

void TEAMCHOICE_stepBadges()
{
    if (!teamchoice)
        return;
    TeamChoiceLocals& L = *teamchoice;
    for (int side = 0; side < 2; side++) {
        const int32_t direction = L.badgeDirection[side];
        if (direction == 0)
            continue;
        if (L.badgeFrame[side] == 4) {
            // Only the direct neighbours are loaded ahead, so a jump of several teams reads all
            // three badges anew.
            if (direction > 1 || direction < -1) {
                TEAMCHOICE_loadBadges(side);
                // TEAMCHOICE_loadBadges sets the frame to 0. Without putting 4 back, the turn
                // would start over, reach 4, reload and never end.
                L.badgeFrame[side] = 4;
            } else {
                shiftbadges(side, direction);
            }
        }
        // No redraw is needed here, because frame 8 already showed the same view 0 as the rest
        // position.
        if (L.badgeFrame[side] == 8) {
            L.badgeDirection[side] = 0;
            L.badgeFrame[side] = 0;
        } else {
            L.badgeFrame[side]++;
            markbadge(side);
        }
    }
}

int TEAMCHOICE_viewOf(int direction, uint32_t frame)
{
    // A frame past the end is held at 8, which shows view 0.
    return TURN[direction == 1 ? 0 : 1][std::min<uint32_t>(frame, TEAMCHOICE_TURNFRAMES - 1)];
}

int TEAMCHOICE_badgeView(const uint8_t* file, uint32_t size, int n, BadgeView* view)
{
    if (!file || size < sizeof(SHAPEFILEHDR) || memcmp(file, "SHP", 3) != 0 || n < 0)
        return 0;
    const uint32_t count = read32(file + 8);
    // Offsets are added up in 64 bits so that a large value from the file cannot wrap round and
    // pass the size checks.
    const uint64_t entry = sizeof(SHAPEFILEHDR) + (uint64_t)n * sizeof(SHAPEDIRENTRY);
    if ((uint32_t)n >= count || entry + sizeof(SHAPEDIRENTRY) > size)
        return 0;
    // The second 32-bit word of a directory entry is the view's offset from the start of the file.
    const uint64_t at = read32(file + entry + 4);
    if (at + sizeof(SHAPEHDR) > size || file[at] != VIEWTYPE)
        return 0;
    const int32_t w = read16(file + at + 4), h = read16(file + at + 6);
    const uint64_t pixels = at + sizeof(SHAPEHDR);
    // The palette block is expected directly after width times height bytes of pixels, and its
    // type byte must confirm it.
    const uint64_t palette = pixels + (uint64_t)w * (uint64_t)h;
    if (palette + sizeof(SHAPEHDR) > size || file[palette] != PALETTETYPE)
        return 0;
    const uint32_t entries = read16(file + palette + 4);
    if (entries == 0 || entries > 256 || palette + sizeof(SHAPEHDR) + entries * 4ull > size)
        return 0;
    *view = BadgeView{w, h, file + pixels, file + palette + sizeof(SHAPEHDR), entries};
    return 1;
}

void TEAMCHOICE_drawView(const BadgeView& v, int32_t x, int32_t y, int fade)
{
    const Image32 im = FE_graphics.image;
    if (!im || im->bpp != 32)
        return;
    // The drawn area is where the view, the clip rectangle and the image overlap; the right and
    // bottom limits are exclusive. If nothing overlaps, the loops do not run.
    const int64_t x0 = std::max<int64_t>({x, im->minx, 0}), y0 = std::max<int64_t>({y, im->miny, 0});
    const int64_t x1 = std::min<int64_t>({(int64_t)x + v.width, im->maxx, im->width});
    const int64_t y1 = std::min<int64_t>({(int64_t)y + v.height, im->maxy, im->height});
    for (int64_t py = y0; py < y1; ++py) {
        const uint8_t* s = v.pixels + (size_t)(py - y) * (size_t)v.width;
        uint8_t* d = im->base + im->rowtable[py];
        for (int64_t px = x0; px < x1; ++px) {
            const uint32_t index = s[px - x];
            if (index >= v.entries)
                continue;
            const uint8_t* c = v.palette + index * 4;
            // Alpha 128 at fade 255 gives weight 127. A colour of 200 over 100 then becomes 99 +
            // 50 = 149. The two parts cannot add up to more than 255, and the fourth byte of the
            // pixel is left alone.
            const uint32_t w = ((uint32_t)fade * c[3]) >> 8;
            if (w == 0)
                continue;
            uint8_t* o = d + px * 4;
            for (int i = 0; i < 3; ++i)
                o[i] = (uint8_t)(((c[i] * w) >> 8) + ((o[i] * (255 - w)) >> 8));
        }
    }
}

void FEOBJ_drawTeamBadge(FeObject* object)
{
    if (!teamchoice || !object)
        return;
    const TeamChoiceLocals& L = *teamchoice;
    // Every object other than BD01 is drawn as side 1.
    const int side = object->f.id == FEOBJ_id("BD01") ? 0 : 1;
    const uint8_t* buffer = L.badgeShape[side][1];
    if (!buffer)
        return;
    BadgeView v;
    const int view = TEAMCHOICE_viewOf(L.badgeDirection[side], L.badgeFrame[side]);
    if (TEAMCHOICE_badgeView(buffer, L.badgeBytes[bufferindex(buffer)], view, &v))
        TEAMCHOICE_drawView(v, object->f.x, object->f.y, FE_fadeLevel());
}

// ---- Small pieces ----

FeObject* TEAMCHOICE_object(const char* prefix, int n)
{
    char name[8];
    snprintf(name, sizeof name, "%.2s%02d", prefix, std::clamp(n, 0, 99));
    return FEOBJ_findObject(FE_makeId(name));
}

int TEAMCHOICE_buttonNumber(uint32_t id, const char* prefix, int first, int last)
{
    char name[5];
    // The id's four bytes are the name's characters in memory order, so the prefix and digits can
    // be compared directly. As 0 means no match, a range should start at 1 or later.
    memcpy(name, &id, 4);
    name[4] = 0;
    if (name[0] != prefix[0] || name[1] != prefix[1] || name[2] < '0' || name[2] > '9' || name[3] < '0' ||
        name[3] > '9')
        return 0;
    const int n = (name[2] - '0') * 10 + (name[3] - '0');
    return n >= first && n <= last ? n : 0;
}

void TEAMCHOICE_setText(FeObject* object, const char* text)
{
    if (!object)
        return;
    object->literalText = text;
    object->flags &= ~FEOBJ_NUMBER;
    FEOBJ_setRedraw(object);
}

void TEAMCHOICE_nudge(const char* arrow)
{
    if (FeObject* o = FEOBJ_findObject(FE_makeId(arrow)))
        FECM_startAnim(o, 0, 5, 13653, FECM_PINGPONG);
}

void TEAMCHOICE_listButtons(const char* prefix, int count)
{
    const int listed = TMNG_getTeamCount(0);
    for (int i = 0; i < count; i++) {
        // Buttons are numbered from 1 and the list from 0; past the list's end the button gets an
        // empty text.
        const TeamView* v = i < listed ? TMNG_getTeamAt(0, i) : nullptr;
        TEAMCHOICE_setText(TEAMCHOICE_object(prefix, i + 1), v ? v->name : "");
    }
}

void TEAMCHOICE_groupMenu(int count)
{
    FeObject* menu = FEOBJ_findObject(FEOBJ_id("TN99"));
    FeObject* o = FEOBJ_findObject(FEOBJ_id("TN01"));
    for (int i = 0; o && i < count; i++, o = FEOBJ_next(o))
        o->parent = menu;
    // The id changes last, after the menu object was found as "TN99"; a later search for that name
    // no longer finds this object.
    if (menu)
        menu->f.id = FEOBJ_id("ME99");
}

// ---- The screens' frame ----

int TEAMCHOICE_run(ScreenState* screen, int message, uint32_t parameter, TeamChoiceEnter enter,
                   TeamChoiceHandle handle)
{
    // The enter callback has to set the locals pointer, since later messages reach the handler
    // only while it is set. This message does not go on to the base handler.
    if (message == FEMSG_PRE_ENTER) {
        enter(screen, parameter);
        return 0;
    }
    if (message == FEMSG_PURGE) {
        // The list is freed before the database is closed. Clearing the pointer sends later
        // messages to the base handler, which also receives the purge itself.
        TMNG_freeTeamList(0);
        TMNG_close();
        if (teamchoice)
            ARENA_purgememadr(teamchoice);
        teamchoice = nullptr;
    } else if (teamchoice) {
        return handle(screen, message, parameter);
    }
    return FE_screenDefault(screen, message, parameter);
}

void TEAMCHOICE_tick(const ScreenState* screen, const uint16_t chosen[2])
{
    const uint32_t lit = screen->highlight;
    // The comparison serves as the index: BT01 picks chosen[0] and BT02 picks chosen[1].
    if (lit == FEOBJ_id("BT01") || lit == FEOBJ_id("BT02"))
        FE_teamFocus = TeamFocus{chosen[lit == FEOBJ_id("BT02")], 1, lit};
    else
        FE_teamFocus.valid = 0;
    TEAMCHOICE_stepBadges();
}

void TEAMCHOICE_reset()
{
    // The pointer is only dropped here, while FEMSG_PURGE gives the memory back, so this belongs
    // where no screen is open.
    teamchoice = nullptr;
    TEAMCHOICE_listIndex[0] = TEAMCHOICE_listIndex[1] = 0;
    FE_teamFocus = TeamFocus{};
    TEAMCHOICE_lobby = LobbyTeamTable{};
    TEAMCHOICE_sideRows[0] = TEAMCHOICE_sideRows[1] = nullptr;
    fixedrows();
    for (int r = TEAMCHOICE_LISTTEAMS; r < TEAMCHOICE_CYCLEMAX; r++)
        BadgeNameTable[r] = BadgeNameRow{};
}
