// Rules: run cells are looping locomotion cycles whose stride suits the
// speeds their columns are chosen for; twists exactly on locomotion; step
// cells are one-shots; every one-shot's chain reaches a run cycle or a loop;
// every motion and fallback is loaded; a mirrored entry has its unmirrored
// partner; the ids the match's tables play carry the marks they are
// measured at; the keeper's bounce in his hands lets nothing go; the
// keeper's saves reach every cell of the goal mouth.
#include "seqrules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "cmn/fixmath.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/plan.h"
#include "match/mo.h"
#include "match/seq.h"
#include "seqroles.h"

namespace {

using namespace seqroles;

std::vector<std::string>* out;

void problem(int id, const std::string& what)
{
    char b[64];
    snprintf(b, sizeof b, "sequence %d: ", id);
    out->push_back(id >= 0 ? b + what : what);
}

void printed(const char* text)
{
    std::string s(text);
    while (!s.empty() && s.back() == '\n')
        s.pop_back();
    out->push_back(s);
}

// The speed band (units a tick) of a column, from the speed indices
// leading to it: index i covers i - 0.5 .. i + 0.5, index 1 from 0.3.
bool band(int column, double* lo, double* hi)
{
    bool any = false;
    for (int i = 0; i < 18; ++i) {
        bool hit = false;
        for (int c = 0; c < 11 && !hit; ++c)
            hit = SEQ_speedcolumn[c][i] == column;
        for (int cls = 2; cls <= 4 && !hit; ++cls)
            hit = seq_classcolumn(cls == 2 ? 5 : cls == 3 ? 7 : 9, i) == column;
        if (!hit)
            continue;
        const double a = i == 0 ? 0 : i == 1 ? 0.3 : i - 0.5, b = i + 0.5;
        *lo = any ? std::min(*lo, a) : a;
        *hi = any ? std::max(*hi, b) : b;
        any = true;
    }
    return any;
}

bool runcycle(int id)
{
    const SequenceEntry* e = seq_entry(id);
    const uint32_t want = SQ_RUNCYCLE | SQ_FLAG1 | SQ_TWISTS | SQ_LOOP;
    return e && (e->flags & want) == want;
}

void checkentries()
{
    for (int id = 0; id < SEQ_COUNT; ++id) {
        const SequenceEntry* e = seq_entry(id);
        if (e->id != id)
            problem(id, "holds id " + std::to_string(e->id));
        if (!MO_isavailable(seq_descriptor(id)))
            problem(id, "its motion is not loaded");
        if (!seq_isavailable(e->fallback))
            problem(id, "its fallback " + std::to_string(e->fallback) + " has no motion");
        const bool twists = e->flags & SQ_TWISTS, run = e->flags & SQ_RUNCYCLE;
        if (twists != run)
            problem(id, twists ? "twists on a motion that is not a locomotion cycle" : "a run cycle without twists");
        if (run && !runcycle(id))
            problem(id, "a run-cycle member that is not a looping locomotion cycle");
        if (e->flags & SQ_LOOP)
            continue;
        // The chain of a one-shot must come back to running (or to a loop).
        int at = id, steps = 0;
        for (; steps <= SEQ_COUNT; ++steps) {
            const SequenceEntry* x = seq_entry(at);
            if (!x || (x->flags & (SQ_RUNCYCLE | SQ_LOOP)))
                break;
            at = x->next;
        }
        if (steps > SEQ_COUNT || !seq_entry(at))
            problem(id, "its chain never reaches a run cycle");
    }
}

// A mirrored entry is the other half of a pair: some entry plays the same
// motion unmirrored.
void checkmirrors()
{
    for (int id = 0; id < SEQ_COUNT; ++id) {
        if (!(seq_entry(id)->flags & SQ_MIRROR))
            continue;
        const MotionDescriptor* d = seq_descriptor(id);
        bool partner = false;
        for (int other = 0; other < SEQ_COUNT && !partner; ++other)
            partner = other != id && seq_descriptor(other) == d && !(seq_entry(other)->flags & SQ_MIRROR);
        if (!partner)
            problem(id, "mirrored, but no entry plays its motion unmirrored");
    }
}

void checkruntables()
{
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 11; ++c) {
                const int id = seq_runcell(k, r, c);
                if (!runcycle(id))
                    problem(id, "in a run table but not a looping run cycle");
            }
    // Straight strides: a cell serves every column it stands in.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 11; ++c) {
            const int id = seq_runcell(0, r, c);
            double lo = 1e9, hi = -1e9;
            for (int c2 = 0; c2 < 11; ++c2) {
                double a, b;
                if (seq_runcell(0, r, c2) == id && band(c2, &a, &b))
                    lo = std::min(lo, a), hi = std::max(hi, b);
            }
            const double stride = seq_runstride(r, c) / 2048.0;
            if (stride < lo - 1.2 || stride > hi + 1.2) {
                char b[160];
                snprintf(b, sizeof b, "run cell %d,%d: stride %.2f outside %.2f..%.2f a tick", r, c, stride, lo, hi);
                problem(id, b);
            }
        }
}

