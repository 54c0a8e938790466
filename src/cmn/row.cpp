/*
 * Hands out runs of words from one block, each filled with an evenly stepped table, and shares a
 * run between requests for the same values. Runs tile the block: a length word, a use count (0
 * when free), then the values, so a walk steps by length plus 2. allocrowrun looks for a run in
 * use to share, then for the first free one that fits; freerows drops a use and merges free
 * neighbours. Until initrow or setrowspace provides a block, allocrowrun returns null.
 */
#include "cmn/row.h"

#include "cmn/memstd.h"
#include "win/abort.h"

int32_t rowspacesize = 14336;

namespace {

uint32_t* space = nullptr;   // the run headers and values
int32_t spacewords = 0;
bool ownspace = false;       // "rowtbl" block of ours

void resetspace()
{
    space[0] = (uint32_t)(spacewords - 2);
    space[1] = 0;
}

// The word index of the run after the one at 'at'.
int32_t nextrun(int32_t at)
{
    return at + 2 + (int32_t)space[at];
}

bool sameruns(const uint32_t* v, uint32_t start, uint32_t step, int shift, int32_t count)
{
    // Every value: two runs may agree in their first values and differ later
    // (1-bit and 4-bit column tables both begin 0, 0).
    for (int32_t i = 0; i < count; ++i)
        if (v[i] != (uint32_t)(((uint64_t)start + (uint64_t)i * step) >> shift))
            return false;
    return true;
}

} // namespace

void initrow()
{
    if (rowspacesize < 204) {
        ABORTPOS();
        fatalabort("initrow - INSUFFICIENT ROW TABLE SPACE (%d)\nMUST BE AT LEAST 204.\n", rowspacesize);
        return;
    }
    if (!space) {
        ABORTPOS();
        space = static_cast<uint32_t*>(reservememadr("rowtbl", rowspacesize * 4, (uint32_t)defaultmemclass.load()));
        if (!space)
            return;
        spacewords = rowspacesize;
        ownspace = true;
    }
    // Done for a block already in place too, so runs handed out before this call are no longer
    // valid.
    resetspace();
}

void setrowspace(uint32_t* memory, int32_t n)
{
    // Only a block reserved by initrow is purged; memory passed in stays the caller's.
    if (space && ownspace)
        purgememadr(space);
    space = memory;
    spacewords = n;
    ownspace = false;
    if (space && n >= 2)
        resetspace();
    else
        space = nullptr;
}

void freerowspace()
{
    if (space && ownspace)
        purgememadr(space);
    space = nullptr;
    spacewords = 0;
    ownspace = false;
}

int hasrowspace()
{
    return space != nullptr;
}

uint32_t* allocrowrun(uint32_t start, uint32_t step, int shift, int32_t count)
{
    if (!space || count < 0)
        return nullptr;
    for (int32_t at = 0; at + 2 <= spacewords; at = nextrun(at))
        if (space[at + 1] && (int32_t)space[at] >= count && sameruns(space + at + 2, start, step, shift, count)) {
            ++space[at + 1];
            return space + at + 2;
        }
    for (int32_t at = 0; at + 2 <= spacewords; at = nextrun(at)) {
        int32_t length = (int32_t)space[at];
        if (space[at + 1] || length < count)
            continue;
        // Split only if the remainder keeps at least 6 value words; a smaller surplus stays with
        // the run. Taking 256 from 14334 leaves 14076 at word 258.
        if (length >= count + 8) {
            space[at] = (uint32_t)count;
            int32_t rest = nextrun(at);
            space[rest] = (uint32_t)(length - count - 2);
            space[rest + 1] = 0;
        }
        space[at + 1] = 1;
        uint32_t* v = space + at + 2;
        // The sum is 64 bits wide, so it does not wrap at 32 before the shift: start 0, step
        // 32768, shift 16 gives 0, 0, 1, 1.
        for (int32_t i = 0; i < count; ++i)
            v[i] = (uint32_t)(((uint64_t)start + (uint64_t)i * step) >> shift);
        return v;
    }
    return nullptr;
}

void freerows(uint32_t* values)
{
    if (!values || !space)
        return;
    // Found by walking before anything is written, so a stray pointer
    // changes nothing.
    int32_t prev = -1, at = 0;
    while (at + 2 <= spacewords && space + at + 2 != values) {
        prev = at;
        at = nextrun(at);
    }
    // Also catches a second free of a run whose count is already 0.
    if (at + 2 > spacewords || space[at + 1] == 0) {
        ABORTPOS();
        fatalabort("removewindow - ROW SPACE CORRUPTED\n");
        return;
    }
    if (--space[at + 1])
        return;
    // The following run is merged first, so that a free run before this one then absorbs both and
    // no two free runs stay adjacent.
    int32_t next = nextrun(at);
    if (next + 2 <= spacewords && space[next + 1] == 0)
        space[at] += 2 + space[next];
    if (prev >= 0 && space[prev + 1] == 0)
        space[prev] += 2 + space[at];
}

int rowspaceruns(int32_t* lengths, int32_t* uses, int max)
{
    int n = 0;
    for (int32_t at = 0; space && at + 2 <= spacewords; at = nextrun(at), ++n)
        if (n < max) {
            lengths[n] = (int32_t)space[at];
            uses[n] = (int32_t)space[at + 1];
        }
    // Counts the runs beyond max too, so a result above max means the arrays hold only the first
    // max runs.
    return n;
}
