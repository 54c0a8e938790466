// The save file: reading with its checks, the default image, writing
// through a temporary file, the copies, autosave and restoring.
#include "database/loadsave.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "Frontend/fedialog.h"
#include "Frontend/fesettings.h"
#include "Frontend/festate.h"
#include "Frontend/loadsave.h"
#include "cmn/crc16.h"
#include "database/fcdb.h"
#include "database/fclg.h"
#include "database/season.h"
#include "database/tourncompact.h"
#include "database/tourncustom.h"
#include "platform/file.h"
#include "platform/hostfs.h"
#include "platform/path.h"
#include "system/arena.h"
#include "system/gamefile.h"

// Keeps one save image in memory and carries it between the disk, the database tables and the
// running game. Each read passes through readcopy and its checks; when the main file fails them, a
// default image takes its place. Each write passes through writecopy, which renews the checksum.
// LOADSAVE_readSaveFile must run before autosave or the restore functions, since these work on the
// static image. The outcome of the last read or write stays in the shared status.
void (*loadsavebeforerename)();

namespace {

// The working image, owned here: null until LOADSAVE_readSaveFile sets it and again after
// LOADSAVE_freeImage. Copies read from the import folder or a floppy belong to their callers.
SaveImage* image;
int status;
// Filled by LOADSAVE_scanCustomTeams together with customcount; the getters answer from this last
// scan, not from the table.
uint32_t customused[4];
uint8_t customcount;

constexpr char NOTICE[] =
    "Kesto save file. This file holds your saved seasons, your saved custom cups, your custom teams with "
    "their players and team sheets, your users' records and trophies, and the match settings you chose last. "
    "It is written whole and checked on each start; a damaged or edited copy is set aside and a new one is "
    "made in its place. Keep copies with Export, or on a floppy, and bring them back through the import folder.";
static_assert(sizeof NOTICE == SAVE_NOTICESIZE, "the notice is 412 characters");

// The custom teams have the ids 81..84, and index k in this code stands for id 81 + k.
constexpr int CUSTOMFIRST = 81;
constexpr int CUSTOMTEAMS = 4;

const char* text(int id)
{
    const char* s = FCLG_getString(id);
    return s ? s : "";
}

// The team id field of a packed sheet: bits 0-6 of its last word.
int sheetteam(const PackedTeamSheet& p)
{
    return p.bytes[60] & 0x7F;
}

// Sets the team id to 0, which ends the list of custom sheets, and keeps bit 7, which is not part
// of the id. A byte 0xD1 holds team 81 and becomes 0x80.
void clearsheetteam(PackedTeamSheet& p)
{
    p.bytes[60] &= 0x80;
}

bool terminated(const char* s, size_t n)
{
    return memchr(s, 0, n) != nullptr;
}

template <size_t N>
bool terminated(const char (&s)[N])
{
    return terminated(s, N);
}

// Names kept as byte arrays do not match the char template, so they need this overload.
template <size_t N>
bool terminated(const uint8_t (&s)[N])
{
    return memchr(s, 0, N) != nullptr;
}

// The fallback lets a save be checked when the table does not exist or has no capacity yet.
uint32_t capacityof(int number, uint32_t fallback)
{
    const FcdbTable* t = FCDB_getTable(number);
    return t && t->capacity ? t->capacity : fallback;
}

// A table stream of 'count' records at 'at' lies inside 'room' bytes and
// names its table and count.
bool streamfits(const uint8_t* at, uint64_t room, int number, uint32_t count, uint32_t recordSize)
{
    // The header takes four bytes, so it may be read only when the room holds them.
    if (room < 4)
        return false;
    uint32_t header = fcdb_rd32(at);
    // Bits 0-23 of the header hold the count and bits 24-29 the table number: 3 records of table 5
    // start with 0x05000003. With 10-byte records that stream needs 34 bytes. The product is taken
    // in 64 bits so that a large count cannot wrap and seem to fit.
    return (header & 0xFFFFFF) == count && ((header >> 24) & 63) == (uint32_t)number &&
           4 + (uint64_t)count * recordSize <= room;
}

bool compactok(const CompactCompetition& c)
{
    switch (c.kind) {
    case 4:
    case 6:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
        break;
    default:
        return false;
    }
    // The kind is stored twice and both must agree. The counts are held to the limits of their
    // arrays here, before a rebuild goes by them.
    if (c.setup.kind != c.kind || c.storedCount > TOURN_STOREDMAX || c.outcomesUsed > TOURN_OUTCOMEMAX ||
        c.setup.userCount < 1 || c.setup.userCount > TOURN_USERTEAMS || c.pendingRedraws > TOURN_REDRAWMAX)
        return false;
    if (c.kind == 21 || c.kind == 22) {
        // Checked on a copy, since the image is const and a league's group setting is changed for
        // the test.
        uint8_t s[8];
        memcpy(s, c.setup.customSettings, sizeof s);
        // A league is checked with one group whatever its stored group setting says, so that byte
        // cannot make a league fail.
        if (s[CUSTOM_FORMAT] == CUSTOMFORMAT_LEAGUE)
            s[CUSTOM_GROUPS] = 1;
        if (!TOURN_checkCustomCup(s))
            return false;
    }
    return true;
}

bool stateok(const CompetitionStateBlock& st)
{
    if (st.saveSlot > 1 || st.gainsCount > TOURN_GAINSMAX || st.fixtureEntryCount > TOURN_FIXTUREENTRIES ||
        st.userCount > TOURN_SEASONUSERS || !terminated(st.name))
        return false;
    const uint32_t area = TOURN_DATAAREA;
    // The sheet and transfer offsets may equal the area size, which leaves no room and passes only
    // with a count of 0. Refusing larger ones keeps the subtractions below from wrapping.
    if (st.statsOffset >= area || st.sheetOffset > area || st.transferOffset > area)
        return false;
    // A count of 0 means that no stream is looked at. Otherwise the count must fit the live table
    // as well as the data area.
    if (st.sheetCount && (st.sheetCount > capacityof(FCDB_TSHEETS, FCDB_DEFSHEETS) ||
                          !streamfits(st.data + st.sheetOffset, area - st.sheetOffset, FCDB_TSHEETS, st.sheetCount,
                                      FCDB_SHEETSIZE)))
        return false;
    if (st.transferCount &&
        (st.transferCount > capacityof(FCDB_TTRANSFERS, FCDB_DEFTRANSFERS) ||
         !streamfits(st.data + st.transferOffset, area - st.transferOffset, FCDB_TTRANSFERS, st.transferCount,
                     FCDB_TRANSFERSIZE)))
        return false;
    return true;
}

// Only the strings are checked, as a missing terminator would let a reader run past the field; the
// numbers are taken as they are.
bool profileok(const UserProfile& p)
{
    return terminated(p.name) && terminated(p.fastestSurname) && terminated(p.fastestTeam) &&
           terminated(p.longestSurname) && terminated(p.longestTeam) && terminated(p.bestHomeTeam) &&
           terminated(p.bestAwayTeam);
}

// Reads a copy of the save file into a new arena block: its status, and
// the block when the file was loaded (even a bad one, for the caller to
// free).
int readcopy(const std::string& winpath, bool high, SaveImage** out)
{
    *out = nullptr;
    std::string host = plat::hostpath(winpath);
    if (host.empty() || plat::host_kind(host, true) != plat::HOST_FILE)
        return SAVE_MISSING;
    // The size is compared before loading, so a file of the wrong length takes no arena block.
    if (FILE_Size(winpath.c_str()) != SAVE_SIZE)
        return SAVE_BADSIZE;
    uint32_t size = 0;
    auto* data = (SaveImage*)FILE_LoadSized(winpath.c_str(), high ? FILE_HIGH : 16, &size);
    if (!data)
        return SAVE_MISSING;
    *out = data;
    // The file changed size between the two looks.
    if (size != SAVE_SIZE)
        return SAVE_BADSIZE;
    // The checksum comes first, and the contents are examined only when it matches. Either failure
    // gives the same status, and it hides a wrong format or version, which are compared later.
    if (LOADSAVE_checksum(data) != data->crc || !LOADSAVE_checkImage(data))
        return SAVE_BADCRC;
    if (data->format != SAVE_FORMAT)
        return SAVE_BADFORMAT;
    if (data->version != SAVE_VERSION)
        return SAVE_BADVERSION;
    return SAVE_OK;
}

// The whole image through a temporary file beside the target, flushed and
// renamed over it, so a failed or killed write leaves the old file whole.
bool writecopy(const std::string& winpath, SaveImage* img)
{
    // Must follow the last change to the image, or readcopy would refuse the file on the next
    // read.
    img->crc = LOADSAVE_checksum(img);
    std::string temp = winpath + ".tmp";
    int fd = plat::hcreate(temp, false, true, plat::DISP_CREATE_ALWAYS);
    if (fd < 0)
        return false;
    // A short write, as on a full disk, counts as a failure.
    bool ok = plat::hwrite(fd, img, SAVE_SIZE) == (int64_t)SAVE_SIZE;
    // The close stands before ok in the expression so that it runs even after a failed write; its
    // own failure also stops the rename.
    ok = plat::hclose(fd) && ok;
    // The hook runs at the moment when the temporary file is complete and the old target still
    // stands.
    if (ok && loadsavebeforerename)
        loadsavebeforerename();
    ok = ok && plat::hrename(temp, winpath);
    // Reached with the target unreplaced, so only the temporary file is removed.
    if (!ok)
        plat::hdelete(temp);
    return ok;
}

// The folder exists afterwards (made under that name when missing).
bool ensurefolder(const char* winname)
{
    std::string host = plat::hostpath(winname);
    if (host.empty())
        return false;
    return plat::host_kind(host, true) == plat::HOST_FOLDER || plat::host_makefolder(host);
}

// The profiles and the remembered settings into the image.
void storerun(SaveImage* img)
{
    // A user without a profile in the running game leaves the image's entry as it was.
    for (int k = 0; k < PROFILE_USERS; k++)
        if (const UserProfile* p = FE_getUserProfile(0, k))
            img->profiles[k] = *p;
    FE_initMatchSettings();
    memcpy(img->friendlySettings, FE_modeSettings(MODESET_FRIENDLY)->bytes, sizeof img->friendlySettings);
    // Only the options set is stored for competitions; loadrun copies it back into the season,
    // custom cup and options sets.
    memcpy(img->competitionSettings, FE_modeSettings(MODESET_OPTIONS)->bytes, sizeof img->competitionSettings);
}

// The image's profiles and settings into the running game.
void loadrun(const SaveImage* img)
{
    for (int k = 0; k < PROFILE_USERS; k++)
        if (UserProfile* p = FE_getUserProfile(0, k))
            *p = img->profiles[k];
    FE_initMatchSettings();
    memcpy(FE_modeSettings(MODESET_FRIENDLY)->bytes, img->friendlySettings, sizeof img->friendlySettings);
    for (int which : {MODESET_SEASON, MODESET_CUSTOMCUP, MODESET_OPTIONS})
        memcpy(FE_modeSettings(which)->bytes, img->competitionSettings, sizeof img->competitionSettings);
    // Comes last, once all four sets hold the image's bytes.
    FE_applyMatchSettings();
}

// The season's user teams from a rebuilt competition, with the user
// numbers the state block keeps; appended to 'users' when not there.
void adduserteams(const Competition* r, SeasonUsers* users)
{
    const CompetitionBody& b = r->body;
    // The user numbers come from the global state block, so the caller must have copied the slot's
    // state there before this runs.
    const CompetitionStateBlock& st = tournstate;
    for (int i = 0; i < b.userCount && i < TOURN_USERTEAMS && users->count < TOURN_SEASONUSERS; i++) {
        uint16_t team = b.userTeams[i];
        // A season calls this for the league and again for the cup, so a team in both must not be
        // listed twice.
        bool known = false;
        for (int k = 0; k < users->count; k++)
            known = known || users->ids[k] == team;
        if (known)
            continue;
        // Stays 0 when the state block does not list the team.
        uint8_t number = 0;
        for (int k = 0; k < st.userCount && k < TOURN_SEASONUSERS; k++)
            if (st.userIds[k] == team)
                number = st.userNumbers[k];
        users->ids[users->count] = team;
        users->numbers[users->count] = number;
        users->count++;
    }
}

} // namespace

