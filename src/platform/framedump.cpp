// Frame conversion, checksums, PNG files and the frame dump.
#include "platform/framedump.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace plat {

// Turns display pixels into packed RGB frames, hashes them and writes them out as PNG files.
// frame_convert checks the shape once and then converts row by row. FrameDumper::offer passes a
// due frame through png_encode, where zlibstream picks a deflate encoding and chunk wraps it with
// length and CRC, and then through writefile_atomic. A dumper keeps two flags: one for having
// tried to create the folder, and one that ends dumping after the first failed write. The 5- and
// 6-bit expanders repeat a channel's top bits in its low bits, so full scale reaches 255: 31 gives
// 248 | 7.
static void rgb555(uint32_t p, uint8_t* o)
{
    uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
    o[0] = (uint8_t)(r << 3 | r >> 2);
    o[1] = (uint8_t)(g << 3 | g >> 2);
    o[2] = (uint8_t)(b << 3 | b >> 2);
}

// Green has six bits here, so it shifts by 2 and refills from its top two: 63 gives 252 | 3 = 255,
// and 32 gives 128 | 2 = 130.
static void rgb565(uint32_t p, uint8_t* o)
{
    uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    o[0] = (uint8_t)(r << 3 | r >> 2);
    o[1] = (uint8_t)(g << 2 | g >> 4);
    o[2] = (uint8_t)(b << 3 | b >> 2);
}

// Converts one row with no checks of its own; frame_convertible must have accepted the format
// first, since an unexpected bit count would be read as 32-bit pixels.
static void convertrow(const uint8_t* s, int width, int bitcount, int depth, const PaletteEntry* pal, uint8_t* o)
{
    for (int x = 0; x < width; ++x, o += 3) {
        switch (bitcount) {
        case 8: {
            const PaletteEntry& e = pal[s[x]];
            o[0] = e.r, o[1] = e.g, o[2] = e.b;
            break;
        }
        case 16: {
            // The pixel is put together from bytes, low byte first, so neither the row's alignment
            // nor the host's byte order matters.
            uint32_t p = s[2 * x] | (uint32_t)s[2 * x + 1] << 8;
            // Depth counts only at 16 bits per pixel; a value other than 15 is read as 5-6-5.
            depth == 15 ? rgb555(p, o) : rgb565(p, o);
            break;
        }
        case 24:
            o[0] = s[3 * x + 2], o[1] = s[3 * x + 1], o[2] = s[3 * x];
            break;
        default:   // 32: little-endian 0xAARRGGBB is B, G, R, A in memory
            o[0] = s[4 * x + 2], o[1] = s[4 * x + 1], o[2] = s[4 * x];
            break;
        }
    }
}

bool frame_convertible(const uint8_t* pixels, int pitch, int width, int height, int bitcount,
                       const PaletteEntry* palette)
{
    if (!pixels || width <= 0 || height <= 0 || (bitcount == 8 && !palette))
        return false;
    if (bitcount != 8 && bitcount != 16 && bitcount != 24 && bitcount != 32)
        return false;
    // The pitch may exceed the pixel bytes, as with padded rows, but not fall short: 100 pixels at
    // 24 bits need at least 300. A negative pitch is refused by the same test.
    return pitch >= width * (bitcount / 8);
}

bool frame_convert(const uint8_t* pixels, int pitch, int width, int height, int bitcount, int depth,
                   const PaletteEntry* palette, Frame& out)
{
    // On refusal 'out' keeps its earlier contents, as nothing is written before this check.
    if (!frame_convertible(pixels, pitch, width, height, bitcount, palette))
        return false;
    out.width = width;
    out.height = height;
    out.rgb.resize((size_t)width * height * 3);
    // Source rows are 'pitch' bytes apart and output rows exactly width * 3, so padding is dropped
    // here. The size_t casts keep the offsets of large pictures out of int arithmetic.
    for (int y = 0; y < height; ++y)
        convertrow(pixels + (size_t)y * pitch, width, bitcount, depth, palette, &out.rgb[(size_t)y * width * 3]);
    return true;
}