// An id no table of the match names plays a gesture or a turn on the spot:
// a one-shot that never touches the ball, stays where it is and goes
// straight back to a run cycle.
void checkgesture(int id)
{
    constexpr int INPLACE = 40;
    const SequenceEntry* e = seq_entry(id);
    if (e->flags & SQ_LOOP)
        problem(id, "a gesture that loops");
    if (seq_markA(id) >= 0 || seq_lastframe(id) >= 0)
        problem(id, "a gesture whose motion meets the ball (mark A or B)");
    int32_t distance = 0;
    if (seq_measure(id, 0, SEQ_END, 0, 0, &distance, nullptr) >= 0 && distance > INPLACE)
        problem(id, "a gesture that travels " + std::to_string(distance) + " units");
    if (!runcycle(e->next))
        problem(id, "a gesture followed by " + std::to_string(e->next) + ", not a run cycle");
}

// A turn or skill move with the ball sends the ball to where the motion
// meets it at mark A: it must have the mark, with the foot near the ground.
void checkballturn(int id, Role role)
{
    constexpr int BALL_REACH = 9 + 39;
    if (seq_markA(id) < 0)
        problem(id, std::string("a ") + rolename(role) + " without mark A: it never meets the ball");
    else if (seq_contactheight(id, SEQ_MARKA) > BALL_REACH)
        problem(id, std::string("a ") + rolename(role) + " whose contact lies above the reach of a ball at rest");
}

// A tackle meets a ball on the ground (its contact within the contact
// test's 24 of a resting ball's height) and starts near enough to be
// chosen: its run to the contact well inside the 288 a move may cost.
void checktackle(int id, int contact)
{
    constexpr int BALL_HEIGHT = 9, CONTACT_HEIGHT = 24, COST = 288;
    if (std::abs(contact - BALL_HEIGHT) > CONTACT_HEIGHT)
        problem(id, "a tackle whose contact lies " + std::to_string(contact) + " high, out of reach of a ball on the ground");
    int32_t distance = 0;
    seq_measure(id, 0, SEQ_CONTACT, 0, 0, &distance, nullptr);
    if (distance >= COST / 2)
        problem(id, "a tackle that runs " + std::to_string(distance) + " units to its contact");
}

// A header meets the ball where the match sends its player: a ball coming
// down through 142 (met up to 6 above it, still falling as the contact
// frame comes) and, for all but the high ones, through head height (85);
// the contact must reach each within the 39 the kick's reach test allows.
void checkheader(int id, int contact)
{
    constexpr int HIGH = 142, HEAD = 85, FALL = 6, REACH = 39;
    const bool highOnly = std::find(HIGHHEADERIDS.begin(), HIGHHEADERIDS.end(), id) != HIGHHEADERIDS.end();
    if (contact < HIGH + FALL - REACH)
        problem(id, "a header whose contact lies " + std::to_string(contact) + " high, out of reach of a ball coming down through " + std::to_string(HIGH));
    else if (!highOnly && contact > HEAD + REACH)
        problem(id, "a header whose contact lies " + std::to_string(contact) + " high, out of reach of a ball at head height");
}

void checkroles()
{
    std::vector<int> saveHeights;
    for (int id = 0; id < SEQ_COUNT; ++id) {
        const Role role = roleof(id);
        const SequenceEntry* e = seq_entry(id);
        const bool run = e->flags & SQ_RUNCYCLE;
        const int a = seq_markA(id), b = seq_lastframe(id);
        const int contact = seq_contactheight(id, SEQ_CONTACT);
        switch (role) {
        case RUN:
        case STAND:
            if (!run)
                problem(id, std::string("a ") + rolename(role) + " that is not a run cycle");
            break;
        case STEP:
        case SKILL:
            if (run || (e->flags & SQ_LOOP))
                problem(id, std::string("a ") + rolename(role) + " that is not a one-shot");
            else if (id != STEP_PULLUP)
                checkballturn(id, role);
            break;
        case KICK:
        case HEADER:
        case THROW:
            if (a < 0)
                problem(id, std::string("a ") + rolename(role) + " without mark A");
            else if (b < 0)
                problem(id, std::string("a ") + rolename(role) + " without mark B");
            else if (role == KICK && (seq_contactheight(id, SEQ_MARKA) > 9 + 39))
                problem(id, "a kick whose contact lies above the reach of a ball at rest");
            else if (role == HEADER)
                checkheader(id, seq_contactheight(id, SEQ_MARKA));
            break;
        case TRAP:
        case TACKLE:
        case SAVE:
            if (contact < 0)
                problem(id, std::string("a ") + rolename(role) + " without a contact mark");
            else if (role == SAVE)
                saveHeights.push_back(contact);
            else if (role == TACKLE)
                checktackle(id, contact);
            break;
        case KEEPER:
            if (b >= 0 && std::find(HOLDIDS.begin(), HOLDIDS.end(), id) != HOLDIDS.end())
                problem(id, "a motion of the keeper holding the ball with mark B: the ball would leave his hands");
            break;
        case OTHER:
            checkgesture(id);
            break;
        default:
            break;
        }
        if (role != RUN && role != STAND && run)
            problem(id, std::string("a ") + rolename(role) + " marked as a run cycle");
    }
    for (int id : SAVEHEADERIDS)
        checkheader(id, seq_contactheight(id, SEQ_MARKA));
    std::sort(saveHeights.begin(), saveHeights.end());
    if (saveHeights.empty() || saveHeights.front() > 15 || saveHeights.back() < 140) {
        problem(-1, "keeper saves do not reach from the ground to the crossbar");
    } else {
        for (size_t i = 1; i < saveHeights.size(); ++i)
            if (saveHeights[i] - saveHeights[i - 1] > 40)
                problem(-1, "keeper saves leave a gap in contact height from " + std::to_string(saveHeights[i - 1]) +
                                " to " + std::to_string(saveHeights[i]));
    }
}