// ---- The image ----

const char* LOADSAVE_notice()
{
    return NOTICE;
}

uint32_t LOADSAVE_checksum(const SaveImage* img)
{
    return crc16(img, SAVE_CRCBYTES);
}

int LOADSAVE_checkImage(const SaveImage* img)
{
    // The counts are bounded even before their streams are examined, because readers go by the
    // counts.
    if (img->editTeamCount > FCDB_DEFEDITTEAMS || img->editPlayerCount > FCDB_DEFEDITPLAYERS)
        return 0;
    if (img->editTeamCount && !streamfits(img->editTeams, sizeof img->editTeams, FCDB_TEDITTEAMS,
                                          img->editTeamCount, FCDB_EDITTEAMSIZE))
        return 0;
    if (img->editPlayerCount && !streamfits(img->editPlayers, sizeof img->editPlayers, FCDB_TEDITPLAYERS,
                                            img->editPlayerCount, FCDB_EDITPLAYERSIZE))
        return 0;
    // The custom sheets must have rising ids within 81..84 and end at the first id 0. The ids 81,
    // 83, 0 pass; 83, 81 fails, and so does a repeated id.
    int last = 0;
    for (int k = 0; k < CUSTOMTEAMS; k++) {
        int id = sheetteam(img->customSheets[k]);
        if (!id)
            break;
        if (id < CUSTOMFIRST || id >= CUSTOMFIRST + CUSTOMTEAMS || id <= last)
            return 0;
        last = id;
    }
    // An unused slot is not examined further, since its contents may be filler or the remains of a
    // deleted game.
    for (const SeasonSlot& s : img->seasons) {
        if (s.inUse > 1)
            return 0;
        if (s.inUse && !(compactok(s.league) && compactok(s.cup) && stateok(s.state)))
            return 0;
    }
    for (const CupSlot& s : img->cups) {
        if (s.inUse > 1)
            return 0;
        if (s.inUse && !(compactok(s.cup) && stateok(s.state)))
            return 0;
    }
    for (const UserProfile& p : img->profiles)
        if (!profileok(p))
            return 0;
    return 1;
}