uint64_t frame_checksum(const Frame& f)
{
    uint64_t h = 0xCBF29CE484222325ull;
    auto mix = [&h](uint8_t b) {
        h ^= b;
        h *= 0x100000001B3ull;
    };
    // The size goes in one byte at a time, lowest first, width and height alternating. It makes a
    // 2x3 and a 3x2 picture with equal bytes hash differently, and a change to this order changes
    // every checksum.
    for (int shift = 0; shift < 32; shift += 8) {
        mix((uint8_t)(f.width >> shift));
        mix((uint8_t)(f.height >> shift));
    }
    for (uint8_t b : f.rgb)
        mix(b);
    return h;
}

// ---- PNG ---------------------------------------------------------------

static uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0)
{
    // The table is filled once, by the initialiser of 'ready', which C++ runs a single time even
    // when several threads arrive together.
    static uint32_t table[256];
    static bool ready = [] {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        return true;
    }();
    (void)ready;
    // The inversion here and at the end cancel out between calls, so passing an earlier result as
    // 'crc' continues the same checksum over more bytes.
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Most significant byte first, the order PNG and the zlib trailer use; the deflate code below goes
// low byte first instead.
static void put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int s = 24; s >= 0; s -= 8)
        v.push_back((uint8_t)(x >> s));
}

// 'type' must have at least four characters; exactly four are copied.
static void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
{
    put32(png, (uint32_t)data.size());
    // Taken after the length is written, because the CRC covers the type and data but not the
    // length.
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(png, crc32(&png[start], png.size() - start));
}

// Deflate blocks without a zlib library: stored blocks, and one block of
// fixed Huffman codes over greedy LZ77 matches, which suits rendered frames
// (runs of one colour, rows like the one above).
static void stored(const std::vector<uint8_t>& raw, std::vector<uint8_t>& z)
{
    size_t pos = 0;
    // A do loop, so empty input still yields one final block of length zero; without it the stream
    // would have no last block.
    do {
        // A stored block's length field has 16 bits. 70000 bytes become blocks of 65535 and 4465,
        // and only the second carries the last-block bit.
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back((uint8_t)n);
        z.push_back((uint8_t)(n >> 8));
        // The length is followed by its complement, which a decoder checks. The block header fills
        // a whole byte because these blocks start on a byte boundary.
        z.push_back((uint8_t)~n);
        z.push_back((uint8_t)(~n >> 8));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
    } while (pos < raw.size());
}

