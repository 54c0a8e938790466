// The layout manager.
#include "Frontend/layman.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Frontend/fechoice.h"
#include "Frontend/fescreen.h"
#include "system/arena.h"
#include "system/gamefile.h"

namespace {

const char* const LAYOUTPATH = "artingame\\fescreens\\%s.lay";
const char* const MENUPATH = "artingame\\fescreens\\menus\\%s";
const char* const MENULAYOUT = "menu";
constexpr int ROW = 28;        // a menu row, pixels

struct MenuButton {
    uint32_t id, text, gotoId;
};

// "Layman Menu Info".
struct MenuInfo {
    int32_t x, y, width, count;
    uint8_t slot;
    MenuButton* buttons;       // "layman button info"
    LayoutObject* owner;       // the record whose menu key named it
};

// A repeat of one object block.
struct Repeat {
    int count = 0, index = 0, value2 = 0, step = 0;
    const char* line = nullptr;   // the repeat line that started it
    bool active() const { return line != nullptr; }
};

struct Layman {
    LayoutObject* records;     // "Lay Objs"
    LayoutObject** stack;      // "Lay Stack": the free records
    int capacity, free, made;
    LayoutObject *head, *tail;
    char values[LAYMAN_VALUES][LAYMAN_VALUELEN + 1];
    int lengths[LAYMAN_VALUES];
    int count;
    MenuInfo* menu;
    uint32_t firstHighlight;
    char topName[64];
    int depth;
    int menus;                 // menu files read (a read with one is not kept)
};

Layman* L;
char errortext[320];

// The last screen layout read, kept: read again from the same bytes (its
// own and its containers'), its records are copied instead of parsed.  Menus
// are not kept: their files are named through the front end's state.
struct KeptFile {
    std::string path;
    std::vector<char> bytes;
    int depth;                 // 1 the screen's file, 2 a container's, ...
};
struct KeptRecord {
    LayoutObject record;       // list links, parent and object cleared
    int parent;                // the parent's place in the list, -1 none
};
// Its buffers are reused from read to read.
struct Kept {
    std::vector<KeptFile> files;   // the first 'count' hold this read's
    size_t count = 0;
    std::vector<KeptRecord> records;
    uint32_t firstHighlight = 0;
};
Kept kept;
bool keeping;                  // a screen's read is noting its files

void* defaultload(const char* path, uint32_t* size)
{
    return FILE_LoadSized(path, 0x10, size);
}
LaymanLoad loader = defaultload;

int fail(const char* format, const char* path, int n = 0)
{
    snprintf(errortext, sizeof errortext, format, path, n);
    return -1;
}

// A file the loader gave nothing for: one that is there found no room in
// the arena, which is not the same fault as a missing file.
int unread(const char* path)
{
    return fail(FILE_Size(path) ? "%s: no memory to read it" : "%s is missing", path);
}

// The format's words are plain ASCII: case folds without the locale.
inline unsigned char lower(char c)
{
    return (unsigned char)(c >= 'A' && c <= 'Z' ? c + 32 : c);
}

bool startsnocase(const char* s, const char* end, const char* word)
{
    for (; *word; ++s, ++word)
        if (s >= end || lower(*s) != lower(*word))
            return false;
    return true;
}

const char* skipblanks(const char* s, const char* end)
{
    while (s < end && (*s == ' ' || *s == '\t'))
        ++s;
    return s;
}

// The end of a line: its CR or LF, or the end of the text.
const char* lineend(const char* s, const char* end)
{
    while (s < end && *s != '\r' && *s != '\n')
        ++s;
    return s;
}

bool isobjectline(const char* s, const char* end)
{
    return startsnocase(skipblanks(s, end), end, "[object");
}

// A value as an id: its first four characters.
uint32_t valueid(const char* v)
{
    return FE_makeId(v);
}

// The first n characters equal without regard to case (both end together
// when shorter).
bool eqnocase(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        if (lower(a[i]) != lower(b[i]))
            return false;
        if (!a[i])
            return true;
    }
    return true;
}