void LOADSAVE_defaultImage(SaveImage* img, int clearEdits)
{
    // Filler for whatever is not set below; the flags, counts and ids that tell a reader to skip
    // it have to be set afterwards.
    memset(img, 0xB5, sizeof *img);
    for (SeasonSlot& s : img->seasons) {
        s.inUse = 0;
        s.state.name[0] = 0;
    }
    for (CupSlot& s : img->cups) {
        s.inUse = 0;
        s.state.name[0] = 0;
    }
    // Ends the sheet list at once. The filler 0xB5 would read as team 53, which
    // LOADSAVE_checkImage refuses.
    clearsheetteam(img->customSheets[0]);
    img->editTeamCount = img->editPlayerCount = 0;
    memset(img->profiles, 0, sizeof img->profiles);
    FE_initMatchSettings();
    memcpy(img->friendlySettings, FE_modeSettings(MODESET_FRIENDLY)->bytes, sizeof img->friendlySettings);
    memcpy(img->competitionSettings, FE_modeSettings(MODESET_OPTIONS)->bytes, sizeof img->competitionSettings);
    // Asked for when the default becomes the working image; the import default passes 0, so it
    // leaves the live edits alone.
    if (clearEdits) {
        FCDB_clearTable(FCDB_getTable(FCDB_TEDITPLAYERS));
        FCDB_clearTable(FCDB_getTable(FCDB_TEDITTEAMS));
    }
    // Turns the part before the seasons from filler to zero. Header values set above this line
    // would be lost, so they follow it.
    memset(img, 0, offsetof(SaveImage, seasons));
    img->format = SAVE_FORMAT;
    img->version = SAVE_VERSION;
    img->seasonStates[0] = img->seasonStates[1] = SAVESLOT_NEW;
    img->cupStates[0] = img->cupStates[1] = SAVESLOT_NEW;
    img->readFlag = 1;
}

