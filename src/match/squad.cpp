// Squads, line-ups and substitutions.
#include "match/squad.h"

#include <cstring>
#include <initializer_list>

#include "cmn/movemem.h"
#include "database/matchside.h"
#include "match/form.h"
#include "match/match.h"
#include "match/pst.h"
#include "match/ref.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamq.h"
#include "system/matchset.h"

namespace {

// Keeps, for either team, which squad member holds which place in the player list, and carries
// changes through three parallel views of it. A change is first written to the requested view.
// squad_applychanges then exchanges two players already on the pitch at once and moves
// substitutions to the committed view, and squad_subone brings those into the current view one at
// a time. Place i of the views belongs to record players[i], so both are reordered together. The
// sheets must name members by squad index, so squad_init runs squad_convertsheet first.
// Substitutions and removals also update the sheets and refill the set-piece takers.
constexpr uint16_t ABSENT = 0xFFFF;
constexpr int TAKERS = 4;          // corner A, corner B, free kick, penalty
constexpr int ALLROLES = TMNG_ROLES;

// Role-fit masks of position codes by [position][try].
#define M(...) maskof({__VA_ARGS__})
// Sets one bit per code, so a fit is tested with a single AND: M(1, 3, 4, 5) gives 2 + 8 + 16 + 32
// = 58. Codes must stay below 32.
constexpr uint32_t maskof(std::initializer_list<int> codes)
{
    uint32_t m = 0;
    for (int c : codes)
        m |= 1u << c;
    return m;
}
// A zero mask matches nobody, so rows 7 to 11 find no one before the fourth try. Row 0 has only
// its first mask, so only code 0 fits it by mask.
const uint32_t RoleFit[FORM_SLOTS][5] = {
    {M(0), 0, 0, 0, 0},
    {M(1), M(1, 3, 4, 5), M(1, 2, 3, 4, 5, 6), M(8, 9, 10), M(7, 8, 9, 10, 11)},
    {M(2), M(3, 4), M(7), M(1, 3, 4, 5), M(7, 8, 9, 10, 11)},
    {M(3), M(1, 3, 4, 5), M(1, 2, 3, 4, 5, 6), M(8, 9, 10), M(7, 8, 9, 10, 11)},
    {M(4), M(1, 3, 4, 5), M(1, 2, 3, 4, 5, 6), M(8, 9, 10), M(7, 8, 9, 10, 11)},
    {M(5), M(1, 3, 4, 5), M(1, 2, 3, 4, 5, 6), M(8, 9, 10), M(7, 8, 9, 10, 11)},
    {M(6), M(4, 5), M(11), M(1, 3, 4, 5), M(7, 8, 9, 10, 11)},
    {0, 0, 0, M(7), M(2, 12)},
    {0, 0, 0, M(8), M(1, 3, 4, 5, 13, 14, 15)},
    {0, 0, 0, M(9), M(1, 3, 4, 5, 13, 14, 15)},
    {0, 0, 0, M(10), M(1, 3, 4, 5, 13, 14, 15)},
    {0, 0, 0, M(11), M(6, 16)},
    {M(12), M(7, 13), M(14), M(12, 13, 14, 15, 16), M(7, 8, 9, 10, 11)},
    {M(13), M(13, 14, 15), M(12, 13, 14, 15, 16), M(8, 9, 10), M(7, 8, 9, 10, 11)},
    {M(14), M(13, 14, 15), M(12, 13, 14, 15, 16), M(8, 9, 10), M(7, 8, 9, 10, 11)},
    {M(15), M(13, 14, 15), M(12, 13, 14, 15, 16), M(8, 9, 10), M(7, 8, 9, 10, 11)},
    {M(16), M(11, 15), M(14), M(12, 13, 14, 15, 16), M(7, 8, 9, 10, 11)}};
#undef M
// The order the rows are visited in when slots are refilled.
const uint8_t RowOrder[FORM_SLOTS] = {0, 1, 4, 5, 3, 14, 15, 13, 9, 10, 8, 16, 12, 11, 7, 6, 2};
// Corner takers' slot preferences, sides A and B.
const uint8_t CornerOrder[2][FORM_SLOTS] = {{12, 7, 8, 2, 3, 13, 14, 1, 9, 4, 15, 10, 5, 16, 11, 6, 0},
                                            {16, 11, 10, 6, 5, 15, 14, 1, 9, 4, 13, 8, 3, 12, 7, 2, 0}};

// The mask keeps the index inside the array but also turns 2 into team 0, so the public functions
// refuse a bad team with validteam before they come here.
TeamRecord& team(int t) { return matchteams[t & 1]; }
SquadRecord& squad(int t) { return squads[t & 1]; }
bool validteam(int t) { return t == 0 || t == 1; }
int squadsize(int t) { return MATCHSIDE_squadsize(t); }
bool validmember(int t, int m) { return m >= 0 && m < squadsize(t); }
int onpitch(int t)
{
    uint32_t n = team(t).playerCount;
    return (int)(n < TEAM_PLAYERS ? n : TEAM_PLAYERS);
}
FormationSheet& cursheet(int t)
{
    // A sheet number above 2 is reset to 0 in the team record itself, so even a plain read through
    // this function can change currentSheet.
    TeamSheet& s = team(t).sheet;
    if (s.currentSheet > 2)
        s.currentSheet = 0;
    return s.sheets[s.currentSheet];
}

// The list place of member m in one of the three views, 255 when absent.
int placein(const uint8_t* view, int n, int m)
{
    // An empty place holds SQUAD_NONE, so a search for that value finds the first empty place.
    for (int i = 0; i < n; i++)
        if (view[i] == m)
            return i;
    return SQUAD_NONE;
}

// A position code 0..16; codes beyond match no mask.
uint32_t positioncode(const PlayerView* v) { return v ? (uint32_t)(v->position & 0x1F) : 31; }
uint32_t codebit(uint32_t code) { return code <= 16 ? 1u << code : 0; }
int rating(const PlayerView* v) { return v ? v->codeQ : -1; }

// Points the record at the member's view and ratings, then refreshes the body scale that goes with
// them. The three squad views are not touched, so the caller must set them to the same member. An
// invalid member leaves the old binding in place.
void bind(PlayerRecord* p, int t, int member)
{
    if (!validmember(t, member))
        return;
    p->view = matchteamsetup[t].squad[member];
    p->ratings = &matchlog.teams[t].ratings[member];
    pst_setbodyscale(p);
}

// Sets all three slot fields and both line fields together, so nothing of an earlier slot
// survives. Whoever is given slot 0 also becomes the team's keeperWithBall.
void setslot(int t, PlayerRecord* p, uint32_t slot)
{
    p->slot = p->roleSlot = p->baseSlot = slot;
    p->lineB = p->line = team_slotline(slot);
    if (slot == 0)
        team(t).keeperWithBall = p;
}

// Every sheet slot naming member `from` names `to` instead.
void renamemember(int t, int from, int to)
{
    for (FormationSheet& fs : team(t).sheet.sheets)
        for (FormationPlace& pl : fs.places)
            if (pl.used && pl.playerId == from)
                pl.playerId = (uint16_t)to;
}

// Exchanges both names in one pass. The else matters: two renamings one after the other would
// first turn a into b and then turn every b, the new ones included, back into a.
void swapmembers(int t, int a, int b)
{
    for (FormationSheet& fs : team(t).sheet.sheets)
        for (FormationPlace& pl : fs.places)
            if (pl.used && pl.playerId == a)
                pl.playerId = (uint16_t)b;
            else if (pl.used && pl.playerId == b)
                pl.playerId = (uint16_t)a;
}

void dropfromtakers(int t, int member)
{
    for (uint16_t& r : team(t).sheet.roles)
        if (r == member)
            r = SQUAD_NONE;
}

// The member in a used slot of the current sheet.
bool inusedslot(int t, int member)
{
    const FormationSheet& fs = cursheet(t);
    for (const FormationPlace& pl : fs.places)
        if (pl.used && pl.playerId == member)
            return true;
    return false;
}

// A member without a ratings record counts as unfit, so takerfrom can reach him only in its second
// pass.
bool fit(int t, int member)
{
    const PlayerRatings* r = stat_ratings(t, member);
    return r && !(r->status & RATE_LIMPING);
}

// A taker from slot preferences: a fit player first, then anyone in a used
// slot, else member 0.
uint16_t takerfrom(int t, const uint8_t* order, int count, bool skipKeeper)
{
    const FormationSheet& fs = cursheet(t);
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < count; i++) {
            uint8_t s = order[i];
            if (skipKeeper && s == 0)
                continue;
            const FormationPlace& pl = fs.places[s];
            if (pl.used && validmember(t, pl.playerId) && (pass == 1 || fit(t, pl.playerId)))
                return pl.playerId;
        }
    return 0;
}

