// Test tool: archive tree files and their two compressed methods.
#include "treebuild.h"

#include "launcher/treeexp.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace treebuild {

// Turns a list of files into an archive image in two steps: layout compresses the data and builds
// the hash tree and collision list, and serialize places the parts one after another and fills in
// the offsets. Between the two a test may damage any part. Both encoders take the longest match
// found by one shared search, and the imploded one builds its codes from the decoder's own length
// tables. Words are copied in host byte order, so the host must be little-endian, and callers keep
// 'at' + 4 within the image.
uint32_t get32(const std::string& img, size_t at)
{
    uint32_t v;
    memcpy(&v, img.data() + at, 4);
    return v;
}

void put32(std::string& img, size_t at, uint32_t v)
{
    memcpy(&img[at], &v, 4);
}

static void append32(std::string& s, uint32_t v)
{
    s.append((const char*)&v, 4);
}

// ---- own LZ method ----

// Longest earlier match at 'pos' within 'window', at most 'maxlen' long.
static void longest(const std::string& d, size_t pos, size_t window, size_t maxlen, size_t& off, size_t& len)
{
    // A length of 0 tells the caller there is no match; 'lim' keeps the comparison inside the
    // data.
    off = len = 0;
    size_t lim = std::min(maxlen, d.size() - pos);
    for (size_t o = 1; o <= window && o <= pos; ++o) {
        size_t l = 0;
        // The source may run past 'pos' into the bytes being matched: in "aaaaa" at position 1,
        // offset 1 matches all 4 remaining letters.
        while (l < lim && d[pos - o + l] == d[pos + l])
            ++l;
        // Strictly longer, so the nearest offset wins a tie; near offsets fit the shorter forms.
        if (l > len) {
            len = l;
            off = o;
        }
    }
}

// Flushes pending literals in groups of four, leaving 0 to 3.
static void lz_literal_runs(std::string& out, std::string& lit)
{
    while (lit.size() >= 4) {
        // At most 112, since 112 / 4 - 1 = 27 gives 0xFB, and one more group would give 0xFC, the
        // end code.
        size_t n = std::min<size_t>(lit.size() / 4 * 4, 112);
        out += (char)(0xE0 | (n / 4 - 1));
        out += lit.substr(0, n);
        lit.erase(0, n);
    }
}

std::string lz_encode(const std::string& d)
{
    std::string out, lit;
    size_t pos = 0;
    while (pos < d.size()) {
        size_t off, len;
        // The limits follow from the widest form, whose length field holds 10 bits: 1028 - 5 =
        // 1023.
        longest(d, pos, 4096, 1028, off, len);
        // Each form is bounded by its bit fields. The 2-byte form has two high offset bits
        // (offsets to 1024) and three length bits (3 to 10). A match of 3 from farther back fits
        // no form and goes out as a literal.
        bool two = len >= 3 && len <= 10 && off <= 1024, three = len >= 4 && len <= 67, four = len >= 68;
        if (!two && !three && !four) {
            lit += d[pos++];
            continue;
        }
        // A copy code has only two bits for its literal count, so the pending literals must be
        // brought below four before n is taken.
        lz_literal_runs(out, lit);
        uint32_t o = (uint32_t)off - 1, n = (uint32_t)lit.size();
        if (two) {
            out += (char)((o >> 8) << 5 | (uint32_t)(len - 3) << 2 | n);
            out += (char)(o & 0xFF);
        } else if (three) {
            out += (char)(0x80 | (len - 4));
            out += (char)(n << 6 | o >> 8);
            out += (char)(o & 0xFF);
        } else {
            out += (char)(0xC0 | (o >> 16) << 4 | (uint32_t)((len - 5) >> 8) << 2 | n);
            out += (char)((o >> 8) & 0xFF);
            out += (char)(o & 0xFF);
            out += (char)((len - 5) & 0xFF);
        }
        // Literals follow the control bytes but are decoded before the copy, so the offset counts
        // from after them. "xxxxx" becomes 0x05 0x00 'x' 0xFC.
        out += lit;
        lit.clear();
        pos += len;
    }
    lz_literal_runs(out, lit);
    out += (char)(0xFC | lit.size());
    out += lit;
    return out;
}

