// The monochrome debug screen.
#include "win/mono.h"

#include "win/threads.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

std::atomic<int> monolevel{2};

namespace {

// The cursor and row sizes count bytes, two to a cell: ROWBYTES is 160, so STARTCURSOR, 0x780 =
// 1920 = 12 * 160, is the first column of row 12. PRINTMAX cuts one formatted print to 271
// characters and the NUL.
enum { ROWBYTES = MONO_COLUMNS * 2, STARTCURSOR = 0x780, PRINTMAX = 272 };

// The two adapters' pages; the state below is changed under the lock.
uint16_t g_pages[2][MONO_COLUMNS * MONO_ROWS];
int g_adapter = 0;
int g_cursor = STARTCURSOR;
int g_attr = 7;
int g_tab = 8;
int g_top = 0;
bool g_attrnext = false;

// The lock is made on first use; call_once gives threads that arrive together the same one.
LOCK monolock()
{
    static std::once_flag once;
    static LOCK lock;
    std::call_once(once, [] { lock = createlock(); });
    return lock;
}

// Holds the lock for a scope. monoprintf and monoprintfat hold it while monoputs takes it again
// below them, so it must be a lock that one thread can enter twice.
struct Held {
    LOCK l = monolock();
    Held() { enterlock(l); }
    ~Held() { leavelock(l); }
};

uint16_t* page() { return g_pages[g_adapter]; }

void rowtext(int row, char* out)
{
    for (int c = 0; c < MONO_COLUMNS; ++c) {
        uint8_t ch = (uint8_t)(page()[row * MONO_COLUMNS + c] & 0xFF);
        out[c] = ch >= 32 && ch < 127 ? (char)ch : ' ';
    }
    out[MONO_COLUMNS] = 0;
}

// The page where a maintainer can read it, when KESTO_MONO names a file.
void mirror()
{
    const char* path = getenv("KESTO_MONO");
    if (!path || !*path)
        return;
    // The rows go to a side file that takes the real name only after fclose succeeds, so a reader
    // of the path does not meet a half-written page and a failed close leaves the old one.
    std::string tmp = std::string(path) + ".tmp";
    FILE* f = fopen(tmp.c_str(), "w");
    if (!f)
        return;
    char line[MONO_COLUMNS + 1];
    for (int r = 0; r < MONO_ROWS; ++r) {
        rowtext(r, line);
        int n = MONO_COLUMNS;
        while (n > 0 && line[n - 1] == ' ')
            --n;
        fprintf(f, "%.*s\n", n, line);
    }
    if (fclose(f) == 0)
        rename(tmp.c_str(), path);
    else
        remove(tmp.c_str());
}

void clearpage()
{
    memset(page(), 0, MONO_PAGEBYTES);
}

// Past the page's end: the rows below the top move up one, the last row
// is cleared and the cursor starts it.
void scrollcheck()
{
    if (g_cursor < MONO_PAGEBYTES)
        return;
    uint16_t* p = page();
    memmove(p + g_top * MONO_COLUMNS, p + (g_top + 1) * MONO_COLUMNS,
            (size_t)(MONO_ROWS - 1 - g_top) * ROWBYTES);
    // With g_top at 24 the move above is of zero bytes and only this clearing takes effect.
    memset(p + (MONO_ROWS - 1) * MONO_COLUMNS, 0, ROWBYTES);
    g_cursor = (MONO_ROWS - 1) * ROWBYTES;
}

void putchar1(uint8_t c)
{
    // The byte after a 14 is an attribute whatever its value, control codes included. The flag
    // outlives the call, so the two bytes may come from separate prints.
    if (g_attrnext) {
        g_attr = c;
        g_attrnext = false;
        return;
    }
    switch (c) {
    case 14: g_attrnext = true; return;
    case 8:
        // Backspace only moves the cursor: the cell keeps its character, and from column 0 it goes
        // to the end of the row above.
        if (g_cursor > 0)
            g_cursor -= 2;
        return;
    case 9:
        if (g_tab >= 2) {
            int row = g_cursor / ROWBYTES, col = g_cursor % ROWBYTES / 2;
            // On to the next multiple of the tab width: with 8, column 10 gives (10 / 8 + 1) * 8 =
            // 16. A stop past column 79 becomes the start of the next row.
            col = (col / g_tab + 1) * g_tab;
            g_cursor = row * ROWBYTES + (col < MONO_COLUMNS ? col : MONO_COLUMNS) * 2;
        }
        return;
    case 10:
        g_cursor = (g_cursor / ROWBYTES + 1) * ROWBYTES;
        scrollcheck();
        return;
    case 11: g_cursor = g_top * ROWBYTES; return;
    case 12:
        clearpage();
        g_cursor = g_top * ROWBYTES;
        return;
    default: break;
    }
    if (c < 32)
        return;
    // Scrolling waits for the next visible character, so a full last row stays on the page with
    // the cursor at 4000. The check must come before the store, which would otherwise index past
    // the page.
    scrollcheck();
    page()[g_cursor / 2] = (uint16_t)(g_attr * 256 + c);
    g_cursor += 2;
}

void vprint(const char* format, va_list ap)
{
    char text[PRINTMAX];
    vsnprintf(text, sizeof text, format, ap);
    monoputs(text);
}

} // namespace

