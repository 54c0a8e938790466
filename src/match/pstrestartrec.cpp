// The restart code's records: the constant motion scripts, the penalty
// styles and the shared restart points (see pstrestart.h).
#include "match/pstrestart.h"

// Holds the constant motion scripts, penalty table and restart points, and gives scripts and
// corners their numbers.
RestartPoints restartpoints;

namespace {

const uint32_t KickoffWait[] = {script_entry(337, 1, SCRIPT_FINAL)};
const uint32_t Penalty0[] = {script_entry(358, 1, SCRIPT_FINAL)};
const uint32_t Penalty1[] = {script_entry(333, 1), script_entry(334, 60, SCRIPT_DURATION), script_entry(335, 1)};
const uint32_t Penalty2[] = {script_entry(340, 1), script_entry(341, 60, SCRIPT_DURATION), script_entry(342, 1)};
const uint32_t Penalty3[] = {script_entry(1, 1), script_entry(42, 20, SCRIPT_DURATION), script_entry(43, 1)};

}  // namespace

const ScriptList scriptkickoff{KickoffWait, 1};
const ScriptList scriptpenalty[4] = {{Penalty0, 1}, {Penalty1, 3}, {Penalty2, 3}, {Penalty3, 3}};
// Row i names a sequence that script i of scriptpenalty plays, so both tables must keep the same
// order.
const PenaltyStyle penaltystyles[4] = {{358, 192, 192}, {334, 192, 192}, {341, 192, 192}, {42, 0, 192}};

// Compares addresses, not contents: a copy of Penalty2 gives -1, the list itself gives 3.
int pst_scriptnumber(const uint32_t* script)
{
    if (script == KickoffWait)
        return 0;
    for (int i = 0; i < 4; i++)
        if (script == scriptpenalty[i].entries)
            return 1 + i;
    return -1;
}

void pst_resetrestarts() { restartpoints = RestartPoints{}; }

int pst_cornerindex(const PitchPoint* spot)
{
    // A point at x 5, z -100 gives 3; one at x 5, z 100 gives 0.
    if (spot->z < 1)
        return 2 + (spot->x > 0);
    return spot->x < 1;
}