SaveImage* LOADSAVE_readSaveFile()
{
    // A second call does not go to disk: it renews the notice and returns the same image, with
    // changes made since the first read.
    if (image) {
        memcpy(image->notice, NOTICE, sizeof image->notice);
        return image;
    }
    SaveImage* loaded = nullptr;
    // A failure stays in status even though a default image is then returned, so the caller can
    // still learn why the file was not used.
    status = readcopy(SAVE_FILE, true, &loaded);
    if (status == SAVE_OK) {
        image = loaded;
    } else {
        if (loaded)
            ARENA_free(loaded);
        image = (SaveImage*)ARENA_allochigh(SAVE_SIZE);
        if (!image)
            return nullptr;
        LOADSAVE_defaultImage(image, 1);
    }
    // Custom sheets, profiles and settings go into the running game here; the edited teams and
    // players need a separate LOADSAVE_loadEdits.
    LOADSAVE_restoreCustomSheets(image);
    loadrun(image);
    image->readFlag = 1;
    // Brings the state of each occupied slot into line with its inUse flag; an empty slot keeps
    // the state it was stored with.
    for (int s = 0; s < 2; s++) {
        if (image->seasons[s].inUse)
            image->seasonStates[s] = SAVESLOT_USED;
        if (image->cups[s].inUse)
            image->cupStates[s] = SAVESLOT_USED;
    }
    memcpy(image->notice, NOTICE, sizeof image->notice);
    return image;
}