bool samename(const char* v, const char* name)
{
    return eqnocase(v, name, 4);
}

// The upper-cased first four characters of a name.
void basename4(const char* v, char out[5])
{
    memset(out, 0, 5);
    for (int i = 0; i < 4 && v[i]; i++)
        out[i] = (char)(v[i] >= 'a' && v[i] <= 'z' ? v[i] - 32 : v[i]);
}

bool beginsnocase(uint32_t id, char a, char b)
{
    return lower((char)(id & 0xFF)) == lower(a) && lower((char)((id >> 8) & 0xFF)) == lower(b);
}

void setdefaults(LayoutObject* r)
{
    memset(r, 0, sizeof *r);
    r->f.alpha = 255;
    r->f.printValue3 = 255;
    r->f.spare = 255;
    r->f.glowColour = FEOBJ_id("wite");
    r->f.textColour = FEOBJ_id("wite");
}

void unlink(LayoutObject* r)
{
    if (r->prev)
        r->prev->next = r->next;
    else
        L->head = r->next;
    if (r->next)
        r->next->prev = r->prev;
    else
        L->tail = r->prev;
    r->next = r->prev = nullptr;
}

// ---- One file ----

struct Reader;
int readfile(const char* name, LayoutObject* parent);

// The state of one file's reading.
struct Reader {
    const char* path;
    LayoutObject* parent;
    LayoutObject* cur = nullptr;     // the block's record
    const char* block = nullptr;     // the block's "[object" line
    bool dropped = false;            // the block's name had a platform prefix
    bool reused = false;             // the record of a dropped block serves this one
    char name[5] = {};               // the block's object name (placement in a menu)
    Repeat rep;
};

bool inmenu(const Reader& rd)
{
    return L->menu && rd.parent == L->menu->owner;
}

// A decimal number as the standard conversion reads it, held to an int.
int number(const char* v)
{
    const long long n = strtoll(v, nullptr, 10);
    return (int)std::clamp<long long>(n, INT32_MIN, INT32_MAX);
}

int numberof(int i)
{
    return i < L->count ? number(L->values[i]) : 0;
}

const char* valueof(int i)
{
    return i < L->count ? L->values[i] : "";
}

// A neighbour link: missing or "0..." none, "-m" the direction memory.
uint32_t linkvalue(int i)
{
    const char* v = valueof(i);
    if (!*v || *v == '0')
        return 0;
    if (*v == '-')
        return (uint32_t)number(v);
    return valueid(v);
}

void caseletter(LayoutObject* r, const char* v)
{
    if (*v == 'U' || *v == 'u')
        r->f.textCase |= FEOBJ_CASEUPPER;
    else if (*v == 'L' || *v == 'l')
        r->f.textCase |= FEOBJ_CASELOWER;
}

int readmenu(Reader& rd);

// The keys of a block's lines.
enum Key {
    K_NONE, K_OBJECTTYPE, K_OBJECTNAME, K_XPOSITION, K_YPOSITION, K_WIDTH, K_HEIGHT, K_FNAME, K_SNAME, K_UDLR,
    K_PRINT, K_TEXTXY, K_SUBTYPE, K_GOTO, K_GLOW, K_OVERLAYREPEAT, K_OVERLAY, K_ALPHA, K_FLIPXY, K_REPEAT, K_MENU,
    K_VPATH, K_RADIOBASE
};

