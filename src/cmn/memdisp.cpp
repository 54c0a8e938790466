// Memory reports.
#include "cmn/memdisp.h"

#include "cmn/crc16.h"
#include "cmn/memstd.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// A block's data starts right behind its header. The memory functions that look up a block's
// state, name and position are given this address, not the header's.
const uint8_t* dataof(const MEMBLOCK* b) { return reinterpret_cast<const uint8_t*>(b) + sizeof(MEMBLOCK); }

void rule(char c)
{
    // 64 characters, the newline and the terminator. The newline is stored because fputs adds
    // none.
    char line[66];
    memset(line, c, 64);
    line[64] = '\n';
    line[65] = 0;
    fputs(line, stdout);
}

bool isfree(const MEMBLOCK* b) { return (b->flags & MEMF_FREE) != 0; }

} // namespace

// Turns the guard state of a block into one of the caller's three texts. Callers pass texts of
// equal width where the result stands in a column.
const char* memguardtext(const MEMBLOCK* b, const char* bad, const char* ok, const char* none)
{
    switch (memblockstate(dataof(b))) {
    case 0: return bad;
    case 1: return ok;
    default: return none;
    }
}

// Free blocks, sentinels and empty blocks give 0 without their data being read.
uint16_t memblockcrc(const MEMBLOCK* b)
{
    uint16_t flags = b->flags;
    uint32_t size = b->size;
    if ((flags & (MEMF_FREE | MEMF_SENTINEL)) || size == 0)
        return 0;
    return crc16(dataof(b), (int32_t)size);
}

// Walks the chain of one class and prints a line for each block, free ones included. The sizes of
// the free blocks add up to the total at the end, and the flush brings the report out at once.
void printmemmap(int number)
{
    fputs("\n", stdout);
    rule('=');
    rule('=');
    rule('-');
    long total = 0;
    for (MEMBLOCK* b = memfirstblock(number); b; b = memnextblock(b)) {
        MEMBLOCK* next = memnextblock(b);
        // Measured from header to header, so it covers the header as well as the data and is not
        // the same as size. The last block has no successor and shows 0.
        long distance = next ? (long)(reinterpret_cast<uint8_t*>(next) - reinterpret_cast<uint8_t*>(b)) : 0;
        uint32_t size = b->size;
        uint16_t flags = b->flags;
        const char* name = "   SPACE ";
        if (isfree(b)) {
            total += (long)size;
        } else {
            const char* n = memblockname(dataof(b));
            name = n ? n : "";
        }
        printf("%-12s %08lx %11ld %11ld %04x %04x %3s", name, (unsigned long)(uintptr_t)dataof(b), (long)size,
               distance, flags, memblockcrc(b), isfree(b) ? "-" : memguardtext(b, "BAD", "ok", "-"));
        const char* file = nullptr;
        int32_t line = 0;
        if (!isfree(b) && memblockposition(dataof(b), &file, &line) && file)
            printf(" %s.%d", file, line);
        fputs("\n", stdout);
    }
    printf("\nTOTAL FREE MEMORY: %ld ($%08lx)\n", total, (unsigned long)total);
    rule('=');
    fflush(stdout);
}

void printdefaultmemmap() { printmemmap(defaultmemclass.load()); }

// ---- The interactive memory display ----

#include "cmn/shape.h"
#include "cmn/syncfile.h"
#include "cmn/systask.h"
#include "font/text.h"
#include "win/initgrf.h"
#include "win/keys.h"
#include "win/mono.h"
#include "win/prompt.h"
#include "win/drawshp.h"
#include "win/window.h"

#include <algorithm>
#include <cstdarg>

// Optional work space for the row list. When set, it must hold MEMDISPLAYSPACE bytes aligned for
// ROW, and it stays the property of whoever set it; when null, the display and the report use an
// array on the stack.
void* MEMSIZEDISPLAYSPACE = nullptr;

