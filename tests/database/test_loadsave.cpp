// The save file: the statuses of a read, the field checks behind the CRC,
// the default image, writing through a temporary file, the copies (export,
// import, floppy), custom sheets and the slots' deletion.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "database/fcdb.h"
#include "database/loadsave.h"
#include "database/season.h"
#include "database/tourn.h"
#include "dbfixture.h"
#include "platform/msgbox.h"
#include "testutil.h"

namespace {

// Puts save images on disk, whole or spoiled, and checks the status, the image in memory and the
// database tables that result. The save file is the raw SaveImage, so the tests turn an image into
// bytes and back by plain copying. LOADSAVE_readSaveFile sets up the one image in use, a default
// one if the file is missing or bad, which LOADSAVE_getImage returns and LOADSAVE_freeImage drops.
// Imports and floppy reads give separate copies that the caller frees. Edited teams, edited
// players and custom sheets live in database tables and are copied into the image before a write
// and out again after a read.
std::string bytesof(const SaveImage& img)
{
    return std::string((const char*)&img, sizeof img);
}

// An image that reads back with status 0: the default one, checksummed.
SaveImage goodimage()
{
    SaveImage img;
    LOADSAVE_defaultImage(&img, 0);
    // Computed last, over the finished fields. The crc field lies past the range it covers, so
    // storing it does not change the result.
    img.crc = LOADSAVE_checksum(&img);
    return img;
}

// Runs a test in a temporary current folder, because the save, import and export paths are
// relative. The image in use, the message box state and the rename hook are globals, so they are
// reset both before and after.
struct LoadSave : dbtest::DbTest {
    testutil::TempDir dir;
    std::filesystem::path oldcwd;

    void SetUp() override
    {
        DbTest::SetUp();
        oldcwd = std::filesystem::current_path();
        std::filesystem::current_path(dir.path);
        LOADSAVE_freeImage();
        plat::msgbox_reset();
        // Quiet boxes answer by themselves; a write that fails would otherwise wait for a user.
        plat::msgbox_quiet(true);
        loadsavebeforerename = nullptr;
    }
    void TearDown() override
    {
        loadsavebeforerename = nullptr;
        LOADSAVE_freeImage();
        plat::msgbox_reset();
        plat::msgbox_quiet(false);
        // Leaves the temporary folder before the member dir is destroyed.
        std::filesystem::current_path(oldcwd);
        DbTest::TearDown();
    }
    void putsave(const std::string& bytes) { testutil::writefile(dir / "save/savefile.bin", bytes); }
    void putsave(SaveImage img, bool fixcrc = true)
    {
        // With a fresh CRC a spoiled field gets past the checksum and reaches the checks behind
        // it. The image is taken by value, so the caller's copy keeps its old CRC.
        if (fixcrc)
            img.crc = LOADSAVE_checksum(&img);
        putsave(bytesof(img));
    }
    // The file as the game names it, "save\savefile.bin", whichever case
    // the folder was made in.
    std::string savepath()
    {
        return testutil::exists(dir / "save") ? dir / "save/savefile.bin" : dir / "Save/savefile.bin";
    }
    std::string savebytes() { return testutil::readfile(savepath()); }
    int readstatus()
    {
        // Dropped first, so the image looked at afterwards comes from this read.
        LOADSAVE_freeImage();
        // A missing or bad file still gives an image, so failure shows in the status and not in
        // the pointer.
        EXPECT_NE(LOADSAVE_readSaveFile(), nullptr);
        return LOADSAVE_getStatus();
    }
    // Whether the image in use is a default one.
    static bool isdefault(const SaveImage* img)
    {
        // The in-use bytes of all four slots are checked, but the states just for season 0 and cup
        // 1.
        return img && !img->seasons[0].inUse && !img->seasons[1].inUse && !img->cups[0].inUse &&
               !img->cups[1].inUse && img->seasonStates[0] == SAVESLOT_NEW && img->cupStates[1] == SAVESLOT_NEW &&
               img->editTeamCount == 0 && img->editPlayerCount == 0;
    }
    int edittablecount(int number) { return (int)FCDB_getTable(number)->count; }
};

} // namespace

