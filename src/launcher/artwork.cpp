// .bmp loading with every header field checked against the bytes read.
#include "launcher/artwork.h"

#include "launcher/filesrc.h"

namespace {

// No bounds check here: artwork_parse tests for 54 bytes before its first call, and the highest
// fixed field it reads ends at byte 49.
uint32_t le32(const std::vector<uint8_t>& d, size_t at)
{
    return d[at] | (uint32_t(d[at + 1]) << 8) | (uint32_t(d[at + 2]) << 16) | (uint32_t(d[at + 3]) << 24);
}
uint16_t le16(const std::vector<uint8_t>& d, size_t at) { return uint16_t(d[at] | (d[at + 1] << 8)); }

// Frees the image as well as reporting, so each refusal in artwork_parse leaves nothing loaded.
// 'why' may be null.
bool refuse(ArtworkImage& img, std::string* why, const char* text)
{
    artwork_free(img);
    if (why)
        *why = text;
    return false;
}

constexpr uint32_t FILE_HEADER = 14;
constexpr uint32_t INFO_HEADER = 40;

} // namespace

static uint32_t rd32(const uint8_t* p) { return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

int artwork_width(const ArtworkImage& img) { return img.info ? int32_t(rd32(img.info + 4)) : 0; }
// A negative stored height marks rows kept top to bottom. Negating cannot overflow, since
// artwork_parse limits the magnitude to ARTWORK_MAX_SIDE.
int artwork_height(const ArtworkImage& img)
{
    if (!img.info)
        return 0;
    const int32_t h = int32_t(rd32(img.info + 8));
    return h < 0 ? -h : h;
}
int artwork_bitcount(const ArtworkImage& img) { return img.info ? img.info[14] | (img.info[15] << 8) : 0; }
// Rows are padded to whole 32-bit units: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 = 8
// units, so 32 bytes. With nothing loaded the result is 0.
uint32_t artwork_row_size(const ArtworkImage& img)
{
    return uint32_t(((int64_t(artwork_width(img)) * artwork_bitcount(img) + 31) / 32) * 4);
}
// Reads info without a null test, so the caller must know that an image is loaded.
static bool bottom_up(const ArtworkImage& img) { return int32_t(rd32(img.info + 8)) > 0; }

void artwork_free(ArtworkImage& img)
{
    // A palette taken over by artwork_remap belongs to another image and must not be deleted here.
    if (img.palette && !img.shared_palette)
        delete img.palette;
    img.palette = nullptr;
    img.shared_palette = 0;
    // Both point into data, so they are reset along with it. The image ends up empty, and freeing
    // it again does nothing.
    img.info = img.bits = nullptr;
    img.data.clear();
    img.data.shrink_to_fit();
}

bool artwork_parse(std::vector<uint8_t> data, ArtworkImage& img, std::string* why)
{
    artwork_free(img);
    const uint64_t size = data.size();
    if (size < FILE_HEADER + INFO_HEADER || data[0] != 'B' || data[1] != 'M')
        return refuse(img, why, "not a bitmap file");
    // Sums with this value are made in 64 bits; in 32 bits a huge header size could wrap round and
    // pass the check.
    const uint32_t info_size = le32(data, FILE_HEADER);
    // Older 12-byte headers carry no colour count we could check; refuse them.
    if (info_size < INFO_HEADER || FILE_HEADER + uint64_t(info_size) > size)
        return refuse(img, why, "bad info header size");
    const uint32_t bits_offset = le32(data, 10);
    const int32_t width = int32_t(le32(data, FILE_HEADER + 4));
    const int32_t height = int32_t(le32(data, FILE_HEADER + 8));
    const int bitcount = le16(data, FILE_HEADER + 14);
    const uint32_t compression = le32(data, FILE_HEADER + 16);
    const uint32_t used = le32(data, FILE_HEADER + 32);

    // The side limit also bounds the products below: 16384 pixels at 32 bits make 65536 bytes a
    // row, and 16384 such rows make 2^30 bytes.
    if (width <= 0 || width > ARTWORK_MAX_SIDE || height == 0 || height < -ARTWORK_MAX_SIDE ||
        height > ARTWORK_MAX_SIDE)
        return refuse(img, why, "bad picture size");
    if (bitcount != 1 && bitcount != 4 && bitcount != 8 && bitcount != 16 && bitcount != 24 && bitcount != 32)
        return refuse(img, why, "bad bit count");
    if (compression != 0)
        return refuse(img, why, "compressed bitmaps are not supported");
    // Tested for every bit count, though the table is only read for 8 bits or fewer.
    if (used > 256)
        return refuse(img, why, "more than 256 colours");

    // Stays 0 above 8 bits per pixel, so no palette is made. Otherwise a stored count of 0 means
    // the full table: 16 entries for 4 bits, 256 for 8.
    uint64_t colours = 0;
    if (bitcount <= 8) {
        colours = used ? used : (1u << bitcount);
        if (FILE_HEADER + uint64_t(info_size) + colours * 4 > size)
            return refuse(img, why, "colour table beyond the file");
    }
    // Must agree with artwork_row_size, which artwork_pixel and artwork_remap use to step through
    // the rows checked here.
    const uint64_t row = ((uint64_t(width) * bitcount + 31) / 32) * 4;
    const uint64_t rows = height < 0 ? uint64_t(-int64_t(height)) : uint64_t(height);
    // The pixels may start after a gap but not inside the table. With a 40-byte info header and
    // 256 colours the earliest offset is 14 + 40 + 1024 = 1078.
    if (bits_offset < FILE_HEADER + uint64_t(info_size) + colours * 4 || bits_offset + row * rows > size)
        return refuse(img, why, "pixel rows beyond the file");

    // Allocated after the last check, so no refusal can leave the palette behind. artwork_free has
    // cleared shared_palette, so the image owns it.
    if (colours) {
        auto* pal = new ArtworkPalette;
        pal->count = int(colours);
        const size_t table = FILE_HEADER + info_size;
        for (size_t i = 0; i < colours; ++i) {
            // The file keeps blue, green, red, reserved.
            pal->entries[i].blue = data[table + i * 4];
            pal->entries[i].green = data[table + i * 4 + 1];
            pal->entries[i].red = data[table + i * 4 + 2];
            pal->entries[i].flags = 0;
        }
        img.palette = pal;
    }
    img.data = std::move(data);
    // Taken from img.data after the move; both pointers hold only while that vector is not
    // resized.
    img.info = img.data.data() + FILE_HEADER;
    img.bits = img.data.data() + bits_offset;
    return true;
}

// A failed load also frees what the image held before. The parser's reason is not passed on.
int load_artwork(const std::string& name, ArtworkImage& img)
{
    LoadedFile f = load_named_file(name);
    if (f.data.empty()) {
        artwork_free(img);
        return 0;
    }
    return artwork_parse(std::move(f.data), img) ? 1 : 0;
}

bool artwork_remap(ArtworkImage& img, ArtworkPalette* target)
{
    // A 256-entry palette gives each byte value a map entry. Refusing the image's own palette as
    // target matters because the old palette is deleted below.
    if (!artwork_loaded(img) || !img.palette || img.palette->count != 256 || artwork_bitcount(img) != 8 ||
        !target || target->count <= 0 || target == img.palette)
        return false;
    uint8_t map[256];
    for (size_t i = 0; i < 256; ++i) {
        const PaletteEntry& c = img.palette->entries[i];
        long best = -1;
        for (int j = 0; j < target->count; ++j) {
            const PaletteEntry& t = target->entries[j];
            const long dr = long(c.red) - t.red, dg = long(c.green) - t.green, db = long(c.blue) - t.blue;
            const long dist = dr * dr + dg * dg + db * db;
            // The first candidate is taken because best starts at -1, so each map entry gets set.
            // Ties keep the lower index: red 10 is equally far (100) from red 0 and red 20, and
            // the earlier one wins.
            if (best < 0 || dist < best) {
                best = dist;
                map[i] = uint8_t(j);
            }
        }
    }
    uint8_t* bits = img.data.data() + (img.bits - img.data.data());
    // Covers whole rows, padding included; the padding bytes are mapped too but are not pixels.
    const size_t count = size_t(artwork_row_size(img)) * size_t(artwork_height(img));
    for (size_t i = 0; i < count; ++i)
        bits[i] = map[bits[i]];
    // Found through the stored header size, since the info header may be longer than 40 bytes. If
    // the target has fewer than 256 colours, the remaining entries keep their old values, and no
    // remapped pixel refers to them.
    uint8_t* table = img.data.data() + FILE_HEADER + rd32(img.info);
    for (int j = 0; j < 256 && j < target->count; ++j) {
        table[j * 4] = target->entries[j].blue;
        table[j * 4 + 1] = target->entries[j].green;
        table[j * 4 + 2] = target->entries[j].red;
        table[j * 4 + 3] = 0;
    }
    if (!img.shared_palette)
        delete img.palette;
    img.palette = target;
    img.shared_palette = 1;
    return true;
}

uint32_t artwork_pixel(const ArtworkImage& img, int x, int y)
{
    const int h = artwork_height(img);
    if (!artwork_loaded(img) || x < 0 || y < 0 || x >= artwork_width(img) || y >= h)
        return 0;
    // Bottom-up files store the lowest row first: with a height of 100, y = 0 reads stored row 99.
    const size_t row = size_t(bottom_up(img) ? h - 1 - y : y);
    const uint8_t* p = img.bits + row * artwork_row_size(img);
    auto from_palette = [&](unsigned index) -> uint32_t {
        // A file may store fewer colours than its bit count allows, so an index past the palette's
        // end gives 0.
        if (!img.palette || int(index) >= img.palette->count)
            return 0;
        const PaletteEntry& e = img.palette->entries[index];
        return (uint32_t(e.red) << 16) | (uint32_t(e.green) << 8) | e.blue;
    };
    switch (artwork_bitcount(img)) {
    // The leftmost pixel is in the highest bit: x = 10 reads byte 1, shifted right by 5.
    case 1: return from_palette((p[x / 8] >> (7 - x % 8)) & 1);
    case 4: return from_palette((p[x / 2] >> (x % 2 ? 0 : 4)) & 15);
    case 8: return from_palette(p[x]);
    case 16: {
        const unsigned v = p[x * 2] | (p[x * 2 + 1] << 8);   // 5-5-5
        const unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        // Scales 0..31 to 0..255, rounding down: 31 becomes 255 and 16 becomes 131.
        return ((r * 255 / 31) << 16) | ((g * 255 / 31) << 8) | (b * 255 / 31);
    }
    case 24: return (uint32_t(p[x * 3 + 2]) << 16) | (uint32_t(p[x * 3 + 1]) << 8) | p[x * 3];
    // Reached for 32 bits, the one other count artwork_parse accepts; the fourth byte is ignored.
    default: return (uint32_t(p[x * 4 + 2]) << 16) | (uint32_t(p[x * 4 + 1]) << 8) | p[x * 4];
    }
}
