// Frame conversion, checksums, PNG files and the frame dump.
#include "platform/framedump.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace plat {

static void rgb555(uint32_t p, uint8_t* o)
{
    uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
    o[0] = (uint8_t)(r << 3 | r >> 2);
    o[1] = (uint8_t)(g << 3 | g >> 2);
    o[2] = (uint8_t)(b << 3 | b >> 2);
}

static void rgb565(uint32_t p, uint8_t* o)
{
    uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    o[0] = (uint8_t)(r << 3 | r >> 2);
    o[1] = (uint8_t)(g << 2 | g >> 4);
    o[2] = (uint8_t)(b << 3 | b >> 2);
}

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
            uint32_t p = s[2 * x] | (uint32_t)s[2 * x + 1] << 8;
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

bool frame_convert(const uint8_t* pixels, int pitch, int width, int height, int bitcount, int depth,
                   const PaletteEntry* palette, Frame& out)
{
    if (!pixels || width <= 0 || height <= 0 || (bitcount == 8 && !palette))
        return false;
    if (bitcount != 8 && bitcount != 16 && bitcount != 24 && bitcount != 32)
        return false;
    if (pitch < width * (bitcount / 8))
        return false;
    out.width = width;
    out.height = height;
    out.rgb.resize((size_t)width * height * 3);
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
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

static void put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int s = 24; s >= 0; s -= 8)
        v.push_back((uint8_t)(x >> s));
}

static void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
{
    put32(png, (uint32_t)data.size());
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(png, crc32(&png[start], png.size() - start));
}

// zlib stream of stored (uncompressed) deflate blocks.
static std::vector<uint8_t> zstored(const std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t pos = 0;
    do {
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back((uint8_t)n);
        z.push_back((uint8_t)(n >> 8));
        z.push_back((uint8_t)~n);
        z.push_back((uint8_t)(~n >> 8));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
    } while (pos < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, b << 16 | a);
    return z;
}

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
    chunk(png, "IDAT", zstored(raw));
    chunk(png, "IEND", {});
    return png;
}

bool writefile_atomic(const std::string& path, const std::vector<uint8_t>& data)
{
    std::string tmp = path + ".tmp" + std::to_string(getpid());
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = fclose(f) == 0 && ok;
    if (ok && rename(tmp.c_str(), path.c_str()) == 0)
        return true;
    unlink(tmp.c_str());
    return false;
}

// ---- Frame dump --------------------------------------------------------

bool framedump_parse(const std::string& value, FrameDumpSpec& out, std::string& err)
{
    FrameDumpSpec s;
    s.dir = value;
    size_t colon = value.rfind(':');
    if (colon != std::string::npos) {
        std::string n = value.substr(colon + 1);
        bool digits = !n.empty() && n.find_first_not_of("0123456789") == std::string::npos;
        if (digits) {
            if (n.size() > 9 || std::stoul(n) == 0) {
                err = "KESTO_FRAME_DUMP: the frame step must be 1..999999999, not '" + n + "'";
                return false;
            }
            s.every = (unsigned)std::stoul(n);
            s.dir = value.substr(0, colon);
        }
    }
    if (s.dir.empty()) {
        err = "KESTO_FRAME_DUMP: no folder given";
        return false;
    }
    if (s.dir.find('\0') != std::string::npos) {
        err = "KESTO_FRAME_DUMP: bad folder name";
        return false;
    }
    out = s;
    return true;
}

std::string FrameDumper::filename(uint64_t number)
{
    char buf[40];
    snprintf(buf, sizeof buf, "frame_%06llu.png", (unsigned long long)number);
    return buf;
}

bool FrameDumper::offer(uint64_t number, const Frame& f)
{
    if (failed_ || number == 0 || (number - 1) % spec_.every != 0)
        return false;
    if (!madedir_) {
        std::error_code ec;
        std::filesystem::create_directories(spec_.dir, ec);
        madedir_ = true;
    }
    std::string path = spec_.dir + "/" + filename(number);
    if (!writefile_atomic(path, png_encode(f))) {
        fprintf(stderr, "frame dump: cannot write %s (%s); no more frames are dumped\n", path.c_str(),
                strerror(errno));
        failed_ = true;
        return false;
    }
    return true;
}

} // namespace plat
