// The front end's font and text drawing.
#include "Frontend/fefont.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Frontend/fegfx.h"
#include "Frontend/feshape.h"
#include "cmn/shape.h"
#include "system/arena.h"
#include "system/gamefile.h"

// Loads a proportional font, then draws and measures texts with one formatting interpreter.
// Opening checks the metrics file, indexes its glyph records by character code and finds their
// shapes in the bank. A text passes through scan, which expands the codes and either queues glyphs
// for the image or just moves the pen. Everything shares FE_text: box, alignment, style and colour
// are set before a call, and after opening, since closing the font clears them.
FeTextState FE_text;

namespace {

// Glyph record fields the front end reads.
enum { G_CODE = 0, G_TOP = 3, G_ADVANCE = 8, G_XOFF = 9, G_YOFF = 10, G_SIZE = 11 };

// Owns the metrics block and, through memory, the glyph bank. records and table only point into
// the metrics block, so they die with it, and FE_closeFont resets the whole struct.
struct FontFiles {
    uint8_t* metrics = nullptr;
    uint32_t metricsSize = 0;
    const uint8_t* records = nullptr;
    int32_t count = 0;
    const uint8_t* table[256] = {};     // each code's glyph record
    FeFontMemory* memory = nullptr;
    uint32_t bankSize = 0;
    IMGBOX ink[256] = {};               // each glyph shape's ink box
};
FontFiles font;

// The glyphs drawn since the last flush, all of one tint: a text goes to
// the image a line at a time.
struct GlyphRun {
    IMGGLYPH glyph[128];
    int count = 0;
    int red = 0, green = 0, blue = 0;
};
GlyphRun run;

void flushRun()
{
    if (run.count && FE_graphics.image)
        IMG_blendtintedrun(FE_graphics.image, run.glyph, run.count, run.red, run.green, run.blue);
    run.count = 0;
}

void addGlyph(const SHAPEHDR* shape, const IMGBOX& ink, int32_t x, int32_t y, int red, int green, int blue)
{
    // A glyph without ink (a space) changes no pixel.
    if (ink.x1 <= ink.x0)
        return;
    const int full = (int)(sizeof run.glyph / sizeof run.glyph[0]);
    // One blend call carries a single tint and at most 128 glyphs, so a new colour or a full array
    // sends the queued glyphs first.
    if (run.count == full || (run.count && (red != run.red || green != run.green || blue != run.blue)))
        flushRun();
    run.red = red, run.green = green, run.blue = blue;
    run.glyph[run.count++] = IMGGLYPH{shape, x, y, ink};
}

// Codes 97-122, 224-246 and 249-252 drop by 32, so 'a' (97) gives 65. The two assignments after
// the loop set pairs that lie at other distances.
const std::array<uint8_t, 256> UPPER = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = (uint8_t)((c >= 97 && c <= 122) || (c >= 224 && c <= 246) || (c >= 249 && c <= 252) ? c - 32 : c);
    t[148] = 153;
    t[152] = 138;
    return t;
}();

// The reverse mapping, except that digits move too: '7' (55) becomes code 23 and so looks up
// another glyph record.
const std::array<uint8_t, 256> LOWER = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = (uint8_t)((c >= 65 && c <= 90) || (c >= 192 && c <= 214) || (c >= 217 && c <= 220) ? c + 32
                         : c >= 48 && c <= 57                                                   ? c - 32
                                                                                                : c);
    t[138] = 152;
    t[153] = 148;
    return t;
}();

int32_t s8(const uint8_t* g, int field)
{
    return (int8_t)g[field];
}

int32_t rd16s(const uint8_t* p)
{
    return (int16_t)pixld16(p);
}

uint8_t mapped(uint8_t c)
{
    if (FE_text.upper)
        c = UPPER[c];
    if (FE_text.lower)
        c = LOWER[c];
    return c;
}