// The key a line starts with.  A layout is hundreds of lines: the first
// letter picks the few keys compared whole.
Key keyword(const char* s, const char* end)
{
    if (s >= end)
        return K_NONE;
    auto is = [&](const char* k) { return startsnocase(s, end, k); };
    switch (lower(*s)) {
    case 'o':
        return is("objecttype")      ? K_OBJECTTYPE
               : is("objectname")    ? K_OBJECTNAME
               : is("overlayrepeat") ? K_OVERLAYREPEAT
               : is("overlay")       ? K_OVERLAY
                                     : K_NONE;
    case 'x': return is("xposition") ? K_XPOSITION : K_NONE;
    case 'y': return is("yposition") ? K_YPOSITION : K_NONE;
    case 'w': return is("width") ? K_WIDTH : K_NONE;
    case 'h': return is("height") ? K_HEIGHT : K_NONE;
    case 'f': return is("fname") ? K_FNAME : is("flipxy") ? K_FLIPXY : K_NONE;
    case 's': return is("sname") ? K_SNAME : is("subtype") ? K_SUBTYPE : K_NONE;
    case 'u': return is("udlr") ? K_UDLR : K_NONE;
    case 'p': return is("print") ? K_PRINT : K_NONE;
    case 't': return is("textxy") ? K_TEXTXY : K_NONE;
    case 'g': return is("goto") ? K_GOTO : is("glow") ? K_GLOW : K_NONE;
    case 'a': return is("alpha") ? K_ALPHA : K_NONE;
    case 'r': return is("repeat") ? K_REPEAT : is("radiobase") ? K_RADIOBASE : K_NONE;
    case 'm': return is("menu") ? K_MENU : K_NONE;
    case 'v': return is("vpath") ? K_VPATH : K_NONE;
    default: return K_NONE;
    }
}