namespace {

// Packs bits into bytes from the low end up. Between calls fewer than 8 bits wait in 'acc', so
// even the widest put here, 13 extra distance bits, fits in 32.
struct BitWriter {
    std::vector<uint8_t>& out;
    uint32_t acc = 0;
    int n = 0;
    void put(uint32_t bits, int count)
    {
        acc |= bits << n;
        n += count;
        for (; n >= 8; n -= 8, acc >>= 8)
            out.push_back((uint8_t)acc);
    }
    // Huffman codes go most significant bit first.
    void code(uint32_t c, int len)
    {
        // put sends the low bit first, so the code is mirrored beforehand: code(3, 5), binary
        // 00011, is put as 11000.
        uint32_t r = 0;
        for (int i = 0; i < len; ++i)
            r |= ((c >> i) & 1) << (len - 1 - i);
        put(r, len);
    }
    // The fixed literal and length code: each range has its own code length and first code.
    // Literal 200 becomes 0x190 + 56 = 0x1C8 in 9 bits, and the end marker 256 becomes seven zero
    // bits.
    void symbol(int v)
    {
        if (v < 144)
            code(0x30 + v, 8);
        else if (v < 256)
            code(0x190 + v - 144, 9);
        else if (v < 280)
            code(v - 256, 7);
        else
            code(0xC0 + v - 280, 8);
    }
    // Pads the last byte with zero bits, so that the checksum after the block starts on a byte
    // boundary.
    void flush()
    {
        if (n)
            out.push_back((uint8_t)acc);
        acc = 0, n = 0;
    }
};

// The smallest length of each length symbol, from 257 up, with the count of extra bits beside it
// in g_lenextra. The distance tables pair up the same way.
const uint16_t g_lenbase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t g_lenextra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t g_distbase[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193,
                                 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t g_distextra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Needs len in 3..258 and dist in 1..32768; below the first base the searches would run off the
// front of the tables. Length 20 finds base 19 at index 12, so symbol 269 and then 1 in 2 bits.
// Distance 3001 finds base 2049 at index 22, then 952 in 10 bits.
void putmatch(BitWriter& w, int len, int dist)
{
    int i = 28;
    while (g_lenbase[i] > len)
        --i;
    w.symbol(257 + i);
    w.put(len - g_lenbase[i], g_lenextra[i]);
    int j = 29;
    while (g_distbase[j] > dist)
        --j;
    w.code(j, 5);
    w.put(dist - g_distbase[j], g_distextra[j]);
}

} // namespace

// 'stride' is a likely match distance besides the hashed one (a row).
static void fixedblock(const std::vector<uint8_t>& raw, size_t stride, std::vector<uint8_t>& z)
{
    const size_t window = 32768, maxlen = 258;
    // The latest position seen for each 15-bit hash of three bytes, or -1. Colliding hashes do no
    // harm, since candidates are compared byte by byte.
    std::vector<int64_t> head(1 << 15, -1);
    auto hash = [&raw](size_t i) { return ((raw[i] << 10) ^ (raw[i + 1] << 5) ^ raw[i + 2]) & 0x7FFF; };
    BitWriter w{z};
    w.put(1, 1);   // last block
    w.put(1, 2);   // fixed codes
    size_t i = 0, n = raw.size();
    while (i < n) {
        size_t best = 0, bestdist = 0;
        // The hash reads three bytes, so the last two positions are neither looked up nor entered
        // and go out as literals unless a match covers them.
        if (i + 3 <= n) {
            // Besides the hashed position, the pixel just before (3 bytes) and the same place one
            // row up are tried. Near the start these can be negative and are skipped below.
            int64_t cands[3] = {head[hash(i)], (int64_t)i - 3, (int64_t)i - (int64_t)stride};
            for (int64_t c : cands) {
                if (c < 0 || (size_t)c >= i || i - (size_t)c > window)
                    continue;
                size_t len = 0, lim = std::min(maxlen, n - i);
                // A match may run past position i into bytes it produces itself, which deflate
                // allows: a long run of one colour is a single pixel matched at distance 3.
                while (len < lim && raw[c + len] == raw[i + len])
                    ++len;
                // On equal length the earlier candidate stays.
                if (len > best)
                    best = len, bestdist = i - (size_t)c;
            }
        }
        size_t step = 1;
        if (best >= 3) {
            putmatch(w, (int)best, (int)bestdist);
            step = best;
        } else {
            w.symbol(raw[i]);
        }
        // Positions inside a match are entered too, so later data can match from its middle.
        for (size_t k = 0; k < step; ++k, ++i)
            if (i + 3 <= n)
                head[hash(i)] = (int64_t)i;
    }
    w.symbol(256);
    w.flush();
}

// A zlib stream of the smaller of the two encodings.
static std::vector<uint8_t> zlibstream(const std::vector<uint8_t>& raw, size_t stride)
{
    // 0x78 0x01 announces deflate with a 32K window, which agrees with the window in fixedblock.
    std::vector<uint8_t> z = {0x78, 0x01};
    fixedblock(raw, stride, z);
    // Compares against the stored size: 2 bytes of stream header and 5 for each block header. For
    // 1000 raw bytes the limit is 1007; above it the result is cut back to the stream header and
    // stored instead.
    if (z.size() > raw.size() + raw.size() / 65535 * 5 + 7) {
        z.resize(2);
        stored(raw, z);
    }
    // Adler-32 over the uncompressed bytes, whichever encoding was chosen. Both sums stay below
    // 65521, so b fits in the upper half.
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, b << 16 | a);
    return z;
}