void monoputs(const char* text)
{
    if (monolevel.load() < 2 || !text)
        return;
    Held h;
    for (const char* s = text; *s; ++s)
        putchar1((uint8_t)*s);
    mirror();
}

void monoprintf(const char* format, ...)
{
    Held h;
    va_list ap;
    va_start(ap, format);
    vprint(format, ap);
    va_end(ap);
}

void monoprintfat(int column, int row, const char* format, ...)
{
    Held h;
    // A position off the page leaves the cursor alone and the text prints where it stood. The move
    // is made even with monolevel below 2, when monoputs prints nothing.
    if (column >= 0 && column < MONO_COLUMNS && row >= 0 && row < MONO_ROWS)
        g_cursor = row * ROWBYTES + column * 2;
    va_list ap;
    va_start(ap, format);
    vprint(format, ap);
    va_end(ap);
}

void monocls()
{
    if (monolevel.load() < 2)
        return;
    Held h;
    // The cursor stays where it was, unlike code 12, which also sends it to the top row.
    clearpage();
    mirror();
}

void monosettop(int row)
{
    Held h;
    // The new top counts from the next scroll or code 11 or 12; the cursor does not move.
    if (row >= 0 && row < MONO_ROWS)
        g_top = row;
}

void monosetattr(int attribute)
{
    Held h;
    g_attr = attribute & 0xFF;
}

void monosettab(int width)
{
    Held h;
    if (width >= 1)
        g_tab = width;
}

void setmonoadapter(int n)
{
    Held h;
    // Cursor, attribute, tab width and top are common to both pages, so printing goes on at the
    // same place on the other page.
    if (n == 0 || n == 1)
        g_adapter = n;
}

uint16_t monocell(int column, int row)
{
    Held h;
    if (column < 0 || column >= MONO_COLUMNS || row < 0 || row >= MONO_ROWS)
        return 0;
    return page()[row * MONO_COLUMNS + column];
}

int monocursor()
{
    Held h;
    return g_cursor;
}

void monorowtext(int row, char out[MONO_COLUMNS + 1])
{
    Held h;
    if (row < 0 || row >= MONO_ROWS) {
        out[0] = 0;
        return;
    }
    rowtext(row, out);
}

void monoreset()
{
    Held h;
    memset(g_pages, 0, sizeof g_pages);
    g_adapter = 0;
    g_cursor = STARTCURSOR;
    g_attr = 7;
    g_tab = 8;
    g_top = 0;
    g_attrnext = false;
}