// One key line of the block; -1 when a nested read failed.
int keyline(Reader& rd, const char* line, const char* end)
{
    LayoutObject* r = rd.cur;
    const char* s = skipblanks(line, end);
    // Every platform prefix is three letters and a colon.
    if (end - s >= 4 && s[3] == ':') {
        if (startsnocase(s, end, "WIN:") || startsnocase(s, end, "ENG:"))
            s = skipblanks(s + 4, end);
        else if (startsnocase(s, end, "PSX:") || startsnocase(s, end, "N64:") || startsnocase(s, end, "GER:"))
            return 0;
    }
    const int n = LAYMAN_splitValues(s, end);
    const bool menu = inmenu(rd);
    const int index = rd.rep.active() ? rd.rep.index : 0;
    switch (keyword(s, end)) {
    case K_OBJECTTYPE: {
        r->f.type = (uint8_t)numberof(0);
        break;
    }
    case K_OBJECTNAME: {
        const char* v = valueof(0);
        if (startsnocase(v, v + strlen(v), "PSX:") || startsnocase(v, v + strlen(v), "GER:") ||
            startsnocase(v, v + strlen(v), "N64:")) {
            rd.dropped = true;
            return 0;
        }
        if (startsnocase(v, v + strlen(v), "WIN:") || startsnocase(v, v + strlen(v), "ENG:"))
            v += 4;
        basename4(v, rd.name);
        r->f.id = valueid(v);
        if (rd.rep.active() && r->f.type != FEOBJ_CONTAINER && !(menu && samename(v, "BT00")) && strlen(v) >= 2) {
            const int number = 10 * (v[2] ? v[2] - '0' : 0) + (v[2] && v[3] ? v[3] - '0' : 0) + index;
            char id[8];
            snprintf(id, sizeof id, "%c%c%02d", v[0], v[1], ((number % 100) + 100) % 100);
            r->f.id = valueid(id);
        }
        break;
    }
    case K_XPOSITION: {
        if (!menu)
            r->f.x = (uint16_t)numberof(0);
        break;
    }
    case K_YPOSITION: {
        if (menu)
            return 0;
        r->f.y = (uint16_t)((long long)numberof(0) + 2LL * rd.rep.step * index);
        const bool ce = beginsnocase(r->f.id, 'C', 'E');
        if (ce || (r->f.type == FEOBJ_CONTAINER && !beginsnocase(r->f.id, 'M', 'E'))) {
            r->f.type = FEOBJ_CONTAINER;
            char nested[8];
            snprintf(nested, sizeof nested, "%s", FE_idToName(r->f.id));
            for (int i = 3; i >= 0 && nested[i] == ' '; i--)
                nested[i] = 0;
            if (readfile(nested, r) < 0)
                return -1;
        }
        break;
    }
    case K_WIDTH: {
        if (!menu || samename(rd.name, "TV03") || samename(rd.name, "TV05"))
            r->f.width = (uint16_t)numberof(0);
        break;
    }
    case K_HEIGHT: {
        if (!menu || samename(rd.name, "BT00") || samename(rd.name, "TV02") || samename(rd.name, "TV08"))
            r->f.height = (uint16_t)numberof(0);
        break;
    }
    case K_FNAME: {
        r->f.shapeFile = valueid(valueof(0));
        break;
    }
    case K_SNAME: {
        r->f.shape = valueid(valueof(0));
        break;
    }
    case K_UDLR: {
        r->f.up = linkvalue(0);
        r->f.down = linkvalue(1);
        r->f.left = linkvalue(2);
        r->f.right = linkvalue(3);
        break;
    }
    case K_PRINT: {
        if (n > 0)
            r->f.textId = (uint16_t)numberof(0);
        if (n > 1)
            r->f.textStyle = (uint8_t)numberof(1);
        if (n > 2)
            r->f.printValue3 = (uint8_t)numberof(2);
        if (n > 3)
            r->f.textColour = valueid(valueof(3));
        if (n > 4)
            caseletter(r, valueof(4));
        break;
    }
    case K_TEXTXY: {
        if (n > 0)
            r->f.textX = (uint16_t)numberof(0);
        if (n > 1)
            r->f.textY = (uint16_t)numberof(1);
        if (n > 2)
            r->f.textAlign = (uint8_t)numberof(2);
        if (n > 3)
            caseletter(r, valueof(3));
        break;
    }
    case K_SUBTYPE: {
        r->f.subtype = (uint8_t)numberof(0);
        r->f.subtype2 = n >= 2 ? (uint8_t)(numberof(1) | 0x80) : 0;
        break;
    }
    case K_GOTO: {
        r->f.gotoId = valueid(valueof(0));
        break;
    }
    case K_GLOW: {
        r->f.glowColour = valueid(valueof(0));
        if (n >= 2)
            r->f.glowValue = (uint16_t)numberof(1);
        break;
    }
    case K_OVERLAYREPEAT: {
        r->f.controllerSlot = (uint8_t)((long long)numberof(0) + index);
        break;
    }
    case K_OVERLAY: {
        r->f.controllerSlot = (uint8_t)numberof(0);
        break;
    }
    case K_ALPHA: {
        r->f.alpha = (uint16_t)numberof(0);
        break;
    }
    case K_FLIPXY: {
        r->f.flip = (uint8_t)numberof(0);
        break;
    }
    case K_REPEAT: {
        if (rd.rep.active() && rd.rep.line == line)
            return 0;
        rd.rep = Repeat{};
        rd.rep.line = line;
        rd.rep.count = menu ? L->menu->count - 1 : numberof(0);
        rd.rep.value2 = numberof(1);
        rd.rep.step = numberof(2);
        break;
    }
    case K_MENU: {
        return readmenu(rd);
        break;
    }
    case K_VPATH: {
        const char* v = valueof(0);
        if (eqnocase(v, "..\\psh\\", 8) || eqnocase(v, "..\\fsh\\", 8))
            r->preload = 1;
        break;
    }
    case K_RADIOBASE: {
        r->radioBase = valueid(valueof(0));
        break;
    }
    default: break;
    }
    return 0;
}