TEST_F(LoadSave, ImageLayoutAndNotice)
{
    // The struct is the file format byte for byte, so a field added or resized changes this number
    // and old saves no longer read.
    EXPECT_EQ(sizeof(SaveImage), 37416u);
    EXPECT_EQ(strlen(LOADSAVE_notice()), 412u);
    SaveImage img;
    LOADSAVE_defaultImage(&img, 0);
    EXPECT_EQ(img.format, SAVE_FORMAT);
    EXPECT_EQ(img.version, SAVE_VERSION);
    EXPECT_EQ(LOADSAVE_checkImage(&img), 1) << "a default image passes its own checks";
}

// Several cases carry two faults at once, and the status shows which check comes first: size
// before format, CRC before version, format before version. A change that reorders the checks in
// the reader breaks these cases even if each check still works.
TEST_F(LoadSave, StatusesOfARead)
{
    SaveImage good = goodimage();
    struct Case {
        const char* what;
        // Gets the image and its bytes, but just the bytes reach the disk, so a case that edits
        // the image has to copy it into b again. Null means that no file is written.
        std::function<void(SaveImage&, std::string&)> spoil;
        int status;
    };
    const std::vector<Case> cases = {
        {"missing", nullptr, SAVE_MISSING},
        {"one byte short, bad format too",
         [](SaveImage& i, std::string& b) {
             // The CRC is made right for the bad format, then the last byte is cut off: 37415 of
             // 37416 remain, and the size is what gets reported.
             i.format = 9;
             i.crc = LOADSAVE_checksum(&i);
             b = bytesof(i).substr(0, 37415);
         },
         SAVE_BADSIZE},
        {"one byte long", [](SaveImage& i, std::string& b) { b = bytesof(i) + "x"; }, SAVE_BADSIZE},
        {"bad CRC and version",
         [](SaveImage& i, std::string& b) {
             // The CRC is left as it was, so the version and the checksum are both wrong.
             i.version = 3;
             b = bytesof(i);
         },
         SAVE_BADCRC},
        {"CRC over a changed byte",
         [](SaveImage& i, std::string& b) {
             i.notice[5] ^= 1;
             b = bytesof(i);
         },
         SAVE_BADCRC},
        {"a changed byte at the CRC range's end",
         [](SaveImage& i, std::string& b) {
             b = bytesof(i);
             // Byte 37407 is the last one the CRC covers.
             b[37407] ^= 1;
         },
         SAVE_BADCRC},
        {"a changed byte four from the CRC range's end",
         [](SaveImage& i, std::string& b) {
             b = bytesof(i);
             // Byte 37404 starts the last four covered bytes, so a checksum that stopped four
             // bytes early would miss this change and the one above.
             b[37404] ^= 1;
         },
         SAVE_BADCRC},
        {"a changed byte past the CRC range",
         [](SaveImage& i, std::string& b) {
             b = bytesof(i);
             // Byte 37408 is the first outside the range. The CRC itself is at 37412, so a change
             // in between goes unnoticed and the file reads as good.
             b[37408] ^= 1;
         },
         SAVE_OK},
        {"bad format and version",
         [](SaveImage& i, std::string& b) {
             i.format = 1;
             i.version = 3;
             // Without a new CRC the read would stop at the checksum and not get as far as the
             // format.
             i.crc = LOADSAVE_checksum(&i);
             b = bytesof(i);
         },
         SAVE_BADFORMAT},
        {"bad version",
         [](SaveImage& i, std::string& b) {
             i.version = 15;
             i.crc = LOADSAVE_checksum(&i);
             b = bytesof(i);
         },
         SAVE_BADVERSION},
        {"good", [](SaveImage&, std::string& b) { (void)b; }, SAVE_OK},
    };
    for (const Case& c : cases) {
        // Removed for every case, or the file of the case before would still be found.
        std::filesystem::remove_all(dir / "save");
        if (c.spoil) {
            SaveImage img = good;
            std::string b = bytesof(img);
            c.spoil(img, b);
            putsave(b);
        }
        EXPECT_EQ(readstatus(), c.status) << c.what;
        if (c.status != SAVE_OK) {
            EXPECT_TRUE(isdefault(LOADSAVE_getImage())) << c.what << ": a default image in its place";
        }
    }
}

