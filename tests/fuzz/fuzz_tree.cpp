// Archive tree files opened from memory, every entry read and sought.
#include "launcher/tree.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Checks that the bytes read from an entry add up to the end position its seek reported. Tree 0 is
// this input's own because tree_free_all empties the list after each one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!tree_add_memory(data, size))
        return 0;
    std::vector<uint8_t> buf(4096);
    for (size_t i = 0; i < tree_entry_count(0) && i < 64; ++i) {
        int h = tree_open_index(0, i);
        if (h == NULL_TREE_HANDLE)
            continue;
        int64_t end = tree_seek(h, 0, TREE_SEEK_END);
        tree_seek(h, 0, TREE_SEEK_SET);
        int64_t total = 0;
        while (size_t n = tree_read(buf.data(), buf.size(), h))
            total += (int64_t)n;
        if (total != end || tree_tell(h) != end)
            __builtin_trap();
        // Asks for two bytes where at most one is left, so the read meets the entry's end; in an
        // empty entry the seek aims before its start.
        tree_seek(h, -1, TREE_SEEK_END);
        tree_read(buf.data(), 2, h);
        tree_close(h);
    }
    for (const char* name : {"a", "abc", "ABC", "autorun.cfg"}) {
        int h = tree_open(name);
        if (h != NULL_TREE_HANDLE)
            tree_close(h);
    }
    tree_free_all();
    return 0;
}