// Every cell of the goal mouth, in both grids the match measures (3 rows by
// 5 columns for the statistics, 3 by 3 for the pad's sides), is reached by
// the move to one side or the other of some save record; and the saves made
// with the hands meet the ball within 24 of any height from the ground to
// the bar, so the keeper's first, narrowest search finds one.
void checkgoalmouth()
{
    constexpr int FIRSTROUND = 24, NOHANDSFROM = 31, SKIPPED = 14;
    pitch_init(2);
    bool stat[16] = {}, side[10] = {};
    std::vector<int> heights;
    for (size_t i = 0; i < std::size(SAVERECORDS); ++i) {
        const SaveRecord& r = SAVERECORDS[i];
        const int a = seq_resolve(r.a), b = seq_resolve(r.b);
        const int h = seq_contactheight(a, SEQ_CONTACT);
        if (h < 0)
            continue;
        if ((int)i < NOHANDSFROM && (int)i != SKIPPED)
            heights.push_back(h);
        uint8_t cellA = 0, cellB = 0;
        plan_goalcells(a, b, 3, 5, &cellA, &cellB);
        for (int cell : {cellA, cellB})
            if (cell >= 1 && cell <= 15)
                stat[cell] = true;
        plan_goalcells(a, b, 3, 3, &cellA, &cellB);
        for (int cell : {cellA, cellB})
            if (cell >= 1 && cell <= 9)
                side[cell] = true;
    }
    // The keeper is steered so that his root reaches the ball point at the
    // contact: a dive's hands must meet the ball there, not a body's length
    // to the side.
    constexpr int ATROOT = 24;
    for (size_t i = 0; i < (size_t)NOHANDSFROM; ++i)
        for (int id : {SAVERECORDS[i].a, SAVERECORDS[i].b}) {
            if (SAVERECORDS[i].a == SAVERECORDS[i].b)
                continue;
            int32_t off = 0, angle = 0;
            const int s = seq_resolve(id);
            if (seq_measure(s, SEQ_CONTACT, SEQ_CONTACT, 0, 1, &off, &angle) < 0)
                continue;
            const int32_t across = std::abs((int32_t)(((int64_t)off * fixsin(angle - seq_facingat(s, SEQ_CONTACT))) >> 16));
            if (across > ATROOT)
                problem(s, "a save whose hands meet the ball " + std::to_string(across) + " to the side of its root");
        }
    for (int cell = 1; cell <= 15; ++cell)
        if (!stat[cell])
            problem(-1, "no keeper save reaches goal-mouth cell " + std::to_string(cell));
    for (int cell = 1; cell <= 9; ++cell)
        if (!side[cell])
            problem(-1, "no keeper save reaches keypad side " + std::to_string(cell));
    for (int y = 0; y <= pitchgeom.goalHeight; ++y) {
        const bool met = std::any_of(heights.begin(), heights.end(),
                                     [y](int h) { return std::abs(h - y) <= FIRSTROUND; });
        if (!met) {
            problem(-1, "no save with the hands meets a ball at height " + std::to_string(y));
            break;
        }
    }
}

// The high-ball moves meet the ball above the heads of the players under
// it, where the keeper's planning looks for the ball coming down.
void checkhighballs()
{
    constexpr int HEAD = 85;
    for (int id : HIGHBALLIDS) {
        const int h = seq_contactheight(seq_resolve(id), SEQ_CONTACT);
        if (h >= 0 && h <= HEAD)
            problem(id, "a high-ball move whose contact lies " + std::to_string(h) + " high, below the heads");
    }
}

} // namespace

std::vector<std::string> seqcheck_run(const void* motions, uint64_t motionsSize, const void* table,
                                      uint64_t tableSize)
{
    std::vector<std::string> problems;
    out = &problems;
    MO_setprint(printed);
    const MatchImage m{motions, motionsSize}, t{table, tableSize};
    const int ok = seq_init(&m, &t, 0, nullptr);
    MO_setprint(nullptr);
    if (ok) {
        checkentries();
        checkmirrors();
        checkruntables();
        checkroles();
        checkgoalmouth();
        checkhighballs();
    } else if (problems.empty()) {
        problems.push_back("the sequence table is refused");
    }
    out = nullptr;
    return problems;
}
