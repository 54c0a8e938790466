/*
 * Checks a font in memory, finds glyphs in it and builds the two built-in fonts in the same
 * layout. fontview tests the offsets against the loaded size before it hands out pointers, and
 * picks the reader that turns text into codes; glyphlookup finds the record of a code, and
 * glyphfits tells whether that record's rectangle can be read. The view points into the caller's
 * bytes, which must outlive it.
 */
#include "font/font.h"

#include <cstring>
#include <vector>

namespace {

// Full-width forms of ASCII 32..127 in Shift-JIS.
const uint16_t sjismap[96] = {
    0x8140, 0x8149, 0x8167, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, // space ! " # $ % & '
    0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E, // ( ) * + , - . /
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, // 0..7
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, // 8 9 : ; < = > ?
    0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266, // @ A..G
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E, // H..O
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, // P..W
    0x8277, 0x8278, 0x8279, 0x816D, 0x815F, 0x816E, 0x81AA, 0x8151, // X Y Z [ \ ] ^ _
    0x8165, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287, // ` a..g
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, // h..o
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297, // p..w
    0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160, 0x81A6, // x y z { | } ~ 127
};

// The glyph image depth as the 2D text functions take it.
int imagedepth(int type)
{
    return shapetypebpp(type & 0x7F) == 1 ? 1 : 4;
}

} // namespace

// Steps past the byte even when it is the terminator, so a caller must stop at the first 0.
uint32_t readcode1(const uint8_t** s)
{
    return *(*s)++;
}

uint32_t asciitosjis(uint32_t code)
{
    return code >= 32 && code <= 127 ? sjismap[code - 32] : code;
}

uint32_t readcode2(const uint8_t** s)
{
    uint32_t c = *(*s)++;
    // The byte 65 and the pair 0x82 0x60 both give 0x8260, so one record serves both spellings. A
    // space becomes 0x8140, while control codes such as 10 pass unchanged.
    if (c < 0x80)
        return asciitosjis(c);
    if (**s == 0)  // cut inside a code: stop at the terminator, not past it
        return 0;
    return c << 8 | *(*s)++;
}

int fontsignatureok(const void* font)
{
    // The fourth byte may be anything; the caller must know beforehand that three bytes can be
    // read.
    return memcmp(font, "FNT", 3) == 0;
}

const char* fontview(const void* font, uint32_t size, FONTVIEW* view, int (*depthof)(int type))
{
    if (size < sizeof(FONTHDR))
        return "header cut short";
    const auto* h = static_cast<const FONTHDR*>(font);
    const auto* base = static_cast<const uint8_t*>(font);
    // The sum is 64-bit because a large 32-bit offset plus the table size could wrap round and
    // pass.
    if ((uint64_t)h->glyphtable + (uint64_t)h->count * sizeof(GLYPH) > size)
        return "glyph table beyond the end";
    // The shape header must be known to fit before its type, width and height are read below.
    if ((uint64_t)h->image + sizeof(SHAPEHDR) > size)
        return "glyph image beyond the end";
    const auto* img = reinterpret_cast<const SHAPEHDR*>(base + h->image);
    int depth = (depthof ? depthof : imagedepth)(img->type);
    // Rows are rounded up to whole bytes: 5 pixels at depth 4 take 3 bytes, 10 pixels at depth 1
    // take 2.
    int64_t rowbytes = ((int64_t)depth * img->width + 7) / 8;
    if ((uint64_t)h->image + sizeof(SHAPEHDR) + (uint64_t)rowbytes * img->height > size)
        return "glyph image rows beyond the end";
    view->header = h;
    view->table = reinterpret_cast<const GLYPH*>(base + h->glyphtable);
    view->count = h->count;
    view->image = img;
    view->pixels = base + h->image + sizeof(SHAPEHDR);
    view->depth = depth;
    view->rowbytes = (int32_t)rowbytes;
    view->imagewidth = img->width;
    view->imageheight = img->height;
    uint32_t first = size >= 34 ? pixld16(base + 32) : 0;
    // One sign of three is enough for two-byte text: the flag bits, 256 or more records, or a
    // value of 256 or more right after the header.
    bool two = (h->flags & FONT_TWOBYTEFLAGS) == 0x00020000 || h->count >= 256 || first >= 256;
    view->reader = two ? readcode2 : readcode1;
    return nullptr;
}

