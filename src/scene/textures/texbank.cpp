// Texture banks and bank lists: sheets loaded through the shape layer,
// pages drawn, reduced and classified, textures made, look-ups by code.
#include "scene/textures/texbank.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cmn/createw.h"
#include "scene/pipeline/r3dmath.h"
#include "scene/textures/texpage.h"
#include "system/arena.h"
#include "system/gamefile.h"
#include "system/gfxwin.h"
#include "system/matchset.h"
#include "system/settings.h"
#include "win/drawshp.h"
#include "win/window.h"

// Shape sheets become square texture pages here, and pictures on them are found by code. A bank
// gathers shape pointers and codes from its own sheet or through addEntry(). build() then draws
// them on one page, halves it to the allowed side, picks a format and makes the textures, and the
// look-ups turn sheet positions into coordinates on that page. Texture coordinates therefore need
// build() first, because it sets the page side they are divided by. A bank list owns one large
// sheet and deals its shapes out to banks that only point into it, using two cell tables shared by
// all lists.
LargeTextureList largeTextures;

namespace {

// 40 by 10 cells of 256 cover sheet positions up to 10239 across and 2559 down; a shape that
// starts beyond that joins no bank.
constexpr int32_t CELLCOLUMNS = 40;
constexpr int32_t CELLROWS = 10;
constexpr int32_t CELLSIZE = 256;
constexpr int32_t MAXSHAPES = 1000000;   // the shape layer's own limit
constexpr int32_t NIGHT = 2;
constexpr uint32_t CARD_1BITALPHA = 1;   // the card whose light maps take 4-4-4-4
const char WORKSHEET[] = "WORKSHEET";

// Shared by every list, used only while one loads.
int32_t cellTable[CELLCOLUMNS * CELLROWS];
// Null where a cell holds no shape or its bank could not be made; the second pass of the list's
// load skips shapes of such cells.
TextureBank* cellBanks[CELLCOLUMNS * CELLROWS];


// Bytes of the arena block that holds p (0 when none does).
uint32_t arenaBlockSize(const void* p)
{
    const Arena& a = ARENA_state();
    // The arena's block table is in use at both ends, so the low blocks are searched first and
    // then those from highindex up.
    for (int i = 0; i < a.lowcount; ++i)
        if (ARENA_block(i).user == p)
            return ARENA_block(i).size - 8;
    for (int i = a.highindex; i < ARENA_BLOCKS; ++i)
        if (ARENA_block(i).user == p)
            return ARENA_block(i).size - 8;
    return 0;
}

// The whole sheet, handed to the shape layer as an image; null when it
// cannot be loaded or is no shape file.
void* loadSheet(const char* path)
{
    void* f = FILE_LoadUnflagged(path, 1);
    if (!f)
        return nullptr;
    uint32_t size = arenaBlockSize(f);
    // The size is tested first, so a block shorter than the header, or a size of 0 for a pointer
    // no block holds, is turned down before its bytes are compared.
    if (size < sizeof(SHAPEFILEHDR) || memcmp(f, "SHP", 3) != 0) {
        ARENA_free(f);
        return nullptr;
    }
    shapeimageadd(f, size);
    return f;
}

void freeSheet(void* f)
{
    if (!f)
        return;
    // The shape layer forgets the image while its memory is still held; the other order would
    // leave it listing a freed block.
    shapeimageremove(f);
    ARENA_free(f);
}

// Shapes whose directory entries lie inside the file.
int32_t usableShapes(const void* file)
{
    uint32_t rest = shapeimagerest(file);
    // The size is unsigned, so it is compared before the header is subtracted, or a short rest
    // would wrap to a huge count. A sheet that claims 50 shapes but has room for 12 directory
    // entries yields 12, and a negative count yields 0.
    int64_t fit = rest >= sizeof(SHAPEFILEHDR) ? (rest - sizeof(SHAPEFILEHDR)) / sizeof(SHAPEDIRENTRY) : 0;
    int64_t n = std::min<int64_t>(std::max<int32_t>(shapecount(file), 0), fit);
    return (int32_t)std::min<int64_t>(n, MAXSHAPES);
}

int32_t sizeByDetail()
{
    uint32_t td = gamesettings.texdetail;
    return td == 0 ? 64 : td == 1 ? 128 : 256;
}

int32_t smallOnRiva()
{
    return gamesettings.texdetail <= 1 ? 64 : 128;
}

void position(const SHAPEHDR* s, int32_t* x, int32_t* y)
{
    shapegetposition(s, x, y);
}

int32_t signedWidth(const SHAPEHDR* s)
{
    return (int16_t)s->width;
}
int32_t signedHeight(const SHAPEHDR* s)
{
    return (int16_t)s->height;
}

// The texels of every level of a texture, full size first, as the texture
// manager reads them.
Page withLevels(const Page& page, int32_t size, int32_t extraLevels)
{
    Page all = page, level = page;
    // Each pass halves the level before it, not the full page. A side of 64 with one extra level
    // gives 4096 + 1024 = 5120 texels.
    for (int32_t i = 0, s = size; i < extraLevels && s >= 2; ++i, s /= 2) {
        level = TEXPAGE_halve(level, s);
        all.insert(all.end(), level.begin(), level.end());
    }
    // Whatever the level sizes round to, never hand over fewer bytes than
    // the texture takes.
    uint64_t need = (uint64_t)size * size, total = need;
    // The sum the texture takes can exceed what halving made: a side of 3 with one extra level
    // needs 9 + 2 texels, but halving yields 9 + 1, so one zero is added.
    for (int32_t i = 0; i < extraLevels; ++i)
        total += need /= 4;
    if (all.size() < total)
        all.resize(total, 0);
    return all;
}

int32_t extraLevelsOf(const DTexture* t)
{
    DTexInfo info;
    if (!DTEX_getInfo(t, &info))
        return 0;
    // The top four bits of the texture's own position word hold its count of extra levels:
    // 0x10000000 means one.
    return (int32_t)(pixld32(&info.shape->position) >> 28);
}

int32_t textureSize(const DTexture* t)
{
    // The 0 for unreadable info matches no page side, so rebuild() then leaves the texture alone.
    DTexInfo info;
    return DTEX_getInfo(t, &info) ? info.shape->width : 0;
}

void update(DTexture* t, const Page& page, int32_t size)
{
    // The extra levels are asked of the texture itself, not of the size rules, so the buffer
    // matches what was created.
    if (t)
        DTEX_update(t, withLevels(page, size, extraLevelsOf(t)).data(), nullptr);
}

} // namespace