// Where the arguments of one text come from: the caller's variable list,
// a counted list, or none (a text inserted by "%s").  A copy reads ahead
// without moving the original.
class Args {
public:
    Args() = default;
    // Works on its own copy of the list, so the caller may end its list as soon as this returns,
    // as FE_drawText does.
    explicit Args(va_list ap) : va_(true) { va_copy(ap_, ap); }
    Args(const FeArg* list, int count) : list_(list), count_(count), some_(true) {}
    Args(const Args& o) : list_(o.list_), count_(o.count_), next_(o.next_), some_(o.some_), va_(o.va_)
    {
        if (va_)
            va_copy(ap_, const_cast<Args&>(o).ap_);
    }
    Args& operator=(const Args&) = delete;
    ~Args()
    {
        if (va_)
            va_end(ap_);
    }
    bool some() const { return va_ || some_; }
    int32_t number()
    {
        if (va_)
            return va_arg(ap_, int32_t);
        return next_ < count_ ? list_[next_++].number : (next_++, 0);
    }
    const char* text()
    {
        if (va_)
            return va_arg(ap_, const char*);
        return next_ < count_ ? list_[next_++].text : (next_++, nullptr);
    }

private:
    const FeArg* list_ = nullptr;
    int count_ = 0, next_ = 0;
    bool some_ = false, va_ = false;
    va_list ap_;
};

void drawRun(const uint8_t* s, Args& args);
int32_t measure(const uint8_t* s, Args& args, bool oneLine, int32_t* height);

const uint8_t* glyphOf(uint8_t c)
{
    return font.table[c];
}

int32_t advanceOf(const uint8_t* g)
{
    return s8(g, G_ADVANCE) + (int32_t)FE_text.bold + FE_text.spacing;
}

int tint(int32_t channel)
{
    // 64 gives 128, while 128 gives 256 and is cut to 255; the 64-bit product keeps a huge channel
    // from a %P code from overflowing.
    return (int)std::clamp<int64_t>((int64_t)channel * 2, 0, 255);
}

