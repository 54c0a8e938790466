// Stand-ins until the sequence module lands (it replaces this file): the
// scene motion lists and the scene actors' plays.  The lists take slots as
// the module would (first id 452 + 128 x slot, 99 slots); every play on a
// scene actor is recorded for the tests.
#include <vector>

#include "match/seq.h"
#include "scaffold.h"

namespace {

constexpr int LIST_SLOTS = 99;
constexpr int LIST_FIRST = 452;
constexpr int LIST_STRIDE = 128;

SeqListEntry* lists[LIST_SLOTS];
int lastslot;
bool full;
std::vector<ScaffoldActorPlay> plays;

}  // namespace

int seq_addlist(SeqListEntry* list, int count)
{
    if (!list || count < 0 || full)
        return -1;
    for (int i = 0; i < LIST_SLOTS; ++i) {
        int slot = (lastslot + i) % LIST_SLOTS;
        if (!lists[slot]) {
            lists[slot] = list;
            lastslot = slot;
            for (int k = 0; k < count; ++k)
                list[k].desc = 1;
            return LIST_FIRST + LIST_STRIDE * slot;
        }
    }
    return -1;
}

int seq_removelist(int firstId)
{
    int n = firstId - LIST_FIRST;
    if (n < 0 || n % LIST_STRIDE != 0 || n / LIST_STRIDE >= LIST_SLOTS || !lists[n / LIST_STRIDE])
        return 0;
    lists[n / LIST_STRIDE] = nullptr;
    return 1;
}

int seq_playonactor(MotionControl* control, int id, int heading, int startTick, int blendTicks, int mirror)
{
    plays.push_back({control, id, heading, startTick, blendTicks, mirror});
    if (control) {
        control->style = 11;
        control->startHeading = (uint16_t)heading;
        control->seqFlags = (uint8_t)((control->seqFlags & 0x20) | 0x44);
    }
    return id;
}

const std::vector<ScaffoldActorPlay>& scaffold_actorplays() { return plays; }

int scaffold_listsheld()
{
    int n = 0;
    for (SeqListEntry* l : lists)
        n += l != nullptr;
    return n;
}

void scaffold_setlistsfull(bool on) { full = on; }

void scaffold_scenereset()
{
    for (SeqListEntry*& l : lists)
        l = nullptr;
    lastslot = 0;
    full = false;
    plays.clear();
}