// Moves the record pointer and its entry in all three views together and renews each record's
// index. Swapping only one of them would leave place i of the views describing a different player
// from players[i].
void swaprecords(int t, int i, int j)
{
    if (i == j)
        return;
    TeamRecord& tr = team(t);
    SquadRecord& s = squad(t);
    PlayerRecord* a = tr.players[i];
    tr.players[i] = tr.players[j];
    tr.players[j] = a;
    tr.players[i]->index = (uint32_t)i;
    tr.players[j]->index = (uint32_t)j;
    for (uint8_t* view : {s.current, s.committed, s.requested}) {
        uint8_t m = view[i];
        view[i] = view[j];
        view[j] = m;
    }
}

// A member of one squad-wide list: its class for a request, or a refusal
// as a negative code.
int classify(int t, int member, bool f)
{
    // squad_checkchange sets f for both members when both are in the requested view, or else only
    // for the one who is not in it. A starter with no change pending gives 3, a bench player
    // coming in 4, one already requested but not committed 5, and the starter he would replace 6.
    const SquadRecord& s = squad(t);
    int n = onpitch(t);
    int pn = placein(s.current, n, member), pr = placein(s.requested, n, member),
        pc = placein(s.committed, n, member);
    bool N = pn != SQUAD_NONE, R = pr != SQUAD_NONE, C = pc != SQUAD_NONE;
    if (N && R && pn != pc)
        return -SQUADR_BADREQUEST;
    // Catches both halves of a committed substitution. The incoming member has, say, pr = pc = 4
    // and pn = SQUAD_NONE; the outgoing one has pn = 4 and the other two SQUAD_NONE. Neither can
    // be changed again until squad_subone has run.
    if (pr == pc && pn != pc)
        return -SQUADR_PENDING;
    // While a foul with a card is being handled, the offender himself cannot be part of a change
    // if he is on the pitch.
    if (N && matchstate.phase == PHASE_FOUL && foulrecord.card != 0 && foulrecord.offender &&
        team_indexof(foulrecord.offender) == t && foulrecord.offender->ratings &&
        foulrecord.offender->ratings->squadIndex == member)
        return -SQUADR_BOOKED;
    if (N && R && C)
        return f ? 1 : 3;
    if (N && R)
        return -SQUADR_BADREQUEST;
    if (N && C)
        return f ? 6 : 2;
    if (R && !N && !C)
        return f ? 1 : 5;
    if (!N && !R && !C) {
        if (!f)
            return 2;
        if (!stat_canplay(t, member))
            return -SQUADR_CANNOTPLAY;
        // The same sum as squad_subsleft: with 3 left, 1 request and 2 pending, 3 - 1 equals 2 and
        // another substitution is refused.
        if (s.subsLeft - s.requests != s.pending)
            return 4;
        return -SQUADR_NOSUBS;
    }
    return -SQUADR_BADREQUEST;
}

}  // namespace