// A pen position a text's own codes may have put anywhere, held to the
// int range (drawing there is clipped away).
int penAt(int64_t v)
{
    return (int)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

// One character at the pen, then the pen moves on; codes below 16 and
// characters without a glyph do nothing.
void drawChar(uint8_t c)
{
    if (c < 16)
        return;
    c = mapped(c);
    const uint8_t* g = glyphOf(c);
    if (!g)
        return;
    const SHAPEHDR* shape = font.memory ? font.memory->glyph[c] : nullptr;
    if (shape && FE_graphics.image)
        addGlyph(shape, font.ink[c], penAt((int64_t)FE_text.penX - s8(g, G_XOFF)),
                 penAt((int64_t)FE_text.penY - s8(g, G_TOP) - s8(g, G_YOFF) + 16), tint(FE_text.red),
                 tint(FE_text.green), tint(FE_text.blue));
    FE_text.penX = penAt((int64_t)FE_text.penX + advanceOf(g));
}

// Measuring: the same mapping and advance from code 32 on.
void stepChar(uint8_t c)
{
    // The raw code is tested, before the case tables: a digit that LOWER turns into 16-25 is still
    // measured.
    if (c < 32)
        return;
    if (const uint8_t* g = glyphOf(mapped(c)))
        FE_text.penX = penAt((int64_t)FE_text.penX + advanceOf(g));
}

void putChar(uint8_t c, bool draw)
{
    draw ? drawChar(c) : stepChar(c);
}

void putNumber(int32_t v, bool draw)
{
    char digits[12];
    snprintf(digits, sizeof digits, "%lld", (long long)v);
    for (const char* d = digits; *d; ++d)
        putChar((uint8_t)*d, draw);
}

// The advance widths of a run (no spacing, no bold), each character taking
// the first glyph record whose code is not below it.
int32_t runWidth(const uint8_t* s, bool toPercent)
{
    int32_t width = 0;
    for (; *s && *s != '\n' && !(toPercent && *s == '%'); ++s)
        for (int32_t i = 0; i < font.count; ++i) {
            const uint8_t* g = font.records + (size_t)i * G_SIZE;
            if (g[G_CODE] >= *s) {
                width += s8(g, G_ADVANCE);
                break;
            }
        }
    return width;
}

// The pen x of a line beginning at s.
void lineStart(const uint8_t* s, const Args& args)
{
    FE_text.penX = FE_text.boxX + FE_text.offsetX;
    if (FE_text.align == 2) {
        // Centring reads the line's arguments before they are drawn, so it uses a copy and the
        // original stays in place. Box x 100, width 200 and a 60-wide line start the pen at 100 +
        // 100 - 30 + 1 = 171.
        Args ahead(args);
        FE_text.penX += FE_text.boxWidth / 2 - measure(s, ahead, true, nullptr) / 2 + 1;
    }
}

void drawFrom(const uint8_t* s, Args& args)
{
    // Bold and spacing restart here, so codes in an earlier text do not reach this one, while a
    // colour set by %P carries over. A text inserted by %s comes through here too, and leaves its
    // own bold and spacing in force for the rest of the outer text.
    FE_text.bold = 0;
    FE_text.spacing = FE_styleSpacing(FE_text.style);
    FE_text.penY = FE_text.boxY + FE_text.offsetY;
    lineStart(s, args);
    drawRun(s, args);
}

// A code after "%": the characters it takes; 0 when it is no code here
// (the "%" then draws as itself).
int code(const uint8_t* s, Args& args, bool draw)
{
    const bool some = args.some();
    switch (s[1]) {
    case 'd':
        if (!some)
            return 0;
        putNumber(args.number(), draw);
        return 2;
    case 's': {
        if (!some)
            return 0;
        const char* text = args.text();
        if (!text)
            return 2;
        Args none;
        if (draw) {
            drawFrom((const uint8_t*)text, none);
        } else {
            FE_text.penX += measure((const uint8_t*)text, none, false, nullptr);
        }
        return 2;
    }
    case '@':
    case 'c': {
        if (!some)
            return 0;
        FE_text.penX = args.number();
        FE_text.penY = args.number();
        if (s[1] == '@')
            return 2;
        int32_t width;
        if (s[2] == '%' && s[3] == 's') {
            // The text to centre is the next argument, which the %s code itself still has to take,
            // so a copy peeks at it.
            Args ahead(args);
            const char* text = ahead.text();
            width = text ? runWidth((const uint8_t*)text, false) : 0;
        } else {
            width = runWidth(s + 2, true);
        }
        // With x 320 and a width of 50 the pen lands on 320 + 1 - 25 = 296.
        FE_text.penX += 1 - width / 2;
        return 2;
    }
    case 'P':
        if (!some)
            return 0;
        FE_text.red = args.number();
        FE_text.green = args.number();
        FE_text.blue = args.number();
        return 2;
    case 'p':
        // Taking 2 when the text ends here keeps scan from stepping over the terminator.
        return s[2] ? 3 : 2;
    case 'b':
        FE_text.bold = 1;
        return 2;
    case 'g':
        if (!some)
            return 0;
        FE_text.spacing = args.number();
        return 2;
    case 't':
        return 2;
    default:
        return 0;
    }
}

// One pass over a text, drawing or measuring.  A new line starts at the
// box (drawing) or at 0 (measuring); the widest line's end is returned.
int32_t scan(const uint8_t* s, Args& args, bool draw, bool oneLine)
{
    int32_t widest = 0;
    while (*s) {
        if (*s == '\n') {
            if (oneLine)
                break;
            widest = std::max(widest, FE_text.penX);
            FE_text.penY += FE_LINEHEIGHT;
            // lineStart gets s already past the newline, as centring has to measure the next line;
            // the finished line is handed over first.
            if (draw)
                flushRun(), lineStart(++s, args);
            else
                FE_text.penX = 0, ++s;
            continue;
        }
        if (*s == '%') {
            if (!s[1]) {
                putChar('%', draw);
                break;
            }
            // A code that returns 0 falls through to putChar, which takes the % alone; its letter
            // follows as an ordinary character on the next turn.
            if (int n = code(s, args, draw)) {
                s += n;
                continue;
            }
        }
        putChar(*s++, draw);
    }
    return std::max(widest, FE_text.penX);
}

void drawRun(const uint8_t* s, Args& args)
{
    scan(s, args, true, false);
}

// The widest line's pen x advance from 0; the pen, bold and spacing stay
// as they were.  'height' takes the pen y advance.
int32_t measure(const uint8_t* s, Args& args, bool oneLine, int32_t* height)
{
    // The whole state is saved, because codes met on the way change pen, colour, bold and spacing.
    // Measuring starts from the bold and spacing in force, not from the style's as drawFrom does.
    // It also uses up args, so a caller that still needs them passes a copy.
    const FeTextState saved = FE_text;
    FE_text.penX = FE_text.penY = 0;
    const int32_t widest = scan(s, args, false, oneLine);
    if (height)
        *height = FE_text.penY;
    FE_text = saved;
    return widest;
}

int32_t measureArgs(const char* text, va_list ap, bool oneLine, int32_t* height)
{
    if (!text)
        return 0;
    Args args(ap);
    return measure((const uint8_t*)text, args, oneLine, height);
}

[[nodiscard]] bool refuse(const char* what, const char* path)
{
    char text[160];
    snprintf(text, sizeof text, "%s %s\n", what, path);
    FE_bang(text);
    // Closing frees whatever the font owns by now, so a failed open leaves nothing half loaded;
    // the false return becomes the caller's 0.
    FE_closeFont();
    return false;
}

// The glyph records and the embedded glyph image must lie inside the file.
bool checkMetrics()
{
    const uint8_t* f = font.metrics;
    const uint64_t size = font.metricsSize;
    if (size < 32)
        return false;
    const int32_t count = rd16s(f + 10);
    const uint64_t records = pixld32(f + 20), image = pixld32(f + 28);
    // The sums are made in 64 bits, so large offsets from the file cannot wrap round and pass. The
    // image's 16-byte header has to fit before its width and height are read. Two pixels share a
    // byte: 256 x 128 needs 16384 bytes.
    if (count < 0 || records + (uint64_t)count * G_SIZE > size || image + 16 > size)
        return false;
    const int32_t w = rd16s(f + image + 4), h = rd16s(f + image + 6);
    return w >= 0 && h >= 0 && image + 16 + (uint64_t)w * (uint64_t)h / 2 <= size;
}

// The image's header word 12 becomes 896 and its pixel bytes swap their
// halves; every record enters the table; every glyph finds its shape.
bool prepare()
{
    uint8_t* f = font.metrics;
    font.count = rd16s(f + 10);
    font.records = f + pixld32(f + 20);
    uint8_t* image = f + pixld32(f + 28);
    const uint16_t word = 896;
    memcpy(image + 12, &word, 2);
    const uint64_t bytes = (uint64_t)rd16s(image + 4) * (uint64_t)rd16s(image + 6) / 2;
    for (uint64_t i = 0; i < bytes; ++i)
        image[16 + i] = (uint8_t)(image[16 + i] << 4 | image[16 + i] >> 4);
    memset(font.table, 0, sizeof font.table);
    for (int32_t i = 0; i < font.count; ++i) {
        const uint8_t* g = font.records + (size_t)i * G_SIZE;
        // When two records carry the same code, the later one wins.
        font.table[g[G_CODE]] = g;
    }
    for (int c = 0; c < 256; ++c) {
        if (!font.table[c])
            continue;
        char name[5];
        // Shapes are named by the code in lower-case hex: 65 looks up 0041.
        snprintf(name, sizeof name, "00%02x", c);
        // A damaged glyph shape stays null: its character only advances.
        font.memory->glyph[c] = FE_locateshape(font.memory->bank, name);
        IMG_inkbox(font.memory->glyph[c], &font.ink[c]);
    }
    return true;
}

} // namespace

