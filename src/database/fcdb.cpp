// The football database's tables: the attached images, the editable
// tables with their undo copies, table streams and the id lists.
#include "database/fcdb.h"

#include <cstdio>
#include <cstring>

#include "database/fcdbstat.h"
#include "database/fcdbview.h"
#include "system/arena.h"
#include "win/abort.h"

// Slots are found by adding to a first number: edit table i at FCDB_TEDITTEAMS + i has its undo
// copy at FCDB_TUNDOFIRST + i, and id list i at FCDB_TGROUPLIST + i belongs to base table
// FCDB_TGROUPS + i. Changing the order of the numbers breaks FCDB_init.
FcdbTable fcdbtables[FCDB_TABLECOUNT];
FcdbTable fcdbstatstable;

namespace {

// The attached images and where their sections start.
struct Images {
    const uint8_t* main;
    uint32_t mainSize;
    const uint8_t* teamText;
    uint32_t teamTextSize;
    const uint8_t* playerText;
    uint32_t playerTextSize;
    uint32_t groupNames;     // group section of the team-text image
    uint32_t teamTexts;      // team section of the team-text image
    uint32_t surnames;       // player section of the player-text image
    uint32_t groupSection;   // group section of the main image
};
// Filled by FCDB_attachImages once all its checks have passed. The pointers are borrowed: the
// images are neither copied nor freed here, so the caller's blocks must stay in place until they
// are detached or replaced.
Images images;

// The text of the last refusal and the image it concerns; an attach call resets them to an empty
// text and -1 before it checks anything.
char attacherror[160] = "";
int attachimage = -1;

// The last slot is a four-byte word at 16, so a header of 20 bytes covers all three slots.
constexpr uint32_t HEADERSIZE = 20;
constexpr uint32_t GROUPSLOT = 8, TEAMSLOT = 12, PLAYERSLOT = 16;

// ---- Checking an image ----

struct Section {
    uint32_t start;     // the section's count word
    uint32_t count;
    // Starts 8 bytes after 'start'. For sections with 4-byte entries these are offset words, not
    // the records or texts themselves.
    const uint8_t* body;
};

// Records why an attach failed and returns false, so a check can refuse and leave in one
// statement. The format may use up to two unsigned values; those it does not name are ignored.
bool refuse(int image, const char* format, uint32_t a = 0, uint32_t b = 0)
{
    attachimage = image;
    snprintf(attacherror, sizeof attacherror, format, a, b);
    return false;
}

// The section named by the header slot, with count bodies of 'entry' bytes.
bool section(int image, const uint8_t* base, uint32_t size, uint32_t slot, uint32_t entry, Section* out)
{
    if (size < HEADERSIZE)
        return refuse(image, "shorter than its header (%u bytes)", size);
    uint32_t start = fcdb_rd32(base + slot);
    // Eight bytes must be there before the count word is read, because the bodies begin only after
    // them.
    if (!FCDB_resolve(base, size, start, 8))
        return refuse(image, "section offset %u past the end", start);
    uint32_t count = fcdb_rd32(base + start);
    // The product is taken in 64 bits. In 32 bits a count of 0x20000000 with 16-byte entries would
    // wrap to 0 and pass as an empty section.
    const uint8_t* body = FCDB_resolve(base, size, (uint64_t)start + 8, (uint64_t)count * entry);
    if (!body)
        return refuse(image, "section at %u: %u entries run past the end", start, count);
    *out = Section{start, count, body};
    return true;
}

// Entry k of an offset section: the address it names, with 'length' bytes
// (0: a NUL-terminated text) inside the image.
const uint8_t* entryat(const uint8_t* base, uint32_t size, uint32_t start, uint32_t k, uint32_t length)
{
    // The offset word counts from the section's start, not from the image's. With start 100 and k
    // 2 the word lies at 116, and a value of 40 there names byte 140. The caller must keep k below
    // the section's count, since the word itself is read unchecked.
    uint64_t at = (uint64_t)start + fcdb_rd32(base + start + 8 + 4 * (uint64_t)k);
    if (length)
        return FCDB_resolve(base, size, at, length);
    // Resolving one byte first proves that 'at' is below 'size', so the search for the NUL has at
    // least one byte and stops at the image's end.
    const uint8_t* p = FCDB_resolve(base, size, at, 1);
    return p && memchr(p, 0, size - at) ? p : nullptr;
}

bool checkgroups(const Images& im, const Section& s)
{
    uint32_t last = 0;
    for (uint32_t k = 0; k < s.count; k++) {
        // Group records vary in length, so the check takes two steps: the four-byte head must be
        // inside the image before its item count can be read, and then the head with all its items
        // must fit. Five items need 4 + 2 * 5 = 14 bytes.
        const uint8_t* g = entryat(im.main, im.mainSize, s.start, k, 4);
        if (!g)
            return refuse(FCDB_IMAGEMAIN, "group %u lies outside the file", k);
        uint32_t head = fcdb_rd32(g);
        uint32_t items = fcdb_bits(head, 26, 6);
        uint64_t at = (uint64_t)(g - im.main);
        if (!FCDB_resolve(im.main, im.mainSize, at, 4 + 2 * (uint64_t)items))
            return refuse(FCDB_IMAGEMAIN, "group %u: %u items run past the end", k, items);
        uint32_t id = head & 0xFFF;
        // Equal ids are refused too, as FCDB_findRecord searches these records by halves. The test
        // on k lets the first group have id 0.
        if (k > 0 && id <= last)
            return refuse(FCDB_IMAGEMAIN, "group ids not ascending at %u (id %u)", k, id);
        last = id;
    }
    return true;
}

// Requires strictly rising ids in fixed-size records, which the binary searches depend on. 'what'
// is used as the format of the refusal and receives the position and the id.
bool ascending(const uint8_t* body, uint32_t count, uint32_t size, uint32_t mask, const char* what)
{
    uint32_t last = 0;
    for (uint32_t k = 0; k < count; k++) {
        uint32_t id = fcdb_rd32(body + (uint64_t)k * size) & mask;
        if (k > 0 && id <= last)
            return refuse(FCDB_IMAGEMAIN, what, k, id);
        last = id;
    }
    return true;
}

// Is the id among the sorted player records?
bool hasplayer(const Section& players, uint32_t id)
{
    // Works only on records whose ids ascend, so the player section must have passed ascending()
    // before this is called.
    uint32_t lo = 0, hi = players.count;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        uint32_t k = fcdb_rd32(players.body + (uint64_t)mid * FCDB_PLAYERSIZE) & 0x3FFF;
        if (k == id)
            return true;
        if (k < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return false;
}

bool checksquads(const Section& teams, const Section& players)
{
    for (uint32_t k = 0; k < teams.count; k++) {
        const uint8_t* t = teams.body + (uint64_t)k * FCDB_TEAMSIZE;
        uint32_t n = fcdb_bits(fcdb_rd32(t + 16), 24, 5);
        // The five-bit field can say up to 31, so it is held to FCDB_RECORDSQUAD before it sets
        // how many ids are read from byte 24 of the record on.
        if (n > (uint32_t)FCDB_RECORDSQUAD)
            return refuse(FCDB_IMAGEMAIN, "team %u lists %u squad ids", k, n);
        for (uint32_t i = 0; i < n; i++) {
            uint32_t id = fcdb_rd16(t + 24 + 2 * i);
            if (!hasplayer(players, id))
                return refuse(FCDB_IMAGEMAIN, "team %u names player %u, who is not there", k, id);
        }
    }
    return true;
}

// Every entry of a text section ends inside its image.
bool checktexts(int image, const uint8_t* base, uint32_t size, const Section& s, uint32_t needed,
                uint32_t length)
{
    // Text k belongs to record k, so there must be at least as many texts as records. Surplus
    // texts are accepted without a check; the lookups cannot reach them, as they are bounded by
    // the record table's count.
    if (s.count < needed)
        return refuse(image, "%u texts for %u records", s.count, needed);
    for (uint32_t k = 0; k < needed; k++)
        if (!entryat(base, size, s.start, k, length))
            return refuse(image, "text %u does not end inside the file", k);
    return true;
}

void pointbase(FcdbTable& t, uint32_t type, uint32_t size, const Section& s, FcdbTable* overlay)
{
    t = FcdbTable{};
    t.type = type;
    t.readOnly = 1;
    t.recordSize = size;
    // A base table is full from the start: capacity equals count, and FCDB_freeSlots gives 0.
    t.capacity = t.count = t.savedCount = s.count;
    t.overlay = overlay;
    // The cast drops const from image memory; readOnly is what makes the inserting, removing,
    // loading and restoring functions turn the table away. For groups this address is that of the
    // offset words, which is why FCDB_recordAt takes another way for them.
    t.records = const_cast<uint8_t*>(s.body);
}

// ---- Records ----

void writekey(FcdbTable* t, uint8_t* r, uint32_t key)
{
    // Replaces the key bits alone and keeps the neighbouring bits of the word. Places and widths
    // must agree with keyfield() and keymask(), or a record could not be found again under the key
    // it was given. For statistics, key 5 is stored as 5 << 2 = 20 in the word at byte 4. Types
    // without a case are left unchanged.
    switch (t->type) {
    case FCDB_EDITTEAMS:
        fcdb_wr16(r, fcdb_setbits(fcdb_rd16(r), 0, 11, key));
        break;
    case FCDB_EDITPLAYERS:
    case FCDB_TRANSFERS:
        fcdb_wr32(r, fcdb_setbits(fcdb_rd32(r), 0, 14, key));
        break;
    case FCDB_SHEETS:
        fcdb_wr32(r + 60, fcdb_setbits(fcdb_rd32(r + 60), 0, 7, key));
        break;
    case FCDB_IDLIST:
        fcdb_wr16(r, key);
        break;
    case FCDB_STATS:
        fcdb_wr16(r + 4, fcdb_setbits(fcdb_rd16(r + 4), 2, 14, key));
        break;
    default:
        break;
    }
}

// The widest key a record of the type can store. FCDB_insertRecord cuts keys with it before it
// looks for their place.
uint32_t keymask(uint32_t type)
{
    switch (type) {
    case FCDB_GROUPS:
        return 0xFFF;
    case FCDB_TEAMS:
    case FCDB_EDITTEAMS:
        return 0x7FF;
    case FCDB_SHEETS:
        return 0x7F;
    case FCDB_IDLIST:
        return 0xFFFF;
    default:
        return 0x3FFF;
    }
}

// The precondition shared by the table functions: storage is present and the count fits in it. An
// empty table passes, while a cleared slot fails because its records pointer is null.
bool usable(const FcdbTable* t)
{
    return t && t->records && t->count <= t->capacity;
}

void* reserve(const char* tag, uint64_t size, int memoryClass)
{
    // The arena takes a signed 32-bit size, so a larger request counts as out of memory instead of
    // being cut to a wrong size. On success the block is handed out zeroed.
    void* p = size <= 0x7FFFFFFF ? ARENA_reservememadrz(tag, (int32_t)size, (uint32_t)memoryClass) : nullptr;
    if (!p) {
        ABORTPOS();
        fatalabort("FCDB_init - OUT OF MEMORY FOR %u BYTES\n", (unsigned)size);
        return nullptr;
    }
    memset(p, 0, (size_t)size);
    return p;
}

uint32_t capacityor(int value, int fallback)
{
    // Zero and negative requests both select the fallback.
    return value > 0 ? (uint32_t)value : (uint32_t)fallback;
}

} // namespace

FcdbTable* FCDB_getTable(int number)
{
    return number >= 0 && number < FCDB_TABLECOUNT ? &fcdbtables[number] : nullptr;
}

const uint8_t* FCDB_resolve(const void* base, uint32_t size, uint64_t offset, uint64_t length)
{
    // The offset is tested first so that the subtraction cannot go below zero, and the length is
    // compared with what remains, so no sum can wrap. In 100 bytes, offset 96 with length 4 passes
    // and with length 5 fails; offset 100 with length 0 is valid, which permits an empty section
    // at the very end.
    if (!base || offset > size || length > (uint64_t)size - offset)
        return nullptr;
    return (const uint8_t*)base + offset;
}

// Checks everything on a local Images and touches the shared state only at the end. A refused
// attach therefore leaves earlier images and base tables in use and changes only the error text
// and image number.
int FCDB_attachImages(const void* mainp, uint32_t mainSize, const void* teamTextp, uint32_t teamTextSize,
                      const void* playerTextp, uint32_t playerTextSize)
{
    Images im{(const uint8_t*)mainp, mainSize, (const uint8_t*)teamTextp, teamTextSize,
              (const uint8_t*)playerTextp, playerTextSize, 0, 0, 0, 0};
    attacherror[0] = 0;
    attachimage = -1;
    if (!im.main)
        return refuse(FCDB_IMAGEMAIN, "no image");
    if (!im.teamText)
        return refuse(FCDB_IMAGETEAMTEXT, "no image");
    if (!im.playerText)
        return refuse(FCDB_IMAGEPLAYERTEXT, "no image");
    Section groups, teams, players, names, texts, surnames;
    if (!section(FCDB_IMAGEMAIN, im.main, mainSize, GROUPSLOT, 4, &groups) ||
        !section(FCDB_IMAGEMAIN, im.main, mainSize, TEAMSLOT, FCDB_TEAMSIZE, &teams) ||
        !section(FCDB_IMAGEMAIN, im.main, mainSize, PLAYERSLOT, FCDB_PLAYERSIZE, &players))
        return 0;
    // The order matters: checksquads looks its players up by binary search, so the player ids must
    // have been proved ascending before it runs.
    if (!checkgroups(im, groups) ||
        !ascending(teams.body, teams.count, FCDB_TEAMSIZE, 0x7FF, "team ids not ascending at %u (id %u)") ||
        !ascending(players.body, players.count, FCDB_PLAYERSIZE, 0x3FFF,
                   "player ids not ascending at %u (id %u)") ||
        !checksquads(teams, players))
        return 0;
    if (!section(FCDB_IMAGETEAMTEXT, im.teamText, teamTextSize, GROUPSLOT, 4, &names) ||
        !section(FCDB_IMAGETEAMTEXT, im.teamText, teamTextSize, TEAMSLOT, 4, &texts) ||
        !section(FCDB_IMAGEPLAYERTEXT, im.playerText, playerTextSize, PLAYERSLOT, 4, &surnames))
        return 0;
    // The counts come from the main image, so its sections must be read first. Length 0 asks for a
    // NUL-terminated text; team texts are fixed blocks of FCDB_TEAMTEXTSIZE bytes.
    if (!checktexts(FCDB_IMAGETEAMTEXT, im.teamText, teamTextSize, names, groups.count, 0) ||
        !checktexts(FCDB_IMAGETEAMTEXT, im.teamText, teamTextSize, texts, teams.count, FCDB_TEAMTEXTSIZE) ||
        !checktexts(FCDB_IMAGEPLAYERTEXT, im.playerText, playerTextSize, surnames, players.count, 0))
        return 0;

    im.groupSection = groups.start;
    im.groupNames = names.start;
    im.teamTexts = texts.start;
    im.surnames = surnames.start;
    // From here on nothing can fail, so the images and the three base tables change together.
    images = im;
    pointbase(fcdbtables[FCDB_TGROUPS], FCDB_GROUPS, 4, groups, nullptr);
    pointbase(fcdbtables[FCDB_TTEAMS], FCDB_TEAMS, FCDB_TEAMSIZE, teams, &fcdbtables[FCDB_TEDITTEAMS]);
    pointbase(fcdbtables[FCDB_TPLAYERS], FCDB_PLAYERS, FCDB_PLAYERSIZE, players,
              &fcdbtables[FCDB_TEDITPLAYERS]);
    return 1;
}

// The text lies in a static buffer that the next attach overwrites; copy it to keep it. It is
// empty when the last attach was not refused. 'image' may be null.
const char* FCDB_attachError(int* image)
{
    if (image)
        *image = attachimage;
    return attacherror;
}

void FCDB_detachImages()
{
    images = Images{};
    // Zeroed tables have no records and a count of 0, so searches in them miss and the lookups by
    // position give null. The edit tables keep their contents.
    for (int i = FCDB_TGROUPS; i <= FCDB_TPLAYERS; i++)
        fcdbtables[i] = FcdbTable{};
}

const uint8_t* FCDB_groupRecordAt(int index)
{
    const FcdbTable& t = fcdbtables[FCDB_TGROUPS];
    // The index is a position in the table, not an id. A negative one gives null, so the -1 of a
    // failed FCDB_findRecord can be passed straight in; the three text lookups below follow the
    // same rule.
    if (!images.main || index < 0 || (uint32_t)index >= t.count)
        return nullptr;
    // Four bytes cover only the head. That the items behind it also fit was established when the
    // image was attached.
    return entryat(images.main, images.mainSize, images.groupSection, (uint32_t)index, 4);
}

const char* FCDB_groupNameAt(int index)
{
    if (!images.teamText || index < 0 || (uint32_t)index >= fcdbtables[FCDB_TGROUPS].count)
        return nullptr;
    return (const char*)entryat(images.teamText, images.teamTextSize, images.groupNames, (uint32_t)index, 0);
}

const uint8_t* FCDB_teamTextAt(int index)
{
    if (!images.teamText || index < 0 || (uint32_t)index >= fcdbtables[FCDB_TTEAMS].count)
        return nullptr;
    return entryat(images.teamText, images.teamTextSize, images.teamTexts, (uint32_t)index, FCDB_TEAMTEXTSIZE);
}

const char* FCDB_surnameAt(int index)
{
    if (!images.playerText || index < 0 || (uint32_t)index >= fcdbtables[FCDB_TPLAYERS].count)
        return nullptr;
    return (const char*)entryat(images.playerText, images.playerTextSize, images.surnames, (uint32_t)index, 0);
}

// ---- Tables ----

uint32_t FCDB_init(int memoryClass, int editedTeams, int editedPlayers, int transfers, int teamSheets,
                   int groupList, int teamList, int playerList)
{
    // Storage in the first edit table marks the database as set up, so a second call reserves
    // nothing and returns 0. Otherwise the result is the number of bytes reserved.
    if (fcdbtables[FCDB_TEDITTEAMS].records)
        return 0;
    struct EditTable {
        uint32_t type, size, capacity;
    };
    // The rows must stay in the order of the table numbers, since row i sets up both
    // FCDB_TEDITTEAMS + i and FCDB_TUNDOFIRST + i.
    const EditTable edits[4] = {
        {FCDB_EDITTEAMS, FCDB_EDITTEAMSIZE, capacityor(editedTeams, FCDB_DEFEDITTEAMS)},
        {FCDB_EDITPLAYERS, FCDB_EDITPLAYERSIZE, capacityor(editedPlayers, FCDB_DEFEDITPLAYERS)},
        {FCDB_TRANSFERS, FCDB_TRANSFERSIZE, capacityor(transfers, FCDB_DEFTRANSFERS)},
        {FCDB_SHEETS, FCDB_SHEETSIZE, capacityor(teamSheets, FCDB_DEFSHEETS)},
    };
    uint32_t players = capacityor(playerList, FCDB_MINPLAYERLIST);
    // A smaller request is raised to FCDB_MINPLAYERLIST; the other capacities are taken as asked
    // for.
    if (players < (uint32_t)FCDB_MINPLAYERLIST)
        players = FCDB_MINPLAYERLIST;
    const uint32_t lists[3] = {capacityor(groupList, FCDB_DEFGROUPLIST), capacityor(teamList, FCDB_DEFTEAMLIST),
                               players};
    uint32_t total = 0;
    for (int i = 0; i < 4; i++) {
        FcdbTable& t = fcdbtables[FCDB_TEDITTEAMS + i];
        FcdbTable& u = fcdbtables[FCDB_TUNDOFIRST + i];
        const EditTable& s = edits[i];
        uint64_t bytes = (uint64_t)s.size * s.capacity;
        t = FcdbTable{s.type, 0, s.size, s.capacity, 0, 0, nullptr, &u, nullptr, nullptr, nullptr};
        u = FcdbTable{s.type, 0, s.size, s.capacity, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
        t.records = (uint8_t*)reserve("fcdb", bytes, memoryClass);
        u.records = (uint8_t*)reserve("fcdb", bytes, memoryClass);
        // Only the undo tables get flags, one byte for each record they can hold; insertion and
        // removal shift these bytes along with the records.
        u.flags = (uint8_t*)reserve("undo", s.capacity, memoryClass);
        // Two record blocks and the flag bytes: 4 records of 10 bytes would add 2 * 40 + 4 = 84.
        total += (uint32_t)(2 * bytes + s.capacity);
    }
    for (int i = 0; i < 3; i++) {
        FcdbTable& l = fcdbtables[FCDB_TGROUPLIST + i];
        // Ties the list to the base table of the same order (groups, teams, players), with two
        // bytes for each id. The lists have no undo copy.
        l = FcdbTable{FCDB_IDLIST, 0, 2, lists[i], 0, 0, nullptr, nullptr, nullptr, &fcdbtables[FCDB_TGROUPS + i],
                      nullptr};
        l.records = (uint8_t*)reserve("fcdb", 2ull * lists[i], memoryClass);
        total += 2 * lists[i];
    }
    return total;
}

void FCDB_free()
{
    for (int i = FCDB_TEDITTEAMS; i < FCDB_TABLECOUNT; i++) {
        FcdbTable& t = fcdbtables[i];
        if (t.readOnly)
            continue;
        if (t.records)
            ARENA_purgememadr(t.records);
        if (t.flags)
            ARENA_purgememadr(t.flags);
        // Emptying the slot also nulls its records pointer, which is what allows FCDB_init to run
        // again.
        t = FcdbTable{};
    }
    FCDB_detachImages();
}

void FCDB_clearEdits()
{
    // The range takes in the base tables as well, but FCDB_clearTable stops at a read-only table.
    // The id lists lie past the end and keep their ids.
    for (int i = 0; i < FCDB_TGROUPLIST; i++)
        FCDB_clearTable(&fcdbtables[i]);
}

void FCDB_clearTable(FcdbTable* table)
{
    // Follows the undo link, so the undo copy is emptied too and a later restore cannot bring the
    // records back. Only counts change; the record bytes stay until they are overwritten.
    for (FcdbTable* t = table; t && !t->readOnly; t = t->undo) {
        t->count = 0;
        t->savedCount = 0;
    }
}

const uint8_t* FCDB_recordAt(const FcdbTable* table, int index)
{
    if (!usable(table) || index < 0 || (uint32_t)index >= table->count)
        return nullptr;
    // Groups vary in length and are reached through offsets, so index times record size would give
    // an offset word. This works only for the attached group table itself; another table of that
    // type gets null.
    if (table->type == FCDB_GROUPS)
        return table == &fcdbtables[FCDB_TGROUPS] ? FCDB_groupRecordAt(index) : nullptr;
    return table->records + (size_t)index * table->recordSize;
}

uint8_t* FCDB_recordAt(FcdbTable* table, int index)
{
    // Writable access to a base table is refused here; its records lie in the caller's image.
    if (table && table->readOnly)
        return nullptr;
    return const_cast<uint8_t*>(FCDB_recordAt((const FcdbTable*)table, index));
}

namespace {

// Where a table type's records keep their key: bits of the little-endian
// 16-bit word at 'offset', shifted down and masked.
struct KeyField {
    uint32_t offset, shift, mask;
};

// Reading side of writekey(): the two must name the same bits. Every key ends within the 16-bit
// word, so one short read is enough even where writekey() updates a 32-bit one.
KeyField keyfield(uint32_t type)
{
    switch (type) {
    case FCDB_GROUPS:
        return {0, 0, 0xFFF};
    case FCDB_TEAMS:
    case FCDB_EDITTEAMS:
        return {0, 0, 0x7FF};
    case FCDB_SHEETS:
        return {60, 0, 0x7F};
    case FCDB_IDLIST:
        return {0, 0, 0xFFFF};
    case FCDB_STATS:
        return {4, 2, 0x3FFF};
    default:
        return {0, 0, 0x3FFF};
    }
}

uint32_t keyof(const KeyField& k, const uint8_t* r)
{
    // For statistics a word of 22 gives 22 >> 2 = 5; the two low bits are not part of the key.
    return (uint32_t)(fcdb_rd16(r + k.offset) >> k.shift) & k.mask;
}

// The first of 'count' ascending keys that is not smaller than 'key'.
template <class KeyAt> uint32_t lowerbound(uint32_t count, uint32_t key, KeyAt keyat)
{
    // Keys before lo are smaller than 'key', keys from hi on are not, and the loop ends where they
    // meet. For 8 in 3, 7, 9 it tries 7, then 9, and returns 2; when all keys are smaller it
    // returns 'count'.
    uint32_t lo = 0, hi = count;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (keyat(mid) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

uint32_t FCDB_recordKey(const FcdbTable* table, int index)
{
    const uint8_t* r = FCDB_recordAt(table, index);
    // The 0 for a missing record can also be a stored key, so it does not prove that the record is
    // absent.
    return r ? keyof(keyfield(table->type), r) : 0;
}

// Returns the position of the first record with the key, or -1. On a miss insertPos receives the
// place that keeps the order; on a hit it is 0 and means nothing. The keys must ascend, which an
// id list filled by FCDB_appendId or sorted by name need not do. The key is not masked, so one
// wider than its field is not found.
int FCDB_findRecord(const FcdbTable* table, uint32_t key, int* insertPos)
{
    if (insertPos)
        *insertPos = 0;
    if (!usable(table) || table->count == 0)
        return -1;
    uint32_t lo;
    if (table->type == FCDB_GROUPS) {
        // The groups' records lie in the image, found through their offsets.
        lo = lowerbound(table->count, key, [table](uint32_t i) { return FCDB_recordKey(table, (int)i); });
    } else {
        // Every lookup of a player, team or statistic searches here: the
        // table was checked above, so a step reads its key word directly.
        KeyField k = keyfield(table->type);
        const uint8_t* base = table->records;
        size_t size = table->recordSize;
        lo = lowerbound(table->count, key, [&](uint32_t i) { return keyof(k, base + i * size); });
    }
    // lo equals the count when every key is smaller, so the bound is tested before the record is
    // compared.
    if (lo < table->count && FCDB_recordKey(table, (int)lo) == key)
        return (int)lo;
    if (insertPos)
        *insertPos = (int)lo;
    return -1;
}

int FCDB_insertRecord(FcdbTable* table, uint32_t key)
{
    if (!usable(table) || table->readOnly)
        return -1;
    // Must come before the search. A team key of 0x805 is stored as 5; searched for unmasked, it
    // would be placed among the high keys and break the ascending order.
    key &= keymask(table->type);
    int pos = 0;
    int found = FCDB_findRecord(table, key, &pos);
    if (found >= 0) {
        // Other tables hold a key once, so an existing record is returned unchanged and the caller
        // cannot tell it from a new one. Transfers may repeat a player.
        if (table->type != FCDB_TRANSFERS)
            return found;
        pos = found;    // in front of the player's first entry
    }
    if (table->count >= table->capacity)
        return -1;
    uint32_t size = table->recordSize;
    uint8_t* at = table->records + (size_t)pos * size;
    // The capacity test above leaves room for the shift. The memset must stand between shift and
    // writekey(), since writekey() keeps the other bits and the slot still holds the bytes of the
    // record that moved up.
    memmove(at + size, at, (size_t)(table->count - pos) * size);
    memset(at, 0, size);
    writekey(table, at, key);
    if (table->flags) {
        memmove(table->flags + pos + 1, table->flags + pos, table->count - pos);
        table->flags[pos] = 0;
    }
    table->count++;
    return pos;
}

int FCDB_findOrInsert(FcdbTable* table, uint32_t key)
{
    // The key is masked as FCDB_insertRecord does it, so both look for the same record. For
    // transfers an existing entry is returned rather than a second one added. The result is -1
    // when the table is full, read-only or unusable.
    int i = FCDB_findRecord(table, key & (table ? keymask(table->type) : 0), nullptr);
    return i >= 0 ? i : FCDB_insertRecord(table, key);
}

namespace {

void removeat(FcdbTable* t, int index)
{
    uint32_t size = t->recordSize;
    uint8_t* at = t->records + (size_t)index * size;
    // With 5 records and index 1 the 3 behind it move down. The index must be valid, because for
    // one past the end the unsigned count of records to move would wrap.
    memmove(at, at + size, (size_t)(t->count - index - 1) * size);
    if (t->flags)
        memmove(t->flags + index, t->flags + index + 1, t->count - index - 1);
    t->count--;
}

} // namespace

int FCDB_removeRecord(FcdbTable* table, uint32_t key)
{
    if (!usable(table) || table->readOnly || table->count == 0)
        return 0;
    int index;
    if (table->type == FCDB_TRANSFERS) {
        // A player may have several transfers, so the key carries more than the player: the low 14
        // bits are the player id and the next 9 go to FCDB_findTransfer as a second value. Player
        // 100 with value 3 is 3 << 14 | 100 = 49252.
        index = FCDB_findTransfer(table, (int)(key & 0x3FFF), 1, (key >> 14) & 511);
    } else {
        index = FCDB_findRecord(table, key, nullptr);
    }
    if (index < 0)
        return 0;
    removeat(table, index);
    return 1;
}

int FCDB_deleteRecord(FcdbTable* table, uint32_t key)
{
    return FCDB_removeRecord(table, key);
}

int FCDB_freeSlots(const FcdbTable* table)
{
    return usable(table) ? (int)(table->capacity - table->count) : 0;
}

void FCDB_saveToUndo(FcdbTable* table)
{
    if (!usable(table) || table->readOnly)
        return;
    // The saved count is set even when the table has no undo copy. The copy itself is made only
    // when record sizes match and it has room for all records; its flag bytes are not touched.
    table->savedCount = table->count;
    FcdbTable* u = table->undo;
    if (u && u->records && u->recordSize == table->recordSize && table->count <= u->capacity) {
        memcpy(u->records, table->records, (size_t)table->count * table->recordSize);
        u->count = u->savedCount = table->count;
    }
}

void FCDB_restoreFromUndo(FcdbTable* table)
{
    if (!usable(table) || table->readOnly)
        return;
    FcdbTable* u = table->undo;
    // The undo copy starts out empty, so a restore before the first save sets the count to 0. The
    // table's savedCount stays as it is.
    if (u && u->records && u->recordSize == table->recordSize && u->count <= table->capacity) {
        memcpy(table->records, u->records, (size_t)u->count * table->recordSize);
        table->count = u->count;
    }
}

void* FCDB_snapshotTable(const FcdbTable* table)
{
    if (!usable(table))
        return nullptr;
    size_t bytes = (size_t)table->count * table->recordSize;
    // One block holds the table's descriptor followed by its records. The caller owns it and
    // normally hands it to FCDB_restoreSnapshot, which releases it.
    uint8_t* block = (uint8_t*)ARENA_reservememadr("list", (int32_t)(sizeof(FcdbTable) + bytes), 0);
    if (!block)
        return nullptr;
    memcpy(block, table, sizeof(FcdbTable));
    if (table->type == FCDB_GROUPS)
        return block;     // nothing of its own to keep
    memcpy(block + sizeof(FcdbTable), table->records, bytes);
    return block;
}

int FCDB_restoreSnapshot(void* snapshot, FcdbTable* table)
{
    if (!snapshot)
        return 0;
    FcdbTable kept;
    memcpy(&kept, snapshot, sizeof kept);
    // The records are copied only if they have the table's record size and fit its capacity. The
    // pointers in the kept descriptor are not used; the records are taken from behind it in the
    // block.
    int ok = usable(table) && !table->readOnly && kept.recordSize == table->recordSize &&
             kept.count <= table->capacity;
    if (ok) {
        memcpy(table->records, (uint8_t*)snapshot + sizeof(FcdbTable), (size_t)kept.count * kept.recordSize);
        table->count = kept.count;
    }
    // The block is released whether or not the restore succeeded, so a snapshot can be used once.
    ARENA_purgememadr(snapshot);
    return ok;
}

uint32_t FCDB_saveTable(int number, void* destination, uint32_t room)
{
    FcdbTable* t = FCDB_getTable(number);
    if (!usable(t) || t->readOnly || !destination)
        return 0;
    // Worked out in 64 bits and compared with the room before anything is written or saved. A
    // result of 0 means that nothing was stored.
    uint64_t bytes = 4 + (uint64_t)t->count * t->recordSize;
    if (bytes > room)
        return 0;
    // Saving a table also makes its present state the one that FCDB_restoreFromUndo returns to.
    FCDB_saveToUndo(t);
    uint8_t* d = (uint8_t*)destination;
    // The head word has the count in its low 24 bits and the table number in the top 8: table 3
    // with 5 records gives 0x03000005. The records follow it unchanged.
    fcdb_wr32(d, (t->count & 0xFFFFFF) | (uint32_t)number << 24);
    memcpy(d + 4, t->records, (size_t)t->count * t->recordSize);
    return (uint32_t)bytes;
}

uint32_t FCDB_loadTable(int number, const void* source, uint32_t size)
{
    FcdbTable* t = FCDB_getTable(number);
    if (!usable(t) || t->readOnly || !source || size < 4)
        return 0;
    const uint8_t* s = (const uint8_t*)source;
    uint32_t count = fcdb_rd32(s) & 0xFFFFFF;
    uint64_t bytes = 4 + (uint64_t)count * t->recordSize;
    // Both limits are tested before the copy, so a stream that is too long for the table or cut
    // short leaves the table as it was.
    if (count > t->capacity || bytes > size)
        return 0;
    memcpy(t->records, s + 4, (size_t)count * t->recordSize);
    t->count = t->savedCount = count;
    // The loaded records become the undo state too, so a restore goes back to the load and not to
    // what was there before it.
    FCDB_saveToUndo(t);
    return (uint32_t)bytes;
}

// ---- Id lists ----

int FCDB_appendId(FcdbTable* list, uint16_t id)
{
    // Ids are added at the end in the order given, with no search for duplicates; a full list
    // refuses with 0.
    if (!usable(list) || list->type != FCDB_IDLIST || list->count >= list->capacity)
        return 0;
    fcdb_wr16(list->records + 2 * (size_t)list->count, id);
    list->count++;
    return 1;
}

namespace {

// A walk of a group and its subgroups, depth first in item order, that
// never follows a group already on its path and gives up after a bounded
// number of steps, so a bad file cannot make it loop or explode.
constexpr int WALKDEPTH = 64;
// Each turn of the loop counts, whether it takes an item or leaves a group. The path test stops
// circles but not a subgroup that is reached again and again through different parents, and this
// limit bounds that case.
constexpr int WALKSTEPS = 1 << 16;

// Uses its own stack instead of recursion. If group 1 has subgroups 2 and 3, with teams 10 and 11
// in the first and 12 in the second, the output is 10, 11, 12. A team reached twice is written
// twice, and an unknown group gives 0.
int collect(int groupId, uint16_t* out, int capacity)
{
    struct Frame {
        const uint8_t* record;
        uint32_t next;
    };
    Frame stack[WALKDEPTH];
    uint16_t path[WALKDEPTH];
    int depth = 0, n = 0, steps = 0;
    int index = FCDB_findRecord(&fcdbtables[FCDB_TGROUPS], (uint32_t)groupId, nullptr);
    const uint8_t* g = FCDB_groupRecordAt(index);
    if (!g)
        return 0;
    stack[depth] = Frame{g, 0};
    // path[] runs beside stack[]: entry i is the id of the group in frame i, so the first 'depth'
    // entries are the groups now open.
    path[depth++] = (uint16_t)(fcdb_rd32(g) & 0xFFF);
    while (depth > 0 && steps++ < WALKSTEPS) {
        Frame& f = stack[depth - 1];
        uint32_t head = fcdb_rd32(f.record);
        uint32_t items = fcdb_bits(head, 26, 6);
        if (f.next >= items) {
            depth--;
            continue;
        }
        // The frame moves on before a subgroup is pushed, so the walk resumes with the following
        // item once that subgroup is done.
        uint16_t item = fcdb_rd16(f.record + 4 + 2 * f.next++);
        // Bit 24 of the head tells that the items are group ids; without it they are the ids to
        // collect. When the output is full, further ids are dropped and the walk runs on to its
        // end.
        if (!(head & (1u << 24))) {
            if (n < capacity)
                out[n++] = item;
            continue;
        }
        bool onpath = false;
        for (int i = 0; i < depth; i++)
            onpath = onpath || path[i] == item;
        const uint8_t* sub =
            FCDB_groupRecordAt(FCDB_findRecord(&fcdbtables[FCDB_TGROUPS], item, nullptr));
        // A group already open, one that is not in the table and one too deep for the stack are
        // passed over, and the walk goes on with the next item.
        if (onpath || !sub || depth >= WALKDEPTH)
            continue;
        stack[depth] = Frame{sub, 0};
        path[depth++] = item;
    }
    return n;
}

} // namespace

int FCDB_collectGroupTeams(int groupId, uint16_t* out, int capacity)
{
    return collect(groupId, out, capacity);
}

int FCDB_listGroupTeams(int groupId)
{
    FcdbTable* list = &fcdbtables[FCDB_TTEAMLIST];
    if (!usable(list))
        return 0;
    list->count = (uint32_t)collect(groupId, (uint16_t*)(void*)list->records, (int)list->capacity);
    return (int)list->count;
}

int FCDB_listTeamPlayers(int teamId)
{
    FcdbTable* list = &fcdbtables[FCDB_TPLAYERLIST];
    if (!usable(list))
        return 0;
    // Emptied before the team is looked up, so an unknown team leaves an empty list and not the
    // previous team's players. There is a single shared list, and each call replaces its contents.
    list->count = 0;
    TeamView v;
    if (!FCDB_getTeam(&v, teamId))
        return 0;
    for (int i = 0; i < v.squadCount; i++)
        FCDB_appendId(list, v.squad[i]);
    return (int)list->count;
}

uint8_t FCDB_foldChar(uint8_t c)
{
    if (c >= 'a' && c <= 'z')
        return (uint8_t)(c - 'a' + 'A');
    // Upper and lower case accented letters lie 32 apart, so one test folds both ranges to the
    // plain letter. Bytes that no test names come back unchanged; 0 is among them, so a folded
    // text still ends where it did.
    if ((c >= 192 && c <= 198) || (c >= 224 && c <= 230))
        return 'A';
    if (c == 199 || c == 231)
        return 'C';
    if ((c >= 200 && c <= 203) || (c >= 232 && c <= 235))
        return 'E';
    if ((c >= 204 && c <= 207) || (c >= 236 && c <= 239))
        return 'I';
    if (c == 209 || c == 241)
        return 'N';
    if (c == 140 || c == 148 || c == 153 || c == 156 || c == 208 || (c >= 210 && c <= 214) || c == 240 ||
        (c >= 242 && c <= 246))
        return 'O';
    if (c == 138 || c == 152 || c == 223)
        return 'S';
    if ((c >= 217 && c <= 220) || (c >= 249 && c <= 252))
        return 'U';
    if (c == 143 || c == 159 || c == 221 || c == 253)
        return 'Y';
    return c;
}

int FCDB_compareNames(const char* a, const char* b)
{
    // Compares folded bytes up to the first difference, so names that differ only in case or
    // accents are equal. There is no length limit: both texts must end in NUL. A name that is the
    // beginning of another sorts first, as its 0 is the smallest byte.
    uint8_t ca = FCDB_foldChar((uint8_t)a[0]), cb = FCDB_foldChar((uint8_t)b[0]);
    for (int i = 1; ca == cb; i++) {
        if (ca == 0)
            return 0;
        ca = (uint8_t)a[i];
        cb = (uint8_t)b[i];
    }
    return ca < cb ? -1 : 1;
}

namespace {

// The name of an id of the list: a pointer into the images when the text
// is there whole, else a bounded copy in 'buf' (33 bytes).
const char* nameof(const FcdbTable* list, uint16_t id, char* buf)
{
    // An empty text is the answer whenever no name is found, so callers need no null test.
    buf[0] = 0;
    const FcdbTable* src = list ? list->keySource : nullptr;
    if (!src)
        return buf;
    if (src->type == FCDB_TEAMS) {
        const FcdbTable* edits = &fcdbtables[FCDB_TEDITTEAMS];
        // An edited team takes precedence over the image's text. Its name field is bounded to 18
        // bytes, of which FCDB_copyText keeps at most 17 characters.
        if (const uint8_t* e = FCDB_recordAt(edits, FCDB_findRecord(edits, id, nullptr))) {
            FCDB_copyText(buf, (const char*)e + 16, 18);
            return buf;
        }
        if (const uint8_t* t = FCDB_teamTextAt(FCDB_findRecord(src, id, nullptr)))
            FCDB_copyText(buf, (const char*)t + 17, 32);
        return buf;
    }
    // Statistics are listed by player id, so their names come from the edited players first and
    // then from the surname texts. A surname is returned as a pointer into the image and holds
    // only while that image is attached.
    if (src->type == FCDB_PLAYERS || src->type == FCDB_STATS) {
        const FcdbTable* edits = &fcdbtables[FCDB_TEDITPLAYERS];
        if (const uint8_t* e = FCDB_recordAt(edits, FCDB_findRecord(edits, id, nullptr))) {
            FCDB_copyText(buf, (const char*)e + 16, 15);
            return buf;
        }
        const char* s = FCDB_surnameAt(FCDB_findRecord(&fcdbtables[FCDB_TPLAYERS], id, nullptr));
        return s ? s : buf;
    }
    if (src->type == FCDB_GROUPS) {
        const char* s = FCDB_groupNameAt(FCDB_findRecord(src, id, nullptr));
        return s ? s : buf;
    }
    return buf;
}

uint16_t idat(const FcdbTable* list, uint32_t i)
{
    return fcdb_rd16(list->records + 2 * (size_t)i);
}

void swapids(FcdbTable* list, uint32_t i, uint32_t j)
{
    uint16_t a = idat(list, i), b = idat(list, j);
    fcdb_wr16(list->records + 2 * (size_t)i, b);
    fcdb_wr16(list->records + 2 * (size_t)j, a);
}

// The quicksort over positions lo..hi with the middle element as pivot;
// it recurses into the smaller part so a bad order cannot run deep.
template <class Pivot, class Less, class Greater, class Swap>
void quicksort(int32_t lo, int32_t hi, Pivot pivotof, Less less, Greater greater, Swap swap)
{
    while (lo < hi) {
        // The pivot is kept as a value and not as a position, because the swaps below may move the
        // middle element.
        auto pivot = pivotof((lo + hi) / 2);
        int32_t i = lo, j = hi;
        while (i <= j) {
            // The tests against hi and lo keep both scans inside the range even if the comparisons
            // contradict each other.
            while (less(i, pivot) && i < hi)
                i++;
            while (greater(j, pivot) && j > lo)
                j--;
            if (i <= j) {
                swap(i, j);
                i++;
                j--;
            }
        }
        // The smaller part is at most half the range, so the recursion depth grows with the
        // logarithm of the length; the larger part is handled by the next turn of the loop.
        // Elements with equal keys may change places.
        if (j - lo < hi - i) {
            if (lo < j)
                quicksort(lo, j, pivotof, less, greater, swap);
            lo = i;
        } else {
            if (i < hi)
                quicksort(i, hi, pivotof, less, greater, swap);
            hi = j;
        }
    }
}

} // namespace

void FCDB_sortName(const FcdbTable* list, uint16_t id, char* out)
{
    char buf[33];
    const char* s = nameof(list, id, buf);
    // 'out' must have room for 33 bytes, since all of them are written: up to 32 characters and
    // zeros behind them.
    FCDB_copyText(out, s, 33);
    out[strnlen(s, 32)] = 0;
}

void FCDB_sortByName(FcdbTable* list)
{
    if (!usable(list) || list->type != FCDB_IDLIST || list->count < 2)
        return;
    // Each name is looked up once: a pointer per position, moved with its
    // id (names that are not whole in the images get a copy in the block).
    uint32_t n = list->count;
    // Each id needs a pointer and a 33-byte buffer: with 8-byte pointers that is 41 bytes, or
    // 41000 for 1000 ids.
    size_t bytes = (size_t)n * (sizeof(const char*) + 33);
    uint8_t* block = bytes <= 0x7FFFFFFF ? (uint8_t*)ARENA_reservememadr("sort", (int32_t)bytes, 0) : nullptr;
    if (block) {
        // The pointers come first because they need the block's alignment; the character buffers
        // behind them do not.
        const char** names = (const char**)(void*)block;
        char* copies = (char*)(block + (size_t)n * sizeof(const char*));
        for (uint32_t i = 0; i < n; i++) {
            char* buf = copies + 33 * (size_t)i;
            names[i] = nameof(list, idat(list, i), buf);
        }
        auto pivotof = [names](int32_t pos) { return names[pos]; };
        auto less = [names](int32_t pos, const char* p) { return FCDB_compareNames(names[pos], p) < 0; };
        auto greater = [names](int32_t pos, const char* p) { return FCDB_compareNames(names[pos], p) > 0; };
        // Ids and name pointers must move together, or a position would be compared under another
        // id's name.
        auto swap = [list, names](int32_t i, int32_t j) {
            swapids(list, (uint32_t)i, (uint32_t)j);
            const char* t = names[i];
            names[i] = names[j];
            names[j] = t;
        };
        quicksort(0, (int32_t)n - 1, pivotof, less, greater, swap);
        ARENA_purgememadr(block);
        return;
    }
    struct Name {
        char buf[33];
        const char* s;
    };
    auto pivotof = [list](int32_t pos) {
        Name nm;
        nm.s = nameof(list, idat(list, (uint32_t)pos), nm.buf);
        if (nm.s != nm.buf) {
            FCDB_copyText(nm.buf, nm.s, 33);
            nm.s = nm.buf;
        }
        return nm;
    };
    auto less = [list](int32_t pos, const Name& p) {
        char buf[33];
        return FCDB_compareNames(nameof(list, idat(list, (uint32_t)pos), buf), p.s) < 0;
    };
    auto greater = [list](int32_t pos, const Name& p) {
        char buf[33];
        return FCDB_compareNames(nameof(list, idat(list, (uint32_t)pos), buf), p.s) > 0;
    };
    // No name array exists on this path: the comparisons look names up from the ids, so moving the
    // ids is enough.
    auto swap = [list](int32_t i, int32_t j) { swapids(list, (uint32_t)i, (uint32_t)j); };
    quicksort(0, (int32_t)n - 1, pivotof, less, greater, swap);
}

// The sort is ascending, so a figure that should run from high to low is returned negated. A mode
// that the list's source does not know gives 0 for each id and thus no order.
int32_t FCDB_sortKey(const FcdbTable* list, uint16_t id, int mode)
{
    const FcdbTable* src = list ? list->keySource : nullptr;
    if (!src)
        return 0;
    if (src->type == FCDB_PLAYERS) {
        PlayerView v;
        if (mode == 6)
            return id;
        if ((mode == 1 || mode == 2) && FCDB_getPlayer(&v, id))
            return mode == 1 ? v.position : -(int32_t)v.codeQ;
        return 0;
    }
    if (src->type == FCDB_TEAMS) {
        if (mode == 5)
            return id;
        if (mode != 7 && mode != 8)
            return 0;
        // This refills the shared player list for the team in question, so sorting a team list by
        // mode 7 or 8 destroys whatever the player list held.
        int n = FCDB_listTeamPlayers(id);
        const FcdbTable* players = &fcdbtables[FCDB_TPLAYERLIST];
        int32_t sum = 0;
        for (int i = 0; i < n; i++) {
            PlayerStatsView s;
            FCDB_getPlayerStats(&s, idat(players, (uint32_t)i));
            sum += mode == 7 ? s.count : s.discipline;
        }
        return sum;
    }
    if (src->type == FCDB_STATS) {
        PlayerStatsView s;
        if (mode == 6)
            return id;
        if (mode != 3 && mode != 4)
            return 0;
        FCDB_getPlayerStats(&s, id);
        // Counts of 12 and 3 become -12 and -3, which puts the 12 first.
        return mode == 3 ? -(int32_t)s.count : -(int32_t)s.discipline;
    }
    return 0;
}

void FCDB_sortList(FcdbTable* list, int mode)
{
    if (mode == 0) {
        FCDB_sortByName(list);
        return;
    }
    if (!usable(list) || list->type != FCDB_IDLIST || list->count < 2)
        return;
    // The key is worked out anew at each comparison. That is cheap for ids, but modes 7 and 8 on a
    // team list go through a whole squad each time.
    auto key = [list, mode](int32_t pos) { return FCDB_sortKey(list, idat(list, (uint32_t)pos), mode); };
    auto less = [key](int32_t pos, int32_t p) { return key(pos) < p; };
    auto greater = [key](int32_t pos, int32_t p) { return key(pos) > p; };
    auto swap = [list](int32_t i, int32_t j) { swapids(list, (uint32_t)i, (uint32_t)j); };
    quicksort(0, (int32_t)list->count - 1, key, less, greater, swap);
}

void FCDB_sortPlayerList(int mode)
{
    FcdbTable* list = &fcdbtables[FCDB_TPLAYERLIST];
    // Modes 3 and 4 are answered only for a statistics source, hence the switch. The source stays
    // set after the sort, and FCDB_sortName uses it later; names resolve to the same players
    // either way.
    list->keySource = (mode == 3 || mode == 4 || mode == 5) ? &fcdbstatstable : &fcdbtables[FCDB_TPLAYERS];
    FCDB_sortList(list, mode);
}

int FCDB_getGroup(GroupView* view, int groupId)
{
    int index = FCDB_findRecord(&fcdbtables[FCDB_TGROUPS], (uint32_t)groupId, nullptr);
    const uint8_t* g = FCDB_groupRecordAt(index);
    // Without a view the call just tells whether the group exists.
    if (!g || !view)
        return g ? 1 : 0;
    uint32_t head = fcdb_rd32(g);
    *view = GroupView{};
    const char* name = FCDB_groupNameAt(index);
    if (name)
        FCDB_copyText(view->name, name, 32);
    // The head word is used up completely: 12 bits of id, 12 of word, one each for subgroups and
    // flag, and 6 of count, 32 in all. The count can thus reach 63, and that many 16-bit items may
    // follow the head.
    view->id = (uint16_t)(head & 0xFFF);
    view->word = (uint16_t)fcdb_bits(head, 12, 12);
    view->subgroups = (uint8_t)fcdb_bits(head, 24, 1);
    view->flag = (uint8_t)fcdb_bits(head, 25, 1);
    view->count = (uint8_t)fcdb_bits(head, 26, 6);
    for (int i = 0; i < view->count; i++)
        view->items[i] = fcdb_rd16(g + 4 + 2 * i);
    return 1;
}

int FCDB_indexOfId(uint16_t id, int count, const uint16_t* ids)
{
    // A null array or a count of zero or less ends the loop at once and gives -1.
    for (int i = 0; ids && i < count; i++)
        if (ids[i] == id)
            return i;
    return -1;
}

void FCDB_copyText(char* destination, const char* source, int n)
{
    // With a null source the destination is not touched, so a caller that needs an empty text must
    // clear it beforehand.
    if (!destination || !source || n <= 0)
        return;
    // Bounded by the source's own end: the fields it comes from may be
    // shorter than n.
    size_t len = strnlen(source, (size_t)n);
    memcpy(destination, source, len);
    // All n bytes are written, so nothing old remains behind a short text. The last byte is forced
    // to 0, which leaves room for n - 1 characters: "Smith" with n 5 becomes "Smit".
    memset(destination + len, 0, (size_t)n - len);
    destination[n - 1] = 0;
}