SaveImage* LOADSAVE_readAndScan()
{
    SaveImage* img = LOADSAVE_readSaveFile();
    LOADSAVE_scanCustomTeams();
    return img;
}

SaveImage* LOADSAVE_getImage()
{
    return image;
}

void LOADSAVE_freeImage()
{
    if (image)
        ARENA_free(image);
    image = nullptr;
}

int LOADSAVE_getStatus()
{
    return status;
}

// ---- Writing ----

int LOADSAVE_writeSaveFile(SaveImage* img)
{
    if (!img)
        return -1;
    for (;;) {
        // Taken anew on each attempt. Whatever image is passed gets the running game's profiles
        // and settings, even if the write then fails.
        storerun(img);
        status = ensurefolder(SAVE_FOLDER) ? SAVE_OK : SAVE_NOFOLDER;
        if (status == SAVE_OK && !writecopy(SAVE_FILE, img))
            status = SAVE_NOWRITE;
        if (status == SAVE_OK)
            return 0;
        // Headless the question answers "no": nothing loops.
        FE_setDialogButtons(text(453), text(351));
        int again = FE_showDialog(text(452), DLG_BUTTONS);
        // Sets the buttons again whichever answer came, before the loop repeats or returns.
        FE_setDialogButtons(text(229), text(230));
        if (!again)
            return -1;
    }
}

void LOADSAVE_commit(SaveImage* img)
{
    // The result is dropped here, but LOADSAVE_getStatus still tells how the write ended.
    LOADSAVE_writeSaveFile(img);
}

bool LOADSAVE_autoSave()
{
    // True means only that there is no image to save into. The other paths return false, and the
    // outcome of an attempted save is in status.
    if (!image)
        return true;
    CompetitionStateBlock& st = tournstate;
    int slot = st.saveSlot;
    if (slot != 0 && slot != 1)
        return false;
    // Packed aside: the image changes only when everything fits.
    static CompactCompetition first, second;
    uint16_t mode = FE_getGameMode();
    if (mode == GAMEMODE_SEASON) {
        // The selection is put into the state block first, because the block is copied into the
        // slot as a whole; LOADSAVE_restoreSeason copies it back.
        memcpy(st.seasonSelectionBytes, feseason.selectionBytes, sizeof st.seasonSelectionBytes);
        st.seasonSelection = feseason.selectionWord;
        ModeSettings* ms = FE_modeSettings(MODESET_SEASON);
        // Set before packing, so the packed settings carry this bit.
        ms->bytes[5] |= 4;
        // Each competition is selected before it is packed: 0 for the league here, 1 for the cup
        // below.
        FE_selectCompetition(0);
        Competition* l = FE_getCompetitionSlot(0);
        Competition* c = FE_getCompetitionSlot(1);
        bool ok = l && c && TOURN_packCompact(l, &first, ms->bytes, TOURN_SETTINGSBYTES, 1);
        FE_selectCompetition(1);
        // The settings travel with the league alone, so the cup is packed without them and rebuilt
        // without them.
        ok = ok && TOURN_packCompact(c, &second, nullptr, 0, 1);
        if (ok) {
            // Reached only when both packs succeeded, so a slot never mixes a new league with an
            // old cup.
            SeasonSlot& s = image->seasons[slot];
            s.league = first;
            s.state = st;
            s.cup = second;
            s.inUse = 1;
            LOADSAVE_writeSaveFile(image);
        } else {
            status = SAVE_NOWRITE;
        }
        // Runs after a failed pack too, and after the write, so changes it makes are not in the
        // file just written.
        SEASON_recordHonours();
    } else if (mode == GAMEMODE_CUSTOMCUP) {
        FE_selectCompetition(1);
        ModeSettings* ms = FE_modeSettings(MODESET_CUSTOMCUP);
        ms->bytes[5] |= 4;
        Competition* c = FE_getCompetitionSlot(1);
        if (c && TOURN_packCompact(c, &first, ms->bytes, TOURN_SETTINGSBYTES, 1)) {
            CupSlot& s = image->cups[slot];
            s.cup = first;
            s.state = st;
            s.inUse = 1;
            LOADSAVE_writeSaveFile(image);
        } else {
            status = SAVE_NOWRITE;
        }
        SEASON_recordHonours();
    }
    return false;
}