// Rebuilds a team's line-up from its sheet. The order matters: members are bound before
// squad_setsheetslots, which finds players by their view, and that runs before squad_importlineup,
// whose refit matches players by sheetSlot.
void squad_init(int t)
{
    if (!validteam(t))
        return;
    TeamRecord& tr = team(t);
    SquadRecord& s = squad(t);
    squad_convertsheet(t);
    s.pending = s.requests = 0;
    int32_t allowed = matchsettings.subsallowed;
    // The allowance is held to the 16 bits of subsLeft: a negative setting gives 0 and 70000 gives
    // 65535.
    s.subsLeft = (uint16_t)(allowed < 0 ? 0 : allowed > 0xFFFF ? 0xFFFF : allowed);
    s.tacticalDone = 0;
    memset(s.current, SQUAD_NONE, sizeof s.current);
    memset(s.committed, SQUAD_NONE, sizeof s.committed);
    memset(s.requested, SQUAD_NONE, sizeof s.requested);
    for (int i = 0; i < TEAM_PLAYERS; i++) {
        PlayerRecord* p = tr.players[i];
        p->slot = p->roleSlot = p->baseSlot = p->sheetSlot = SQUAD_NONE;
        p->lineB = p->line = SQUAD_NONE;
        p->view = nullptr;
        p->ratings = nullptr;
    }
    // With an empty squad the records stay unbound and the views stay at SQUAD_NONE; no formation
    // is set up.
    if (squadsize(t) == 0)
        return;
    form_setformation(t, tr.sheet.currentSheet);
    form_setshape(t, cursheet(t).counts);
    const FormationSheet& fs = cursheet(t);
    int next = 0;
    for (uint32_t slot = 0; slot < FORM_SLOTS && next < TEAM_PLAYERS; slot++) {
        if (!fs.places[slot].used)
            continue;
        PlayerRecord* p = tr.players[next];
        setslot(t, p, slot);
        int member = fs.places[slot].playerId;
        // The record takes the slot even when the sheet names no valid member. Its place in the
        // views then stays SQUAD_NONE, and next still advances so that places and records keep in
        // step.
        if (validmember(t, member)) {
            s.current[next] = s.committed[next] = s.requested[next] = (uint8_t)member;
            bind(p, t, member);
        }
        next++;
    }
    team_buildlinks(&tr);
    squad_validatetakers(t);
    squad_setsheetslots(t);
    squad_importlineup(&tr.sheet, t);
}