void TEXBANK_clearLarge()
{
    largeTextures.count = 0;
}

void TEXBANK_addLarge(uint32_t code)
{
    for (int32_t i = 0; i < largeTextures.count; ++i)
        if (largeTextures.codes[i] == code)
            return;
    // Once ten codes are listed, further ones are dropped silently and sizeRules() will not see
    // them.
    if (largeTextures.count < TEXBANK_LARGEMAX)
        largeTextures.codes[largeTextures.count++] = code;
}

// ---- TextureBank ----

namespace {

// The size rules by kind: the largest texture side and the extra levels.
struct SizeRules {
    int32_t maxSize = 256;
    int32_t extraLevels = 0;
};

// Besides returning the rules this changes the bank: it sets maxTextureSize, and for kits
// levelCount, which the level loops of build() and rebuild() read afterwards.
SizeRules sizeRules(TextureBank& b, bool rebuilding)
{
    SizeRules r;
    uint32_t card = gamesettings.cardtype;
    uint32_t td = gamesettings.texdetail;
    switch (b.kind) {
    case TEXBANK_MISC:
        r.extraLevels = card == CARD_RIVA128 ? 1 : 0;
        break;
    case TEXBANK_KITS:
        b.levelCount = 3;
        r.extraLevels = card == CARD_RIVA128 && b.entryCount > 30 ? 1 : 0;
        break;
    case TEXBANK_SKY:
        r.maxSize = sizeByDetail();
        // Only the first build takes the card's smaller limit. A rebuild can thus arrive at
        // another side, which is why it compares sides before it writes.
        if (!rebuilding && card == CARD_RIVA128)
            r.maxSize = smallOnRiva();
        break;
    case TEXBANK_LIGHTMAPS:
        r.maxSize = sizeByDetail();
        break;
    case TEXBANK_STADIUM:
        if (b.levelCount == 1 && b.entryCount < 8)
            r.maxSize = sizeByDetail();
        else if (b.levelCount > 1 && td == 0)
            r.maxSize = 128;
        if (rebuilding || card != CARD_RIVA128)
            break;
        // All entries share one page, so a single listed code is enough to shrink the whole bank,
        // and the search stops there.
        for (int32_t i = 0; i < b.entryCount; ++i) {
            bool large = false;
            for (int32_t k = 0; k < largeTextures.count && !large; ++k)
                large = largeTextures.codes[k] == b.entryCodes[i];
            if (large) {
                r.maxSize = smallOnRiva();
                if (b.levelCount > 1 && td == 0)
                    r.maxSize = 128;
                break;
            }
        }
        break;
    default:
        break;
    }
    b.maxTextureSize = r.maxSize;
    return r;
}

// The page side for an extent: 32, 64, 128, 256, or 512 beyond that.
int32_t pageSize(int32_t extent)
{
    for (int32_t p = 32; p <= 256; p *= 2)
        if (extent <= p)
            return p;
    return 512;
}

// Every entry drawn at its own sheet position on the background.  A 32-bit
// memory window keeps each row's pixels side by side.
Page drawPage(const TextureBank& b, int32_t size)
{
    WIND* w = GFX_CreateWindow(size, size, 32, 0);
    if (!w)
        return Page();
    // redrawshape() is given no target, so the new window must be the current one before the
    // shapes are drawn.
    setwindow(w);
    // A row at a time, in whole rows: a page is tens of thousands of texels.
    Page row((size_t)size, TEXBANK_BACKGROUND);
    const size_t rowBytes = (size_t)size * 4;
    for (int32_t y = 0; y < size; ++y)
        memcpy(w->base + w->rowtable[y], row.data(), rowBytes);
    // Entries are drawn in index order, so where two overlap the later one shows.
    for (int32_t i = 0; i < b.entryCount; ++i)
        if (b.entryShapes[i])
            redrawshape(b.entryShapes[i]);
    Page page;
    page.reserve((size_t)size * size);
    for (int32_t y = 0; y < size; ++y) {
        // The background row is no longer needed and serves as the read buffer. Rows are found
        // through rowtable on the way out as on the way in.
        memcpy(row.data(), w->base + w->rowtable[y], rowBytes);
        page.insert(page.end(), row.begin(), row.end());
    }
    GFX_RemoveWindow(w);
    return page;
}

template <class T>
T* arenaArray(int32_t n, const char* tag)
{
    // Null means either nothing asked for or no room; a caller that must tell them apart checks n
    // itself, as TextureBank::load() does.
    if (n <= 0)
        return nullptr;
    return static_cast<T*>(ARENA_alloc((uint32_t)((size_t)n * sizeof(T)), tag, __FILE__));
}

} // namespace