// Places an object of the common menu layout by the menu it belongs to.
void placeinmenu(Reader& rd)
{
    LayoutObject* r = rd.cur;
    const MenuInfo& m = *L->menu;
    const long long mx = m.x, my = m.y, mw = m.width, n = m.count;
    auto place = [r](long long x, long long y, long long w, long long h) {
        r->f.x = (uint16_t)x;
        r->f.y = (uint16_t)y;
        if (w >= 0)
            r->f.width = (uint16_t)w;
        if (h >= 0)
            r->f.height = (uint16_t)h;
    };
    const int i = rd.rep.active() ? rd.rep.index : 0;
    const bool last = !rd.rep.active() || rd.rep.index >= rd.rep.count;
    r->f.controllerSlot = m.slot;
    const char* id = rd.name;
    if (samename(id, "GV00")) {
        place(mx + 32, last ? my + 56 : my + 58, mw, 2);
    } else if (samename(id, "WV00")) {
        place(mx + 32, my + 56, mw, 2);
    } else if (samename(id, "WW00")) {
        place(mx + mw + 32, my + 32, 2, 26);
        m.owner->f.width = (uint16_t)(mw + 64);
        m.owner->f.height = (uint16_t)(ROW * (n + 2));
    } else if (samename(id, "TV01")) {
        place(mx + mw + 32, my + ROW * n + 24, 32, 32);
    } else if (samename(id, "TV02")) {
        place(mx + 32, my + ROW * n + 24, mw, -1);
    } else if (samename(id, "TV03")) {
        place(mx, my + 32, -1, ROW * n - 8);
    } else if (samename(id, "TV04")) {
        place(mx, my, 32, 32);
    } else if (samename(id, "TV05")) {
        place(mx + mw + 32, my + 32, -1, ROW * n - 8);
    } else if (samename(id, "TV06")) {
        place(mx, my + ROW * n + 24, 32, 32);
    } else if (samename(id, "TV07")) {
        place(mx + mw + 32, my, 32, 32);
    } else if (samename(id, "TV08")) {
        place(mx + 32, my, mw, -1);
    } else if (samename(id, "BT00")) {
        place(mx + 32, my + ROW * i + 32, mw, -1);
        if (i < n) {
            const MenuButton& b = m.buttons[i];
            r->f.id = b.id;
            r->f.textId = (uint16_t)b.text;
            r->f.gotoId = b.gotoId;
            r->f.up = m.buttons[i == 0 ? n - 1 : i - 1].id;
            r->f.down = m.buttons[i + 1 >= n ? 0 : i + 1].id;
        }
    }
}

// The block is over: placed in its menu, its first highlight noted.  True
// when its repeat reads it again.
bool endblock(Reader& rd)
{
    if (!rd.cur || rd.dropped) {
        rd.rep = Repeat{};
        return false;
    }
    if (inmenu(rd))
        placeinmenu(rd);
    if (rd.cur->f.type == FEOBJ_SELECTABLE && !L->firstHighlight)
        L->firstHighlight = rd.cur->f.id;
    if (rd.rep.active() && rd.rep.index < rd.rep.count) {
        rd.rep.index++;
        return true;
    }
    rd.rep = Repeat{};
    return false;
}

// A new record for the block at 'line' (the dropped block's record again
// when there was one); false when every record is used.
bool startblock(Reader& rd, const char* line)
{
    if (rd.cur && rd.dropped) {
        rd.dropped = false;
        rd.block = line;
        memset(rd.name, 0, sizeof rd.name);
        return true;
    }
    LayoutObject* r = LAYMAN_newObject();
    if (!r)
        return false;
    setdefaults(r);
    LAYMAN_append(r);
    r->parent = rd.parent;
    L->made++;
    rd.cur = r;
    rd.block = line;
    memset(rd.name, 0, sizeof rd.name);
    return true;
}

int readtext(Reader& rd, const char* text, size_t size)
{
    const char* end = text + size;
    const char* line = text;
    while (line && !isobjectline(line, end))
        line = LAYMAN_nextLine(line, text, size);
    if (!line)
        return fail("%s holds no [object line", rd.path);
    int made = L->made;
    for (;;) {
        if (!line || isobjectline(line, end)) {
            if (endblock(rd))
                line = rd.block;   // the same block again, into a new record
            if (!line)
                break;
            if (!startblock(rd, line))
                return fail("%s: more than %d objects", rd.path, L->capacity);
        } else if (rd.cur && !rd.dropped) {
            if (keyline(rd, line, lineend(line, end)) < 0)
                return -1;
        }
        line = LAYMAN_nextLine(line, text, size);
    }
    // A dropped last block leaves no record behind.
    if (rd.cur && rd.dropped) {
        unlink(rd.cur);
        LAYMAN_push(rd.cur);
        L->made--;
    }
    return L->made - made;
}