// Replaces the database ids in the sheets and roles by squad indexes. The converted flag makes
// this happen once; a second pass would look the indexes up as if they were ids.
void squad_convertsheet(int t)
{
    if (!validteam(t))
        return;
    TeamSheet& sh = team(t).sheet;
    if (sh.converted)
        return;
    const MatchTeamSetup& setup = matchteamsetup[t];
    int n = squadsize(t);
    auto indexof = [&](uint16_t id) -> int {
        for (int i = 0; i < n; i++)
            if (setup.squad[i] && setup.squad[i]->id == id)
                return i;
        return -1;
    };
    for (FormationSheet& fs : sh.sheets)
        for (FormationPlace& pl : fs.places) {
            if (!pl.used) {
                pl.playerId = 0;
                continue;
            }
            // An id not found in the squad becomes 0xFFFF, which validmember rejects, so it cannot
            // be mistaken for member 0.
            int i = indexof(pl.playerId);
            pl.playerId = i < 0 ? ABSENT : (uint16_t)i;
        }
    for (int k = 0; k < TAKERS; k++) {
        int i = indexof(sh.roles[k]);
        sh.roles[k] = i < 0 ? ABSENT : (uint16_t)i;
    }
    if (matchsettings.matchtype != MATCHTYPE_TRAINING) {
        // The counter starts at the squad size, so only squads below five get SQUAD_NONE here.
        // With 3 members the first two unmatched roles get it and later ones ABSENT; with 11 each
        // unmatched role gets ABSENT.
        int counter = n;
        for (int k = TAKERS; k < ALLROLES; k++) {
            int i = indexof(sh.roles[k]);
            if (i >= 0)
                sh.roles[k] = (uint16_t)i;
            else if (counter < 5) {
                sh.roles[k] = SQUAD_NONE;
                counter++;
            } else {
                sh.roles[k] = ABSENT;
            }
        }
    }
    sh.converted = 1;
}

// Records for each player on the pitch the slot the current sheet gives him. squad_fitslots uses
// this sheetSlot, not his position code, to choose his slot when the formation changes.
void squad_setsheetslots(int t)
{
    if (!validteam(t))
        return;
    const FormationSheet& fs = cursheet(t);
    for (uint32_t slot = 0; slot < FORM_SLOTS; slot++) {
        const FormationPlace& pl = fs.places[slot];
        if (!pl.used || !validmember(t, pl.playerId))
            continue;
        const PlayerView* v = matchteamsetup[t].squad[pl.playerId];
        for (int i = 0; i < onpitch(t); i++)
            if (v && team(t).players[i]->view == v)
                team(t).players[i]->sheetSlot = slot;
    }
}

// Requests and committed substitutions both count as spent before they happen, so moving one from
// requests to pending leaves this result unchanged.
int squad_subsleft(int t)
{
    if (!validteam(t))
        return 0;
    const SquadRecord& s = squad(t);
    return (int)s.subsLeft - s.pending - s.requests;
}

int squad_indexat(int t, int position)
{
    if (!validteam(t) || position < 0 || position >= TEAM_PLAYERS)
        return SQUAD_NONE;
    return squad(t).current[position];
}

// Judges a change without making it. Returns 0 and the kind when it is allowed, otherwise a
// SQUADR_ reason; kind is 0 on refusal. The first member's refusal is reported before the
// second's.
int squad_checkchange(int t, int a, int b, int* kind)
{
    if (kind)
        *kind = 0;
    if (!validteam(t) || a == b || !validmember(t, a) || !validmember(t, b))
        return SQUADR_BADREQUEST;
    const SquadRecord& s = squad(t);
    int n = onpitch(t);
    bool ra = placein(s.requested, n, a) != SQUAD_NONE, rb = placein(s.requested, n, b) != SQUAD_NONE;
    bool fa = ra && rb ? true : ra != rb ? !ra : false;
    bool fb = ra && rb ? true : ra != rb ? !rb : false;
    int ca = classify(t, a, fa);
    if (ca < 0)
        return -ca;
    int cb = classify(t, b, fb);
    if (cb < 0)
        return -cb;
    int k;
    if (ca == 1) {
        k = SQUADK_SWAP;
    } else if (ca == 2) {
        k = SQUADK_CHECK;
    } else {
        // Classes 3 and 4 open a new substitution, 5 and 6 take back one not yet committed. A
        // starter and a bench player give 3 and 4, so ADD; a requested player and the starter he
        // replaces give 5 and 6, so REMOVE. Replacing a requested player with another bench player
        // gives 5 and 4, an EDIT that leaves the count alone.
        bool x = ca == 3 || ca == 4 || cb == 3 || cb == 4;
        bool y = ca == 5 || ca == 6 || cb == 5 || cb == 6;
        k = x && !y ? SQUADK_ADD : y && !x ? SQUADK_REMOVE : SQUADK_EDIT;
    }
    if (kind)
        *kind = k;
    return 0;
}