// Each constructor runs this first, because load() calls free(), which reads the pointers and the
// loaded flag.
void TextureBank::init(int32_t k)
{
    batchA = batchB = nullptr;
    current = nullptr;
    levels[0] = levels[1] = levels[2] = nullptr;
    levelCount = 1;
    fileName[0] = 0;
    file = nullptr;
    loaded = 0;
    pageWidth = pageHeight = 0;
    entryCount = entryCapacity = 0;
    sourceFormat = TEXTURE_ARGB_8888;
    formatClass = 0;
    entryShapes = nullptr;
    entryCodes = nullptr;
    maxTextureSize = 256;
    kind = k;
}

TextureBank::TextureBank()
{
    init(TEXBANK_GENERAL);
}

TextureBank::TextureBank(const char* path)
{
    init(TEXBANK_GENERAL);
    load(path);
}

TextureBank::TextureBank(const char* path, int32_t k)
{
    init(k);
    load(path);
}

TextureBank::TextureBank(int32_t capacity, int32_t k)
{
    init(k);
    snprintf(fileName, sizeof fileName, "%s", WORKSHEET);
    entryShapes = arenaArray<SHAPEHDR*>(capacity, "TextureBank shapes");
    entryCodes = arenaArray<uint32_t>(capacity, "TextureBank codes");
    // Capacity stays 0 unless both arrays exist, so addEntry() refuses every shape instead of
    // writing through a null array.
    if (entryShapes && entryCodes)
        entryCapacity = capacity;
}

