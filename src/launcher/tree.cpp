// Archive tree files.
#include "launcher/tree.h"

#include "launcher/treeexp.h"
#include "launcher/treelz.h"
#include "platform/path.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// All entries of an archive share one file position, which 'owner' tracks; NULL_TREE_HANDLE there
// means the next stored read must seek first.
struct TreeArchive {
    FILE* file = nullptr;
    // 'file' reads straight from this buffer, so it must not be resized while the file is open.
    // The destructor closes the file before the members are destroyed.
    std::vector<uint8_t> image;   // memory archives: the bytes 'file' reads
    uint64_t file_size = 0;
    int owner = NULL_TREE_HANDLE; // the open entry that last positioned 'file'
    std::vector<TreeEntry> entries;
    std::vector<TreeHashNode> hashes;
    std::vector<uint8_t> collisions;

    ~TreeArchive()
    {
        if (file)
            fclose(file);
    }
};

// Compressed entries are decoded whole into 'data' when opened; stored ones
// are read from the archive's file at 'start'.
struct TreeStream {
    bool memory = false;
    std::vector<uint8_t> data;
    uint64_t start = 0;
    uint64_t size = 0;
    uint64_t pos = 0;
    // Set when a read asks for more than is left, not when the position reaches the end; a seek
    // clears it.
    bool eof = false;
};

struct TFDescriptor {
    bool in_use = false;
    TreeArchive* archive = nullptr;
    TreeStream stream;
};

// Descriptors keep plain pointers to archives. Holding each one through unique_ptr keeps those
// addresses valid when the vector grows.
std::vector<std::unique_ptr<TreeArchive>> g_archives;
TFDescriptor TFDescriptors[MAX_OPEN_TREE_ENTRIES];

// Ownership is dropped before the file moves, so even a failed read cannot leave an entry
// believing the file is still at its offset.
bool read_at(TreeArchive& a, uint64_t offset, void* buf, size_t size)
{
    a.owner = NULL_TREE_HANDLE;
    if (fseeko(a.file, (off_t)offset, SEEK_SET) != 0)
        return false;
    return size == 0 || fread(buf, 1, size, a.file) == size;
}

bool fits(const TreeArchive& a, uint64_t offset, uint64_t size)
{
    // Comparing by subtraction avoids overflow in offset + size. In a file of 100 bytes, offset 90
    // takes size 10 but not 11.
    return offset <= a.file_size && size <= a.file_size - offset;
}

template <class T>
bool read_table(TreeArchive& a, uint32_t offset, uint32_t count, std::vector<T>& out)
{
    // The check comes before the resize, so a count read from the file cannot ask for more memory
    // than the file's own size.
    if (!fits(a, offset, (uint64_t)count * sizeof(T)))
        return false;
    out.resize(count);
    return read_at(a, offset, out.data(), out.size() * sizeof(T));
}

// Walks the collision list; 'visit' returns true to stop.  False when a
// record runs past the list.
template <class F>
bool walk_collisions(const std::vector<uint8_t>& list, F visit)
{
    size_t p = 0;
    while (p < list.size()) {
        // A record is a length byte, the name without a final zero, and a 4-byte index: "ab" takes
        // 7 bytes. The index may be unaligned, hence the memcpy.
        size_t len = list[p];
        if (list.size() - p < 1 + len + 4)
            return false;
        uint32_t index;
        memcpy(&index, &list[p + 1 + len], 4);
        if (visit((const char*)&list[p + 1], len, index))
            return true;
        p += 1 + len + 4;
    }
    return true;
}

bool entry_fits(const TreeArchive& a, const TreeEntry& e)
{
    // Equal size words mean the entry is stored as it is, and then no flag bits are masked off.
    // open_entry makes the same test, so the two must stay in step.
    uint64_t stored = e.size_word == e.full_size ? e.full_size : (e.size_word & kTreeSizeMask);
    return fits(a, e.data_offset, stored);
}

// Every index, offset and size checked against the file once, so lookups
// and opens can trust them.
bool check_tables(const TreeArchive& a)
{
    uint64_t n = a.entries.size();
    for (const TreeEntry& e : a.entries)
        if (!entry_fits(a, e))
            return false;
    for (const TreeHashNode& h : a.hashes)
        if (h.entry != kTreeCollision && h.entry >= n)
            return false;
    // walk_collisions also returns true when the visitor stops it, so a bad index has to be
    // reported through this flag.
    bool bad = false;
    bool whole = walk_collisions(a.collisions, [&](const char*, size_t, uint32_t index) {
        bad = index >= n;
        return bad;
    });
    return whole && !bad;
}

