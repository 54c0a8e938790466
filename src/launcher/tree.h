// Archive tree files (.tre): many named files packed into one, each stored
// whole, in the own LZ method or imploded.  Archives are searched in the
// order they were added; an entry found is opened as a stream.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

const uint32_t TREEFILE_VERSION = 2;
const int MAX_OPEN_TREE_ENTRIES = 20;
const int NULL_TREE_HANDLE = -1;

#pragma pack(push, 1)
struct TreeHeader {
    uint32_t unused;
    uint32_t version;
    uint32_t entry_count;
    uint32_t entry_offset;
    uint32_t hash_count;
    uint32_t hash_offset;
    uint32_t collision_size;
    uint32_t collision_offset;
};
struct TreeEntry {
    uint32_t data_offset;
    uint32_t size_word;   // bits 0-29 stored size, bit 30 own LZ (clear: imploded)
    uint32_t full_size;
};
struct TreeHashNode {
    uint32_t hash;
    uint32_t entry;       // kTreeCollision: the collision list decides
};
#pragma pack(pop)
static_assert(sizeof(TreeHeader) == 32 && offsetof(TreeHeader, collision_offset) == 28);
static_assert(sizeof(TreeEntry) == 12 && offsetof(TreeEntry, full_size) == 8);
static_assert(sizeof(TreeHashNode) == 8 && offsetof(TreeHashNode, entry) == 4);

const uint32_t kTreeCollision = 0xFFFFFFFF;
const uint32_t kTreeSizeMask = 0x3FFFFFFF;
const uint32_t kTreeLzFlag = 0x40000000;

enum TreeSeek { TREE_SEEK_SET = 0, TREE_SEEK_CUR = 1, TREE_SEEK_END = 2 };

// The name hash, over the upper-cased characters.
uint32_t tree_name_hash(const std::string& name);

// Opens an archive and appends it to the search list.  False, and nothing
// added, when the file cannot be opened or read, its version is above 2,
// or any table, index, offset or size lies outside the file.
bool tree_add(const std::string& name);
// The same for an archive image held in memory (a copy is kept).
bool tree_add_memory(const uint8_t* data, size_t size);
// Closes every archive and every open entry.
void tree_free_all();

// Entry name -> handle, or NULL_TREE_HANDLE when no archive holds the
// name, the name is empty, no slot is free, or the entry's stored bytes
// cannot be read or do not decode to exactly its full size.
int tree_open(const std::string& name);
// Bytes read (0 for a bad handle).
size_t tree_read(void* buf, size_t count, int handle);
// New position, or -1 for a bad handle or reference point or a position
// before the start (the position is then unchanged).
int64_t tree_seek(int handle, int64_t offset, int whence);
int64_t tree_tell(int handle);
bool tree_eof(int handle);
void tree_close(int handle);

// Entry names are not all stored in an archive, so tools and fuzzers walk
// the entries by index: the entry count of the archive added 'archive'-th
// (from 0), and an entry opened by index as tree_open opens it.
size_t tree_entry_count(size_t archive);
int tree_open_index(size_t archive, size_t index);