TextureBank::~TextureBank()
{
    free();
}

void TextureBank::widen(const SHAPEHDR* s)
{
    int32_t x, y;
    position(s, &x, &y);
    // The extent is the farthest right and bottom edge so far: a shape at x 100 with width 28
    // raises pageWidth to at least 128.
    pageWidth = std::max(pageWidth, x + signedWidth(s));
    pageHeight = std::max(pageHeight, y + signedHeight(s));
}

int TextureBank::load(const char* path)
{
    void* f = loadSheet(path);
    if (!f)
        return 0;
    int32_t n = usableShapes(f);
    SHAPEHDR** shapes = arenaArray<SHAPEHDR*>(n, "TextureBank shapes");
    uint32_t* codes = arenaArray<uint32_t>(n, "TextureBank codes");
    // Both arrays are obtained before free() touches the old content, so a failure leaves the bank
    // as it was. A sheet without usable shapes passes and gives a bank with no entries.
    if (n > 0 && (!shapes || !codes)) {
        ARENA_free(shapes);
        ARENA_free(codes);
        freeSheet(f);
        return 0;
    }
    free();
    snprintf(fileName, sizeof fileName, "%s", path);
    file = f;
    loaded = 1;
    entryShapes = shapes;
    entryCodes = codes;
    pageWidth = pageHeight = 0;
    // Entries are packed, so an entry's index can differ from its shape's index in the file: if
    // shape 1 of three is unusable, shape 2 becomes entry 1. entryCapacity stays 0 here, so
    // addEntry() adds nothing to a bank loaded from a file.
    for (int32_t i = 0; i < n; ++i) {
        SHAPEHDR* s = shapepointer(f, i);
        if (!s)
            continue;   // outside the file: no entry
        char name[4];
        shapename(f, i, name);
        entryShapes[entryCount] = s;
        entryCodes[entryCount++] = R3D_nameToCode(name);
        widen(s);
    }
    return 1;
}

// Only the pointer is kept, so the shape must outlive the entry. When the bank is full the shape
// is dropped without a sign to the caller.
void TextureBank::addEntry(SHAPEHDR* shape, uint32_t code)
{
    if (!shape || entryCount >= entryCapacity)
        return;
    entryShapes[entryCount] = shape;
    entryCodes[entryCount++] = code;
    widen(shape);
}

void TextureBank::replaceShape(int32_t index, SHAPEHDR* shape)
{
    if (index < 0 || index >= entryCount || !shape)
        return;
    int32_t x, y;
    position(entryShapes[index], &x, &y);
    // The old position is written into the caller's shape. Textures already built show the new
    // picture only after rebuild().
    shapesetposition(shape, x, y);
    entryShapes[index] = shape;
}