namespace {

// Cursor keys carry their code in the high byte, far above 'z', so the upper-casing in
// readkeyupper cannot touch them.
enum : uint32_t {
    KEY_ESC = 27, KEY_ENTER = 13, KEY_SPACE = 32, KEY_UP = 0x4800, KEY_DOWN = 0x5000, KEY_PGUP = 0x4900,
    KEY_PGDN = 0x5100, KEY_LEFT = 0x4B00, KEY_RIGHT = 0x4D00,
};

// Both drivers share one set of colour codes; this gives the game display's colour and
// attributeofcode the mono attribute. draw uses 1 for the background, 2 for text, 12 for the
// titles, and 3 with 5 for the bar and text of the selected row.
uint32_t colourofcode(int code)
{
    switch (code) {
    case 1: case 4: case 8: return 0xFF000000;
    case 2: case 5: case 7: case 10: case 13: case 16: case 17: return 0xFFFFFFFF;
    case 3: case 14: return 0xFF0000AA;
    case 9: case 11: case 15: case 18: return 0xFFAA0000;
    case 12: return 0xFFFFFF50;
    default: return 0xFF00AAAA;
    }
}

int attributeofcode(int code)
{
    // Codes 3 and 5 give the same attribute, so the selected row's bar and its text match; 1, 2
    // and 12 fall to the default.
    switch (code) {
    case 3: case 5: case 6: case 7: case 10: case 11: case 13: case 14: case 15: case 16: case 17: return 112;
    default: return 7;
    }
}

// gamecolours sets it, and gameprintv fills the box behind each text with it.
uint32_t g_back = 0xFF000000;   // the game driver's text box colour
// Remembers the attribute in force, so that monofill can put it back after drawing its blanks.
int g_monoattr = 7;

// Polls instead of blocking, so system tasks keep running while the display waits, and sleeps
// between empty polls to spare the processor. Letters come back in upper case, which is why the
// command switch tests capitals alone.
uint32_t readkeyupper()
{
    for (;;) {
        runsystemtasks(0);
        uint32_t k = pollkey();
        if (k)
            return k >= 'a' && k <= 'z' ? k - 32 : k;
        threadsleep(1);
    }
}

// Drawing belongs between gamebegin and gameend. gamegetkey closes and reopens the pair around its
// wait, which also shows the page just drawn.
void gamebegin()
{
    displaywindow();
    resetwindowclip(&CURWIND);
}
void nothing() {}
void gameend()
{
    unsetwindow();
    showdisplaypage();
}
// The page is let go while waiting, so the window thread never waits for it.
uint32_t gamegetkey()
{
    gameend();
    uint32_t k = readkeyupper();
    gamebegin();
    return k;
}
// Items 0 and 1 are the text columns and rows, 2 and 3 the size in pixels, and 4 is 1 for a driver
// that draws its text on the game display. A 640 by 480 display gives 80 columns and 59 rows.
// Other numbers give 0.
int gamegeometry(int what)
{
    int w = (int)displaywidth.load(), h = (int)displayheight.load();
    int v[5] = {w / 8, h / 8 - 1, w, h, 1};
    return what >= 0 && what < 5 ? v[what] : 0;
}
int monogeometry(int what)
{
    // Text size is fixed at 80 by 24, but the pixel size is the game display's, since pictures
    // appear there.
    int v[5] = {80, 24, (int)displaywidth.load(), (int)displayheight.load(), 0};
    return what >= 0 && what < 5 ? v[what] : 0;
}
void gameprintv(int column, int row, const char* format, va_list ap)
{
    char text[256];
    vsnprintf(text, sizeof text, format, ap);
    int32_t w = textpixels(text);
    // The box is only as wide as the new text, so a shorter text does not wipe the end of a longer
    // one below it. Cells are 8 by 8 pixels.
    fillrect(column * 8, row * 8, w > 0 ? w : 0, 8, rgbcolour(g_back));
    fortextat(text, column * 8, row * 8);
}
void gameprint(int column, int row, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    gameprintv(column, row, format, ap);
    va_end(ap);
}
// Draws through gameprintv and so needs a current window. The mono display's own lines do not come
// this way: printtext sends them to debugprint.
void monoprint(int column, int row, const char* format, ...)
{
    if (textstate.reader == readcode2) {
        ABORTPOS();
        fatalabort("text function - THIS FUNCTION DOES NOT SUPPORT JIS STRINGS.\n");
        return;
    }
    va_list ap;
    va_start(ap, format);
    gameprintv(column, row, format, ap);
    va_end(ap);
}
void debugprint(int column, int row, const char* format, ...)
{
    char text[256];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    // The finished text goes in as an argument, so a percent sign in a block or file name is not
    // read as a format.
    monoprintfat(column, row, "%s", text);
}
void gameshape(const void* shape, int x, int y)
{
    fillwindow(rgbcolour(0xFF000000));
    drawshape(static_cast<const SHAPEHDR*>(shape), x, y);
}
// The picture goes to the game display, centred by its own size, so the position passed in is
// ignored. The mono driver's begin sets no window, hence the window taken here just for the
// drawing.
void monoshape(const void* shape, int, int)
{
    monocls();
    if (graphicsstate.load() == GRAPHICS_NONE)
        return;   // no game display to show it on
    const SHAPEHDR* s = static_cast<const SHAPEHDR*>(shape);
    displaywindow();
    drawshape(s, ((int)displaywidth.load() - s->width) / 2, ((int)displayheight.load() - s->height) / 2);
    unsetwindow();
}
void gamefill(int x, int y, int width, int height, int colour)
{
    fillrect(x * 8, y * 8, width * 8, height * 8, rgbcolour(colourofcode(colour)));
}
void monofill(int x, int y, int width, int height, int colour)
{
    char blanks[81];
    // Keeps the blanks within their 81 bytes: a width of 100 makes 80 spaces, a negative one none.
    int n = std::clamp(width, 0, 80);
    memset(blanks, ' ', (size_t)n);
    blanks[n] = 0;
    monosetattr(attributeofcode(colour));
    for (int r = y; r < y + height; ++r)
        monoprintfat(x, r, "%s", blanks);
    monosetattr(g_monoattr);
}
void gamecolours(int fore, int back)
{
    g_back = colourofcode(back);
    textcolour(rgbcolour(colourofcode(fore)), rgbcolour(g_back));
}
void monocolours(int fore, int)
{
    g_monoattr = attributeofcode(fore);
    monosetattr(g_monoattr);
}

// ---- Rows ----

struct ROW {
    // Points at the live block header, so a row list holds good only while the blocks of its class
    // stay where they are.
    MEMBLOCK* block;
    // Taken when the list is built. Redraws show this stored value, while size, flags and guard
    // state are read afresh from the block.
    uint16_t crc;
};
constexpr int MAXROWS = MEMDISPLAYSPACE / (int)sizeof(ROW);

// The order binds TITLES, WIDTHS and the fields of rowfields together; a new column must be added
// to all of them.
enum { COL_NAME, COL_SIZE, COL_ADDRESS, COL_FLAGS, COL_FILE, COL_LINE, COL_CRC, COL_SNTL, COLUMNS };
const char* const TITLES[COLUMNS] = {"NAME", "SIZE", "ADDRESS", "FLAGS", "FILE", "LINE", "CRC", "SNTL"};
// They add up to 78, so all columns fit 80 characters. On a narrower display the row is cut and
// firstcol scrolls it.
const int WIDTHS[COLUMNS] = {17, 11, 13, 8, 13, 7, 5, 4};
// Two lines of totals, then the column titles.
constexpr int HEADROWS = 3;

// Outlives a call of memsizedisplay, so the display opens again with the same class, number base
// and first column. memmapreport follows cls and hex as well.
struct DISPLAYSTATE {
    int cls = 0;
    int hex = 1;
    int sortcol = COL_ADDRESS;
    int firstcol = 0;
};
DISPLAYSTATE g_state;

struct VIEWERENTRY {
    // Room for 11 characters and the terminator; registerviewer cuts longer names.
    char name[12];
    MEMVIEWER handler;
};
VIEWERENTRY g_viewers[MEMVIEWERS];
int g_viewercount = 0;

// Gives an empty string instead of null, so callers can hand the result straight to strcmp, strlen
// or a %s format.
const char* blockname(MEMBLOCK* b)
{
    const char* n = isfree(b) ? nullptr : memblockname(dataof(b));
    return n ? n : "";
}

// Sets *line before the early return, so callers may use it even when no file is known. The
// returned text is never null.
const char* blockfile(MEMBLOCK* b, int32_t* line)
{
    const char* file = nullptr;
    *line = 0;
    if (isfree(b) || !memblockposition(dataof(b), &file, line) || !file)
        return "";
    return file;
}

void flagstext(MEMBLOCK* b, char out[10])
{
    uint16_t f = b->flags;
    // Blanks and terminator fill all ten bytes, then each flag puts its letter in a fixed place:
    // guard and high alone read as e, blank, h.
    memcpy(out, "         ", 10);
    if (f & MEMF_GUARD) out[0] = 'e';
    if (f & 0x2000) out[1] = 'b';
    if (f & MEMF_HIGH) out[2] = 'h';
    if (f & 0x40) out[3] = 'a';
    if (f & MEMF_SENTINEL) out[4] = 's';
}

const char* guardtext(MEMBLOCK* b) { return isfree(b) ? "   " : memguardtext(b, "BAD", " OK", "   "); }

// Fills rows in chain order and returns their number. It stops at MAXROWS, whereas totals walks
// the whole chain, so the block count on screen can exceed the rows listed.
int buildrows(ROW* rows, int cls)
{
    int n = 0;
    for (MEMBLOCK* b = memfirstblock(cls); b && n < MAXROWS; b = memnextblock(b)) {
        // Odd-numbered classes list no free blocks, though totals still counts their space.
        if (isfree(b) && (cls & 1))
            continue;
        rows[n++] = {b, memblockcrc(b)};
    }
    return n;
}

void sortrows(ROW* rows, int n, int column, bool reverse)
{
    auto key = [column](const ROW& r, const ROW& s) -> int {
        auto cmp = [](auto a, auto b) { return a < b ? -1 : a > b ? 1 : 0; };
        int32_t la, lb;
        switch (column) {
        case COL_NAME: {
            // The leading blanks sort free blocks ahead of names that begin with a letter or
            // digit.
            const char* a = isfree(r.block) ? "    SPACE" : blockname(r.block);
            const char* b = isfree(s.block) ? "    SPACE" : blockname(s.block);
            return strcmp(a, b);
        }
        case COL_SIZE: return cmp((uint32_t)r.block->size, (uint32_t)s.block->size);
        case COL_FILE: return strcmp(blockfile(r.block, &la), blockfile(s.block, &lb));
        // The file names are not needed here; blockfile is called for the line numbers it stores.
        case COL_LINE:
            blockfile(r.block, &la);
            blockfile(s.block, &lb);
            return cmp(la, lb);
        default: return 0;
        }
    };
    std::stable_sort(rows, rows + n, [&](const ROW& a, const ROW& b) {
        int k = key(a, b);
        // Equal keys fall back to the block address. Columns without a comparison of their own
        // give 0 for each pair and so end up in address order.
        if (k == 0)
            k = a.block < b.block ? -1 : a.block > b.block ? 1 : 0;
        // Equal elements must give false both ways, as a strict ordering demands, so reversing
        // tests k > 0 rather than negating k < 0.
        return reverse ? k > 0 : k < 0;
    });
}

struct TOTALS {
    int blocks;
    uint32_t total, used, free, largest;
};

// Gathers the figures for the head of the display and the report. A number outside 0 to 15 or an
// empty class slot gives all zeros.
TOTALS totals(int cls)
{
    TOTALS t = {};
    MEMCLASS* c = cls >= 0 && cls < 16 ? memclasses[cls].load() : nullptr;
    if (!c)
        return t;
    // Comes from the class record and is not a sum. used and free add up data sizes without
    // headers, so together they need not reach it.
    t.total = c->high;
    for (MEMBLOCK* b = memfirstblock(cls); b; b = memnextblock(b)) {
        uint16_t sig = b->signature, flags = b->flags;
        uint32_t size = b->size;
        // Just these two signatures raise the block count; the sizes below are added whatever the
        // signature.
        if (sig == ('M' | 'B' << 8) || sig == ('F' | 'B' << 8))   // "MB", "FB"
            ++t.blocks;
        if (flags & MEMF_FREE) {
            t.free += size;
            t.largest = std::max(t.largest, size);
        } else if (!(flags & MEMF_SENTINEL)) {
            t.used += size;
        }
    }
    return t;
}

// One row's fields, each in its column.
void rowfields(const ROW& r, int hex, char fields[COLUMNS][40])
{
    MEMBLOCK* b = r.block;
    if (isfree(b)) {
        snprintf(fields[COL_NAME], 40, "     SPACE ");
    } else {
        const char* n = blockname(b);
        size_t len = strlen(n);
        // A long name shows its last 12 characters: one of 15 is printed from offset 3. With the
        // three digits and two blanks this fills the column's 17 places.
        snprintf(fields[COL_NAME], 40, "%3.3d %-12.12s ", 0, len > 12 ? n + len - 12 : n);
    }
    snprintf(fields[COL_SIZE], 40, hex ? "%10x" : "%10d", (unsigned)b->size);
    snprintf(fields[COL_ADDRESS], 40, "%8lx", (unsigned long)(uintptr_t)dataof(b));
    char flags[10];
    flagstext(b, flags);
    snprintf(fields[COL_FLAGS], 40, "%7.7s", flags);
    int32_t line;
    snprintf(fields[COL_FILE], 40, "%-.12s", blockfile(b, &line));
    snprintf(fields[COL_LINE], 40, "%6d", (int)line);
    snprintf(fields[COL_CRC], 40, "%04x", r.crc);
    snprintf(fields[COL_SNTL], 40, "%3s", guardtext(b));
}

struct VIEW {
    const MEMDRIVER* d;
    ROW* rows;
    int count;
    // Indexes into rows, and the number of rows that fit the screen. movesel keeps selected within
    // first to first + page - 1.
    int selected, first, page;
};

// Picks the print routine by where the driver's text lives: item 4 is 1 for the game display,
// while the mono driver prints through debugprint.
void printtext(const MEMDRIVER* d, int column, int row, const char* text)
{
    if (d->geometry(4))
        d->print(column, row, "%s", text);
    else
        d->debugprint(column, row, "%s", text);
}

// Redraws the whole screen from g_state and the view. The totals are walked anew each time, but
// the rows come from the list built earlier, so changing the class needs a new buildrows first.
void draw(VIEW& v)
{
    const MEMDRIVER* d = v.d;
    int columns = d->geometry(0), rowsshown = d->geometry(1);
    // clear does nothing in the game driver, so the fill that follows is what wipes its screen.
    d->clear();
    d->fill(0, 0, columns, rowsshown, 1);
    d->colours(2, 1);
    TOTALS t = totals(g_state.cls);
    MEMCLASS* c = memclasses[g_state.cls].load();
    char line[256];
    const char* num = g_state.hex ? "%8.8x" : "%-8.8u";
    char tot[4][16];
    uint32_t vals[4] = {t.total, t.used, t.free, t.largest};
    for (int i = 0; i < 4; ++i)
        snprintf(tot[i], sizeof tot[i], num, vals[i]);
    snprintf(line, sizeof line, "Mem Blocks=%d  Class=%s", t.blocks, c ? c->name : "");
    printtext(d, 0, 0, line);
    snprintf(line, sizeof line, "Total=%s Used=%s Free=%s Largest=%s", tot[0], tot[1], tot[2], tot[3]);
    printtext(d, 0, 1, line);
    std::string titles;
    for (int col = g_state.firstcol; col < COLUMNS; ++col) {
        char f[40];
        // The width pads but does not cut. Titles and rows are padded alike and both begin at
        // firstcol, which keeps them in line.
        snprintf(f, sizeof f, "%-*s", WIDTHS[col], TITLES[col]);
        titles += f;
    }
    d->colours(12, 1);
    printtext(d, 0, HEADROWS - 1, titles.c_str());
    for (int i = 0; i < v.page && v.first + i < v.count; ++i) {
        int r = v.first + i;
        char fields[COLUMNS][40];
        rowfields(v.rows[r], g_state.hex, fields);
        std::string text;
        for (int col = g_state.firstcol; col < COLUMNS; ++col) {
            char f[48];
            snprintf(f, sizeof f, "%-*s", WIDTHS[col], fields[col]);
            text += f;
        }
        // The bar has to be filled before the text is printed, or it would cover it.
        if (r == v.selected) {
            d->fill(0, HEADROWS + i, columns, 1, 3);
            d->colours(5, 3);
        } else {
            d->colours(2, 1);
        }
        // Cut to the display's width, so a long row does not run past the right edge.
        printtext(d, 0, HEADROWS + i, text.substr(0, (size_t)columns).c_str());
    }
    d->colours(2, 1);
}

void movesel(VIEW& v, int to)
{
    // The inner max keeps the upper bound at 0 for an empty list, as clamp needs bounds in order.
    v.selected = std::clamp(to, 0, std::max(v.count - 1, 0));
    if (v.selected < v.first)
        v.first = v.selected;
    // Scrolls just far enough to show the row at the bottom: with 10 rows a page, selecting row 12
    // makes row 3 the first.
    if (v.selected >= v.first + v.page)
        v.first = v.selected - v.page + 1;
}

int nextclass(int cls)
{
    // The mask wraps 15 round to 0, and the sixteenth try is cls itself, so a sole class is found
    // again. With no class at all cls is returned unchanged.
    for (int i = 1; i <= 16; ++i) {
        int n = (cls + i) & 15;
        if (memclasses[n].load())
            return n;
    }
    return cls;
}

// Left and Right choose the column, Up sorts it ascending and Down descending, Esc goes back. The
// selection keeps its row number, not its block, so another block may be selected after a sort.
void sortmode(VIEW& v)
{
    for (;;) {
        uint32_t k = v.d->getkey();
        if (k == KEY_ESC)
            return;
        if (k == KEY_LEFT && g_state.sortcol > 0)
            --g_state.sortcol;
        else if (k == KEY_RIGHT && g_state.sortcol < COLUMNS - 1)
            ++g_state.sortcol;
        else if ((k == KEY_UP || k == KEY_DOWN) && g_state.sortcol != COL_FLAGS)
            sortrows(v.rows, v.count, g_state.sortcol, k == KEY_DOWN);
        draw(v);
    }
}

void viewermenu(VIEW& v)
{
    int chosen = 0;
    for (;;) {
        std::string menu;
        for (int i = 0; i < g_viewercount; ++i)
            menu += std::string(i == chosen ? "[" : " ") + g_viewers[i].name + (i == chosen ? "]" : " ");
        // Written over the bottom line; the main loop's next draw removes it.
        printtext(v.d, 0, v.d->geometry(1) - 1, menu.c_str());
        uint32_t k = v.d->getkey();
        if (k == KEY_ESC || k == KEY_UP || k == KEY_DOWN)
            return;
        if (k == KEY_LEFT && chosen > 0)
            --chosen;
        else if (k == KEY_RIGHT && chosen < g_viewercount - 1)
            ++chosen;
        else if (k == KEY_ENTER && chosen < g_viewercount && v.count) {
            g_viewers[chosen].handler(v.d, v.rows[v.selected].block);
            return;
        }
    }
}

// HEX DUMP: a page of lines at a time; any key but Esc shows the next.
void hexdump(const MEMDRIVER* d, MEMBLOCK* b)
{
    const uint8_t* p = dataof(b);
    uint32_t size = b->size;
    int columns = d->geometry(0), rows = d->geometry(1);
    int perline = columns < 70 ? 8 : 16;
    uint32_t at = 0;
    do {
        d->clear();
        d->fill(0, 0, columns, rows, 1);
        for (int r = 0; r < rows && at < size; ++r, at += (uint32_t)perline) {
            // Large enough for the unchecked characters below: at most 16 address digits, 2
            // blanks, 48 for the bytes and 16 for the text make 82.
            char line[160];
            int n = snprintf(line, sizeof line, perline == 8 ? "%7.7lx  " : "%8.8lx  ",
                             (unsigned long)(uintptr_t)(p + at));
            // Places past the end of the block are filled with blanks, so the text column of a
            // short last line stays aligned.
            for (int i = 0; i < perline; ++i)
                n += at + i < size ? snprintf(line + n, sizeof line - n, "%2.2x ", p[at + i])
                                   : snprintf(line + n, sizeof line - n, "   ");
            for (int i = 0; i < perline && at + i < size; ++i)
                line[n++] = p[at + i] >= 32 && p[at + i] <= 126 ? (char)p[at + i] : '.';
            line[n] = 0;
            printtext(d, 0, r, line);
        }
    } while (at < size && d->getkey() != KEY_ESC);
    // The loop ends after the last page without reading a key, so the wait happens here. After Esc
    // on an earlier page, at is still below size and no second key is asked for.
    if (at >= size)
        d->getkey();
}

// Expects the type with the packed bit, 0x80, already masked off.
bool ispalette(int type) { return type >= 0x22 && type <= 0x2E; }

// What a bank holds: pictures, packed and not, and other blocks.
void bankcounts(const MEMDRIVER* d, const void* bank, int row)
{
    int count = shapecount(bank), packed = 0, plain = 0, other = 0;
    for (int i = 0; i < count; ++i) {
        const SHAPEHDR* sh = shapepointer(bank, i);
        int type = sh ? sh->type & 0x7F : 0;
        // Tested before the packed bit, so a packed palette counts as a non-shape. Each entry
        // falls in one of the three groups, which therefore add up to count.
        if (!sh || ispalette(type) || !shapetypebpp(type))
            ++other;
        else if (sh->type & 0x80)
            ++packed;
        else
            ++plain;
    }
    char line[160];
    snprintf(line, sizeof line,
             d->geometry(0) < 70 ? "Shapes=%d Pckd=%d NotPckd=%d NonShps=%d"
                                 : "Number of: Shapes=%d Packed=%d Not Packed=%d Non-Shapes=%d",
             count, packed, plain, other);
    printtext(d, 0, row, line);
}

// One shape of a bank: its description, and the picture when it has one.
void describeshape(const MEMDRIVER* d, const void* bank, int n)
{
    const SHAPEHDR* sh = shapepointer(bank, n);
    char name[8] = {};
    shapename(bank, n, name);
    bool narrow = d->geometry(0) < 70;
    char line[160];
    int type = sh ? sh->type & 0x7F : 0;
    d->clear();
    if (!sh) {
        printtext(d, 0, 0, "Misc shape type. Not displayed.");
        return;
    }
    int32_t px, py;
    shapegetposition(sh, &px, &py);
    if (ispalette(type)) {
        // A palette uses the header differently: width is the number of colours and hotx the first
        // of them.
        snprintf(line, sizeof line,
                 narrow ? "'%4.4s' %dx%d T=%2.2x #cols=%d col#1=%d" : "'%4.4s' %dx%d type=%2.2x #colours=%d 1st colour=%d",
                 name, sh->width, sh->height, type, sh->width, sh->hotx);
        printtext(d, 0, 0, line);
        printtext(d, 0, 1, "Pallete entry. Not displayed.");
        return;
    }
    snprintf(line, sizeof line,
             narrow ? "'%4.4s' %dx%dx%d T=%2.2x @=%d,%d C=%d,%d"
                    : "'%4.4s' %dx%dx%d type=%2.2x position=%d,%d center=%d,%d",
             name, sh->width, sh->height, shapetypebpp(type), type, px, py, sh->hotx, sh->hoty);
    // The picture first: showing it clears the screen.
    bool shown = !(sh->type & 0x80) && shapetypebpp(type);
    // Packed shapes and types without a pixel depth skip the drawing and get a line of text below
    // instead.
    if (shown)
        d->showshape(sh, (d->geometry(2) - sh->width) / 2, (d->geometry(3) - sh->height) / 2);
    printtext(d, 0, 0, line);
    if (sh->type & 0x80)
        printtext(d, 0, 1, "Packed Shape. Not displayed.");
    else if (!shown)
        printtext(d, 0, 1, "Misc shape type. Not displayed.");
    bankcounts(d, bank, 2);
}

// A shape bank shape by shape: Right the next, Left the previous, Esc out.
void viewbank(const MEMDRIVER* d, const void* bank)
{
    int count = shapecount(bank);
    if (count <= 0)
        return;
    int n = 0;
    for (;;) {
        describeshape(d, bank, n);
        uint32_t k = d->getkey();
        if (k == KEY_ESC)
            break;
        // Both ends wrap: in a bank of 3, Right goes from 2 to 0 and Left from 0 to 2.
        if (k == KEY_RIGHT)
            n = n + 1 < count ? n + 1 : 0;
        else if (k == KEY_LEFT)
            n = n > 0 ? n - 1 : count - 1;
    }
    d->clear();
    // The game driver's clear is empty, so the last picture is wiped from its window directly.
    if (d->geometry(4))
        fillwindow(rgbcolour(0xFF000000));
}

// VIEW: a shape bank shape by shape, a window's description and picture;
// anything else is described.
void viewblock(const MEMDRIVER* d, MEMBLOCK* b)
{
    d->clear();
    const uint8_t* p = dataof(b);
    uint32_t size = b->size;
    // The size comes first, so that a block too small for the header is not read as one. Both SHPI
    // and SHPF count as banks.
    if (!isfree(b) && size >= sizeof(SHAPEFILEHDR) && memcmp(p, "SHP", 3) == 0 && (p[3] == 'I' || p[3] == 'F')) {
        viewbank(d, p);
        return;
    }
    // The first match wins: a sentinel that is also a high block is called a system block.
    const char* kind = isfree(b)                    ? "FREE SPACE"
                       : (b->flags & MEMF_SENTINEL) ? "SYSTEM BLOCK"
                       : (b->flags & MEMF_HIGH)     ? "UNKNOWN BLOCK TYPE - HIGH BLOCK"
                                                    : "UNKNOWN BLOCK TYPE - LOW BLOCK";
    char line[160];
    int32_t lineno;
    snprintf(line, sizeof line, "BLOCK: %s  FILE: %s", kind, blockfile(b, &lineno));
    printtext(d, 0, 0, line);
    const WIND* w = reinterpret_cast<const WIND*>(p);
    if (size >= sizeof(WIND) && w->id == WIND_ID) {
        snprintf(line, sizeof line, "Width=%d Height=%d bpp=%d type=%x ram=%s", w->width, w->height, w->bpp,
                 w->type, w->kind == WIND_VIDEO ? "VRAM" : "DRAM");
        printtext(d, 0, 1, line);
        // The picture is shown only if it lies in this same block, right behind the window header;
        // a base that points elsewhere is not followed.
        if (w->kind == WIND_MEMORY && w->base == p + sizeof(WIND))
            d->showshape(w->base, 0, 16);
        else
            printtext(d, 0, 2, "Valid window but no valid shape found.");
    } else {
        printtext(d, 0, 1, "Block can not be viewed.  Invalid window or shape.");
    }
    d->getkey();
}

} // namespace