int FE_openFont()
{
    FE_closeFont();
    uint32_t metricsSize = 0, bankSize = 0;
    void* metrics = FILE_LoadSized(FE_FONTFILE, 0, &metricsSize);
    if (!metrics)
        return refuse("Cannot load the font file", FE_FONTFILE);
    void* bank = FILE_LoadSized(FE_GLYPHFILE, 0, &bankSize);
    if (!bank) {
        // The font does not own the metrics block yet, so the close inside refuse would not free
        // it.
        ARENA_purgememadr(metrics);
        return refuse("Cannot load the font's glyphs", FE_GLYPHFILE);
    }
    return FE_openFontImages(metrics, metricsSize, bank, bankSize);
}

int FE_openFontImages(void* metrics, uint32_t metricsSize, void* bank, uint32_t bankSize)
{
    FE_closeFont();
    FE_text.spacing = 4;
    FE_text.red = FE_text.green = FE_text.blue = 128;
    FE_text.upper = FE_text.lower = 0;
    // From here the close frees the metrics, but it reaches the bank only through Font Memory.
    // When that block cannot be reserved, the bank has to be freed by hand.
    font.metrics = static_cast<uint8_t*>(metrics);
    font.metricsSize = metricsSize;
    font.memory = static_cast<FeFontMemory*>(ARENA_reservememadrz("Font Memory", sizeof(FeFontMemory), 0));
    if (!font.memory) {
        ARENA_purgememadr(bank);
        return refuse("No memory for the font", FE_FONTFILE);
    }
    font.memory->bank = bank;
    font.bankSize = bankSize;
    if (!FE_isShapeBank(bank, bankSize))
        return refuse("Damaged font glyph file", FE_GLYPHFILE);
    shapeimageadd(bank, bankSize);
    if (!checkMetrics())
        return refuse("Damaged font file", FE_FONTFILE);
    return prepare();
}