// Writes only to the requested view and the request count, so nothing changes on the pitch until
// squad_applychanges. Returns 1 for an allowed change, even for SQUADK_CHECK, which alters
// nothing.
int squad_makechange(int t, int a, int b)
{
    int kind;
    if (squad_checkchange(t, a, b, &kind) != 0)
        return 0;
    SquadRecord& s = squad(t);
    int n = onpitch(t);
    int pa = placein(s.requested, n, a), pb = placein(s.requested, n, b);
    switch (kind) {
    case SQUADK_CHECK:
        return 1;
    case SQUADK_SWAP:
        if (pa != SQUAD_NONE && pb != SQUAD_NONE) {
            s.requested[pa] = (uint8_t)b;
            s.requested[pb] = (uint8_t)a;
        }
        return 1;
    default:
        // One of the two is in the requested view here; the other takes over his place, whichever
        // order they were passed in.
        if (pa == SQUAD_NONE) {
            if (pb != SQUAD_NONE)
                s.requested[pb] = (uint8_t)a;
        } else {
            s.requested[pa] = (uint8_t)b;
        }
        if (kind == SQUADK_ADD)
            s.requests++;
        else if (kind == SQUADK_REMOVE && s.requests > 0)
            s.requests--;
        return 1;
    }
}

// Runs in two passes: exchanges between players on the pitch first, then the substitutions.
// Returns only the number of substitutions newly committed, so a pure exchange returns 0.
int squad_applychanges(int t)
{
    if (!validteam(t))
        return 0;
    TeamRecord& tr = team(t);
    SquadRecord& s = squad(t);
    int n = onpitch(t);
    for (int p = 0; p < n; p++) {
        if (s.requested[p] == s.current[p])
            continue;
        // A place is skipped here when its committed member is not on the pitch yet, or when the
        // requested one comes from the bench; the second pass deals with the latter.
        int cm = s.committed[p], rm = s.requested[p];
        int q = placein(s.current, n, rm);
        if (placein(s.current, n, cm) == SQUAD_NONE || q == SQUAD_NONE)
            continue;
        // Both on the pitch: they swap places at once.
        int pc = placein(s.current, n, cm);
        // If places 2 and 5 hold members 7 and 9 and the request is the reverse, place 2 gets 9
        // and place 5 gets 7 in all three views. When the loop reaches place 5, requested equals
        // current and the pair is not swapped back.
        s.current[pc] = s.committed[pc] = (uint8_t)rm;
        s.current[q] = s.committed[q] = s.requested[q] = (uint8_t)cm;
        s.requested[pc] = (uint8_t)rm;
        bind(tr.players[pc], t, rm);
        bind(tr.players[q], t, cm);
        swapmembers(t, cm, rm);
        // When the exchange involves slot 0 both players lose their roles and the takers are
        // chosen again, since the free kick and penalty choice skips that slot.
        if (tr.players[pc]->slot == 0 || tr.players[q]->slot == 0) {
            dropfromtakers(t, cm);
            dropfromtakers(t, rm);
            squad_validatetakers(t);
        }
    }
    int count = 0;
    for (int p = 0; p < n; p++) {
        if (s.requested[p] == s.current[p] || s.committed[p] == s.requested[p])
            continue;
        // A committed member who is not on the pitch is a substitute still waiting for this place;
        // he is left to come on first.
        if (placein(s.current, n, s.committed[p]) == SQUAD_NONE)
            continue;
        s.committed[p] = s.requested[p];
        s.pending++;
        count++;
    }
    // The requests now count as pending: with 3 left and 2 requests, 3 - 0 - 2 becomes 3 - 2 - 0
    // and squad_subsleft still gives 1.
    s.requests = 0;
    return count;
}