bool load_archive(TreeArchive& a)
{
    if (fseeko(a.file, 0, SEEK_END) != 0)
        return false;
    off_t end = ftello(a.file);
    if (end < 0)
        return false;
    a.file_size = (uint64_t)end;
    TreeHeader h;
    if (!fits(a, 0, sizeof h) || !read_at(a, 0, &h, sizeof h) || h.version > TREEFILE_VERSION)
        return false;
    if (!read_table(a, h.entry_offset, h.entry_count, a.entries) ||
        !read_table(a, h.hash_offset, h.hash_count, a.hashes))
        return false;
    if (h.collision_size != 0 && !read_table(a, h.collision_offset, h.collision_size, a.collisions))
        return false;
    return check_tables(a);
}

bool append_archive(std::unique_ptr<TreeArchive> a)
{
    // On failure the unique_ptr still owns the archive, so its file is closed on return and the
    // search list stays as it was.
    if (!a->file || !load_archive(*a))
        return false;
    g_archives.push_back(std::move(a));
    return true;
}

// The entry index of 'name' in 'a', or -1.
int64_t lookup(const TreeArchive& a, const std::string& name)
{
    if (name.empty())
        return -1;
    uint32_t hash = tree_name_hash(name);
    // The hash nodes form a binary search tree laid out in the array: node k, counted from 1, has
    // children 2k and 2k + 1. From the root, a larger hash goes to node 3, which is hashes[2].
    // Running past the array means the name is absent.
    uint64_t node = 1;
    while (node <= a.hashes.size()) {
        const TreeHashNode& h = a.hashes[node - 1];
        // Names are compared only for a hash marked as a collision; for any other node the hash
        // alone decides.
        if (h.hash == hash) {
            if (h.entry != kTreeCollision)
                return h.entry;
            int64_t found = -1;
            walk_collisions(a.collisions, [&](const char* n, size_t len, uint32_t index) {
                if (len == name.size() && memcmp(n, name.data(), len) == 0)
                    found = index;
                return found >= 0;
            });
            return found;
        }
        node = hash < h.hash ? 2 * node : 2 * node + 1;
    }
    return -1;
}

// Decodes a compressed entry; false unless it yields exactly its full size.
bool decode_entry(TreeArchive& a, const TreeEntry& e, std::vector<uint8_t>& out)
{
    std::vector<uint8_t> stored(e.size_word & kTreeSizeMask);
    if (!read_at(a, e.data_offset, stored.data(), stored.size()))
        return false;
    // The full size is also the output cap, so a decoder fails rather than writing more; the
    // comparison below catches output that is too short.
    int64_t got = (e.size_word & kTreeLzFlag) ? tree_lz_decompress(stored.data(), stored.size(), out, e.full_size)
                                              : tree_explode(stored.data(), stored.size(), out, e.full_size);
    return got == (int64_t)e.full_size;
}

int open_entry(TreeArchive& a, uint32_t index)
{
    // The handle is the lowest free slot's index, so a closed handle's number is soon given out
    // again.
    int handle = 0;
    while (handle < MAX_OPEN_TREE_ENTRIES && TFDescriptors[handle].in_use)
        ++handle;
    if (handle == MAX_OPEN_TREE_ENTRIES)
        return NULL_TREE_HANDLE;
    const TreeEntry& e = a.entries[index];
    // The stream is built aside and moved into the slot only after the seek or decode has
    // succeeded, so a failed open uses up no slot.
    TreeStream s;
    s.size = e.full_size;
    if (e.size_word == e.full_size) {
        s.start = e.data_offset;
        if (fseeko(a.file, (off_t)s.start, SEEK_SET) != 0)
            return NULL_TREE_HANDLE;
    } else {
        s.memory = true;
        if (!decode_entry(a, e, s.data))
            return NULL_TREE_HANDLE;
    }
    TFDescriptor& d = TFDescriptors[handle];
    d.in_use = true;
    d.archive = &a;
    d.stream = std::move(s);
    // For a stored entry the file now stands at its first byte. A decoded entry never reads the
    // file again, but owning it makes the other entries seek before their next read.
    a.owner = handle;
    return handle;
}

TFDescriptor* slot(int handle)
{
    if (handle < 0 || handle >= MAX_OPEN_TREE_ENTRIES || !TFDescriptors[handle].in_use)
        return nullptr;
    return &TFDescriptors[handle];
}

// A file stream shares its archive's file: it puts the file back at its
// own offset when another entry moved it last.
bool own_file(TFDescriptor& d, int handle)
{
    if (d.stream.memory || d.archive->owner == handle)
        return true;
    if (fseeko(d.archive->file, (off_t)(d.stream.start + d.stream.pos), SEEK_SET) != 0)
        return false;
    d.archive->owner = handle;
    return true;
}

} // namespace