void TextureBank::build()
{
    // A bank without a texture still gets its batches, so batchA is tested too; a second call then
    // neither doubles the batches nor registers the bank twice.
    if (current || batchA)
        return;
    int32_t triangles = BATCH_TRIANGLES_WORK;
    if (entryCount > 0 && kind != TEXBANK_WORKSHEET) {
        SizeRules rules = sizeRules(*this, false);
        // The larger extent, so a sheet taller than wide keeps its lower shapes.
        int32_t p = pageSize(std::max(pageWidth, pageHeight));
        // From here on pageWidth is the page side, not the sheet extent. corner() divides by it
        // and rebuild() draws at it.
        pageWidth = p;
        int32_t t = std::min(p, rules.maxSize);
        Page page = drawPage(*this, p);
        // If no window could be made the bank goes on without textures, but still gets its batches
        // and its place in the registry.
        if (!page.empty()) {
            if (kind == TEXBANK_STADIUM && matchsettings.dayornight == NIGHT &&
                (gamesettings.software || !gamesettings.lightmaps))
                TEXPAGE_darken(page);
            // A 512 page with a limit of 128 is halved twice, by way of 256.
            for (int32_t s = p; s > t; s /= 2)
                page = TEXPAGE_halve(page, s);
            // The class is taken after the reduction, since halving blends edges: two opaque and
            // two clear pixels average to alpha 127, which asks for 8-8-8-8 though no drawn pixel
            // did. All levels share this one format.
            formatClass = TEXPAGE_alphaClass(page);
            if (kind == TEXBANK_LIGHTMAPS && gamesettings.cardtype == CARD_1BITALPHA)
                formatClass = TEXTURE_ARGB_4444;
            // With t = 256 and three levels the sides are 256, 128 and 64. TEXPAGE_halve() wants
            // the side of its source, hence size * 2.
            for (int32_t level = 0, size = t; level < levelCount && level < 3; ++level, size /= 2) {
                if (level > 0)
                    page = TEXPAGE_halve(page, size * 2);
                levels[level] = DTEX_create(size, size, sourceFormat, formatClass, rules.extraLevels, fileName);
                update(levels[level], page, size);
            }
            current = levels[0];
            triangles = BATCH_TRIANGLES_A;
        }
    }
    batchA = PrimitiveBatch::create(this, BATCH_VERTICES, triangles);
    batchB = PrimitiveBatch::create(this, BATCH_VERTICES, BATCH_TRIANGLES_B);
    BatchRegistry::add(this, kind);
}

void TextureBank::rebuild()
{
    // Only a bank that has its textures can be redrawn; the page is fitted to them and no new ones
    // are made.
    if (!levels[0] || entryCount == 0 || kind == TEXBANK_WORKSHEET)
        return;
    SizeRules rules = sizeRules(*this, true);
    int32_t p = pageWidth;
    int32_t t = std::min(p, rules.maxSize);
    // The textures keep their first size: a page of another size is not
    // written into them.
    if (t != textureSize(levels[0]))
        return;
    Page page = drawPage(*this, p);
    if (page.empty())
        return;
    for (int32_t s = p; s > t; s /= 2)
        page = TEXPAGE_halve(page, s);
    // Only texels are replaced. The format chosen by build() stays, even if the new shapes have
    // other alpha.
    for (int32_t level = 0, size = t; level < levelCount && level < 3 && levels[level]; ++level, size /= 2) {
        if (level > 0)
            page = TEXPAGE_halve(page, size * 2);
        update(levels[level], page, size);
    }
    current = levels[0];
}

void TextureBank::free()
{
    current = nullptr;
    if (entryShapes)
        ARENA_free(entryShapes);
    if (entryCodes)
        ARENA_free(entryCodes);
    entryShapes = nullptr;
    entryCodes = nullptr;
    entryCount = entryCapacity = 0;
    PrimitiveBatch::destroy(batchA);
    PrimitiveBatch::destroy(batchB);
    batchA = batchB = nullptr;
    // Only load() sets this flag. Banks made by a list point into the list's sheet and must not
    // free it.
    if (loaded)
        freeSheet(file);
    file = nullptr;
    loaded = 0;
}

int32_t TextureBank::find(uint32_t code) const
{
    // With duplicate codes the entry added first wins.
    for (int32_t i = 0; i < entryCount; ++i)
        if (entryCodes[i] == code)
            return i;
    return -1;
}

