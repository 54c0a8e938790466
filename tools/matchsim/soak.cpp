// The soak's sides, figures and checks (see soak.h).
#include "soak.h"

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstdarg>
#include <cstdint>

namespace {

constexpr int32_t DIVISION = 20;   // the sample set's top division: team ids 1..20
// Same order as SimResult::restarts, so index 4 is the penalty and 5 the free kick; the two must
// change together.
const char* const RESTARTS[6] = {"kickoff", "throwin", "corner", "goalkick", "penalty", "freekick"};

// The attribute has the compiler check each call's arguments against its format string, which a
// plain variadic function would not get.
std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* f, ...)
{
    // vsnprintf cuts the text at 255 characters and still ends it with a zero, so a long message
    // is shortened, not overrun.
    char buf[256];
    va_list a;
    va_start(a, f);
    vsnprintf(buf, sizeof buf, f, a);
    va_end(a);
    return buf;
}

// Scales a count meant for halves of longHalf minutes down to halves of half minutes, rounding up
// so that a positive count does not drop to 0. With 10, half 1 and longHalf 3 this gives (10 + 2)
// / 3 = 4. The product is taken in 64 bits so it cannot overflow.
int32_t scaled(int32_t count, int32_t half, int32_t longHalf)
{
    return (int32_t)(((int64_t)count * half + longHalf - 1) / longHalf);
}

}  // namespace

namespace {

// A seed below 2^32 at `s`, its digits passed over.
bool seedat(const char** s, uint32_t* out)
{
    // strtoull would itself accept leading spaces and a sign, and turn "-5" into a huge number, so
    // the first character has to be a digit. On failure neither the pointer nor the output is
    // touched.
    if (**s < '0' || **s > '9')
        return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so a stale value would
    // reject a good seed.
    errno = 0;
    unsigned long long v = strtoull(*s, &end, 10);
    if (errno || v > 0xFFFFFFFFull)
        return false;
    *s = end;
    *out = (uint32_t)v;
    return true;
}

}  // namespace

// Reads seeds and inclusive ranges parted by commas: "3,10-12" gives 3, 10, 11, 12. Duplicates are
// kept, in the order written. Empty text, a trailing comma and spaces all fail, and *out is
// replaced only when the whole text has been read.
bool soak_seeds(const char* text, std::vector<uint32_t>* out)
{
    std::vector<uint32_t> seeds;
    const char* s = text;
    for (;;) {
        uint32_t first = 0, last = 0;
        if (!seedat(&s, &first))
            return false;
        last = first;
        if (*s == '-') {
            s++;
            // A falling range such as "9-4" is refused; "7-7" is one seed.
            if (!seedat(&s, &last) || last < first)
                return false;
        }
        // Tested before anything is added, so a huge range costs no memory, and the list cannot
        // pass the limit that the subtraction relies on. The size is worked out in 64 bits because
        // 0-4294967295 holds 2^32 seeds, which would wrap to 0 in 32.
        if ((uint64_t)last - first + 1 > SOAK_MAXSEEDS - seeds.size())
            return false;
        // The counter is 64 bits wide: a 32-bit one would wrap to 0 after 4294967295 and the loop
        // would not end.
        for (uint64_t seed = first; seed <= last; seed++)
            seeds.push_back((uint32_t)seed);
        if (*s == 0)
            break;
        if (*s++ != ',')
            return false;
    }
    *out = std::move(seeds);
    return true;
}

// Picks the pairing from the seed alone, so a seed replays the same fixture. Without the database
// both ids are 0, which SimOptions.teams takes as the invented sides.
void soak_teams(uint32_t seed, bool database, int32_t out[2])
{
    if (!database) {
        out[0] = out[1] = 0;
        return;
    }
    out[0] = 1 + (int32_t)(seed % DIVISION);
    // The quotient moves the opponent on by one every 20 seeds, so the pairings vary: seed 5 gives
    // 6 against 13, seed 25 gives 6 against 14.
    out[1] = 1 + (int32_t)((seed + 7 + seed / DIVISION) % DIVISION);
    // The shift can land on the same team: seed 260 gives 1 and 1 + 280 % 20 = 1. The next id is
    // then used, here 2, with 20 wrapping round to 1.
    if (out[1] == out[0])
        out[1] = 1 + out[0] % DIVISION;
}