// Finds the first place whose committed member has not come on, team 0 before team 1. The outputs
// are written only when the result is 1.
int squad_nextpending(int* teamOut, int* position)
{
    for (int t = 0; t < 2; t++) {
        const SquadRecord& s = squads[t];
        if (!s.pending)
            continue;
        for (int i = 0; i < onpitch(t); i++)
            if (s.current[i] != s.committed[i]) {
                *teamOut = t;
                *position = i;
                return 1;
            }
    }
    return 0;
}

// Carries out one waiting substitution, the one at the lowest place, and returns 1; call it again
// for the next. The record keeps its slot and place, and only the member bound to it changes.
int squad_subone(int t)
{
    if (!validteam(t))
        return 0;
    TeamRecord& tr = team(t);
    SquadRecord& s = squad(t);
    if (!s.pending)
        return 0;
    for (int i = 0; i < onpitch(t); i++) {
        if (s.current[i] == s.committed[i])
            continue;
        int out = s.current[i], in = s.committed[i];
        const PlayerRatings* r = stat_ratings(t, out);
        if (r && (r->status & RATE_LIMPING) && tr.injuredPending > 0)
            tr.injuredPending--;
        stat_markreplaced(t, out);
        if (validmember(t, in)) {
            s.current[i] = s.committed[i] = s.requested[i] = (uint8_t)in;
            bind(tr.players[i], t, in);
        }
        s.pending--;
        // Together with the pending count going down, this keeps squad_subsleft the same. With
        // unlimited substitutions subsLeft stays as it is, so the count recovers after each one.
        if (matchsettings.subsallowed != SQUAD_UNLIMITED && s.subsLeft > 0)
            s.subsLeft--;
        // The sheets must name the new member before the takers are refilled; otherwise takerfrom
        // could still find the outgoing player in a used slot and choose him again.
        renamemember(t, out, in);
        dropfromtakers(t, out);
        squad_validatetakers(t);
        return 1;
    }
    return 0;
}

// Takes a player off without a replacement. The player count drops first, so later calls that go
// by onpitch no longer see him, while his record stays just past the end of the list.
void squad_removeplayer(int t, int position)
{
    if (!validteam(t) || position < 0 || position >= onpitch(t))
        return;
    TeamRecord& tr = team(t);
    SquadRecord& s = squad(t);
    int n = onpitch(t) - 1;
    tr.playerCount = (uint32_t)n;
    // A committed substitution for this place is called off and its pending count released;
    // subsLeft is not charged.
    if (s.committed[position] != s.current[position]) {
        s.committed[position] = s.requested[position] = s.current[position];
        if (s.pending > 0)
            s.pending--;
    }
    // Moves the player to the end by neighbouring swaps so the others keep their order: with 11 on
    // the pitch and place 4, the swaps run from 4 and 5 to 9 and 10. Places after his shift down
    // by one, so positions held by a caller go stale.
    for (int i = position; i < n; i++)
        swaprecords(t, i, i + 1);
    PlayerRecord* gone = tr.players[n];
    int member = s.current[n];
    for (FormationSheet& fs : tr.sheet.sheets)
        for (int slot = 0; slot < FORM_SLOTS; slot++)
            if (fs.places[slot].used && fs.places[slot].playerId == member) {
                form_removeslot(slot, fs.counts, fs.places);
                if (fs.spare > 0)
                    fs.spare--;
                break;
            }
    dropfromtakers(t, member);
    squad_validatetakers(t);
    if (tr.keeperWithBall == gone)
        tr.keeperWithBall = nullptr;
    gone->slot = gone->roleSlot = gone->baseSlot = SQUAD_NONE;
    gone->line = gone->lineB = SQUAD_NONE;
}