TEST_F(LoadSave, ADefaultImageWrittenReadsBackClean)
{
    EXPECT_EQ(readstatus(), SAVE_MISSING);
    SaveImage* img = LOADSAVE_getImage();
    ASSERT_EQ(LOADSAVE_writeSaveFile(img), 0);
    EXPECT_EQ(LOADSAVE_getStatus(), SAVE_OK);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Save")) << "the folder is made";
    std::string b = savebytes();
    ASSERT_EQ(b.size(), 37416u);
    // CRC-16 of bytes 0-37407, stored at 37412.
    uint32_t stored;
    memcpy(&stored, b.data() + 37412, 4);
    EXPECT_EQ(stored, LOADSAVE_checksum((const SaveImage*)b.data()));
    // A 16-bit CRC in a 32-bit field: the upper half must be zero.
    EXPECT_LE(stored, 0xFFFFu);

    EXPECT_EQ(readstatus(), SAVE_OK);
    img = LOADSAVE_getImage();
    EXPECT_EQ(img->seasonStates[0], SAVESLOT_NEW);
    EXPECT_EQ(img->seasonStates[1], SAVESLOT_NEW);
    EXPECT_EQ(img->cupStates[0], SAVESLOT_NEW);
    EXPECT_EQ(img->cupStates[1], SAVESLOT_NEW);
    for (const UserProfile& p : img->profiles)
        EXPECT_EQ(p.name[0], 0) << "empty profiles";
    EXPECT_EQ(std::string(img->notice), LOADSAVE_notice());
    EXPECT_EQ(LOADSAVE_countSeasonSlots(img), 0);
}