void soak_print(FILE* out, const SoakMatch& m)
{
    const SimResult& r = m.result;
    const SimSoak& s = r.soak;
    const int32_t* k = r.restarts;
    const SoakShots& a = s.attempt;
    const int32_t owned = s.possession[0] + s.possession[1];
    // The first side's share is rounded down and the second printed as the rest, so they add up to
    // 100: 2 ticks against 1 prints 66 and 34. With no possession recorded it is 50 each.
    const int32_t share = owned > 0 ? (int32_t)((int64_t)s.possession[0] * 100 / owned) : 50;
    // The arguments must follow the labels in order. Free kicks (k[5]) are printed before
    // penalties (k[4]), and "shots" comes from SoakShots while "logged" is the match's own count.
    fprintf(out,
            "soak seed %u teams %d-%d score %d-%d kicks %d %d passes %d %d of %d %d shots %d %d on %d %d off %d %d"
            " blocked %d %d logged %d %d saves %d %d possession %d %d offsides %d %d"
            " fouls %d yellow %d red %d restarts kickoff %d throwin %d corner %d goalkick %d freekick %d penalty %d"
            " spell %d state %u team %d player %d held %d state %u team %d player %d refused %d%s"
            " hash %016" PRIx64 " steps/s %.0f\n",
            m.seed, m.teams[0], m.teams[1], r.score[0], r.score[1], s.kicks[0], s.kicks[1], s.passes[0], s.passes[1],
            s.attempts[0], s.attempts[1], a.taken[0], a.taken[1], a.onTarget[0], a.onTarget[1], a.offTarget[0],
            a.offTarget[1], a.blocked[0], a.blocked[1], s.shots[0], s.shots[1], s.saves[0], s.saves[1], share,
            100 - share, s.offsides[0], s.offsides[1], r.fouls, r.yellows, r.reds, k[0], k[1], k[2], k[3], k[5],
            k[4], s.longest.ticks, s.longest.state, s.longest.team, s.longest.index, s.held.ticks, s.held.state,
            s.held.team, s.held.index, s.refusedStarts,
            s.fullTime ? "" : " unfinished", r.hash, m.stepsPerSecond);
}

const char* const SOAK_PASSDEFINITION =
    "completed passes: passes (kicks other than shots, clearances and throw-ins, restart kicks included) whose next "
    "controlling player is a team-mate of the passer";

// Gathers totals and extremes in one pass, prints the set's own lines, then has soak_football
// print the averages. An empty set prints nothing, which also protects set[0] and the divisions by
// n.
void soak_summary(FILE* out, const std::vector<SoakMatch>& set)
{
    if (set.empty())
        return;
    const double n = (double)set.size();
    int64_t goals = 0, passes = 0, kicks = 0, shots[2] = {0, 0}, refused = 0;
    // minPasses starts at the largest value so that the first match replaces it.
    int32_t maxGoals = 0, minPasses = INT32_MAX, withSaves = 0, unfinished = 0, restarts[6] = {0};
    // These point into the caller's vector and start at the first match; the strict comparisons
    // below keep the earliest match on a tie.
    const SoakMatch* held = &set[0];
    const SoakMatch* kicker = &set[0];
    for (const SoakMatch& m : set) {
        const SimSoak& s = m.result.soak;
        const int32_t p = s.passes[0] + s.passes[1];
        goals += m.result.goals;
        maxGoals = m.result.goals > maxGoals ? m.result.goals : maxGoals;
        passes += p;
        minPasses = p < minPasses ? p : minPasses;
        kicks += s.kicks[0] + s.kicks[1];
        shots[0] += s.shots[0];
        shots[1] += s.shots[1];
        // Adds one for a match with saves by either side, however many there were.
        withSaves += s.saves[0] + s.saves[1] > 0;
        // A match that is both short of full time and stalled still counts once.
        unfinished += !s.fullTime || m.result.stalled;
        refused += s.refusedStarts;
        for (int k = 0; k < 6; k++)
            restarts[k] += m.result.restarts[k];
        if (s.held.ticks > held->result.soak.held.ticks)
            held = &m;
        if (s.shootout.ticks > kicker->result.soak.shootout.ticks)
            kicker = &m;
    }
    fprintf(out, "soak summary: %zu matches, %d unfinished; goals mean %.2f max %d; kicks mean %.1f;"
                 " completed passes min %d mean %.1f\n",
            set.size(), unfinished, goals / n, maxGoals, kicks / n, minPasses, passes / n);
    fprintf(out, "soak summary: shots a match %.2f and %.2f; saves in %d matches; restarts", shots[0] / n,
            shots[1] / n, withSaves);
    for (int k : {0, 1, 2, 3, 5, 4})
        fprintf(out, " %s %d", RESTARTS[k], restarts[k]);
    const SimSpell& h = held->result.soak.held;
    // Ends the line begun above with the shots, so nothing else may print to this stream in
    // between.
    fprintf(out, "; longest held spell %d ticks in state %u (seed %u team %d player %d); refused starts %" PRId64 "\n",
            h.ticks, h.state, held->seed, h.team, h.index, refused);
    soak_football(out, set);
    const SimSpell& k = kicker->result.soak.shootout;
    // Left out when no match recorded a shoot-out spell.
    if (k.ticks > 0)
        fprintf(out, "soak summary: longest spell at a shoot-out kick %d ticks (seed %u team %d player %d)\n", k.ticks,
                kicker->seed, k.team, k.index);
}

