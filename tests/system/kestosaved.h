// A season saved on its hub, for the end-to-end tests that start from one:
// in a copy of the sample data the main menu's new season "TEST", the first
// team a new user "ABC"'s, Continue on SC49, the hub's 444 answered yes.
// And the save's user team given points, as a season played on would.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "cmn/crc16.h"
#include "kestorun.h"
#include "sampledata.h"
#include "system/regopts.h"
#include "testutil.h"

// The save file a saved season leaves in its data folder.
inline std::string kestorun_savefile(const std::string& own)
{
    return own + "/data/Save/savefile.bin";
}

// own/data a fresh copy of the sample data (no save, no export or import
// copy) with the game's registry key in own/registry.txt.
inline void kestorun_freshfolder(const std::string& own)
{
    std::filesystem::create_directories(own);
    std::filesystem::copy(testutil::sampledata(), own + "/data", std::filesystem::copy_options::recursive);
    for (const char* gone : {"/data/Save", "/data/Export", "/data/import"})
        std::filesystem::remove_all(own + gone);
    testutil::writefile(own + "/registry.txt", std::string("[") + SETUP_REGKEY + "]\n");
}

// A fresh folder (above) with the season set up there by a run (its trace
// and output in own/season).
inline testing::AssertionResult kestorun_savedseason(const std::string& own)
{
    kestorun_freshfolder(own);
    std::vector<std::string> keys = {"DOWN", "B", "B", "T", "E", "S", "T", "RETURN", "@33000"};
    for (const std::string& k : kestorun_seasonsetup("@40000"))
        keys.push_back(k);
    for (const char* k : {"@53000", "B", "@66000", "B"})
        keys.push_back(k);
    testutil::writefile(own + "/season.txt", kestorun_presses(keys) + "72000 close\n");
    const std::string command =
        kestorun_command(own, "season", own + "/season.txt", "KESTO_FE_START=SC01,SC58 ");
    if (std::system(command.c_str()) != 0)
        return testing::AssertionFailure() << "the season's run did not start";
    const KestoPlayed p = kestorun_played(own + "/season");
    if (p.status != 0)
        return testing::AssertionFailure() << "the season's run ended " << p.status << ": " << kestorun_tail(p.out);
    if (!std::filesystem::exists(kestorun_savefile(own)))
        return testing::AssertionFailure() << "no save file after the season's run";
    return testing::AssertionSuccess();
}

// The save's first season slot: its user team's points account, the
// checksum made good again.
inline testing::AssertionResult kestorun_givepoints(const std::string& path, uint16_t points)
{
    constexpr size_t SEASONSLOT0 = 640, SEASONSTATE = 2212, USERTALLIES = 2094, CRCAT = 37412, CRCBYTES = 37408;
    std::string save = testutil::readfile(path);
    if (save.size() != 37416u)
        return testing::AssertionFailure() << path << " holds " << save.size() << " bytes, not 37416";
    if (save[SEASONSLOT0] != 1)
        return testing::AssertionFailure() << "season slot 0 not in use";
    const size_t at = SEASONSLOT0 + SEASONSTATE + USERTALLIES;
    save[at] = (char)(points & 0xFF), save[at + 1] = (char)(points >> 8);
    const uint32_t crc = crc16(save.data(), (int32_t)CRCBYTES);
    for (int i = 0; i < 4; i++)
        save[CRCAT + i] = (char)(crc >> (8 * i));
    testutil::writefile(path, save);
    return testing::AssertionSuccess();
}
