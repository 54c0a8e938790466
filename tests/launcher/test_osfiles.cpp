// Files, folders, the file search, shell links, the folder browser, sounds,
// codecs and the system queries, mostly through scripts.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "osfixture.h"
#include "launcher/startup.h"
#include "platform/display.h"
#include "platform/path.h"

namespace {

using testutil::exists;
using testutil::readfile;
using testutil::ScopedEnv;
using testutil::writefile;

// ---- Files and folders ----

TEST_F(OsServices, FoldersRoundTripInWindowsForm)
{
    // The folder is made as Games/Kesto while the script asks for "c:\games\KESTO"; the text that
    // comes back has the capital drive letter and the names as they are on disk.
    std::filesystem::create_directories(dir.path + "/c/Games/Kesto");
    ASSERT_TRUE(run("object number a, b; object string s;\n"
                    "a.value = set_dir(\"c:\\games\\KESTO\");\n"
                    "b.value = get_dir(s);\n"));
    EXPECT_EQ(number("a"), 1);
    EXPECT_EQ(number("b"), 1);
    EXPECT_EQ(text("s"), "C:\\Games\\Kesto\\");
    ASSERT_TRUE(run("object number c; c.value = set_dir(\"C:\\nowhere\");"));
    // A failed set_dir leaves the current folder as it was.
    EXPECT_EQ(number("c"), 0);
    EXPECT_EQ(current_folder(), "C:\\Games\\Kesto\\");
    // A relative path starts from the current folder, so ".." leads from C:\Games\Kesto to
    // C:\Games.
    ASSERT_TRUE(run("object number d; d.value = set_dir(\"..\");"));
    EXPECT_EQ(current_folder(), "C:\\Games\\");

    // Outside every drive the host path comes back with backslashes.
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    std::string host = current_folder();
    EXPECT_EQ(host.back(), '\\');
    // Turning the text back into a host path must give the same folder, with the final separator
    // kept.
    EXPECT_EQ(plat::hostpath(host), dir.path + "/");

    ScopedEnv windir{"KESTO_WINDIR", nullptr};
    ASSERT_TRUE(run("object number e; object string w; e.value = get_win_dir(w);"));
    EXPECT_EQ(text("w"), "C:\\WINDOWS\\");
    ScopedEnv windir2{"KESTO_WINDIR", "D:\\Win\\"};
    // The value already ends in a backslash, and no second one is added.
    EXPECT_EQ(windows_folder(), "D:\\Win\\");
}

TEST_F(OsServices, ExistsCopyAndDelete)
{
    // The nul in the middle shows that the copy goes by size and not by text.
    writefile(dir.path + "/c/src.bin", std::string("a\0b", 3));
    std::filesystem::create_directories(dir.path + "/c/folder");
    // The last argument of copy_file is 1 to refuse an existing target and 0 to overwrite it. The
    // order of the calls matters: c2 fails because c1 made dst.bin, and d2 because d1 removed
    // src.bin.
    ASSERT_TRUE(run("object number e1, e2, e3, c1, c2, c3, c4, d1, d2, d3;\n"
                    "e1.value = exists(\"C:\\SRC.BIN\");\n"
                    "e2.value = exists(\"C:\\folder\");\n"
                    "e3.value = exists(\"C:\\none.bin\");\n"
                    "c1.value = copy_file(\"C:\\src.bin\", \"C:\\dst.bin\", 1);\n"
                    "c2.value = copy_file(\"C:\\src.bin\", \"C:\\dst.bin\", 1);\n"
                    "c3.value = copy_file(\"C:\\none.bin\", \"C:\\dst2.bin\", 0);\n"
                    "c4.value = copy_file(\"C:\\src.bin\", \"C:\\folder\", 0);\n"
                    "d1.value = delete_file(\"C:\\src.bin\");\n"
                    "d2.value = delete_file(\"C:\\src.bin\");\n"
                    "d3.value = delete_file(\"C:\\folder\");\n"));
    EXPECT_EQ(number("e1"), 1);
    // Only files count: a folder is not reported by exists, cannot be a copy's target even with
    // overwriting allowed, and is not deleted.
    EXPECT_EQ(number("e2"), 0);
    EXPECT_EQ(number("e3"), 0);
    EXPECT_EQ(number("c1"), 1);
    EXPECT_EQ(number("c2"), 0);   // refused: it exists
    EXPECT_EQ(number("c3"), 0);
    EXPECT_EQ(number("c4"), 0);
    EXPECT_EQ(number("d1"), 1);
    EXPECT_EQ(number("d2"), 0);
    EXPECT_EQ(number("d3"), 0);
    EXPECT_EQ(readfile(dir.path + "/c/dst.bin"), std::string("a\0b", 3));
    EXPECT_TRUE(exists(dir.path + "/c/folder"));

    // Overwriting replaces the whole file; no temporary file stays behind.
    writefile(dir.path + "/c/short", "xy");
    // The new content is shorter than the old (2 bytes over 3), so a copy that did not cut the
    // target would leave a stray "b" at the end.
    ASSERT_TRUE(run("object number o; o.value = copy_file(\"C:\\short\", \"C:\\dst.bin\", 0);"));
    EXPECT_EQ(number("o"), 1);
    EXPECT_EQ(readfile(dir.path + "/c/dst.bin"), "xy");
    int files = 0;
    // Counts regular files alone, so the folder does not matter; a temporary file left by the copy
    // would make it 4.
    for (auto& e : std::filesystem::directory_iterator(dir.path + "/c"))
        files += e.is_regular_file();
    EXPECT_EQ(files, 3);   // .keep, short, dst.bin
}

// ---- Shell links ----

TEST_F(OsServices, ShellLinksAreWrittenAsTextFiles)
{
    // The folder is "Menu" on disk and "menu" in the script, so the link's path is also matched
    // without regard to case.
    std::filesystem::create_directories(dir.path + "/c/Menu");
    ASSERT_TRUE(run("object number n;\n"
                    "n.value = create_link(\"C:\\Games\\Kesto\\kesto.exe\", \"C:\\menu\\Kesto.lnk\", \"Play Kesto\");"));
    EXPECT_EQ(number("n"), 1);
    EXPECT_EQ(readfile(dir.path + "/c/Menu/Kesto.lnk"),
              "[KestoShellLink]\nTarget=C:\\Games\\Kesto\\kesto.exe\nDescription=Play Kesto\n");

    // Called directly because a script only sees 0 for a failure. A missing folder, a drive that
    // does not exist and a path with no file name count as path not found; an empty path, a line
    // break or an overlong path is a bad argument.
    EXPECT_EQ(create_shell_link("t", "C:\\NoFolder\\x.lnk", "d"), LINK_E_PATHNOTFOUND);
    EXPECT_EQ(create_shell_link("t", "Q:\\x.lnk", "d"), LINK_E_PATHNOTFOUND);
    EXPECT_EQ(create_shell_link("t", "C:\\menu\\", "d"), LINK_E_PATHNOTFOUND);
    EXPECT_EQ(create_shell_link("t", "", "d"), LINK_E_INVALIDARG);
    // The link is a text file with one entry a line, so a line break in the target or the
    // description would write an entry of its own.
    EXPECT_EQ(create_shell_link("t\nTarget=evil", "C:\\menu\\y.lnk", "d"), LINK_E_INVALIDARG);
    EXPECT_EQ(create_shell_link("t", "C:\\menu\\y.lnk", "two\r\nlines"), LINK_E_INVALIDARG);
    // 8 characters of folder, 250 of name and 4 of extension make 262.
    EXPECT_EQ(create_shell_link("t", "C:\\menu\\" + std::string(250, 'n') + ".lnk", "d"), LINK_E_INVALIDARG);
    // The refused calls must not leave an empty or half-written file.
    EXPECT_FALSE(exists(dir.path + "/c/Menu/y.lnk"));
    ASSERT_TRUE(run("object number m; m.value = create_link(\"t\", \"C:\\none\\z.lnk\", \"d\");"));
    EXPECT_EQ(number("m"), 0);
}

// ---- The file search ----

class FindFile : public OsServices {
protected:
    // These members are built after the base class, so dir is ready for use, and the variables are
    // set before SetUp runs. They add drives beside C: D with no type given, E as a CD-ROM, F as a
    // RAM disk, while B is turned into a remote drive.
    ScopedEnv d{"KESTO_DRIVE_D", (dir.path + "/d").c_str()};
    ScopedEnv e{"KESTO_DRIVE_E", (dir.path + "/e").c_str()};
    ScopedEnv e_type{"KESTO_DRIVETYPE_E", "cdrom"};
    ScopedEnv b_type{"KESTO_DRIVETYPE_B", "remote"};
    ScopedEnv f{"KESTO_DRIVE_F", (dir.path + "/f").c_str()};
    ScopedEnv f_type{"KESTO_DRIVETYPE_F", "ramdisk"};
    void SetUp() override
    {
        OsServices::SetUp();
        // "Other" has the program without its data file and "zz" has both, so a search with a
        // companion has to go past the first match.
        writefile(dir.path + "/c/Apps/Other/kesto.exe", "");
        writefile(dir.path + "/c/Apps/zz/Kesto/KESTO.EXE", "");
        writefile(dir.path + "/c/Apps/zz/Kesto/kesto.dat", "");
        writefile(dir.path + "/d/Kesto/kesto.exe", "");
        writefile(dir.path + "/d/Kesto/kesto.dat", "");
        writefile(dir.path + "/e/cdonly.exe", "");
        writefile(dir.path + "/f/ram/ramonly.exe", "");
        // A folder with the name of a program, to show that the search compares names of files
        // only.
        std::filesystem::create_directories(dir.path + "/c/Apps/folder.exe");
    }
};

TEST_F(FindFile, FirstMatchDepthFirstOnFixedAndRamDrives)
{
    // The companion must lie in the same folder as the match. "kesto.exe" alone stops at
    // Apps\Other; with "kesto.dat" it goes on to Apps\zz\Kesto, which comes before the equal pair
    // on D. Case is ignored in the comparison, and the result has the spelling on disk. A name
    // with a folder in it and an empty name find nothing.
    struct Case {
        const char* name;
        const char* companion;
        const char* found;   // null: not found
    } cases[] = {
        {"kesto.exe", "", "C:\\Apps\\Other\\kesto.exe"},
        {"kesto.exe", "kesto.dat", "C:\\Apps\\zz\\Kesto\\KESTO.EXE"},
        {"KESTO.EXE", "KESTO.DAT", "C:\\Apps\\zz\\Kesto\\KESTO.EXE"},
        {"ramonly.exe", "", "F:\\ram\\ramonly.exe"},
        {"cdonly.exe", "", nullptr},            // CD-ROM drives are not searched
        {"launcher_argecho", "", nullptr},      // nor remote ones
        {"folder.exe", "", nullptr},            // folders are not files
        {"kesto.exe", "missing.dat", nullptr},
        {"Kesto\\kesto.exe", "", nullptr},
        {"", "", nullptr},
    };
    for (const Case& c : cases) {
        std::string result;
        bool found = search_file(c.name, c.companion, result);
        EXPECT_EQ(found, c.found != nullptr) << c.name << " + " << c.companion;
        if (c.found) {
            EXPECT_EQ(result, c.found);
        }
    }
    std::string result;
    EXPECT_TRUE(search_file("kesto.dat", "", result, 2 | 16));
    // The last argument selects drive types by bits: 8 takes in E, the CD-ROM drive that the
    // default leaves out.
    EXPECT_TRUE(search_file("cdonly.exe", "", result, 8));
    EXPECT_EQ(result, "E:\\cdonly.exe");
}

TEST_F(FindFile, FromAScriptAndPastALoopOfLinks)
{
    // The link leads from inside D back to its top, so a walk that followed it blindly would not
    // end. The search for absent.txt meets it, since without a match it has to go through all the
    // drives it covers.
    std::filesystem::create_directory_symlink(dir.path + "/d", dir.path + "/d/Kesto/loop");
    ASSERT_TRUE(run("object number n, m; object string s, t;\n"
                    "t.value = \"unchanged\";\n"
                    "n.value = find_file(\"kesto.dat\", \"kesto.exe\", s);\n"
                    "m.value = find_file(\"absent.txt\", \"\", t);\n"));
    EXPECT_EQ(number("n"), 1);
    // The result is the path of the first name, here the data file; the second name only has to be
    // beside it.
    EXPECT_EQ(text("s"), "C:\\Apps\\zz\\Kesto\\kesto.dat");
    EXPECT_EQ(number("m"), 0);
    // A search that fails leaves the script's string alone.
    EXPECT_EQ(text("t"), "unchanged");
}

// ---- The folder browser ----

TEST_F(OsServices, SelectDirTakesTheScriptedAnswer)
{
    std::filesystem::create_directories(dir.path + "/c/Games");
    // The answers are used up in order: a folder, a cancelled dialog, then a folder that does not
    // exist.
    plat::folderbrowse_script({std::string("C:\\games"), std::nullopt, std::string("C:\\gone")});
    ASSERT_TRUE(run("object number a, b, c; object string s;\n"
                    "a.value = select_dir(s, \"Install to\");\n"
                    "b.value = select_dir(s, \"\");\n"
                    "c.value = select_dir(s, \"Again\");\n"));
    EXPECT_EQ(number("a"), 1);
    // The answer is kept as given, "games" and not the "Games" on disk, and the two later failures
    // do not overwrite it.
    EXPECT_EQ(text("s"), "C:\\games");
    EXPECT_EQ(number("b"), 0);
    EXPECT_EQ(number("c"), 0);   // no browser offers a folder that is not there
    // The titles are recorded for each call, also when it was cancelled or its answer was refused.
    EXPECT_EQ(plat::folderbrowse_history(), (std::vector<std::string>{"Install to", "", "Again"}));

    // With the queued answers used up, the variable supplies one; with neither, as in the last
    // call, the result is the same 0 as for cancelling.
    ScopedEnv answer{"KESTO_SELECT_DIR", "C:\\Games"};
    ASSERT_TRUE(run("object number d; object string t; d.value = select_dir(t, \"x\");"));
    EXPECT_EQ(number("d"), 1);
    EXPECT_EQ(text("t"), "C:\\Games");
    ScopedEnv none{"KESTO_SELECT_DIR", nullptr};
    ASSERT_TRUE(run("object number e; object string u; e.value = select_dir(u, \"x\");"));
    EXPECT_EQ(number("e"), 0);
}

// ---- Sounds ----

std::string wave(int format, int channels, int rate, int bits, const std::string& samples)
{
    // Gives the lowest n bytes of v, lowest first, as RIFF files store their numbers.
    auto le = [](std::uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>(v >> (8 * i));
        return s;
    };
    // Bytes for one sample of all channels: 2 channels of 16 bits give 4. Below 8 bits it can
    // round down to 0, as 1 * 4 / 8 does for the compressed case below.
    int align = channels * bits / 8;
    std::string fmt = le(format, 2) + le(channels, 2) + le(rate, 4) + le(rate * align, 4) + le(align, 2) + le(bits, 2);
    // The RIFF header takes 12 bytes, the fmt chunk 8 + 16 and the head of the data chunk 8, so
    // the samples start at byte 44. The tests below patch single bytes by these positions.
    std::string body = "WAVE" + std::string("fmt ") + le(16, 4) + fmt + "data" + le(samples.size(), 4) + samples;
    return "RIFF" + le(body.size(), 4) + body;
}

bool check(const std::string& s, WaveInfo* info = nullptr)
{
    // Passes the size along with the bytes, because a wave is full of nuls.
    return check_wave(reinterpret_cast<const std::uint8_t*>(s.data()), s.size(), info);
}

TEST(WaveCheck, HeadersAreCheckedAgainstTheSize)
{
    std::string good = wave(1, 2, 22050, 16, std::string(8, '\1'));
    WaveInfo info;
    ASSERT_TRUE(check(good, &info));
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.rate, 22050);
    EXPECT_EQ(info.data_offset, 44u);
    EXPECT_EQ(info.data_size, 8u);
    // Bytes after the end given by the RIFF size are allowed.
    EXPECT_TRUE(check(good + "trailing"));
    // wave() works out a block size of 0 here, so the high byte of that field, at 33, is set
    // afterwards.
    std::string adpcm = wave(2, 1, 22050, 4, "abcd");   // compressed: the codec's business
    adpcm[33] = 1;                                      // blocks of 256 bytes
    EXPECT_TRUE(check(adpcm));

