// The team sheet editor's rules.
#include "Frontend/screens/sc16rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Frontend/fescreen.h"

namespace {

// The marker tables below have rows for counts 0 to 5 and five columns, so a larger limit needs
// larger tables.
constexpr int LINEMAX = 5;

uint8_t& lineof(TmngFormationModel& m, int line)
{
    return line == SC16_DEFENCE ? m.defence : line == SC16_MIDFIELD ? m.midfield : m.attack;
}

// The neighbour lines a line takes from or gives to, in preference.
void neighbours(int line, int out[2])
{
    static const int order[3][2] = {{SC16_MIDFIELD, SC16_ATTACK}, {SC16_ATTACK, SC16_DEFENCE},
                                    {SC16_MIDFIELD, SC16_DEFENCE}};
    out[0] = order[line][0];
    out[1] = order[line][1];
}

// The player comes from a neighbour line, so the total stays the same, and a neighbour down to 1
// is passed over so that no line empties. Raising the defence of 4-4-2 gives 5-3-2.
bool raise(TmngFormationModel& m, int line)
{
    uint8_t& c = lineof(m, line);
    if (c >= LINEMAX)
        return false;
    int n[2];
    neighbours(line, n);
    for (int other : n)
        if (lineof(m, other) >= 2) {
            lineof(m, other)--;
            c++;
            return true;
        }
    return false;
}

// Gives one player to the first neighbour with room. In 3-5-2 the midfield is full, so lowering
// the defence gives 2-5-3.
bool lower(TmngFormationModel& m, int line)
{
    uint8_t& c = lineof(m, line);
    if (c < 2)
        return false;
    int n[2];
    neighbours(line, n);
    for (int other : n)
        if (lineof(m, other) < LINEMAX) {
            lineof(m, other)++;
            c--;
            return true;
        }
    return false;
}

// The cast truncates, so half a unit away from zero is added first to round to nearest: 0.26 *
// 65536 = 17039.36 gives 17039, and -0.2 gives -13107.
constexpr int32_t FIX(double v)
{
    return (int32_t)(v * 65536.0 + (v < 0 ? -0.5 : 0.5));
}

// Lateral places of a plain line by count.
const double PLAIN[6][5] = {{0}, {0}, {-0.2, 0.2}, {-0.4, 0, 0.4}, {-0.6, -0.2, 0.2, 0.6}, {-0.8, -0.4, 0, 0.4, 0.8}};

struct Spot {
    double lateral, depth;
};
// The staggered midfield and attack by count.
const Spot MIDSTAGGER[6][5] = {{},
                               {{0, 0.44}},
                               {{0, 0.37}, {0, 0.51}},
                               {{-0.4, 0.44}, {0, 0.37}, {0.4, 0.44}},
                               {{-0.5, 0.44}, {0, 0.37}, {0, 0.51}, {0.5, 0.44}},
                               {{-0.8, 0.44}, {-0.4, 0.51}, {0, 0.37}, {0.4, 0.51}, {0.8, 0.44}}};
// The midfield pattern moved 0.25 deeper.
const Spot ATTSTAGGER[6][5] = {{},
                               {{0, 0.69}},
                               {{0, 0.62}, {0, 0.76}},
                               {{-0.4, 0.69}, {0, 0.62}, {0.4, 0.69}},
                               {{-0.5, 0.69}, {0, 0.62}, {0, 0.76}, {0.5, 0.69}},
                               {{-0.8, 0.69}, {-0.4, 0.76}, {0, 0.62}, {0.4, 0.76}, {0.8, 0.69}}};

} // namespace

void SC16_clampCounts(uint8_t counts[5])
{
    counts[0] = counts[0] ? 1 : 0;
    counts[1] = counts[1] ? 1 : 0;
    // The defence line counts the sweeper: 1-5 with him.
    counts[2] = (uint8_t)std::clamp<int>(counts[2], 1 - counts[1], LINEMAX - counts[1]);
    for (int i = 3; i < 5; i++)
        counts[i] = (uint8_t)std::clamp<int>(counts[i], 1, LINEMAX);
    // Eleven at most: the attack gives up the excess first.
    const int least[5] = {0, 0, 1 - counts[1], 1, 1};
    // Counts 1, 1, 4, 5, 5 make 16: the attack falls to 1, leaving 12, then the midfield to 4,
    // leaving 11. A sum below eleven is not filled up.
    for (int i = 4; i >= 2; i--)
        while (counts[0] + counts[1] + counts[2] + counts[3] + counts[4] > 11 && counts[i] > least[i])
            counts[i]--;
}

// The model's defence includes the sweeper, so counts of 1 and 3 load as 4; SC16_storeModel takes
// him out again. The sheet itself is not changed, as the clamping works on a copy.
TmngFormationModel SC16_loadModel(const FormationSheet& f)
{
    uint8_t c[5];
    std::copy(f.counts, f.counts + 5, c);
    SC16_clampCounts(c);
    TmngFormationModel m{};
    m.defence = (uint8_t)std::min<int>(c[1] + c[2], LINEMAX);
    m.noSweeper = c[1] ? 0 : 1;
    m.midfield = c[3];
    m.attack = c[4];
    m.switchA = f.switchA ? 2 : 1;
    m.switchB = f.switchB ? 2 : 1;
    return m;
}