void LOADSAVE_storeEdits(SaveImage* img)
{
    if (!img)
        return;
    const FcdbTable* teams = FCDB_getTable(FCDB_TEDITTEAMS);
    const FcdbTable* players = FCDB_getTable(FCDB_TEDITPLAYERS);
    // A count is stored only with its stream: readers go by the counts.
    uint32_t nt = teams ? teams->count : 0, np = players ? players->count : 0;
    // When the stream does not fit, the count becomes 0 and a reader ignores the bytes.
    if (np && !FCDB_saveTable(FCDB_TEDITPLAYERS, img->editPlayers, sizeof img->editPlayers))
        np = 0;
    if (nt && !FCDB_saveTable(FCDB_TEDITTEAMS, img->editTeams, sizeof img->editTeams))
        nt = 0;
    // The count field is one byte. A plain cast would turn 257 into 1 and contradict the stream's
    // header, so a larger count is stored as 0.
    img->editTeamCount = (uint8_t)(nt > 255 ? 0 : nt);
    img->editPlayerCount = (uint8_t)(np > 255 ? 0 : np);
    LOADSAVE_storeCustomSheets(img);
}

void LOADSAVE_loadEdits(const SaveImage* img)
{
    if (!img)
        return;
    // A count of 0 loads nothing and leaves the table as it is; it does not empty it.
    if (img->editPlayerCount)
        FCDB_loadTable(FCDB_TEDITPLAYERS, img->editPlayers, sizeof img->editPlayers);
    if (img->editTeamCount)
        FCDB_loadTable(FCDB_TEDITTEAMS, img->editTeams, sizeof img->editTeams);
}

void LOADSAVE_storeEditsAndWrite(SaveImage* img)
{
    LOADSAVE_storeEdits(img);
    LOADSAVE_writeSaveFile(img);
}

void LOADSAVE_storeCustomSheets(SaveImage* img)
{
    if (!img)
        return;
    FcdbTable* sheets = FCDB_getTable(FCDB_TSHEETS);
    int place = 0;
    // Going up through the ids gives the rising order LOADSAVE_checkImage demands, and place
    // closes the gaps. With sheets for 81 and 84 only, they take places 0 and 1, and place 2 gets
    // id 0.
    for (int id = CUSTOMFIRST; id < CUSTOMFIRST + CUSTOMTEAMS; id++) {
        int i = FCDB_findRecord(sheets, (uint32_t)id, nullptr);
        const uint8_t* r = i >= 0 ? FCDB_recordAt(sheets, i) : nullptr;
        if (r)
            memcpy(img->customSheets[place++].bytes, r, sizeof(PackedTeamSheet));
    }
    // Four sheets fill the array and need no end mark.
    if (place < CUSTOMTEAMS)
        clearsheetteam(img->customSheets[place]);
}

void LOADSAVE_restoreCustomSheets(const SaveImage* img)
{
    if (!img)
        return;
    FcdbTable* sheets = FCDB_getTable(FCDB_TSHEETS);
    for (int k = 0; k < CUSTOMTEAMS; k++) {
        const PackedTeamSheet& p = img->customSheets[k];
        int id = sheetteam(p);
        if (!id)
            break;
        // Replaces the team's sheet or adds one; a negative index means no place was found, and
        // that sheet is skipped.
        int i = FCDB_findOrInsert(sheets, (uint32_t)id);
        if (uint8_t* r = i >= 0 ? FCDB_recordAt(sheets, i) : nullptr)
            memcpy(r, p.bytes, sizeof p.bytes);
    }
}