void soak_football(FILE* out, const std::vector<SoakMatch>& set)
{
    if (set.empty())
        return;
    const double n = (double)set.size();
    double shots = 0, on = 0, off = 0, blocked = 0, saves = 0, attempts = 0, passes = 0, offsides = 0, fouls = 0;
    double yellows = 0, reds = 0, share = 0, goals = 0;
    int32_t draws = 0;
    for (const SoakMatch& m : set) {
        const SimResult& r = m.result;
        const SimSoak& s = r.soak;
        for (int t = 0; t < 2; t++) {
            shots += s.attempt.taken[t];
            on += s.attempt.onTarget[t];
            off += s.attempt.offTarget[t];
            blocked += s.attempt.blocked[t];
            saves += s.saves[t];
            attempts += s.attempts[t];
            passes += s.passes[t];
            offsides += s.offsides[t];
        }
        goals += r.goals;
        fouls += r.fouls;
        yellows += r.yellows;
        reds += r.reds;
        // Level after normal time: a match of type 0 plays on to a winner.
        draws += r.normalTime[0] == r.normalTime[1];
        // How far possession leans to the side that had more of it.
        const int32_t owned = s.possession[0] + s.possession[1];
        // Takes the larger side's share whichever side it is, so 300 ticks against 100 and 100
        // against 300 both add 75. The test avoids a division by zero.
        if (owned > 0)
            share += 100.0 * (s.possession[0] > s.possession[1] ? s.possession[0] : s.possession[1]) / owned;
    }
    // The completion rate comes from the set's totals, not from each match's rate: 8 of 10 and 10
    // of 30 print 45 %. It is 0 when no pass was attempted.
    fprintf(out,
            "soak football: a match %.2f goals, %.1f shots, %.1f on target, %.1f off target, %.1f blocked, %.1f saves;"
            " %.1f passes, %.1f completed (%.0f %%); the side with more of the ball %.0f %%;"
            " %.2f offsides, %.1f fouls, %.2f yellow, %.2f red; level after normal time %d of %zu (%.0f %%)\n",
            goals / n, shots / n, on / n, off / n, blocked / n, saves / n, attempts / n, passes / n,
            attempts > 0 ? 100.0 * passes / attempts : 0.0, share / n, offsides / n, fouls / n, yellows / n, reds / n,
            draws, set.size(), 100.0 * draws / n);
    soak_passkinds(out, set);
}

// Prints totals over the whole set, not averages a match, with each kind's completion rate taken
// from its own attempts.
void soak_passkinds(FILE* out, const std::vector<SoakMatch>& set)
{
    int64_t made[SOAKPASS_KINDS] = {0}, done[SOAKPASS_KINDS] = {0}, lost[SOAKLOST_KINDS] = {0};
    for (const SoakMatch& m : set) {
        const SimSoak& s = m.result.soak;
        for (int k = 0; k < SOAKPASS_KINDS; k++)
            made[k] += s.passKinds[k], done[k] += s.passKindsCompleted[k];
        for (int k = 0; k < SOAKLOST_KINDS; k++)
            lost[k] += s.passesLost[k];
    }
    // A kind nobody tried shows 0 % instead of dividing by zero.
    auto pc = [](int64_t x, int64_t of) { return of > 0 ? 100.0 * (double)x / (double)of : 0.0; };
    fprintf(out,
            "soak passes: ground %" PRId64 " (%.0f %% completed), driven %" PRId64 " (%.0f %%), lofted %" PRId64
            " (%.0f %%), headed %" PRId64 " (%.0f %%); not completed: %" PRId64 " to the opponents, %" PRId64
            " out of play, %" PRId64 " at a stoppage\n",
            made[SOAKPASS_GROUND], pc(done[SOAKPASS_GROUND], made[SOAKPASS_GROUND]), made[SOAKPASS_DRIVEN],
            pc(done[SOAKPASS_DRIVEN], made[SOAKPASS_DRIVEN]), made[SOAKPASS_LOFTED],
            pc(done[SOAKPASS_LOFTED], made[SOAKPASS_LOFTED]), made[SOAKPASS_HEADED],
            pc(done[SOAKPASS_HEADED], made[SOAKPASS_HEADED]), lost[SOAKLOST_OPPONENT], lost[SOAKLOST_OUT],
            lost[SOAKLOST_STOPPED]);
}