const MEMDRIVER memdrivergame = {gamebegin, gameend, gamegeometry, gameprint, debugprint, gameshape,
                                 gamegetkey, nothing, gamefill, gamecolours};
// Begin and end do nothing, since mono text needs no window.
const MEMDRIVER memdrivermono = {nothing, nothing, monogeometry, monoprint, debugprint, monoshape,
                                 readkeyupper, monocls, monofill, monocolours};

// Returns 1 when the viewer is stored, 0 when the table is full or there is no handler. Names are
// not compared, so the same one may be entered twice.
int registerviewer(const char* name, MEMVIEWER handler)
{
    if (g_viewercount >= MEMVIEWERS || !handler)
        return 0;
    VIEWERENTRY& e = g_viewers[g_viewercount++];
    snprintf(e.name, sizeof e.name, "%s", name ? name : "");
    e.handler = handler;
    return 1;
}

// Writes the class and number base last used in the display, with rows in chain order. Returns 1
// once the file stands under its final name, 0 on failure.
int memmapreport()
{
    // The first free number; with all taken, xx is written over.
    char name[24] = "MEMMAPxx.TXT";
    for (unsigned i = 0; i < 100; ++i) {
        char n[24];
        snprintf(n, sizeof n, "MEMMAP%02u.TXT", i);
        if (!fileexists(n)) {
            memcpy(name, n, sizeof n);
            break;
        }
    }
    // Written beside its name and renamed over it, so a report that fails
    // half way never costs the copy it replaces.
    char temp[32];
    snprintf(temp, sizeof temp, "%s~", name);
    FILE* f = fopen(temp, "w");
    if (!f) {
        if (graphicsstate.load() != GRAPHICS_NONE) {
            memdrivergame.begin();
            memdrivergame.print(0, 0, "oh no! it didn't dump");
            memdrivergame.end();
        }
        return 0;
    }
    alignas(ROW) uint8_t own[MEMDISPLAYSPACE];
    ROW* rows = reinterpret_cast<ROW*>(MEMSIZEDISPLAYSPACE ? MEMSIZEDISPLAYSPACE : own);
    int n = buildrows(rows, g_state.cls);
    TOTALS t = totals(g_state.cls);
    bool hex = g_state.hex != 0;
    fprintf(f, hex ? "Total memory = %8.8x\n" : "Total memory = %-8.8u\n", t.total);
    fprintf(f, hex ? "Used memory  = %8.8x\n" : "Used memory  = %-8.8u\n", t.used);
    fprintf(f, hex ? "Free memory  = %10.10x\n" : "Free memory  = %-8.8u\n", t.free);
    fprintf(f, hex ? "Largest free space = %10.10x\n\n" : "Largest free space = %-10.10u\n\n", t.largest);
    fputs("IDX NAME              SIZE  ADDRESS FLAGS   FILE           LINE CRC  SNTL\n", f);
    fprintf(f, "%s\n", std::string(73, '*').c_str());
    for (int i = 0; i < n; ++i) {
        MEMBLOCK* b = rows[i].block;
        bool space = isfree(b);
        if (space)
            fputs("     SPACE      ", f);
        else
            fprintf(f, "%3.3d %-12.12s", 0, blockname(b));
        char flags[10];
        flagstext(b, flags);
        int32_t line;
        const char* file = blockfile(b, &line);
        // Addresses in full: 64-bit ones take more than eight digits.
        fprintf(f, hex ? "%10x %8lx %7.7s %-12.12s %6d %04x %4s\n" : "%10d %8lx %7.7s %-12.12s %6d %04x %4s\n",
                (unsigned)b->size, (unsigned long)(uintptr_t)dataof(b), flags, space ? "-" : file,
                space ? 0 : (int)line, space ? 0 : rows[i].crc, space ? "   " : memguardtext(b, "BAD", " OK", "   "));
    }
    bool ok = !ferror(f);
    // fclose stands first so the file is closed even after a write error, and its own result
    // reports buffered data that could not be written.
    ok = fclose(f) == 0 && ok;
    // On failure the temporary file goes and a report already under that name stays as it was.
    if (!ok || rename(temp, name) != 0) {
        remove(temp);
        return 0;
    }
    return 1;
}