bool samebytes(const KeptFile& k, const void* text, uint32_t size)
{
    return text && k.bytes.size() == size && memcmp(k.bytes.data(), text, size) == 0;
}

// The kept records again, when the screen's file (already loaded, under
// whatever name: the bytes alone make the records) and its containers'
// files (loaded here in the order, and nesting, the reader loads them)
// hold the kept bytes; -1 when they do not.
int reuse(const void* text, uint32_t size)
{
    if (kept.count == 0 || kept.records.size() > (size_t)L->free || !samebytes(kept.files[0], text, size))
        return -1;
    std::vector<std::pair<void*, int>> open;   // loaded container files and their depth
    auto close = [&open](int depth) {
        while (!open.empty() && open.back().second >= depth) {
            ARENA_purgememadr(open.back().first);
            open.pop_back();
        }
    };
    bool same = true;
    for (size_t i = 1; i < kept.count && same; i++) {
        const KeptFile& k = kept.files[i];
        close(k.depth);
        uint32_t n = 0;
        void* t = loader(k.path.c_str(), &n);
        if (t)
            open.emplace_back(t, k.depth);
        same = samebytes(k, t, n);
    }
    close(0);
    if (!same)
        return -1;
    static std::vector<LayoutObject*> made;
    made.clear();
    for (const KeptRecord& k : kept.records) {
        LayoutObject* r = LAYMAN_newObject();
        *r = k.record;
        r->parent = k.parent >= 0 ? made[(size_t)k.parent] : nullptr;
        LAYMAN_append(r);
        made.push_back(r);
    }
    L->made += (int)made.size();
    L->firstHighlight = kept.firstHighlight;
    return (int)made.size();
}

void notefile(const char* path, const void* text, uint32_t size)
{
    if (!keeping)
        return;
    if (kept.count == kept.files.size())
        kept.files.emplace_back();
    KeptFile& k = kept.files[kept.count++];
    k.path = path;
    k.bytes.assign((const char*)text, (const char*)text + size);
    k.depth = L->depth;
}

// Keeps the screen's records just read (the list holds only them).
void keeprecords()
{
    kept.records.clear();
    // Each record's place in the list, by its place in the record block.
    std::vector<int> place((size_t)L->capacity, -1);
    for (const LayoutObject* r = L->head; r; r = r->next) {
        KeptRecord k{*r, r->parent ? place[(size_t)(r->parent - L->records)] : -1};
        k.record.next = k.record.prev = k.record.parent = nullptr;
        k.record.object = nullptr;
        place[(size_t)(r - L->records)] = (int)kept.records.size();
        kept.records.push_back(k);
    }
    kept.firstHighlight = L->firstHighlight;
}

int parse(const char* path, LayoutObject* parent, const void* text, uint32_t size)
{
    notefile(path, text, size);
    Reader rd;
    rd.path = path;
    rd.parent = parent;
    return readtext(rd, (const char*)text, size);
}

// A screen's file: the kept records when it and its containers hold the
// kept bytes, else parsed and kept (unless the read failed or read a menu).
int readscreen(const char* path, const void* text, uint32_t size)
{
    int made = reuse(text, size);
    if (made >= 0)
        return made;
    kept.count = 0;
    kept.records.clear();
    keeping = true;
    L->menus = 0;
    made = parse(path, nullptr, text, size);
    keeping = false;
    if (made >= 0 && L->menus == 0)
        keeprecords();
    else
        kept.count = 0;
    return made;
}