// ---- imploded method ----

struct BitWriter {
    std::string out;
    uint32_t buf = 0;
    int have = 0;
    // Takes the low n bits of v, lowest first, and fills each byte from its lowest bit.
    void put(uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i) {
            buf |= ((v >> i) & 1) << have;
            if (++have == 8) {
                out += (char)buf;
                buf = 0;
                have = 0;
            }
        }
    }
    // Pads the last byte with zero bits. To be called once, at the end: the partial byte is not
    // cleared, so a second call would append it again.
    std::string done()
    {
        if (have)
            out += (char)buf;
        return out;
    }
};

// Canonical codes from lengths, written first bit first, inverted.
struct Codes {
    // Must stay declared before 'code', whose size is taken from it during construction.
    std::vector<uint8_t> len;
    std::vector<uint32_t> code;
    explicit Codes(ExplodeCode which) : len(tree_explode_code_lengths(which)), code(len.size())
    {
        // Shorter codes come first, and symbols in order within a length. Lengths 1, 2, 2 give 0,
        // 10, 11: after the first code next is 1, and the shift makes it 2.
        uint32_t next = 0;
        for (int l = 1; l <= 16; ++l) {
            for (size_t s = 0; s < len.size(); ++s)
                if (len[s] == l)
                    code[s] = next++;
            next <<= 1;
        }
    }
    void put(BitWriter& w, uint32_t sym) const
    {
        // Sent from the top bit down, one bit at a time, because the writer itself puts low bits
        // first.
        for (int i = len[sym] - 1; i >= 0; --i)
            w.put(((code[sym] >> i) & 1) ^ 1, 1);
    }
};

static void put_length(BitWriter& w, const Codes& lengths, size_t len)
{
    int s = 0;
    // Finds the symbol whose range holds 'len'. The loop has no bound of its own, so 'len' must
    // lie in a range of the table.
    while (len < kExplodeLengthBase[s] || len >= kExplodeLengthBase[s] + (1u << kExplodeLengthExtra[s]))
        ++s;
    w.put(1, 1);
    lengths.put(w, s);
    w.put((uint32_t)(len - kExplodeLengthBase[s]), kExplodeLengthExtra[s]);
}

std::string implode_encode(const std::string& d, bool coded, int dictbits, bool matches)
{
    static const Codes lits(EXPLODE_LITERALS), lengths(EXPLODE_LENGTHS), dists(EXPLODE_DISTANCES);
    BitWriter w;
    w.out += (char)(coded ? 1 : 0);
    w.out += (char)dictbits;
    size_t pos = 0;
    while (pos < d.size()) {
        size_t off = 0, len = 0;
        // The reach is 64 distance symbols times 2^dictbits: 4096 bytes for 6. Copies stop at 518
        // because length 519 is the end code.
        if (matches)
            longest(d, pos, (size_t)64 << dictbits, 518, off, len);
        // A copy of 2 carries only two low distance bits, so it reaches 64 * 4 = 256 bytes back;
        // beyond that the bytes go out as literals.
        if (len == 2 && off > 256)
            len = 0;
        if (len < 2) {
            w.put(0, 1);
            uint8_t c = (uint8_t)d[pos++];
            if (coded)
                lits.put(w, c);
            else
                w.put(c, 8);
            continue;
        }
        put_length(w, lengths, len);
        int low = len == 2 ? 2 : dictbits;
        // The distance is split into a coded high part and plain low bits: offset 300 with 4 low
        // bits is 299 = 18 * 16 + 11, so symbol 18, then 11.
        dists.put(w, (uint32_t)((off - 1) >> low));
        w.put((uint32_t)(off - 1) & ((1u << low) - 1), low);
        pos += len;
    }
    put_length(w, lengths, 519);
    return w.done();
}