void SC16_storeModel(const TmngFormationModel& m, int players, FormationSheet& f)
{
    f.counts[0] = players > 0 ? 1 : 0;
    f.counts[1] = !m.noSweeper && players > 1 ? 1 : 0;
    f.counts[2] = (uint8_t)std::max(0, m.defence - f.counts[1]);
    f.counts[3] = m.midfield;
    f.counts[4] = m.attack;
    f.switchA = m.switchA == 2 ? 1 : 0;
    f.switchB = m.switchB == 2 ? 1 : 0;
}

// The ids are gathered before TMNG_setRowFlags sets the used flags anew, or it would be lost which
// places held players. With fewer places the last players drop out; with more, the extra places
// get id 0.
void SC16_replacePlayers(FormationSheet& f)
{
    uint16_t ids[TMNG_PLACES];
    int n = 0;
    for (const FormationPlace& p : f.places)
        if (p.used)
            ids[n++] = p.playerId;
    SC16_clampCounts(f.counts);
    TMNG_setRowFlags(f.counts, f.places);
    int i = 0;
    for (FormationPlace& p : f.places)
        if (p.used)
            p.playerId = i < n ? ids[i++] : 0;
}

int SC16_lineLimit(const FormationSheet& f)
{
    // The other two lines keep at least one player each, hence less two: ten outfield players give
    // 8, capped at 5, and six give 4.
    const int sum = f.counts[1] + f.counts[2] + f.counts[3] + f.counts[4] - 2;
    return std::min(sum, LINEMAX);
}

// With a limit of 5, pressing the defence of 4-4-2 gives 5-3-2. The next press lowers it four
// times, through 4-4-2, 3-5-2 and 2-5-3 to 1-5-4, as the attack takes over once the midfield is
// full.
int SC16_pressLine(TmngFormationModel& m, int line, int limit)
{
    if (line < SC16_DEFENCE || line > SC16_ATTACK)
        return 0;
    bool changed = false;
    if (lineof(m, line) == limit) {
        for (int i = 0; i < 4; i++)
            changed |= lower(m, line);
    } else {
        changed = raise(m, line);
    }
    return changed ? 1 : 0;
}

int SC16_nextTactic(int tactic)
{
    return tactic <= 1 ? 3 : tactic == 2 ? 1 : 2;
}

// Must agree with SC16_choiceText applied to SC16_choiceOfTactic, which gives the same text for a
// tactic.
int SC16_tacticText(int tactic)
{
    return tactic <= 1 ? 27 : tactic == 2 ? 26 : 25;
}

int SC16_choiceOfTactic(int tactic)
{
    return tactic <= 1 ? 2 : tactic == 2 ? 1 : 0;
}

int SC16_tacticFitsChoice(int tactic, int choice)
{
    return SC16_choiceOfTactic(tactic) == choice ? 1 : 0;
}

int SC16_choiceText(int choice)
{
    return choice == 0 ? 25 : choice == 1 ? 26 : 27;
}

int SC16_diagram(const FormationSheet& f, int k, Sc16Marker out[SC16_MARKERS])
{
    uint8_t c[5];
    std::copy(f.counts, f.counts + 5, c);
    SC16_clampCounts(c);
    // The used places in order stand for the markers in order.
    int places[TMNG_PLACES], used = 0;
    for (int p = 0; p < TMNG_PLACES; p++)
        if (f.places[p].used)
            places[used++] = p;
    int n = 0;
    // Stretches the depth alone: k = 8 gives 1.5, so 0.44 becomes 0.66, while the goalkeeper stays
    // at 0.
    const double stretch = 1.0 + k / 16.0;
    auto put = [&](double lateral, double depth) {
        if (n >= SC16_MARKERS)
            return;
        // A marker beyond the used places gets place -1, which a caller must test before indexing
        // with it.
        out[n] = {FIX(lateral), FIX(depth * stretch), n < used ? places[n] : -1};
        n++;
    };
    if (c[0])
        put(0, 0);
    if (c[1])
        put(0, 0.14);
    for (int i = 0; i < c[2]; i++)
        put(PLAIN[c[2]][i], 0.26);
    for (int i = 0; i < c[3]; i++)
        if (f.switchA)
            put(MIDSTAGGER[c[3]][i].lateral, MIDSTAGGER[c[3]][i].depth);
        else
            put(PLAIN[c[3]][i], 0.44);
    for (int i = 0; i < c[4]; i++)
        if (f.switchB)
            put(ATTSTAGGER[c[4]][i].lateral, ATTSTAGGER[c[4]][i].depth);
        else
            put(PLAIN[c[4]][i], 0.69);
    return n;
}