int readfile(const char* name, LayoutObject* parent)
{
    char path[FILE_PATHMAX];
    snprintf(path, sizeof path, LAYOUTPATH, name);
    if (L->depth >= LAYMAN_MAXDEPTH)
        return fail("%s: layouts nested more than %d deep", path, LAYMAN_MAXDEPTH);
    // A screen read into an empty list may use, or become, the kept one.
    const bool screen = ++L->depth == 1 && !parent && !L->head && !L->firstHighlight && !L->menu;
    if (L->depth == 1)
        snprintf(L->topName, sizeof L->topName, "%s", name);
    uint32_t size = 0;
    void* text = loader(path, &size);
    const int made = !text || size == 0 ? unread(path)
                     : screen           ? readscreen(path, text, size)
                                        : parse(path, parent, text, size);
    if (text)
        ARENA_purgememadr(text);
    L->depth--;
    return made;
}

// The menu key: the description file's size and buttons, then the common
// menu layout placed by them.
int readmenu(Reader& rd)
{
    char path[FILE_PATHMAX];
    snprintf(path, sizeof path, MENUPATH, FE_remapMenuFile(L->values[0]));
    L->menus++;
    uint32_t size = 0;
    auto* text = (const char*)loader(path, &size);
    if (!text || size == 0) {
        if (text)
            ARENA_purgememadr((void*)text);
        return unread(path);
    }
    MenuInfo* outer = L->menu;
    auto* m = (MenuInfo*)ARENA_reservememadrz("Layman Menu Info", (int32_t)sizeof(MenuInfo), 0);
    int result = m ? 0 : fail("%s: no memory for the menu", path);
    if (m) {
        m->x = rd.cur->f.x;
        m->y = rd.cur->f.y;
        m->slot = rd.cur->f.controllerSlot;
        m->owner = rd.cur;
    }
    const char* end = text + size;
    int filled = 0;
    for (const char* line = text; line && m && result == 0; line = LAYMAN_nextLine(line, text, size)) {
        const char* e = lineend(line, end);
        const char* s = skipblanks(line, e);
        const bool sizeline = startsnocase(s, e, "size"), buttonline = startsnocase(s, e, "button");
        if (!sizeline && !buttonline)
            continue;
        // The values after the word, apart by blanks, commas or '='.
        char v[3][LAYMAN_VALUELEN + 1] = {};
        int n = 0;
        for (s += sizeline ? 4 : 6; s < e && n < 3;) {
            while (s < e && (*s == ' ' || *s == '\t' || *s == ',' || *s == '='))
                ++s;
            int len = 0;
            while (s < e && *s != ' ' && *s != '\t' && *s != ',' && *s != ';') {
                if (len < LAYMAN_VALUELEN)
                    v[n][len++] = *s;
                ++s;
            }
            if (len)
                ++n;
            if (s < e && *s == ';')
                break;
        }
        if (sizeline && !m->buttons) {
            m->width = number(v[0]);
            m->count = number(v[1]);
            if (m->count < 0 || m->count > L->capacity) {
                result = fail("%s: a menu of %d buttons", path, m->count);
                break;
            }
            if (m->count > 0) {
                m->buttons = (MenuButton*)ARENA_reservememadrz("layman button info",
                                                               (int32_t)(sizeof(MenuButton) * (size_t)m->count), 0);
                if (!m->buttons)
                    result = fail("%s: no memory for the menu", path);
            }
        } else if (buttonline && m->buttons && filled < m->count && n >= 2) {
            m->buttons[filled].id = valueid(v[0]);
            m->buttons[filled].text = (uint32_t)number(v[1]);
            m->buttons[filled].gotoId = n >= 3 ? valueid(v[2]) : 0;
            filled++;
        }
    }
    ARENA_purgememadr((void*)text);
    if (result == 0) {
        // Buttons the file did not list stay empty.
        L->menu = m;
        result = readfile(MENULAYOUT, rd.cur) < 0 ? -1 : 0;
        L->menu = outer;
    }
    if (m) {
        if (m->buttons)
            ARENA_purgememadr(m->buttons);
        ARENA_purgememadr(m);
    }
    return result;
}

} // namespace

