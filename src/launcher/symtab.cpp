/*
 * Keeps named values in a fixed array whose slots pass from a free list to a used list. Slots 0
 * and 1 are only list heads, so index 0 ends the free list and index 1 ends the used one.
 * Insertion puts its slot at the front of the used list, so a repeated name hides the older entry
 * without replacing it.
 */
#include "launcher/symtab.h"

#include <cstring>

SymbolTable symtab_create(int usable)
{
    SymbolTable t;
    int n = usable + 2;
    t.entries.assign(n, SymbolEntry{});
    t.values.assign(n, 0);
    t.entries[1].next = 1;   // empty used list leads back to its head
    // With usable 3 the free list runs 2, 3, 4, 0.
    t.entries[0].next = n > 2 ? 2 : 0;
    for (int i = 2; i < n; ++i)
        t.entries[i].next = i + 1 < n ? i + 1 : 0;
    return t;
}

int symtab_insert(SymbolTable& t, std::string_view name, ScriptWord value)
{
    if (t.entries.empty())
        return 0;
    std::int32_t i = t.entries[0].next;
    if (i == 0)
        return 0;
    SymbolEntry& e = t.entries[i];
    t.entries[0].next = e.next;
    e.next = t.entries[1].next;
    t.entries[1].next = i;
    size_t len = name.size() < SYMBOL_NAME_KEPT ? name.size() : SYMBOL_NAME_KEPT;
    // Clearing all 36 bytes before copying at most 32 leaves the final zero that lookup needs.
    std::memset(e.name, 0, sizeof e.name);
    std::memcpy(e.name, name.data(), len);
    t.values[i] = value;
    return 1;
}

bool symtab_lookup(const SymbolTable& t, std::string_view name, ScriptWord* value)
{
    if (t.entries.empty())
        return false;
    // Names are kept cut, so a long name is looked up cut the same way.
    name = name.substr(0, SYMBOL_NAME_KEPT);
    for (std::int32_t i = t.entries[1].next; i != 1; i = t.entries[i].next) {
        if (std::string_view(t.entries[i].name) == name) {
            if (value)
                *value = t.values[i];
            return true;
        }
    }
    return false;
}

int symtab_count(const SymbolTable& t)
{
    int n = 0;
    if (t.entries.empty())
        return 0;
    for (std::int32_t i = t.entries[1].next; i != 1; i = t.entries[i].next)
        ++n;
    return n;
}