uint32_t tree_name_hash(const std::string& name)
{
    if (name.empty())
        return 0;
    // The sums wrap at 32 bits. For "ab", 'A' gives 65 * 256 = 16640, then 'B' adds 1040 * 66 + 0,
    // making 85280.
    uint32_t h = (uint32_t)std::toupper((unsigned char)name[0]) * 256u;
    for (size_t i = 1; i < name.size(); ++i)
        h = h + (h >> 4) * (uint32_t)std::toupper((unsigned char)name[i]) + (uint32_t)(i - 1);
    return h;
}

bool tree_add(const std::string& name)
{
    std::string host = plat::hostpath(name);
    if (host.empty())
        return false;
    auto a = std::make_unique<TreeArchive>();
    a->file = fopen(host.c_str(), "rb");
    return append_archive(std::move(a));
}

bool tree_add_memory(const uint8_t* data, size_t size)
{
    if (size == 0)
        return false;
    auto a = std::make_unique<TreeArchive>();
    a->image.assign(data, data + size);
    a->file = fmemopen(a->image.data(), a->image.size(), "rb");
    return append_archive(std::move(a));
}

void tree_free_all()
{
    // Descriptors point into the archives, so they are cleared before the archives go. Handles
    // given out earlier are refused from here on.
    for (TFDescriptor& d : TFDescriptors)
        d = TFDescriptor{};
    g_archives.clear();
}

int tree_open(const std::string& name)
{
    for (auto& a : g_archives) {
        int64_t index = lookup(*a, name);
        // The first archive that has the name settles the result: if opening fails there, later
        // archives are not tried.
        if (index >= 0)
            return open_entry(*a, (uint32_t)index);
    }
    return NULL_TREE_HANDLE;
}

size_t tree_entry_count(size_t archive)
{
    return archive < g_archives.size() ? g_archives[archive]->entries.size() : 0;
}

int tree_open_index(size_t archive, size_t index)
{
    if (archive >= g_archives.size() || index >= g_archives[archive]->entries.size())
        return NULL_TREE_HANDLE;
    return open_entry(*g_archives[archive], (uint32_t)index);
}

size_t tree_read(void* buf, size_t count, int handle)
{
    TFDescriptor* d = slot(handle);
    if (!d || count == 0 || d->stream.eof || !own_file(*d, handle))
        return 0;
    TreeStream& s = d->stream;
    // A seek may leave the position past the end, and then nothing is left.
    uint64_t left = s.pos < s.size ? s.size - s.pos : 0;
    size_t n = (size_t)std::min<uint64_t>(count, left);
    // With size 10 and position 8, asking for 5 gives 2 bytes and sets eof; asking for exactly 2
    // leaves it clear until the next read.
    if (n < count)
        s.eof = true;
    // An empty stored file has no buffer to copy from.
    if (s.memory && n)
        memcpy(buf, s.data.data() + s.pos, n);
    else if (!s.memory)
        n = fread(buf, 1, n, d->archive->file);
    // Advancing by what fread really returned keeps the position in step with the file after a
    // short read.
    s.pos += n;
    return n;
}

int64_t tree_seek(int handle, int64_t offset, int whence)
{
    TFDescriptor* d = slot(handle);
    if (!d)
        return -1;
    TreeStream& s = d->stream;
    int64_t base = whence == TREE_SEEK_SET ? 0 : whence == TREE_SEEK_CUR ? (int64_t)s.pos
                 : whence == TREE_SEEK_END ? (int64_t)s.size : -1;
    // A base of -1 marks an unknown reference point. The other two tests refuse a negative result
    // and an overflow before anything is added; a position past the end is allowed.
    if (base < 0 || offset < -base || offset > INT64_MAX - base)
        return -1;
    s.pos = (uint64_t)(base + offset);
    s.eof = false;
    // Giving up ownership forces own_file to move the file to the new position; otherwise it would
    // assume the file is already there.
    if (!s.memory)
        d->archive->owner = NULL_TREE_HANDLE;
    if (!own_file(*d, handle))
        return -1;
    return (int64_t)s.pos;
}

int64_t tree_tell(int handle)
{
    TFDescriptor* d = slot(handle);
    if (!d || !own_file(*d, handle))
        return -1;
    return (int64_t)d->stream.pos;
}

bool tree_eof(int handle)
{
    TFDescriptor* d = slot(handle);
    // A bad handle counts as at its end, so a loop that reads until eof stops.
    return !d || d->stream.eof;
}

void tree_close(int handle)
{
    TFDescriptor* d = slot(handle);
    if (!d)
        return;
    if (d->archive->owner == handle)
        d->archive->owner = NULL_TREE_HANDLE;
    *d = TFDescriptor{};
}