int LAYMAN_open(int capacity)
{
    LAYMAN_close();
    if (capacity < 1)
        capacity = FEOBJ_POOLSIZE;
    L = (Layman*)ARENA_reservememadrz("Layman", (int32_t)sizeof(Layman), 0);
    if (!L)
        return 0;
    L->records = (LayoutObject*)ARENA_reservememadrz("Lay Objs", (int32_t)(sizeof(LayoutObject) * capacity), 0);
    L->stack = (LayoutObject**)ARENA_reservememadrz("Lay Stack", (int32_t)(sizeof(LayoutObject*) * capacity), 0);
    if (!L->records || !L->stack) {
        LAYMAN_close();
        return 0;
    }
    L->capacity = capacity;
    for (int i = capacity - 1; i >= 0; i--)
        LAYMAN_push(&L->records[i]);
    errortext[0] = 0;
    return 1;
}

void LAYMAN_close()
{
    if (!L)
        return;
    if (L->stack)
        ARENA_purgememadr(L->stack);
    if (L->records)
        ARENA_purgememadr(L->records);
    ARENA_purgememadr(L);
    L = nullptr;
}

int LAYMAN_readLayout(const char* name, LayoutObject* parent)
{
    if (!L)
        return fail("%s: the layout manager is not open", name);
    return readfile(name, parent);
}

const char* LAYMAN_error()
{
    return errortext;
}

LayoutObject* LAYMAN_firstObject()
{
    return L ? L->head : nullptr;
}

uint32_t LAYMAN_firstHighlight()
{
    return L ? L->firstHighlight : 0;
}

const char* LAYMAN_nextLine(const char* line, const char* text, size_t size)
{
    const char* end = text + size;
    if (!line || line < text || line >= end)
        return nullptr;
    const char* p = (const char*)memchr(line, '\n', (size_t)(end - line));
    if (!p)
        return nullptr;
    ++p;
    if (p < end && *p == '\n')
        ++p;
    return p < end ? p : nullptr;
}

int LAYMAN_splitValues(const char* line, const char* end)
{
    L->count = 0;
    memset(L->values, 0, sizeof L->values);
    memset(L->lengths, 0, sizeof L->lengths);
    const char* s = line;
    while (s < end && *s != '=' && *s != '\r' && *s != '\n' && *s != ';')
        ++s;
    if (s >= end || *s != '=')
        return 0;
    ++s;
    int n = 0;
    bool any = false;
    for (; s < end && *s != '\r' && *s != '\n' && *s != ';'; ++s) {
        if (*s == ' ' || *s == '\t')
            continue;
        if (*s == ',') {
            if (++n >= LAYMAN_VALUES)
                break;
            continue;
        }
        any = true;
        if (L->lengths[n] < LAYMAN_VALUELEN)
            L->values[n][L->lengths[n]++] = *s;
    }
    L->count = any || n > 0 ? std::min(n + 1, LAYMAN_VALUES) : 0;
    return L->count;
}

const char* LAYMAN_value(int i)
{
    return L && i >= 0 && i < L->count ? L->values[i] : "";
}

LayoutObject* LAYMAN_newObject()
{
    return LAYMAN_pop();
}

void LAYMAN_push(LayoutObject* record)
{
    if (L && record && L->free < L->capacity)
        L->stack[L->free++] = record;
}

LayoutObject* LAYMAN_pop()
{
    return L && L->free > 0 ? L->stack[--L->free] : nullptr;
}

void LAYMAN_append(LayoutObject* record)
{
    record->prev = L->tail;
    record->next = nullptr;
    if (L->tail)
        L->tail->next = record;
    else
        L->head = record;
    L->tail = record;
}

void LAYMAN_setLoader(LaymanLoad load)
{
    loader = load ? load : defaultload;
}