// Fields the CRC cannot vouch for: each spoiled one reads as a checksum
// fault with a default image.
TEST_F(LoadSave, FieldChecksBehindTheCrc)
{
    const SaveImage good = goodimage();
    struct Case {
        const char* what;
        void (*spoil)(SaveImage&);
    };
    const Case cases[] = {
        {"edited teams above 4", [](SaveImage& i) { i.editTeamCount = 5; }},
        {"edited players above 72", [](SaveImage& i) { i.editPlayerCount = 73; }},
        {"edited teams without their stream", [](SaveImage& i) { i.editTeamCount = 2; }},
        {"stream naming the wrong table",
         [](SaveImage& i) {
             // The count of one player is allowed; the fault is in the stream, whose header names
             // the edited teams' table.
             i.editPlayerCount = 1;
             // A stream's first word has the record count in its low bits and the table number in
             // the top eight: here one record of FCDB_TEDITTEAMS.
             uint32_t header = 1u | (uint32_t)FCDB_TEDITTEAMS << 24;
             memcpy(i.editPlayers, &header, 4);
         }},
        {"season in-use byte 2", [](SaveImage& i) { i.seasons[1].inUse = 2; }},
        {"cup in-use byte 7", [](SaveImage& i) { i.cups[0].inUse = 7; }},
        {"used season slot of nothing", [](SaveImage& i) { i.seasons[0].inUse = 1; }},
        {"used cup slot of nothing", [](SaveImage& i) { i.cups[1].inUse = 1; }},
        {"custom sheet of a database team", [](SaveImage& i) { i.customSheets[0].bytes[60] = 12; }},
        {"custom sheets out of order",
         [](SaveImage& i) {
             // Byte 60 of a sheet holds its team id. 83 and 82 are both custom teams, so what
             // fails is their falling order; the 0 marks an unused place.
             i.customSheets[0].bytes[60] = 83;
             i.customSheets[1].bytes[60] = 82;
             i.customSheets[2].bytes[60] = 0;
         }},
        {"unterminated profile name", [](SaveImage& i) { memset(i.profiles[2].name, 'a', sizeof i.profiles[2].name); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for every case, so that one fault cannot hide behind another.
        SaveImage img = good;
        c.spoil(img);
        EXPECT_EQ(LOADSAVE_checkImage(&img), 0) << c.what;
        putsave(img);
        // putsave stored a matching CRC, so this status comes from the field checks, which share
        // the checksum's code.
        EXPECT_EQ(readstatus(), SAVE_BADCRC) << c.what;
        EXPECT_TRUE(isdefault(LOADSAVE_getImage())) << c.what;
    }
    // A stream that names its table and count and fits reads.
    SaveImage img = good;
    img.editTeamCount = 1;
    uint32_t header = 1u | (uint32_t)FCDB_TEDITTEAMS << 24;
    memcpy(img.editTeams, &header, 4);
    // The CRC in img is out of date by now and the result is still 1: LOADSAVE_checkImage looks at
    // the fields and leaves the checksum to the reader.
    EXPECT_EQ(LOADSAVE_checkImage(&img), 1);
}

TEST_F(LoadSave, AKilledWriteLeavesTheOldFileWhole)
{
    SaveImage old = goodimage();
    putsave(old);
    const std::string before = savebytes();
    ASSERT_EQ(readstatus(), SAVE_OK);
    SaveImage* img = LOADSAVE_getImage();
    img->customTeams[0].badgeTeam = 77;   // a change the killed write carries
    // The child starts with a copy of the loaded image and the same current folder, so it can die
    // in mid-write without taking the test program along.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The hook runs just before the rename, the last moment at which the old file is still in
        // its place.
        loadsavebeforerename = [] { raise(SIGKILL); };
        LOADSAVE_writeSaveFile(LOADSAVE_getImage());
        // Reached if the hook did not fire. The child then ends normally, which fails the signal
        // check below, and _exit keeps it from running the fixture's clean-up on the shared
        // folder.
        _exit(0);
    }
    int st = 0;
    ASSERT_EQ(waitpid(child, &st, 0), child);
    ASSERT_TRUE(WIFSIGNALED(st));
    EXPECT_EQ(WTERMSIG(st), SIGKILL);
    EXPECT_EQ(savebytes(), before) << "the old file byte-identical";
    // The same write allowed to finish replaces it.
    ASSERT_EQ(LOADSAVE_writeSaveFile(img), 0);
    EXPECT_NE(savebytes(), before);
    EXPECT_EQ(readstatus(), SAVE_OK);
    // The parent's image had the change before the fork, so its finished write carries it.
    // Anything the killed child left in the folder must not stand in the way.
    EXPECT_EQ(LOADSAVE_getImage()->customTeams[0].badgeTeam, 77);
}

TEST_F(LoadSave, AnUnwritableTargetGivesSevenAndTheDialogWithoutRetry)
{
    ASSERT_EQ(readstatus(), SAVE_MISSING);
    // The file's place is taken by a folder: the rename cannot happen.
    std::filesystem::create_directories(dir / "save/savefile.bin/inside");
    // Empties the history, so that the count below covers this write alone.
    plat::msgbox_reset();
    EXPECT_EQ(LOADSAVE_writeSaveFile(LOADSAVE_getImage()), -1);
    EXPECT_EQ(LOADSAVE_getStatus(), SAVE_NOWRITE);
    auto shown = plat::msgbox_history();
    ASSERT_EQ(shown.size(), 1u) << "one question, answered no";
    // The type also carries other flags, so it is masked down to the button set before the
    // comparison.
    EXPECT_EQ(shown[0].type & plat::MB_TYPEMASK, (unsigned)plat::MB_YESNO);
    EXPECT_EQ(shown[0].answer, plat::IDNO);
    EXPECT_FALSE(testutil::exists(dir / "save/savefile.bin.tmp")) << "no temporary file left";
    // Answered yes once, it tries again and fails again.
    plat::msgbox_reset();
    // One yes and one no make two questions: the first failure, the retry, and the second failure
    // that ends the loop.
    plat::msgbox_script({plat::IDYES, plat::IDNO});
    EXPECT_EQ(LOADSAVE_writeSaveFile(LOADSAVE_getImage()), -1);
    EXPECT_EQ(plat::msgbox_history().size(), 2u);
}

TEST_F(LoadSave, ABadImportGivesADefaultImageAndTouchesNothing)
{
    SaveImage saved = goodimage();
    saved.customTeams[1].badgeTeam = 12;
    saved.crc = LOADSAVE_checksum(&saved);
    putsave(saved);
    ASSERT_EQ(readstatus(), SAVE_OK);
    const std::string before = savebytes();
    FcdbTable* edits = FCDB_getTable(FCDB_TEDITPLAYERS);
    // An edit of the running game that is in neither file. An import that restored its edits into
    // the tables would wipe it.
    ASSERT_GE(FCDB_findOrInsert(edits, 1234), 0);
    ASSERT_EQ(edittablecount(FCDB_TEDITPLAYERS), 1);

    // One byte short, one byte long and empty: any size but 37416 is refused before the contents
    // matter.
    for (size_t size : {(size_t)37415, (size_t)37417, (size_t)0}) {
        testutil::writefile(dir / "import/savefile.bin", std::string(size, '\x01'));
        SaveImage* imp = LOADSAVE_readImportFile();
        ASSERT_NE(imp, nullptr);
        EXPECT_EQ(LOADSAVE_getStatus(), SAVE_BADSIZE) << size;
        EXPECT_TRUE(isdefault(imp));
        // The import is a copy of its own. Were it the image in use, freeing it would take the
        // running game's image away.
        EXPECT_NE(imp, LOADSAVE_getImage());
        LOADSAVE_freeCopy(imp);
    }
    // Right size, spoiled field: the checksum fault.
    SaveImage bad = goodimage();
    bad.cups[0].inUse = 9;
    // Recomputed, so that the in-use byte of 9 is the one fault left to find.
    bad.crc = LOADSAVE_checksum(&bad);
    testutil::writefile(dir / "import/savefile.bin", bytesof(bad));
    SaveImage* imp = LOADSAVE_readImportFile();
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(LOADSAVE_getStatus(), SAVE_BADCRC);
    EXPECT_TRUE(isdefault(imp));
    LOADSAVE_freeCopy(imp);

    EXPECT_EQ(savebytes(), before) << "the save untouched";
    EXPECT_EQ(LOADSAVE_getImage()->customTeams[1].badgeTeam, 12);
    EXPECT_EQ(edittablecount(FCDB_TEDITPLAYERS), 1) << "the running game's edits kept";

    // A good import comes back as it was; the folder's name in any case.
    std::filesystem::remove_all(dir / "import");
    // Both the folder and the file differ in case from the names used above, so the lookup has to
    // ignore case even where the file system does not.
    testutil::writefile(dir / "IMPORT/SaveFile.BIN", bytesof(saved));
    imp = LOADSAVE_readImportFile();
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(LOADSAVE_getStatus(), SAVE_OK);
    EXPECT_EQ(imp->customTeams[1].badgeTeam, 12);
    LOADSAVE_freeCopy(imp);
}

TEST_F(LoadSave, ExportMakesItsFolder)
{
    ASSERT_EQ(readstatus(), SAVE_MISSING);
    LOADSAVE_exportSaveFile(LOADSAVE_getImage());
    EXPECT_EQ(LOADSAVE_getStatus(), SAVE_OK);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Export"));
    std::string b = testutil::readfile(dir / "Export/savefile.bin");
    ASSERT_EQ(b.size(), 37416u);
    EXPECT_EQ(LOADSAVE_checkImage((const SaveImage*)b.data()), 1);
    // A file where the folder should be: the folder cannot be made.
    std::filesystem::remove_all(dir / "Export");
    // A plain file called Export blocks the folder's creation. This has a status of its own, apart
    // from SAVE_NOWRITE for a file that cannot be written.
    testutil::writefile(dir / "Export", "x");
    LOADSAVE_exportSaveFile(LOADSAVE_getImage());
    EXPECT_EQ(LOADSAVE_getStatus(), SAVE_NOFOLDER);
}

TEST_F(LoadSave, TheFloppyIsDriveAOrB)
{
    // Both drive variables are cleared first, so settings of the machine that runs the test do not
    // count as a floppy.
    testutil::ScopedEnv a("KESTO_DRIVE_A", nullptr), b("KESTO_DRIVE_B", nullptr);
    ASSERT_EQ(readstatus(), SAVE_MISSING);
    LOADSAVE_exportToFloppy(LOADSAVE_getImage());
    EXPECT_EQ(LOADSAVE_getStatus(), SAVE_NOWRITE) << "no drive A or B";
    // A failed floppy read gives null, unlike an import, which gives a default image. Callers have
    // to test the pointer here.
    EXPECT_EQ(LOADSAVE_readFloppyFile(), nullptr);
    EXPECT_EQ(LOADSAVE_getStatus(), SAVE_NOFLOPPY);

    testutil::TempDir floppy;
    testutil::ScopedEnv drive("KESTO_DRIVE_B", floppy.path.c_str());
    // The drive is there now but holds no file, so the status changes from SAVE_NOFLOPPY to
    // SAVE_MISSING.
    EXPECT_EQ(LOADSAVE_readFloppyFile(), nullptr);
    EXPECT_EQ(LOADSAVE_getStatus(), SAVE_MISSING);
    LOADSAVE_exportToFloppy(LOADSAVE_getImage());
    EXPECT_EQ(LOADSAVE_getStatus(), SAVE_OK);
    EXPECT_EQ(testutil::readfile(floppy / "savefile.bin").size(), 37416u);
    SaveImage* copy = LOADSAVE_readFloppyFile();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(LOADSAVE_getStatus(), SAVE_OK);
    LOADSAVE_freeCopy(copy);
    // A bad copy on the floppy: null.
    testutil::writefile(floppy / "savefile.bin", std::string(100, 'x'));
    EXPECT_EQ(LOADSAVE_readFloppyFile(), nullptr);
    EXPECT_EQ(LOADSAVE_getStatus(), SAVE_BADSIZE);
}

TEST_F(LoadSave, CustomSheetsStoredInPlaceOrderAndRestored)
{
    ASSERT_EQ(readstatus(), SAVE_MISSING);
    SaveImage* img = LOADSAVE_getImage();
    FcdbTable* sheets = FCDB_getTable(FCDB_TSHEETS);
    ASSERT_NE(sheets, nullptr);
    // Inserted out of order, with team 5 as a database team among three custom ones. The image
    // must take just 81, 82 and 84, in rising order, as the field checks demand.
    for (int id : {84, 81, 82, 5}) {
        int i = FCDB_findOrInsert(sheets, (uint32_t)id);
        ASSERT_GE(i, 0);
        uint8_t* r = FCDB_recordAt(sheets, i);
        r[0] = (uint8_t)(id + 1);   // something to recognise
    }
    LOADSAVE_storeCustomSheets(img);
    // The team id is in the low seven bits of byte 60; the mask leaves the eighth bit out of the
    // comparison.
    EXPECT_EQ(img->customSheets[0].bytes[60] & 0x7F, 81);
    EXPECT_EQ(img->customSheets[1].bytes[60] & 0x7F, 82);
    EXPECT_EQ(img->customSheets[2].bytes[60] & 0x7F, 84);
    EXPECT_EQ(img->customSheets[3].bytes[60] & 0x7F, 0) << "place four's id 0";
    EXPECT_EQ(LOADSAVE_checkImage(img), 1);

    ASSERT_EQ(LOADSAVE_writeSaveFile(img), 0);
    // Emptied so that the sheets found after the read can have come from the file alone.
    FCDB_clearTable(sheets);
    ASSERT_EQ(readstatus(), SAVE_OK);
    // Reading the save file restores the sheets by itself; no further call is needed.
    EXPECT_EQ(sheets->count, 3u) << "three restored";
    for (int id : {81, 82, 84}) {
        int i = FCDB_findRecord(sheets, (uint32_t)id, nullptr);
        ASSERT_GE(i, 0) << id;
        EXPECT_EQ(FCDB_recordAt(sheets, i)[0], id + 1);
    }
    // Team 5's sheet was in the table but not in the image, so after the clear nothing brings it
    // back.
    EXPECT_LT(FCDB_findRecord(sheets, 5, nullptr), 0);
}

TEST_F(LoadSave, EditsStoredWithTheirCountsAndRestored)
{
    ASSERT_EQ(readstatus(), SAVE_MISSING);
    SaveImage* img = LOADSAVE_getImage();
    ASSERT_GE(FCDB_findOrInsert(FCDB_getTable(FCDB_TEDITTEAMS), 82), 0);
    for (int id : {1201, 1202, 1203})
        ASSERT_GE(FCDB_findOrInsert(FCDB_getTable(FCDB_TEDITPLAYERS), (uint32_t)id), 0);
    LOADSAVE_storeEditsAndWrite(img);
    EXPECT_EQ(img->editTeamCount, 1);
    EXPECT_EQ(img->editPlayerCount, 3);
    LOADSAVE_scanCustomTeams();
    EXPECT_EQ(LOADSAVE_getCustomTeamCount(), 1);
    // Custom teams start at id 81, so the edited team 82 is place 1. Place 0 has no edit, and a
    // place out of range, such as 9, counts as unused.
    EXPECT_EQ(LOADSAVE_isCustomTeamUsed(1), 1);
    EXPECT_EQ(LOADSAVE_isCustomTeamUsed(0), 0);
    EXPECT_EQ(LOADSAVE_isCustomTeamUsed(9), 0);

    // Both the tables and the image are dropped, so the edits can come back by no other way than
    // the file.
    FCDB_clearEdits();
    LOADSAVE_freeImage();
    // With no image in memory this call also has to read the save file, as the status below shows.
    SEASON_restoreEdits();
    EXPECT_EQ(LOADSAVE_getStatus(), SAVE_OK);
    EXPECT_EQ(edittablecount(FCDB_TEDITTEAMS), 1);
    EXPECT_EQ(edittablecount(FCDB_TEDITPLAYERS), 3);
}

TEST_F(LoadSave, DeletingASlotClearsItAndWrites)
{
    ASSERT_EQ(readstatus(), SAVE_MISSING);
    SaveImage* img = LOADSAVE_getImage();
    for (int s = 0; s < 2; s++) {
        // All four slots are filled, and a different number is deleted for the season than for the
        // cup, so mixing up the two kinds or the two numbers would show.
        img->seasonStates[s] = img->cupStates[s] = SAVESLOT_USED;
        strcpy((char*)img->seasons[s].state.name, "Saved season");
        strcpy((char*)img->cups[s].state.name, "Saved cup");
    }
    LOADSAVE_deleteSeasonSlot(img, 1);
    LOADSAVE_deleteCupSlot(img, 0);
    LOADSAVE_deleteSeasonSlot(img, 2);   // no such slot: nothing
    EXPECT_EQ(img->seasonStates[1], SAVESLOT_NEW);
    EXPECT_EQ(img->cupStates[0], SAVESLOT_NEW);
    EXPECT_EQ(img->seasonStates[0], SAVESLOT_USED);
    EXPECT_EQ(img->cups[0].state.name[0], 0);
    EXPECT_EQ(img->seasons[1].state.name[0], 0);
    EXPECT_STREQ((const char*)img->seasons[0].state.name, "Saved season");
    // The deletions write the file themselves; the test makes no write call of its own.
    EXPECT_EQ(savebytes().size(), 37416u) << "written";
}

TEST_F(LoadSave, AutosaveNeedsSlotZeroOrOne)
{
    ASSERT_EQ(readstatus(), SAVE_MISSING);
    memset(&tournstate, 0, sizeof tournstate);
    // Slots are 0 and 1, so 2 belongs to no slot: the autosave returns false and leaves the disk
    // alone.
    tournstate.saveSlot = 2;
    EXPECT_FALSE(LOADSAVE_autoSave());
    EXPECT_FALSE(testutil::exists(savepath())) << "nothing written";
    LOADSAVE_freeImage();
    // The slot is still 2, yet the result is now true: the missing image is noticed before the
    // slot is judged, and having nothing to save is no failure.
    EXPECT_TRUE(LOADSAVE_autoSave()) << "no image";
    // tournstate is global and outlives the test, so the bad slot number is wiped.
    memset(&tournstate, 0, sizeof tournstate);
}

TEST_F(LoadSave, CustomTeamHelpers)
{
    SaveImage img = goodimage();
    img.customTeams[2].badgeOwner = 1;
    img.customTeams[2].badgeTeam = 40;
    EXPECT_EQ(LOADSAVE_getCustomBadgeOwner(&img, 2), 1);
    EXPECT_EQ(LOADSAVE_getCustomBadgeTeam(&img, 2), 40);
    // Place 4 is out of range, as places run from 0 to 3. The owner then reads 65535, while the
    // badge team reads 0 for a bad place.
    EXPECT_EQ(LOADSAVE_getCustomBadgeOwner(&img, 4), 65535);
    EXPECT_EQ(LOADSAVE_getCustomBadgeTeam(&img, -1), 0);
    // The four custom teams have the ids 81 to 84; both ends are tested with the neighbour just
    // outside.
    EXPECT_EQ(LOADSAVE_isCustomTeam(80), 0);
    EXPECT_EQ(LOADSAVE_isCustomTeam(81), 1);
    EXPECT_EQ(LOADSAVE_isCustomTeam(84), 1);
    EXPECT_EQ(LOADSAVE_isCustomTeam(85), 0);
}