// Kinds 1 and 2 look for the first unused slot of the current sheet among 12 to 16 or 2 to 6, and
// that slot becomes the position wanted. Other kinds use the position code of the player at the
// given place. If no such slot is free, or the code is above 16, there is no choice.
int squad_choosesub(int t, int position, int kind)
{
    if (!validteam(t) || squad(t).subsLeft == 0)
        return SQUAD_NONE;
    const SquadRecord& s = squad(t);
    const FormationSheet& fs = cursheet(t);
    int n = onpitch(t);
    uint32_t key = SQUAD_NONE;
    if (kind == 1 || kind == 2) {
        int first = kind == 1 ? 12 : 2;
        for (int slot = first; slot < first + 5; slot++)
            if (!fs.places[slot].used) {
                key = (uint32_t)slot;
                break;
            }
    } else if (position >= 0 && position < TEAM_PLAYERS) {
        key = positioncode(team(t).players[position]->view);
    }
    if (key > 16)
        return SQUAD_NONE;
    // Each try uses a wider or different mask, and a later one is reached only if the earlier
    // found nobody. Fit therefore outranks rating: a weaker player in the first try beats a
    // stronger one in the second. Equal ratings go to the lower squad index.
    for (int k = 0; k < 5; k++) {
        int best = SQUAD_NONE, bestRating = -1;
        for (int m = 0; m < squadsize(t); m++) {
            const PlayerView* v = matchteamsetup[t].squad[m];
            const PlayerRatings* r = stat_ratings(t, m);
            if (!v || !stat_canplay(t, m) || v->unavailable || (r && (r->status & RATE_LIMPING)) ||
                placein(s.current, n, m) != SQUAD_NONE)
                continue;
            if (!(RoleFit[key][k] & codebit(positioncode(v))))
                continue;
            if (rating(v) > bestRating) {
                bestRating = rating(v);
                best = m;
            }
        }
        if (best != SQUAD_NONE)
            return best;
    }
    return SQUAD_NONE;
}

void squad_setformation(int t, int sheet)
{
    if (!validteam(t))
        return;
    if (sheet < 0 || sheet > 2)
        sheet = 0;
    // currentSheet must be set before squad_fitslots, which works on whatever sheet it names.
    TeamRecord& tr = team(t);
    tr.sheet.currentSheet = (uint8_t)sheet;
    form_setformation(t, sheet);
    team_setstyle(&tr, tr.sheet.sheets[sheet].style);
    form_setshape(t, tr.sheet.sheets[sheet].counts);
    squad_fitslots(t, 0);
}

// Copies the team's sheet and shows requested changes in sheet 0 only; the other two sheets and
// the roles keep the stored members.
int squad_exportteam(TeamSheet* destination, int t)
{
    if (!destination || !validteam(t))
        return 0;
    movemem(&team(t).sheet, destination, sizeof *destination);
    const SquadRecord& s = squad(t);
    int n = onpitch(t);
    for (FormationPlace& pl : destination->sheets[0].places) {
        if (!pl.used)
            continue;
        int p = placein(s.current, n, pl.playerId);
        if (p != SQUAD_NONE && s.requested[p] != s.current[p])
            pl.playerId = s.requested[p];
    }
    return 1;
}

// Takes styles, used slots and coordinates from the source but not its players: squad_fitslots
// fills the slots with those on the pitch. The source roles must already be squad indexes, since
// they are compared with the current view.
int squad_importlineup(const TeamSheet* source, int t)
{
    if (!source || !validteam(t))
        return 0;
    TeamRecord& tr = team(t);
    // The source may be the team's own sheet: work from a copy.
    TeamSheet src;
    movemem(source, &src, sizeof src);
    int previous = tr.sheet.currentSheet <= 2 ? tr.sheet.currentSheet : 0;
    for (int k = 0; k < 3; k++) {
        tr.sheet.currentSheet = (uint8_t)k;
        form_setformation(t, k);
        FormationSheet& fs = tr.sheet.sheets[k];
        const FormationSheet& from = src.sheets[k];
        fs.style = from.style;
        for (int slot = 0; slot < FORM_SLOTS; slot++) {
            fs.places[slot].used = from.places[slot].used ? 1 : 0;
            fs.places[slot].x = from.places[slot].x;
            fs.places[slot].y = from.places[slot].y;
        }
        form_setshape(t, from.counts);
        squad_fitslots(t, 0);
    }
    // Fitting each sheet rewrites the players' own slots, so after the loop they belong to sheet
    // 2. The earlier sheet is restored and fitted again to bring records and sheet back into
    // agreement.
    tr.sheet.currentSheet = (uint8_t)previous;
    form_setformation(t, previous);
    team_setstyle(&tr, tr.sheet.sheets[previous].style);
    form_setshape(t, tr.sheet.sheets[previous].counts);
    squad_fitslots(t, 0);
    const SquadRecord& s = squad(t);
    for (int k = 0; k < ALLROLES; k++) {
        uint16_t m = src.roles[k];
        tr.sheet.roles[k] = placein(s.current, onpitch(t), m) != SQUAD_NONE ? m : SQUAD_NONE;
    }
    squad_validatetakers(t);
    return 1;
}

