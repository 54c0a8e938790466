// The football database's sorted record tables.
//
// Three read-only base tables (groups, teams, players) lie in place inside
// three loaded database images; editable overlay tables hold the user's
// edited teams and players, transfers and packed team sheets, each with an
// undo copy; three id lists hold ids picked from the base tables for
// sorting and listing.  The images are never written: their 32-bit
// offsets are resolved through FCDB_resolve against the image's size.
//
//     FCDB_init(0, 0, 0, 0, 0, 0, 0, 7000);
//     FCDB_clearEdits();
//     if (!FCDB_attachImages(main, mainSize, teams, teamsSize, players, playersSize))
//         ... FCDB_attachError() says which image and why ...
#pragma once
#include <cstddef>
#include <cstdint>

// Table types.
enum : uint32_t {
    FCDB_GROUPS = 0,
    FCDB_TEAMS = 1,
    FCDB_PLAYERS = 2,
    FCDB_EDITTEAMS = 3,
    FCDB_EDITPLAYERS = 4,
    FCDB_TRANSFERS = 5,
    FCDB_SHEETS = 6,
    FCDB_IDLIST = 7,
    FCDB_STATS = 8,
};

// Table numbers: the numbered descriptors, also the numbers of the table
// stream.  7-10 are the undo copies of 3-6.
enum : int {
    FCDB_TGROUPS = 0,
    FCDB_TTEAMS = 1,
    FCDB_TPLAYERS = 2,
    FCDB_TEDITTEAMS = 3,
    FCDB_TEDITPLAYERS = 4,
    FCDB_TTRANSFERS = 5,
    FCDB_TSHEETS = 6,
    FCDB_TUNDOFIRST = 7,
    FCDB_TGROUPLIST = 11,
    FCDB_TTEAMLIST = 12,
    FCDB_TPLAYERLIST = 13,
    FCDB_TABLECOUNT = 14,
};

// Record sizes of the stored records.
constexpr uint32_t FCDB_TEAMSIZE = 60;
constexpr uint32_t FCDB_PLAYERSIZE = 24;
constexpr uint32_t FCDB_EDITTEAMSIZE = 36;
constexpr uint32_t FCDB_EDITPLAYERSIZE = 32;
constexpr uint32_t FCDB_TRANSFERSIZE = 4;
constexpr uint32_t FCDB_SHEETSIZE = 64;
constexpr uint32_t FCDB_STATSSIZE = 10;
constexpr uint32_t FCDB_TEAMTEXTSIZE = 49;      // short code 6, short name 11, name 32

// Default capacities.
constexpr int FCDB_DEFEDITTEAMS = 4;
constexpr int FCDB_DEFEDITPLAYERS = 72;
constexpr int FCDB_DEFTRANSFERS = 36;
constexpr int FCDB_DEFSHEETS = 24;
constexpr int FCDB_DEFGROUPLIST = 106;
constexpr int FCDB_DEFTEAMLIST = 362;
constexpr int FCDB_MINPLAYERLIST = 6050;

// A group's items: 6 bits of count.
constexpr int FCDB_GROUPITEMS = 63;
// Squad ids held by one team record (the count field has 5 bits).
constexpr int FCDB_RECORDSQUAD = 18;

struct FcdbTable {
    uint32_t type;
    uint32_t readOnly;
    uint32_t recordSize;
    uint32_t capacity;
    uint32_t count;
    uint32_t savedCount;     // the count at the last snapshot into the undo copy
    uint8_t* flags;          // one byte a record; undo copies only
    FcdbTable* undo;
    FcdbTable* overlay;      // teams -> edited teams, players -> edited players
    FcdbTable* keySource;    // id lists: the table whose records the ids name
    uint8_t* records;        // groups: the u32 offsets of the group section
};

extern FcdbTable fcdbtables[FCDB_TABLECOUNT];
// The competition's player statistics table (no table number).
extern FcdbTable fcdbstatstable;

FcdbTable* FCDB_getTable(int number);

// ---- Images ----

// Which image an attach refused.
enum : int { FCDB_IMAGEMAIN = 0, FCDB_IMAGETEAMTEXT = 1, FCDB_IMAGEPLAYERTEXT = 2 };

// base + offset when [offset, offset + length) lies inside size bytes, else
// null.
const uint8_t* FCDB_resolve(const void* base, uint32_t size, uint64_t offset, uint64_t length);

// Checks the three images and points the base tables at them; 1 when
// attached, 0 when an image is refused (nothing changes then).  The images
// must stay loaded while attached.  Attaching again (a different team-text
// image) changes nothing in the images.
int FCDB_attachImages(const void* main, uint32_t mainSize, const void* teamText, uint32_t teamTextSize,
                      const void* playerText, uint32_t playerTextSize);
// Why the last attach was refused ("" after a successful one); which image.
const char* FCDB_attachError(int* image = nullptr);
// Forgets the images: the base tables become empty.
void FCDB_detachImages();