int SC16_refuseOutside(uint16_t k, bool kSheet, uint16_t p, bool pSheet)
{
    const uint16_t BANRES = SC16_BANNED | SC16_RESERVE;
    // A banned row may not move onto the sheet place of the other, and a banned reserve may not
    // change with a substitute; both are tested in either direction. An injured pressed row is
    // refused just when it is off the sheet.
    if (((k & SC16_BANNED) && pSheet) || ((p & SC16_BANNED) && kSheet) ||
        ((p & BANRES) == BANRES && (k & SC16_SUB)) || ((k & BANRES) == BANRES && (p & SC16_SUB)) ||
        (p & SC16_BANNED2) || ((p & SC16_INJURED) && !pSheet))
        return 454;
    return 0;
}

// Bans and injuries stay with their row: picked and injured (5) against substitute (2) becomes 6
// and 1.
void SC16_exchangeRoles(uint16_t& a, uint16_t& b)
{
    const uint16_t ROLES = SC16_PICKED | SC16_SUB | SC16_RESERVE;
    const uint16_t ra = a & ROLES, rb = b & ROLES;
    if (ra == rb)
        return;
    a = (uint16_t)((a & ~ROLES) | rb);
    b = (uint16_t)((b & ~ROLES) | ra);
}

int SC16_refuseInMatch(uint16_t p, bool pSheet, bool kSheet, int subsLeft)
{
    if ((p & SC16_BANNED2) || ((p & SC16_INJURED) && !pSheet))
        return 454;
    // Two rows on the sheet change places without using a substitution.
    if ((!pSheet || !kSheet) && subsLeft <= 0)
        return 1148;
    return 0;
}

int SC16_matchRefusal(int answer)
{
    return answer == 0 ? 0 : answer == 2 ? 463 : answer == 4 ? 1148 : 454;
}

int SC16_useSubstitution(uint16_t goingOn, uint16_t goingOff, int subsLeft)
{
    // This comes before the count is tested, so an exchange can be undone with none left: 0
    // becomes 1.
    if ((goingOn & SC16_WASPICKED) && (goingOff & SC16_WASBENCH))
        return subsLeft + 1;
    return subsLeft > 0 ? subsLeft - 1 : -1;
}

void SC16_fitnessText(int value, char out[4])
{
    // 5 gives 500 / 63 = 7, shown as "07". The cap at 63 keeps the result to 100, whose three
    // digits and terminator just fill the buffer.
    const unsigned v = value < 0 ? 100u : (unsigned)std::min(63, value) * 100u / 63u;
    snprintf(out, 4, v < 10 ? "0%u" : "%u", v);
}

void SC16_sortBench(uint16_t rows[SC16_BENCH], uint16_t roles[SC16_BENCH])
{
    constexpr uint16_t EMPTY = 65535;
    // Filled entries first, then the first six by role; the seventh stays.
    for (int i = 0; i < SC16_BENCH - 1; i++)
        for (int j = i + 1; j < SC16_BENCH - 1; j++) {
            // Roles are compared between filled entries alone, since an empty one's role carries
            // no order.
            const bool swap = (rows[i] == EMPTY && rows[j] != EMPTY) ||
                              (rows[i] != EMPTY && rows[j] != EMPTY && roles[j] < roles[i]);
            if (swap) {
                std::swap(rows[i], rows[j]);
                std::swap(roles[i], roles[j]);
            }
        }
}

void SC16_stepOffset(int8_t& x, int8_t& y, int dx, int dy)
{
    // The clamp can leave the grid of four: 28 steps to 31, and back from there to 27.
    x = (int8_t)std::clamp(x + 4 * dx, -SC16_OFFSETMAX, SC16_OFFSETMAX);
    y = (int8_t)std::clamp(y + 4 * dy, -SC16_OFFSETMAX, SC16_OFFSETMAX);
}

void SC16_mouseOffset(int dx, int dy, int8_t& x, int8_t& y)
{
    double fx = dx, fy = dy;
    const double d = std::sqrt(fx * fx + fy * fy);
    // Limits the offset to a circle, where SC16_stepOffset limits the axes separately. (60, 80)
    // has length 100, scales to (18.6, 24.8) and is stored as (18, 24).
    if (d > 30.999) {
        fx *= 31.0 / d;
        fy *= 31.0 / d;
    }
    x = (int8_t)std::clamp((int)fx, -SC16_OFFSETMAX, SC16_OFFSETMAX);
    y = (int8_t)std::clamp((int)fy, -SC16_OFFSETMAX, SC16_OFFSETMAX);
}

int SC16_stepLevel(int level, int step)
{
    return std::clamp(level + step, 0, 5);
}

int SC16_levelDrag(int dy)
{
    return dy > 1 ? FEMSG_PAD_DOWN : dy < -1 ? FEMSG_PAD_UP : 0;
}

int SC16_levelDigit(int level)
{
    // Levels 4 and 5 both show 4.
    return std::clamp(level, 0, 4);
}