int TextureBank::corner(const char* name, bool right, bool bottom, float* u, float* v) const
{
    int32_t i = find(R3D_nameToCode(name));
    // On a miss u and v are left untouched, so a caller can preset them; PitchLines relies on this
    // for its zero coordinates.
    if (i < 0)
        return 0;
    const SHAPEHDR* s = entryShapes[i];
    int32_t x, y;
    position(s, &x, &y);
    // The page is square, so pageWidth serves both axes. Corners lie half a page pixel inside the
    // shape, to keep filtering off its neighbours: on a 256 page a shape at x 64, 32 wide, runs
    // from 64.5 / 256 to 95.5 / 256.
    float page = (float)pageWidth;
    *u = (right ? (float)(x + signedWidth(s)) - 0.5f : (float)x + 0.5f) / page;
    *v = (bottom ? (float)(y + signedHeight(s)) - 0.5f : (float)y + 0.5f) / page;
    return 1;
}

int TextureBank::getUVTopLeft(const char* name, float* u, float* v) const
{
    return corner(name, false, false, u, v);
}

int TextureBank::getUVTopRight(const char* name, float* u, float* v) const
{
    return corner(name, true, false, u, v);
}

int TextureBank::getUVBottomLeft(const char* name, float* u, float* v) const
{
    return corner(name, false, true, u, v);
}

int TextureBank::getUVBottomRight(const char* name, float* u, float* v) const
{
    return corner(name, true, true, u, v);
}

int TextureBank::getRectFlags(uint32_t code, int32_t* width, int32_t* height, int32_t* x, int32_t* y,
                              int32_t* flags) const
{
    char name[5] = {};
    // The code is spelled out and passed through R3D_nameToCode(), as the stored codes were;
    // hasCode() compares its argument as given.
    memcpy(name, &code, 4);
    int32_t i = find(R3D_nameToCode(name));
    if (i < 0) {
        *width = *height = *x = *y = *flags = 0;
        return 0;
    }
    const SHAPEHDR* s = entryShapes[i];
    *width = signedWidth(s);
    *height = signedHeight(s);
    position(s, x, y);
    *flags = flagsAt(i);
    return 1;
}

int TextureBank::getRect(uint32_t code, int32_t* width, int32_t* height, int32_t* x, int32_t* y) const
{
    int32_t flags;
    return getRectFlags(code, width, height, x, y, &flags);
}

int32_t TextureBank::indexOf(const char* name) const
{
    return find(R3D_nameToCode(name));
}

int TextureBank::hasName(const char* name) const
{
    return indexOf(name) >= 0 ? 1 : 0;
}

int TextureBank::hasCode(uint32_t code) const
{
    return find(code) >= 0 ? 1 : 0;
}

int32_t TextureBank::flagsAt(int32_t index) const
{
    // An index out of range gives the same 0 as an entry with neither bit set.
    if (index < 0 || index >= entryCount)
        return 0;
    uint32_t word = pixld32(&entryShapes[index]->position);
    return word & 0x8000 ? 2 : word & 0x4000 ? 1 : 0;
}

uint32_t TextureBank::codeAt(int32_t index) const
{
    return index >= 0 && index < entryCount ? entryCodes[index] : 0;
}

SHAPEHDR* TextureBank::shapeAt(int32_t index) const
{
    return index >= 0 && index < entryCount ? entryShapes[index] : nullptr;
}

int32_t TextureBank::count() const
{
    return entryCount;
}

void TextureBank::getCodeName(int32_t index, char* text) const
{
    // The text needs room for five bytes. An index out of range has code 0 and so gives an empty
    // string.
    uint32_t code = codeAt(index);
    memcpy(text, &code, 4);
    text[4] = 0;
}

// ---- TextureBankList ----