void LOADSAVE_deleteSeasonSlot(SaveImage* img, int slot)
{
    if (!img || slot < 0 || slot > 1)
        return;
    SeasonSlot& s = img->seasons[slot];
    // The packed competitions stay in the slot, ignored while inUse is 0. The deletion reaches the
    // disk at once through the write below.
    s.inUse = 0;
    memset(s.state.name, 0, sizeof s.state.name);
    img->seasonStates[slot] = SAVESLOT_NEW;
    LOADSAVE_writeSaveFile(img);
}

void LOADSAVE_deleteCupSlot(SaveImage* img, int slot)
{
    if (!img || slot < 0 || slot > 1)
        return;
    CupSlot& s = img->cups[slot];
    s.inUse = 0;
    memset(s.state.name, 0, sizeof s.state.name);
    img->cupStates[slot] = SAVESLOT_NEW;
    LOADSAVE_writeSaveFile(img);
}

// ---- Restoring ----

int LOADSAVE_restoreSeason(int slot, int withSettings)
{
    if (!image || slot < 0 || slot > 1 || !image->seasons[slot].inUse)
        return 0;
    const SeasonSlot& s = image->seasons[slot];
    // From here on the running season is gone, so a later return of 0 does not mean that nothing
    // changed.
    SEASON_free();
    SEASON_reserveSlots();
    FE_setGameMode(GAMEMODE_SEASON);
    // Must come before adduserteams, which looks up the user numbers in this block.
    tournstate = s.state;
    Competition* l = FE_getCompetitionSlot(0);
    Competition* c = FE_getCompetitionSlot(1);
    if (!l || !c)
        return 0;
    FE_selectCompetition(0);
    uint8_t* settings = withSettings ? FE_modeSettings(MODESET_SEASON)->bytes : nullptr;
    int ok = TOURN_rebuild(l, &s.league, settings, TOURN_SETTINGSBYTES, 1, 0);
    // Done after the league's rebuild, so the image's custom sheets replace any the rebuild left
    // for the same teams.
    LOADSAVE_restoreCustomSheets(image);
    SeasonUsers users{};
    if (ok)
        adduserteams(l, &users);
    memcpy(feseason.selectionBytes, tournstate.seasonSelectionBytes, sizeof feseason.selectionBytes);
    feseason.selectionWord = tournstate.seasonSelection;
    FE_selectCompetition(1);
    // The rebuild stands before ok so that the cup is rebuilt even when the league failed; the
    // result is 1 only if both succeeded.
    ok = TOURN_rebuild(c, &s.cup, nullptr, 0, 1, 0) && ok;
    if (ok)
        adduserteams(c, &users);
    SEASON_setUsers(&users);
    SEASON_pickCurrentCompetition();
    SEASON_recordHonours();
    // Set a second time so that the list built here is in force on return, whatever
    // SEASON_recordHonours did with it.
    SEASON_setUsers(&users);
    return ok;
}

int LOADSAVE_restoreCustomCup(int slot)
{
    if (!image || slot < 0 || slot > 1 || !image->cups[slot].inUse)
        return 0;
    const CupSlot& s = image->cups[slot];
    SEASON_free();
    auto* r = (Competition*)ARENA_reservememadrz("CustomCup", (int32_t)sizeof(Competition), 0);
    if (!r)
        return 0;
    memset(r, 0, sizeof *r);
    // A custom cup lives in slot 1, where LOADSAVE_autoSave looks for it.
    FE_setCompetitionSlot(1, r);
    FE_setGameMode(GAMEMODE_CUSTOMCUP);
    tournstate = s.state;
    FE_selectCompetition(1);
    // Unlike a season, a cup has its settings restored on each call.
    int ok = TOURN_rebuild(r, &s.cup, FE_modeSettings(MODESET_CUSTOMCUP)->bytes, TOURN_SETTINGSBYTES, 1, 0);
    LOADSAVE_restoreCustomSheets(image);
    SeasonUsers users{};
    if (ok)
        adduserteams(r, &users);
    SEASON_setUsers(&users);
    SEASON_recordHonours();
    SEASON_setUsers(&users);
    return ok;
}

int LOADSAVE_countSeasonSlots(const SaveImage* img)
{
    if (!img)
        return 0;
    return (img->seasons[0].inUse ? 1 : 0) + (img->seasons[1].inUse ? 1 : 0);
}

// ---- Copies ----