// ---- archives ----

// Level-order binary search tree over sorted keys: an in-order walk of
// the implicit tree visits the nodes in key order.
static void fill(std::vector<TreeHashNode>& nodes, const std::vector<TreeHashNode>& sorted, size_t k, size_t& next)
{
    // k counts from 1 and its children are 2k and 2k + 1. With three keys the root gets the middle
    // one. Both vectors must have the same size, or 'next' would run past 'sorted'.
    if (k > nodes.size())
        return;
    fill(nodes, sorted, 2 * k, next);
    nodes[k - 1] = sorted[next++];
    fill(nodes, sorted, 2 * k + 1, next);
}

Layout layout(const std::vector<File>& files)
{
    Layout l;
    // The map keeps hashes in ascending order, which fill needs, and gathers the files that share
    // one.
    std::map<uint32_t, std::vector<uint32_t>> byhash;
    for (uint32_t i = 0; i < files.size(); ++i) {
        const File& f = files[i];
        std::string blob = f.method == STORED ? f.data : f.method == LZ ? lz_encode(f.data)
                                                                       : implode_encode(f.data, true, 6);
        uint32_t full = (uint32_t)f.data.size(), word = (uint32_t)blob.size();
        if (f.method == LZ)
            word |= kTreeLzFlag;
        else if (f.method == IMPLODE && word == full)
            word |= 0x80000000u;   // the ignored bit keeps it from reading as stored
        l.blobs.push_back(blob);
        l.table.push_back(TreeEntry{0, word, full});
        byhash[tree_name_hash(f.name)].push_back(i);
    }
    std::vector<TreeHashNode> sorted;
    for (auto& [hash, idx] : byhash) {
        sorted.push_back(TreeHashNode{hash, idx.size() == 1 ? idx[0] : kTreeCollision});
        if (idx.size() > 1)
            for (uint32_t i : idx)
                l.collisions.emplace_back(files[i].name, i);
    }
    l.nodes.resize(sorted.size());
    size_t next = 0;
    fill(l.nodes, sorted, 1, next);
    return l;
}

std::string serialize(const Layout& l)
{
    std::string data;
    // Works on a copy, so the layout stays as it was. Only the offsets are set; sizes a test has
    // changed are written as they stand.
    std::vector<TreeEntry> table = l.table;
    for (size_t i = 0; i < l.blobs.size(); ++i) {
        table[i].data_offset = (uint32_t)(sizeof(TreeHeader) + data.size());
        data += l.blobs[i];
    }
    std::string coll;
    for (auto& [name, index] : l.collisions) {
        // The length takes one byte, so names here can have at most 255 characters.
        coll += (char)name.size();
        coll += name;
        append32(coll, index);
    }
    TreeHeader h{};
    h.version = l.version;
    h.entry_count = (uint32_t)table.size();
    // The offsets must follow the order in which the parts are appended below, with no padding.
    // One stored byte after the 32-byte header puts the entries at 33, the nodes at 45 and the
    // collision list at 53.
    h.entry_offset = (uint32_t)(sizeof h + data.size());
    h.hash_count = (uint32_t)l.nodes.size();
    h.hash_offset = h.entry_offset + h.entry_count * (uint32_t)sizeof(TreeEntry);
    h.collision_size = (uint32_t)coll.size();
    h.collision_offset = h.hash_offset + h.hash_count * (uint32_t)sizeof(TreeHashNode);
    std::string img((const char*)&h, sizeof h);
    img += data;
    img.append((const char*)table.data(), table.size() * sizeof(TreeEntry));
    img.append((const char*)l.nodes.data(), l.nodes.size() * sizeof(TreeHashNode));
    img += coll;
    return img;
}

} // namespace treebuild
