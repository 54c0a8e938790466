// Fixed-size symbol tables: a free list and a used list threaded through one
// array, newest name first, names compared exactly.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "launcher/vm.h"

// Longer names are stored cut and looked up cut: only the first 32
// characters of a name count.
constexpr int SYMBOL_NAME_KEPT = 32;

struct SymbolEntry {
    char name[36];
    std::int32_t next;
};

struct SymbolTable {
    std::vector<SymbolEntry> entries;   // 0 heads the free list, 1 the used list
    std::vector<ScriptWord> values;
};

// A table with room for `usable` names.
SymbolTable symtab_create(int usable);
// 1, or 0 when the table is full.
int symtab_insert(SymbolTable& table, std::string_view name, ScriptWord value);
// The newest entry of the name, or false.
bool symtab_lookup(const SymbolTable& table, std::string_view name, ScriptWord* value);
int symtab_count(const SymbolTable& table);