// Returns one message for each broken limit; an empty list means the set passed. Checks go on
// after a failure, so one run reports them all: first those on single matches, then those on the
// set as a whole.
std::vector<std::string> soak_check(const std::vector<SoakMatch>& set, const SoakLimits& l)
{
    std::vector<std::string> fails;
    // No matches counts as a failure, and returning here keeps n below from being 0.
    if (set.empty())
        return {"no match played"};
    // The default limits, wanted for their half length: the counts in l are taken as meant for
    // halves that long and scaled to l.half.
    const SoakLimits full;
    const int32_t minPasses = scaled(l.minPasses, l.half, full.half);
    const int32_t maxGoals = scaled(l.maxGoals, l.half, full.half);
    // The averages are compared as fractions, so their limits use the plain ratio without rounding
    // up.
    const double scale = (double)l.half / full.half;
    int64_t goals = 0, shots[2] = {0, 0};
    int32_t withSaves = 0;
    int32_t restarts[6] = {0};
    for (const SoakMatch& m : set) {
        const SimResult& r = m.result;
        const SimSoak& s = r.soak;
        const int32_t g = r.goals;
        if (!s.fullTime || r.stalled)
            fails.push_back(format("seed %u: the match did not reach full time", m.seed));
        for (int t = 0; t < 2; t++)
            if (s.kicks[t] == 0)
                fails.push_back(format("seed %u: team %d never kicked the ball", m.seed, t));
        if (s.passes[0] + s.passes[1] < minPasses)
            fails.push_back(format("seed %u: %d completed passes, fewer than %d", m.seed, s.passes[0] + s.passes[1],
                                   minPasses));
        if (g > maxGoals)
            fails.push_back(format("seed %u: %d goals, more than %d", m.seed, g, maxGoals));
        // A held spell may equal its limit, while a shoot-out spell below already fails on
        // reaching its own.
        if (s.held.ticks > l.maxSpell)
            fails.push_back(format("seed %u: team %d player %d stayed %d ticks in state %u", m.seed, s.held.team,
                                   s.held.index, s.held.ticks, s.held.state));
        if (s.shootout.ticks >= l.maxShootoutSpell)
            fails.push_back(format("seed %u: shoot-out kick: team %d player %d stayed %d ticks in state %u", m.seed,
                                   s.shootout.team, s.shootout.index, s.shootout.ticks, s.shootout.state));
        if (s.refusedStarts > 0)
            fails.push_back(format("seed %u: %d motion starts refused for want of a free state", m.seed,
                                   s.refusedStarts));
        goals += g;
        shots[0] += s.shots[0];
        shots[1] += s.shots[1];
        withSaves += s.saves[0] + s.saves[1] > 0;
        for (int k = 0; k < 6; k++)
            restarts[k] += r.restarts[k];
    }
    const double n = (double)set.size();
    const double mean = goals / n;
    if (mean < l.minMeanGoals * scale || mean > l.maxMeanGoals * scale)
        fails.push_back(format("mean goals %.2f a match, outside %.2f to %.2f", mean, l.minMeanGoals * scale,
                               l.maxMeanGoals * scale));
    // The floor is one shot a match for each team at the default half length, and shrinks with it:
    // a third of the length asks for 0.33.
    for (int t = 0; t < 2; t++)
        if (shots[t] / n < scale)
            fails.push_back(format("team %d: %.2f shots a match on average, fewer than %.2f", t, shots[t] / n, scale));
    // Exactly half is not enough: 5 matches of 10 fail, 6 pass.
    if (2 * withSaves <= (int32_t)set.size())
        fails.push_back(format("saves in %d of %zu matches, not most", withSaves, set.size()));
    // Judged over the set because a single match may well have no penalty; a set of one must still
    // show all six kinds.
    for (int k = 0; k < 6; k++)
        if (restarts[k] == 0)
            fails.push_back(format("no %s over the set", RESTARTS[k]));
    return fails;
}
