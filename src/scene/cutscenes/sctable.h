// The cut-scene table "dataingame\sctable.sti": which scene files exist and,
// by bit masks, for which situations and kinds of match each one suits.
// The file is a u32 count and that many 48-byte entries.  The match session
// installs it (SCTABLE_set), loads the files the all-matching query lists and
// registers them; a situation's selection mask queries it again.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int SCTABLE_MAX = 200;
constexpr int SCTABLE_CANDIDATES = 75;

struct SceneTableEntry {
    char name[16];                      // the file is "dataingame\" + name
    uint32_t situation;                 // against the main bits of a selection mask
    uint32_t detail;                    // against its sub bits, SCTABLE_DETAILBITS
    uint32_t context;                   // pitch orientation, kind of match, stage
    uint32_t extra;                     // against bits 10-12 of the context word
    char tag[16];                       // "CORE" entries are left out of situation queries
};
static_assert(sizeof(SceneTableEntry) == 48);

constexpr uint32_t SCTABLE_DETAILBITS = 0xF03C0;
constexpr uint32_t SCTABLE_EXTRABITS = 0x1C00;
constexpr uint32_t SCTABLE_COREQUERY = 0x100000;

// What a query matches: f0 the situation bits, f1 the detail bits, f2 the
// context word without its extra bits, f3 the extra bits.
struct SceneFilter {
    uint32_t f0, f1, f2, f3;
};

// A query's result, in table order: the entries (their names lead them) and
// their tags.
struct SceneList {
    int32_t count;
    const SceneTableEntry* entries[SCTABLE_MAX];
    const char* tags[SCTABLE_MAX];
};

struct SceneTable {
    int32_t count;
    SceneTableEntry entries[SCTABLE_MAX];
};

extern SceneTable sctable;

// Installs the table from the loaded file: at most 200 entries, never more
// than the image holds.  Returns the entries installed.
int SCTABLE_set(const void* image, size_t size);
// Empties the installed table.
void SCTABLE_clear();
// The all-matching query (every entry fitting the match's context).
void SCTABLE_listForContext(const SceneFilter* filter, SceneList* out);
// The situation query with its three result tiers, or with `all` the
// all-matching query.
void SCTABLE_query(const SceneFilter* filter, int all, SceneList* out);
// True when the entry's name makes a file name: NUL-terminated inside its
// 16 bytes, not empty, without '/', '\', ':' or "..".  Other entries are
// never listed.
bool SCTABLE_nameok(const SceneTableEntry* entry);
// "dataingame\" + the entry's name into out (at least 28 bytes); false for a
// name that is not listed.
bool SCTABLE_path(const SceneTableEntry* entry, char* out, size_t size);