void FE_closeFont()
{
    if (font.metrics)
        ARENA_purgememadr(font.metrics);
    if (font.memory) {
        // The bank's pointer is stored in the Font Memory block, so the bank is removed and freed
        // before that block goes.
        if (font.memory->bank) {
            shapeimageremove(font.memory->bank);
            ARENA_purgememadr(font.memory->bank);
        }
        ARENA_purgememadr(font.memory);
    }
    font = FontFiles{};
    FE_text = FeTextState{};
}

int FE_fontOpen()
{
    return font.memory && font.records ? 1 : 0;
}

void FE_drawText(const char* format, ...)
{
    if (!format)
        return;
    va_list ap;
    va_start(ap, format);
    Args args(ap);
    va_end(ap);
    drawFrom((const uint8_t*)format, args);
    // The last line has no newline to flush it, so its glyphs are still queued.
    flushRun();
}

void FE_drawTextList(const char* format, const FeArg* args, int count)
{
    if (!format)
        return;
    Args list(args, count);
    drawFrom((const uint8_t*)format, list);
    flushRun();
}

int32_t FE_measureText(const char* text, ...)
{
    va_list ap;
    va_start(ap, text);
    const int32_t width = measureArgs(text, ap, false, nullptr);
    va_end(ap);
    return width;
}

int32_t FE_measureTextList(const char* text, const FeArg* args, int count)
{
    if (!text)
        return 0;
    Args list(args, count);
    return measure((const uint8_t*)text, list, false, nullptr);
}

int32_t FE_measureTextStyle(const char* text, uint32_t style)
{
    // Style and spacing stay changed after the call, even for a null text, and later measuring
    // uses that spacing.
    FE_text.style = style;
    FE_text.spacing = FE_styleSpacing(style);
    Args none;
    return text ? measure((const uint8_t*)text, none, false, nullptr) : 0;
}

int32_t FE_measureLine(const char* text, ...)
{
    va_list ap;
    va_start(ap, text);
    const int32_t width = measureArgs(text, ap, true, nullptr);
    va_end(ap);
    return width;
}

int32_t FE_measureHeight(const char* text, ...)
{
    va_list ap;
    va_start(ap, text);
    int32_t height = 0;
    measureArgs(text, ap, false, &height);
    va_end(ap);
    return height + FE_LINEHEIGHT;
}

int32_t FE_charWidth(uint8_t c, uint32_t style)
{
    if (c < 32)
        return 0;
    const uint8_t* g = glyphOf(mapped(c));
    // Takes the spacing of the style passed in, but bold and the case tables from the current
    // state.
    return g ? s8(g, G_ADVANCE) + (int32_t)FE_text.bold + FE_styleSpacing(style) : 0;
}

int32_t FE_styleSpacing(uint32_t style)
{
    static const int32_t SPACING[5] = {4, 2, 4, 3, 1};
    return style < 5 ? SPACING[style] : 4;
}

uint8_t FE_mapUpper(uint8_t c)
{
    return UPPER[c];
}

uint8_t FE_mapLower(uint8_t c)
{
    return LOWER[c];
}