// Runs the display until Esc: draw, wait for a key, change the view or g_state, draw again. The
// row list lives in this call, or in the space set beforehand, and viewers get blocks from it.
void memsizedisplay(const MEMDRIVER* driver)
{
    if (!driver)
        return;
    // The built-in viewers join an empty table only, so a program that registers its own first
    // sees just those in the menu. Space calls viewblock directly and works either way.
    if (!g_viewercount) {
        registerviewer("VIEW", viewblock);
        registerviewer("HEX DUMP", hexdump);
    }
    alignas(ROW) uint8_t own[MEMDISPLAYSPACE];
    ROW* rows = reinterpret_cast<ROW*>(MEMSIZEDISPLAYSPACE ? MEMSIZEDISPLAYSPACE : own);
    // The remembered class may have no record now; nextclass then finds the next one that has.
    if (!memclasses[g_state.cls].load())
        g_state.cls = nextclass(g_state.cls);
    driver->begin();
    // At least one row to a page, however low the display, so that paging still moves.
    VIEW v = {driver, rows, buildrows(rows, g_state.cls), 0, 0, std::max(driver->geometry(1) - HEADROWS, 1)};
    for (;;) {
        draw(v);
        uint32_t k = driver->getkey();
        switch (k) {
        case KEY_ESC: driver->end(); return;
        case KEY_UP: movesel(v, v.selected - 1); break;
        case KEY_DOWN: movesel(v, v.selected + 1); break;
        case KEY_PGUP:
            // The first press goes to the top of the page, a further one back by a page.
            if (v.selected != v.first)
                movesel(v, v.first);
            else {
                v.first = std::max(v.first - v.page, 0);
                movesel(v, v.first);
            }
            break;
        // With 25 rows and 10 to a page, presses from the top select row 9, then 19, then 24 with
        // row 15 first, so the last page stays full. An empty list makes last -1, which movesel
        // turns into 0.
        case KEY_PGDN: {
            int last = std::min(v.first + v.page, v.count) - 1;
            if (v.selected != last)
                movesel(v, last);
            else {
                v.first = std::clamp(v.first + v.page, 0, std::max(v.count - v.page, 0));
                movesel(v, std::min(v.first + v.page, v.count) - 1);
            }
            break;
        }
        case KEY_LEFT: g_state.firstcol = std::max(g_state.firstcol - 1, 0); break;
        case KEY_RIGHT: g_state.firstcol = std::min(g_state.firstcol + 1, COLUMNS - 1); break;
        case 'H': g_state.hex ^= 1; break;
        case 'C':
            g_state.cls = nextclass(g_state.cls);
            v.count = buildrows(rows, g_state.cls);
            // The old position could lie beyond the end of the new, shorter list.
            v.selected = v.first = 0;
            break;
        case 'S': sortmode(v); break;
        case KEY_SPACE:
            if (v.count)
                viewblock(driver, rows[v.selected].block);
            break;
        case KEY_ENTER: viewermenu(v); break;
        case 'P': memmapreport(); break;
        default: break;
        }
    }
}

void memdisplaygame() { memsizedisplay(&memdrivergame); }
void memdisplaymono() { memsizedisplay(&memdrivermono); }