// Needed after each change to who holds a used slot. The four takers are refilled when theirs is
// gone, while later roles are only emptied. The fixed marking pair is cleared on every call, even
// if no role changed.
void squad_validatetakers(int t)
{
    if (!validteam(t))
        return;
    TeamRecord& tr = team(t);
    uint16_t* roles = tr.sheet.roles;
    for (int k = 0; k < TAKERS; k++)
        if (!inusedslot(t, roles[k]))
            roles[k] = SQUAD_NONE;
    for (int side = 0; side < 2; side++)
        if (roles[side] == SQUAD_NONE)
            roles[side] = takerfrom(t, CornerOrder[side], FORM_SLOTS, false);
    // RowOrder starts with slot 0, so without skipping it the keeper would be the first choice for
    // free kicks and penalties. The corner orders put him last instead.
    for (int k = 2; k < TAKERS; k++)
        if (roles[k] == SQUAD_NONE)
            roles[k] = takerfrom(t, RowOrder, FORM_SLOTS, true);
    for (int k = TAKERS; k < ALLROLES; k++)
        if (!inusedslot(t, roles[k]))
            roles[k] = SQUAD_NONE;
    tr.fixedMarker = tr.fixedMarked = nullptr;
}

void squad_fitslots(int t, int mode)
{
    if (!validteam(t))
        return;
    TeamRecord& tr = team(t);
    SquadRecord& s = squad(t);
    FormationSheet& fs = cursheet(t);
    int n = onpitch(t);
    if (mode == 1) {
        // Training: the slots are filled from the whole squad.
        int next = 0;
        for (int slot = 0; slot < FORM_SLOTS && next < n; slot++) {
            if (!fs.places[slot].used)
                continue;
            int member = SQUAD_NONE;
            for (int m = 0; m < squadsize(t) && member == SQUAD_NONE; m++) {
                const PlayerRatings* r = stat_ratings(t, m);
                // Only the places filled so far are searched, because the later ones still hold
                // the old line-up, whose members may be chosen again.
                if (r && !(r->status & RATE_BARRED) && placein(s.current, next, m) == SQUAD_NONE)
                    member = m;
            }
            if (member == SQUAD_NONE)
                break;
            s.current[next] = s.committed[next] = s.requested[next] = (uint8_t)member;
            bind(tr.players[next], t, member);
            next++;
        }
    }
    bool filled[FORM_SLOTS] = {};
    bool placed[TEAM_PLAYERS] = {};
    int left = n;
    for (int i = 0; i < n; i++)
        tr.players[i]->slot = tr.players[i]->roleSlot = tr.players[i]->baseSlot = SQUAD_NONE;
    auto assign = [&](int i, int slot) {
        PlayerRecord* p = tr.players[i];
        setslot(t, p, (uint32_t)slot);
        fs.places[slot].playerId = s.current[i];
        filled[slot] = true;
        placed[i] = true;
        left--;
    };
    // Tries run outside and slots inside, so each slot gets its best fit before any slot moves on
    // to a wider mask. In the first try a row takes only a player whose sheetSlot is that row,
    // which keeps people where the sheet had them.
    for (int k = 0; k < 5 && left > 0; k++)
        for (uint8_t slot : RowOrder) {
            if (left == 0)
                break;
            if (!fs.places[slot].used || filled[slot])
                continue;
            int best = -1, bestRating = -1;
            for (int i = 0; i < n; i++) {
                const PlayerRecord* p = tr.players[i];
                if (placed[i] || !(RoleFit[slot][k] & codebit(p->sheetSlot)))
                    continue;
                if (rating(p->view) > bestRating) {
                    bestRating = rating(p->view);
                    best = i;
                }
            }
            if (best >= 0)
                assign(best, slot);
        }
    // Anyone the masks could not place takes a free used slot.
    for (int i = 0; i < n && left > 0; i++) {
        if (placed[i])
            continue;
        for (uint8_t slot : RowOrder)
            if (fs.places[slot].used && !filled[slot]) {
                assign(i, slot);
                break;
            }
    }
    // Slots were handed out by fit, so the list is now out of slot order; sorting restores it and
    // rebuilds the links.
    squad_sortlist(t);
}

// Puts records and views in ascending slot order, one used slot at a time. Places below k are
// final, so the search starts at k; a used slot nobody holds is passed over without using up a
// place.
void squad_sortlist(int t)
{
    if (!validteam(t))
        return;
    TeamRecord& tr = team(t);
    const FormationSheet& fs = cursheet(t);
    int n = onpitch(t), k = 0;
    for (uint32_t slot = 0; slot < FORM_SLOTS && k < n; slot++) {
        if (!fs.places[slot].used)
            continue;
        for (int i = k; i < n; i++)
            if (tr.players[i]->slot == slot) {
                swaprecords(t, k, i);
                k++;
                break;
            }
    }
    // The links are rebuilt last because the swaps have changed the records' places and indexes.
    team_buildlinks(&tr);
}