    std::string with_list = good;
    // Inserted at 36, between the fmt and data chunks. The chunk says 3 bytes but takes up 4, so a
    // reader that ignores the padding looks for the next chunk one byte too early.
    with_list.replace(36, 0, std::string("LIST\3\0\0\0abc\0", 12));   // odd chunk, padded
    // The RIFF size leaves out its own first 8 bytes: 52 - 8 + 12 = 56, which still fits in this
    // one byte.
    with_list[4] = static_cast<char>(good.size() - 8 + 12);
    EXPECT_TRUE(check(with_list));

    std::vector<std::string> bad = {
        "",
        good.substr(0, 11),
        good.substr(0, good.size() - 1),   // the RIFF size runs past the file
        "RIFX" + good.substr(4),
        good.substr(0, 8) + "AVI " + good.substr(12),
        wave(1, 0, 22050, 16, "ab"),        // no channels
        wave(1, 1, 0, 16, "ab"),            // no rate
        wave(1, 1, 22050, 12, "ab"),        // PCM of 12 bits
        wave(1, 9, 22050, 8, "ab"),
    };
    std::string no_fmt = good;
    // Renames the fmt chunk, so it is skipped as unknown and the data has no format.
    no_fmt.replace(12, 4, "junk");
    bad.push_back(no_fmt);
    std::string long_data = good;
    // The data size is at byte 40; 9 is one more than the 8 bytes there are.
    long_data[40] = 9;                      // data chunk longer than the RIFF
    bad.push_back(long_data);
    std::string huge_chunk = good;
    // The largest possible chunk size: added to a position in 32 bits it would wrap round to a
    // small number and seem to fit.
    huge_chunk.replace(16, 4, "\xff\xff\xff\xff");
    bad.push_back(huge_chunk);
    std::string short_fmt = good;
    // Says the fmt chunk has 8 bytes, half of the 16 its fields need.
    short_fmt[16] = 8;
    bad.push_back(short_fmt);
    for (size_t i = 0; i < bad.size(); ++i)
        EXPECT_FALSE(check(bad[i])) << i;
    EXPECT_FALSE(check_wave(nullptr, 0));
}

