// The archive tree files' own LZ method: a control byte chooses how many
// literal bytes follow and what to copy from the output already written.
#include "launcher/treelz.h"

namespace {

struct LzOp {
    size_t ctrl;     // control bytes, the first included
    size_t literals;
    size_t offset;   // 0: no copy
    size_t length;
    bool last;
};

// Reads one operation at 'p' (at least one byte available); false when its
// control bytes run past the input.
bool lz_op(const uint8_t* p, size_t avail, LzOp& op)
{
    uint32_t b0 = p[0];
    op = LzOp{1, 0, 0, 0, false};
    if (b0 < 0x80) {
        op.ctrl = 2;
    } else if (b0 < 0xC0) {
        op.ctrl = 3;
    } else if (b0 < 0xE0) {
        op.ctrl = 4;
    }
    if (op.ctrl > avail)
        return false;
    uint32_t b1 = op.ctrl > 1 ? p[1] : 0, b2 = op.ctrl > 2 ? p[2] : 0, b3 = op.ctrl > 3 ? p[3] : 0;
    if (b0 < 0x80) {
        op.literals = b0 & 3;
        op.offset = ((b0 & 0x60) << 3) + b1 + 1;
        op.length = ((b0 & 0x1C) >> 2) + 3;
    } else if (b0 < 0xC0) {
        op.literals = b1 >> 6;
        op.offset = ((b1 & 0x3F) << 8) + b2 + 1;
        op.length = (b0 & 0x3F) + 4;
    } else if (b0 < 0xE0) {
        op.literals = b0 & 3;
        op.offset = ((b0 & 0x10) << 12) + (b1 << 8) + b2 + 1;
        op.length = ((b0 & 0x0C) << 6) + b3 + 5;
    } else if (b0 < 0xFC) {
        op.literals = ((b0 & 0x1F) + 1) * 4;
    } else {
        op.literals = b0 & 3;
        op.last = true;
    }
    return true;
}

} // namespace

int64_t tree_lz_decompress(const uint8_t* in, size_t insize, std::vector<uint8_t>& out, size_t cap)
{
    size_t start = out.size();
    if (start > cap)
        return -1;
    size_t pos = 0;
    while (pos < insize) {
        LzOp op;
        if (!lz_op(in + pos, insize - pos, op))
            return -1;
        pos += op.ctrl;
        if (op.literals > insize - pos || op.literals > cap - out.size())
            return -1;
        out.insert(out.end(), in + pos, in + pos + op.literals);
        pos += op.literals;
        if (op.last)
            return (int64_t)(out.size() - start);
        if (op.offset > out.size() - start || op.length > cap - out.size())
            return -1;
        // Byte by byte: a copy may overlap the bytes it writes.
        for (size_t i = 0; i < op.length; ++i)
            out.push_back(out[out.size() - op.offset]);
    }
    return -1;
}