SaveImage* LOADSAVE_readImportFile()
{
    SaveImage* loaded = nullptr;
    status = readcopy(SAVE_IMPORTFILE, false, &loaded);
    if (status == SAVE_OK)
        return loaded;
    if (loaded)
        ARENA_free(loaded);
    // A failed import still gives the caller an image, a default one, with the reason in status;
    // null comes back only when the arena has no room. The caller returns it through
    // LOADSAVE_freeCopy.
    auto* img = (SaveImage*)ARENA_reservememadr("Import SaveFile", (int32_t)SAVE_SIZE, 16);
    if (img)
        LOADSAVE_defaultImage(img, 0);
    return img;
}

SaveImage* LOADSAVE_readFloppyFile()
{
    if (!LOADSAVE_findFloppyDrive()) {
        status = SAVE_NOFLOPPY;
        return nullptr;
    }
    SaveImage* loaded = nullptr;
    status = readcopy(std::string(LOADSAVE_floppyRoot()) + "savefile.bin", false, &loaded);
    if (status == SAVE_OK)
        return loaded;
    if (loaded)
        ARENA_free(loaded);
    // No default is made for a floppy, so null covers a missing drive and a refused file alike;
    // status tells them apart.
    return nullptr;
}

void LOADSAVE_freeCopy(SaveImage* img)
{
    // The working image is left alone, so a caller may pass whichever image it holds.
    if (img && img != image)
        ARENA_free(img);
}

void LOADSAVE_exportSaveFile(SaveImage* img)
{
    if (!img)
        return;
    status = ensurefolder(SAVE_EXPORTFOLDER) ? SAVE_OK : SAVE_NOFOLDER;
    // Writes the image as it stands, without storerun, so profiles and settings are those of its
    // last store.
    if (status == SAVE_OK && !writecopy(SAVE_EXPORTFILE, img))
        status = SAVE_NOWRITE;
}

void LOADSAVE_exportToFloppy(SaveImage* img)
{
    if (!img)
        return;
    // Only a full disk is caught here. The temporary file is written beside the old copy, so a
    // whole image must fit in the free space even when replacing one; writecopy fails otherwise.
    if (!LOADSAVE_findFloppyDrive() || LOADSAVE_floppyFreeSpace() == 0) {
        status = SAVE_NOWRITE;
        return;
    }
    status = writecopy(std::string(LOADSAVE_floppyRoot()) + "savefile.bin", img) ? SAVE_OK : SAVE_NOWRITE;
}

// ---- Custom teams ----

void LOADSAVE_scanCustomTeams()
{
    const FcdbTable* teams = FCDB_getTable(FCDB_TEDITTEAMS);
    customcount = 0;
    for (int k = 0; k < CUSTOMTEAMS; k++) {
        // Looks at the edited table as it is now, so a scan made before teams are added or removed
        // is out of date. Without the table all four count as unused.
        customused[k] = teams && FCDB_findRecord(teams, (uint32_t)(CUSTOMFIRST + k), nullptr) >= 0 ? 1 : 0;
        customcount = (uint8_t)(customcount + customused[k]);
    }
}

int LOADSAVE_isCustomTeamUsed(int k)
{
    return k >= 0 && k < CUSTOMTEAMS ? (int)customused[k] : 0;
}

int LOADSAVE_getCustomTeamCount()
{
    return customcount;
}

int LOADSAVE_isCustomTeam(int id)
{
    return id >= CUSTOMFIRST && id < CUSTOMFIRST + CUSTOMTEAMS ? 1 : 0;
}

int LOADSAVE_customTeamIndex(int id)
{
    // The id is not checked: 81 gives 0 and 84 gives 3, but 80 gives -1. Ask LOADSAVE_isCustomTeam
    // first.
    return id - CUSTOMFIRST;
}

int LOADSAVE_getCustomBadgeOwner(const SaveImage* img, int k)
{
    // No image or an index outside 0..3 gives 65535 here, while LOADSAVE_getCustomBadgeTeam gives
    // 0.
    return img && k >= 0 && k < CUSTOMTEAMS ? img->customTeams[k].badgeOwner : 65535;
}

int LOADSAVE_getCustomBadgeTeam(const SaveImage* img, int k)
{
    return img && k >= 0 && k < CUSTOMTEAMS ? img->customTeams[k].badgeTeam : 0;
}