TEST_F(OsServices, SoundKeepsTheLastGoodWaveOnly)
{
    std::string good = wave(1, 1, 11025, 8, "12345678");
    writefile(dir.path + "/ding.wav", good);
    // Cut at byte 30, in the middle of the fmt chunk.
    writefile(dir.path + "/bad.wav", good.substr(0, 30));
    ASSERT_TRUE(run("sound(\"DING.WAV\", 1);"));
    EXPECT_EQ(current_sound_size(), good.size());
    ASSERT_TRUE(run("sound(\"bad.wav\");"));
    // A file that fails the check also drops the sound before it.
    EXPECT_EQ(current_sound_size(), 0u);
    // Loads a good sound again, so that the missing file has something to stop.
    ASSERT_TRUE(run("sound(\"ding.wav\");"));
    ASSERT_TRUE(run("sound(\"missing.wav\");"));   // stops the current sound
    EXPECT_EQ(current_sound_size(), 0u);
}

// ---- Codecs ----

struct FakeCodecs {
    // The flags decide which step of an install succeeds, and the counters record how often each
    // operation was called.
    bool video_library = true, audio_library = true, video_install = true, audio_install = true;
    int loads = 0, releases = 0, video_installs = 0, audio_adds = 0, video_removes = 0, audio_removes = 0;
};
FakeCodecs g_fake;
// Only their addresses matter: three different non-null values to act as library and procedure
// handles.
int g_lib_video, g_lib_audio, g_proc;

