// Test helpers over the sequence module's scene motion lists: how many are
// held, every slot taken, and all of them forgotten.
#include <vector>

#include "match/seq.h"
#include "scaffold.h"

namespace {

constexpr int LIST_SLOTS = 99;
constexpr int LIST_STRIDE = 128;

SeqListEntry filler[1];
std::vector<int> fillers;

}  // namespace

int scaffold_listsheld() { return seq_listcount(); }

void scaffold_setlistsfull(bool on)
{
    if (on) {
        for (int id = seq_addlist(filler, 0); id >= 0; id = seq_addlist(filler, 0))
            fillers.push_back(id);
    } else {
        for (int id : fillers)
            seq_removelist(id);
        fillers.clear();
    }
}

void scaffold_scenereset()
{
    for (int slot = 0; slot < LIST_SLOTS; ++slot)
        seq_removelist(SEQ_NONE + LIST_STRIDE * slot);
    fillers.clear();
}