// Records of the base tables by index (null outside the table).
const uint8_t* FCDB_groupRecordAt(int index);     // u32 header, then u16 items
const char* FCDB_groupNameAt(int index);           // NUL-terminated
const uint8_t* FCDB_teamTextAt(int index);         // FCDB_TEAMTEXTSIZE bytes
const char* FCDB_surnameAt(int index);             // NUL-terminated

// ---- Tables ----

// Bytes reserved, or 0 when the tables exist already.  Capacity 0 takes
// the default; the player list takes at least FCDB_MINPLAYERLIST.
uint32_t FCDB_init(int memoryClass, int editedTeams, int editedPlayers, int transfers, int teamSheets,
                   int groupList, int teamList, int playerList);
// Frees every editable table and forgets the images.
void FCDB_free();
// Empties every numbered table but the id lists.
void FCDB_clearEdits();
// Count and saved count 0 along the undo chain, stopping at a read-only table.
void FCDB_clearTable(FcdbTable* table);

// The sort key of record 'index'.
uint32_t FCDB_recordKey(const FcdbTable* table, int index);
uint8_t* FCDB_recordAt(FcdbTable* table, int index);
const uint8_t* FCDB_recordAt(const FcdbTable* table, int index);

// Index of the record with the key, or -1; insertPos receives 0, and for a
// missing key the number of records with a smaller key.
int FCDB_findRecord(const FcdbTable* table, uint32_t key, int* insertPos);
// Index of a new zeroed record for the key (the existing one when the key
// is there, except on the transfer table); -1 when read-only or full.
int FCDB_insertRecord(FcdbTable* table, uint32_t key);
int FCDB_findOrInsert(FcdbTable* table, uint32_t key);
// 1 when a record was removed.  On the transfer table the key is the
// player id with the database-team index in bits 14-22.
int FCDB_removeRecord(FcdbTable* table, uint32_t key);
int FCDB_deleteRecord(FcdbTable* table, uint32_t key);
int FCDB_freeSlots(const FcdbTable* table);

void FCDB_saveToUndo(FcdbTable* table);
void FCDB_restoreFromUndo(FcdbTable* table);
// A block (tag "list") with the descriptor and its records; restoring
// copies them back, frees the block and returns 1 (0 for a snapshot that
// does not fit the table; the block is freed all the same).
void* FCDB_snapshotTable(const FcdbTable* table);
int FCDB_restoreSnapshot(void* snapshot, FcdbTable* table);

// Table streams: a u32 header (count in bits 0-23, table number in bits
// 24-29), then the records.  Saving writes nothing and gives 0 when the
// stream does not fit 'room' bytes or the table is read-only; loading takes
// at most 'size' bytes and gives 0, the table untouched, for a count above
// the capacity or past the end.
uint32_t FCDB_saveTable(int number, void* destination, uint32_t room);
uint32_t FCDB_loadTable(int number, const void* source, uint32_t size);

// ---- Id lists ----

// 1 when appended, 0 when the list is full.
int FCDB_appendId(FcdbTable* list, uint16_t id);
// Mode 0 sorts by name, any other by that mode's key.
void FCDB_sortList(FcdbTable* list, int mode);
void FCDB_sortByName(FcdbTable* list);
int32_t FCDB_sortKey(const FcdbTable* list, uint16_t id, int mode);
// The name an id of the list sorts by, into 'out' (33 bytes).
void FCDB_sortName(const FcdbTable* list, uint16_t id, char* out);
// Names compare as unsigned bytes after folding their first characters.
uint8_t FCDB_foldChar(uint8_t c);
int FCDB_compareNames(const char* a, const char* b);

// Fill the team (player) id list; the number of ids in it.
int FCDB_listGroupTeams(int groupId);
int FCDB_listTeamPlayers(int teamId);
// The teams of a group and its subgroups in item order into 'out' (at most
// 'capacity'); a subgroup already on the walk's path is not entered again.
int FCDB_collectGroupTeams(int groupId, uint16_t* out, int capacity);
void FCDB_sortPlayerList(int mode);

struct GroupView {
    char name[32];
    uint16_t id;
    uint16_t word;
    uint8_t subgroups;
    uint8_t flag;
    uint8_t count;
    uint16_t items[FCDB_GROUPITEMS];
};

int FCDB_getGroup(GroupView* view, int groupId);
int FCDB_indexOfId(uint16_t id, int count, const uint16_t* ids);
// Copies n bytes and zeroes the last byte of the field.
void FCDB_copyText(char* destination, const char* source, int n);

// Little-endian fields of stored records.
inline uint32_t fcdb_rd32(const uint8_t* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
inline uint16_t fcdb_rd16(const uint8_t* p)
{
    return (uint16_t)(p[0] | p[1] << 8);
}
inline void fcdb_wr32(uint8_t* p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}
inline void fcdb_wr16(uint8_t* p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
inline uint32_t fcdb_bits(uint32_t word, int first, int count)
{
    return (word >> first) & ((1u << count) - 1);
}
inline uint32_t fcdb_setbits(uint32_t word, int first, int count, uint32_t value)
{
    uint32_t mask = ((1u << count) - 1) << first;
    return (word & ~mask) | ((value << first) & mask);
}