// Filled by position, so the entries must stay in the order of CodecOps: load, find a procedure,
// release, install and remove video, add and remove audio. The lambdas capture nothing and share
// their state through g_fake.
const CodecOps k_fake_ops = {
    [](const char* name) -> void* {
        // Counted before the name is compared, so failed loads are included.
        ++g_fake.loads;
        if (!std::strcmp(name, "VADARA.DLL"))
            return g_fake.video_library ? &g_lib_video : nullptr;
        if (!std::strcmp(name, "ZEROZUD.ORE"))
            return g_fake.audio_library ? &g_lib_audio : nullptr;
        return nullptr;
    },
    [](void*, const char* name) -> void* { return std::strcmp(name, "DriverProc") ? nullptr : &g_proc; },
    [](void*) { ++g_fake.releases; },
    [](void*) { return ++g_fake.video_installs, g_fake.video_install; },
    [] { return ++g_fake.video_removes, true; },
    [](void*) -> std::uintptr_t { return ++g_fake.audio_adds, g_fake.audio_install ? 0x1234 : 0; },
    [](std::uintptr_t d) { return ++g_fake.audio_removes, d == 0x1234; },
};

TEST_F(OsServices, CodecsAreMissingOnThisSystem)
{
    // Without the fake operations the install fails and leaves no library loaded, while a removal
    // with nothing to remove still gives 1.
    ASSERT_TRUE(run("object number a, b; a.value = zov_install(); b.value = zov_remove();"));
    EXPECT_EQ(number("a"), 0);
    EXPECT_EQ(number("b"), 1);
    EXPECT_EQ(codec_state().video_library, nullptr);
    EXPECT_EQ(codec_state().audio_library, nullptr);
}