const GLYPH* glyphlookup(const GLYPH* table, int32_t count, uint32_t code)
{
    // When the codes run on from 32 without gaps, this finds the record with no search.
    if (code >= 32 && code - 32 < (uint32_t)count && pixld16(&table[code - 32].code) == code)
        return &table[code - 32];
    const GLYPH* b = table;
    for (int32_t c = count; c > 0; c /= 2) {
        const GLYPH* mid = b + c / 2;
        uint32_t mc = pixld16(&mid->code);
        if (mc == code)
            return mid;
        if (code > mc) {
            b = mid + 1;
            // The middle record goes out with the lower half, hence the extra decrement. Of 4
            // records one lies above index 2, and (4 - 1) / 2 = 1, where 4 / 2 would run past the
            // end.
            --c;
        }
    }
    return nullptr;
}

// At depth 4, u 10 and width 7 need 5 + 4 = 9 bytes of the row.
int glyphfits(const FONTVIEW* view, const GLYPH* g)
{
    uint32_t u = pixld16(&g->u), v = pixld16(&g->v);
    if (v + g->height > (uint32_t)view->imageheight)
        return 0;
    // The 4-bit blits read whole bytes: an odd width reads one pixel more.
    uint32_t endbyte = view->depth == 1 ? (u + g->width + 7) / 8 : u / 2 + (g->width + 1u) / 2;
    return endbyte <= (uint32_t)view->rowbytes;
}

namespace {


// One font of the built-in face; 'place' gives glyph i's rectangle origin.
std::vector<uint8_t> makebuiltin(uint32_t flags, int8_t ascent, int8_t descent, uint8_t type, int w, int h,
                                 void (*place)(int i, int* x, int* y))
{
    const int depth = type == 0x79 ? 1 : 4;
    const uint32_t rowbytes = (depth * w + 7) / 8;
    // The parts follow each other without padding. The image starts at 32 + 111 * 11 = 1253, an
    // odd offset, so the structures are copied in with memcpy.
    const uint32_t table = sizeof(FONTHDR), image = table + BUILTINCOUNT * sizeof(GLYPH);
    const uint32_t size = image + sizeof(SHAPEHDR) + rowbytes * h;
    // The zero fill is the blank image; the loop below only sets pixels.
    std::vector<uint8_t> f(size);
    FONTHDR hdr{};
    memcpy(hdr.signature, "FNTF", 4);
    hdr.size = size;
    hdr.version = 100;
    hdr.count = BUILTINCOUNT;
    hdr.flags = flags;
    hdr.ascent = ascent;
    hdr.descent = descent;
    hdr.glyphtable = table;
    hdr.image = image;
    memcpy(f.data(), &hdr, sizeof hdr);
    SHAPEHDR sh{};
    sh.type = type;
    sh.width = (uint16_t)w;
    sh.height = (uint16_t)h;
    memcpy(&f[image], &sh, sizeof sh);
    uint8_t* pix = &f[image + sizeof(SHAPEHDR)];
    for (uint32_t i = 0; i < BUILTINCOUNT; ++i) {
        int x, y;
        place((int)i, &x, &y);
        GLYPH g{(uint16_t)(BUILTINFIRST + i), 8, 8, (uint16_t)x, (uint16_t)y, 8, 0, 0};
        memcpy(&f[table + i * sizeof(GLYPH)], &g, sizeof g);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                if (!(builtinglyphs[i][r] & (0x80 >> c)))
                    continue;
                int px = x + c;
                uint8_t* p = pix + (y + r) * rowbytes + px * depth / 8;
                *p |= depth == 1 ? 0x80 >> (px & 7) : (px & 1 ? 0x0F : 0xF0);
            }
    }
    return f;
}

const FONTHDR* registered(std::vector<uint8_t>& f)
{
    // The registered address is the vector's own buffer, so f must not grow or move afterwards.
    shapeimageadd(f.data(), (uint32_t)f.size());
    return reinterpret_cast<const FONTHDR*>(f.data());
}

} // namespace

const FONTHDR* builtinfont2d()
{
    // One strip of 888 x 8 pixels, 111 bytes a row. The function statics build and register it
    // once, on first use.
    static std::vector<uint8_t> f = makebuiltin(0, 0, 10, 0x79, 8 * BUILTINCOUNT, 8, [](int i, int* x, int* y) {
        *x = 8 * i;
        *y = 0;
    });
    static const FONTHDR* h = registered(f);
    return h;
}

const FONTHDR* builtinfont3d()
{
    static std::vector<uint8_t> f = makebuiltin(8, 10, 0, 0x7A, 120, 91, [](int i, int* x, int* y) {
        // Twelve cells a row, 10 pixels apart across and 9 down, leave blank pixels between
        // glyphs. Glyph 13 sits at (10, 10), and the last, 110, at (20, 82), which ends inside the
        // 91 rows.
        int col = i % 12;
        *x = col ? 10 * col : 1;
        *y = 1 + 9 * (i / 12);
    });
    static const FONTHDR* h = registered(f);
    return h;
}