// f.rgb must hold width * height * 3 bytes, as frame_convert leaves it; the rows are copied by
// offset without a check.
std::vector<uint8_t> png_encode(const Frame& f)
{
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> png(sig, sig + 8);
    std::vector<uint8_t> ihdr;
    put32(ihdr, (uint32_t)f.width);
    put32(ihdr, (uint32_t)f.height);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});   // 8 bits, RGB, deflate, filter 0, no interlace
    chunk(png, "IHDR", ihdr);
    std::vector<uint8_t> raw;
    size_t row = (size_t)f.width * 3;
    raw.reserve((row + 1) * f.height);
    for (int y = 0; y < f.height; ++y) {
        raw.push_back(0);   // no filter
        raw.insert(raw.end(), f.rgb.begin() + y * row, f.rgb.begin() + (y + 1) * row);
    }
    // The match distance is a row plus its filter byte: 640 pixels give 1921, which lands on the
    // same column one row up.
    chunk(png, "IDAT", zlibstream(raw, row + 1));
    chunk(png, "IEND", {});
    return png;
}

bool writefile_atomic(const std::string& path, const std::vector<uint8_t>& data)
{
    // The temporary file sits beside the target so that the rename stays within one filesystem;
    // the process id keeps two processes apart.
    std::string tmp = path + ".tmp" + std::to_string(getpid());
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose comes first in the test so that it runs even after a short write. It also flushes, so
    // a full disk may show up only here.
    ok = fclose(f) == 0 && ok;
    if (ok && rename(tmp.c_str(), path.c_str()) == 0)
        return true;
    unlink(tmp.c_str());
    return false;
}

// ---- Frame dump --------------------------------------------------------

bool framedump_parse(const std::string& value, FrameDumpTarget& out, std::string& err)
{
    FrameDumpTarget s;
    s.dir = value;
    // Only an all-digit tail after the last colon is a step: "shots:10" is folder "shots" with
    // step 10, while "a:b" and "shots:" are folder names as a whole.
    size_t colon = value.rfind(':');
    if (colon != std::string::npos) {
        std::string n = value.substr(colon + 1);
        bool digits = !n.empty() && n.find_first_not_of("0123456789") == std::string::npos;
        if (digits) {
            // Nine digits at most keep the value within 32 bits and stoul from throwing. Zero is
            // refused because due() divides by the step.
            if (n.size() > 9 || std::stoul(n) == 0) {
                err = "KESTO_FRAME_DUMP: the frame step must be 1..999999999, not '" + n + "'";
                return false;
            }
            s.every = (unsigned)std::stoul(n);
            s.dir = value.substr(0, colon);
        }
    }
    // Reached by an empty value and by one such as ":5", where only the step was given.
    if (s.dir.empty()) {
        err = "KESTO_FRAME_DUMP: no folder given";
        return false;
    }
    if (s.dir.find('\0') != std::string::npos) {
        err = "KESTO_FRAME_DUMP: bad folder name";
        return false;
    }
    // 'out' changes only on success.
    out = s;
    return true;
}

std::string FrameDumper::filename(uint64_t number)
{
    // Six digits is a minimum width: 7 gives frame_000007.png and 1234567 keeps its seven digits.
    // The longest 64-bit number makes 30 characters, which fits.
    char buf[40];
    snprintf(buf, sizeof buf, "frame_%06llu.png", (unsigned long long)number);
    return buf;
}

bool FrameDumper::offer(uint64_t number, const Frame& f)
{
    if (!due(number))
        return false;
    if (!madedir_) {
        std::error_code ec;
        // The error code is not looked at; if the folder cannot be made, the write below fails and
        // reports it. The attempt is made once per dumper.
        std::filesystem::create_directories(target_.dir, ec);
        madedir_ = true;
    }
    std::string path = target_.dir + "/" + filename(number);
    if (!writefile_atomic(path, png_encode(f))) {
        fprintf(stderr, "frame dump: cannot write %s (%s); no more frames are dumped\n", path.c_str(),
                strerror(errno));
        // From here due() is false for each number, so callers that ask it stop converting frames
        // as well.
        failed_ = true;
        return false;
    }
    return true;
}

} // namespace plat