TEST_F(OsServices, CodecsInstallOnceAndRemoveTogether)
{
    // g_fake is a global, so the counts and flags of an earlier test have to be cleared first.
    g_fake = FakeCodecs{};
    set_codec_ops(&k_fake_ops);
    ASSERT_TRUE(run("object number a, b, c; a.value = zov_install(); b.value = zov_install();"));
    EXPECT_EQ(number("a"), 1);
    EXPECT_EQ(number("b"), 1);
    // The second install reports success from the recorded state and does not call the operations
    // again.
    EXPECT_EQ(g_fake.video_installs, 1);
    EXPECT_EQ(g_fake.audio_adds, 1);
    EXPECT_EQ(codec_state().codecs_installed, 1);
    ASSERT_TRUE(run("object number r; r.value = zov_remove();"));
    EXPECT_EQ(number("r"), 1);
    EXPECT_EQ(g_fake.video_removes, 1);
    EXPECT_EQ(g_fake.audio_removes, 1);
    // One release for each of the two libraries.
    EXPECT_EQ(g_fake.releases, 2);
    EXPECT_EQ(codec_state().codecs_installed, 0);
}

TEST_F(OsServices, ExitRemovesTheCodecThatInstalledWhenTheOtherFailed)
{
    // Each pass lets one half succeed. First the video codec installs and the audio library is
    // missing; then the video install is refused and the audio driver is added. The script gets 0
    // both times, but the half that worked stays recorded.
    for (bool video_ok : {true, false}) {
        g_fake = FakeCodecs{};
        g_fake.video_install = video_ok;
        g_fake.audio_library = video_ok ? false : true;
        set_codec_ops(&k_fake_ops);
        ASSERT_TRUE(run("object number a; a.value = zov_install();"));
        EXPECT_EQ(number("a"), 0);
        EXPECT_EQ(codec_state().video_installed, video_ok);
        EXPECT_EQ(codec_state().audio_driver != 0, !video_ok);
        // Trying again installs nothing twice.
        EXPECT_EQ(install_codecs(), 0);
        // An installed video codec is not installed again, so the count stays 1; one that was
        // refused is tried again, which makes 2.
        EXPECT_EQ(g_fake.video_installs, video_ok ? 1 : 2);
        EXPECT_LE(g_fake.audio_adds, 1);

        // Only the half that was installed may be removed, although the install as a whole had
        // failed.
        run_launcher_exit_hooks();   // the launcher's exit
        EXPECT_EQ(g_fake.video_removes, video_ok ? 1 : 0);
        EXPECT_EQ(g_fake.audio_removes, video_ok ? 0 : 1);
        EXPECT_FALSE(codec_state().video_installed);
        EXPECT_EQ(codec_state().audio_driver, 0u);
        EXPECT_EQ(codec_state().video_library, nullptr);
        EXPECT_EQ(codec_state().audio_library, nullptr);
        // Registers everything again in the order a new test would, so the second pass does not
        // depend on what the exit left behind.
        vocab_reset();
        register_vocabulary();
        register_os_services();
    }
}