namespace {

// The cell of a sheet position; -1 for none (negative, or past the table).
int32_t cellOf(int32_t x, int32_t y)
{
    if (x < 0 || y < 0)
        return -1;
    // Position (300, 520) lies in column 1, row 2, which is cell 1 + 40 * 2 = 81.
    int32_t column = x / CELLSIZE, row = y / CELLSIZE;
    return column < CELLCOLUMNS && row < CELLROWS ? column + CELLCOLUMNS * row : -1;
}

} // namespace

TextureBankList::TextureBankList()
    : banks(nullptr), file(nullptr), cellWidth(CELLSIZE), cellHeight(CELLSIZE), shapeCount(0), bankCount(0)
{
}

TextureBankList::~TextureBankList()
{
    free();
}

// Two passes: the first counts the shapes of each cell, so that each bank is made with exactly the
// room it needs, and the second hands them out. The old content goes before the new sheet is
// tried, so a failed load leaves the list empty. True means only that the sheet was loaded; there
// may be no banks.
bool TextureBankList::load(const char* path, int32_t kind)
{
    free();
    void* f = loadSheet(path);
    if (!f)
        return false;
    file = f;
    shapeCount = usableShapes(f);
    memset(cellTable, 0, sizeof cellTable);
    memset(cellBanks, 0, sizeof cellBanks);
    int32_t occupied = 0;
    for (int32_t i = 0; i < shapeCount; ++i) {
        SHAPEHDR* s = shapepointer(f, i);
        int32_t x, y;
        if (!s)
            continue;
        position(s, &x, &y);
        int32_t cell = cellOf(x, y);
        if (cell >= 0 && cellTable[cell]++ == 0)
            ++occupied;
    }
    banks = arenaArray<TextureBank*>(occupied, "TextureBankList banks");
    if (!banks)
        return true;
    for (int32_t cell = 0; cell < CELLCOLUMNS * CELLROWS; ++cell) {
        if (!cellTable[cell])
            continue;
        TextureBank* b = new (ARENA_NEW) TextureBank(cellTable[cell], kind);
        // bankCount covers just the banks that were made, so the list stays usable; shapes of the
        // remaining cells are skipped below.
        if (!b)
            break;
        cellBanks[cell] = b;
        banks[bankCount++] = b;
    }
    for (int32_t i = 0; i < shapeCount; ++i) {
        SHAPEHDR* s = shapepointer(f, i);
        int32_t x, y;
        if (!s)
            continue;
        position(s, &x, &y);
        int32_t cell = cellOf(x, y);
        if (cell < 0 || !cellBanks[cell])
            continue;
        // The position becomes relative to the cell, in the loaded sheet itself: (300, 520) turns
        // into (44, 8). The cell must be worked out first, as the old position is lost. A shape
        // belongs to the cell of its top left corner, and one reaching past the cell's edge widens
        // its bank beyond 256, giving it a 512 page.
        shapesetposition(s, x % cellWidth, y % cellHeight);
        char name[4];
        shapename(f, i, name);
        cellBanks[cell]->addEntry(s, R3D_nameToCode(name));
    }
    return true;
}

TextureBank* TextureBankList::findByCode(uint32_t code) const
{
    // Banks stand in cell order, row by row, so a code found in several cells yields the bank
    // nearest the top, then the left.
    for (int32_t i = 0; i < bankCount; ++i)
        if (banks[i]->hasCode(code))
            return banks[i];
    return nullptr;
}

TextureBank* TextureBankList::findByName(const char* name) const
{
    return findByCode(R3D_nameToCode(name));
}

void TextureBankList::buildAll()
{
    for (int32_t i = 0; i < bankCount; ++i)
        banks[i]->build();
}

void TextureBankList::free()
{
    // The banks go before the sheet, because their entries point into it.
    for (int32_t i = 0; i < bankCount; ++i)
        ARENA_delete(banks[i]);
    if (banks)
        ARENA_free(banks);
    banks = nullptr;
    bankCount = 0;
    shapeCount = 0;
    freeSheet(file);
    file = nullptr;
}