// ---- Queries ----

TEST_F(OsServices, LanguageFromTheLocale)
{
    // LC_ALL goes before LANG unless it is empty, as the it_IT row shows. The country and encoding
    // do not count: de_DE and de_AT.UTF-8 both give 7. "C" and no setting at all count as English,
    // and an unknown language gives 0.
    struct Case {
        const char* lc_all;
        const char* lang;
        int number;
    } cases[] = {
        {nullptr, "en_GB.UTF-8", 9}, {nullptr, "fr_FR.UTF-8", 12}, {nullptr, "de_DE", 7},
        {nullptr, "es_ES@euro", 10}, {nullptr, "ja_JP.eucJP", 17}, {nullptr, "C", 9},
        {nullptr, "C.UTF-8", 9}, {nullptr, nullptr, 9}, {nullptr, "xx_YY", 0},
        {"de_AT.UTF-8", "fr_FR", 7}, {"", "it_IT", 16},
    };
    for (const Case& c : cases) {
        // LC_MESSAGES is unset so that the machine's own setting cannot decide the result. The
        // three are put back at the end of each pass.
        ScopedEnv all{"LC_ALL", c.lc_all}, messages{"LC_MESSAGES", nullptr}, lang{"LANG", c.lang};
        ASSERT_TRUE(run("object number n; n.value = language();"));
        EXPECT_EQ(number("n"), c.number) << (c.lang ? c.lang : "(unset)");
    }
    ScopedEnv all{"LC_ALL", nullptr}, lang{"LANG", "en_US"};
    // Compares with the name that scripts use, so the constant and the returned number must agree.
    ASSERT_TRUE(run("object number f; if (language() == #ENGLISH) { f.value = 1; }"));
    EXPECT_EQ(number("f"), 1);
}

TEST_F(OsServices, ColourDepthFromTheDesktop)
{
    // No display has been set yet, and the depth is then 32.
    ASSERT_TRUE(run("object number a; a.value = color_depth();"));
    EXPECT_EQ(number("a"), 32);
    std::unique_ptr<plat::Display> display = plat::display_null();
    display->setdesktop({800, 600, 16, 16, 60});
    set_os_display(display.get());
    ASSERT_TRUE(run("object number b; b.value = color_depth();"));
    EXPECT_EQ(number("b"), 16);
    // The service holds a plain pointer, so it is cleared before the display is destroyed at the
    // end of the test.
    set_os_display(nullptr);
}

} // namespace
