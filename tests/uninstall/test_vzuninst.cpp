/*
 * Checks the uninstall hook on two levels: the parsing functions are called directly on sample
 * text, and the built library runs in child processes against a drive C: that is a temporary
 * folder. The fixture holds that drive, the installation folder on it and the command line. A test
 * lays out files, writes the list, starts the host and then looks at what is left on disk. The
 * host prints "0 0" even when nothing was deleted, so the file checks carry the result. One test
 * starts the uninstaller program in place of the host.
 */
#include "uninstall/vzuninst.h"

#include "testutil.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

using testutil::exists;
using testutil::TempDir;
using testutil::writefile;

namespace {

// Runs the host with the given arguments and KESTO_DRIVE_C; returns its
// standard output.
std::string runhost(const std::vector<std::string>& args, const char* drivec)
{
    std::string host = std::string(KESTO_BIN_DIR) + "/vzuninst_host";
    std::vector<std::string> env;
    // Drops an inherited KESTO_DRIVE_C (14 characters with the equals sign), so a null drivec
    // really means unset and a given one has no rival entry.
    for (char** e = environ; *e; ++e)
        if (strncmp(*e, "KESTO_DRIVE_C=", 14) != 0)
            env.push_back(*e);
    if (drivec)
        env.push_back(std::string("KESTO_DRIVE_C=") + drivec);
    std::vector<char*> argv = {host.data()};
    // argv needs writable strings, so the pointers go into this copy; it must not grow or go away
    // before the spawn.
    std::vector<std::string> a = args;
    for (auto& s : a)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    // Pointers are taken only now that env is complete, because a later push_back could move the
    // strings they point into.
    std::vector<char*> envp;
    for (auto& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        return "pipe";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's standard output becomes the pipe's write end; its standard error stays the
    // test's own, so a dlopen message still reaches the log.
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    pid_t pid;
    // posix_spawn returns its error code directly and does not report through errno.
    int rc = posix_spawn(&pid, host.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // The parent must give up its write end before reading, or the loop below would wait forever
    // for an end of file.
    close(out[1]);
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, n);
    close(out[0]);
    // After a failed spawn there is no child and pid holds nothing usable, so this has to return
    // before waitpid.
    if (rc != 0)
        return "spawn";
    int status = 0;
    // Reaps the child without judging its status: a host that gives up with 2 has printed nothing
    // to the pipe, so the comparison with "0 0" fails anyway.
    waitpid(pid, &status, 0);
    return text;
}

struct UninstTest : ::testing::Test {
    TempDir drive;                        // drive C:
    // Built from drive, so it must stay declared after it. It ends in a slash, and tests append
    // names directly.
    std::string base = drive / "Games/Prod/";
    std::vector<std::string> cmd = {"-a", "-f", "C:\\Games\\Prod\\uninst.log"};

    void list(const std::string& text) { writefile(base + "vzuninst.dat", text); }
    std::string run(const char* drivec = "")
    {
        // An empty string stands for the test's own drive, while nullptr is passed on and leaves
        // the variable unset.
        return runhost(cmd, drivec && !*drivec ? drive.path.c_str() : drivec);
    }
};

// The last colon decides. In the second case D: is passed over for C:, and the folder is kept up
// to its last backslash; in the last case the colon in "-x:1" gives no base, with no falling back
// to the earlier C: path.
TEST(UninstBase, FromTheLastDrivePathOnTheCommandLine)
{
    struct Case {
        const char* cmd;
        const char* base;   // nullptr: none
    } cases[] = {
        {"uninst.exe -f C:\\Games\\Prod\\uninst.log", "C:\\Games\\Prod\\"},
        {"\"D:\\Win\\unins.exe\" -f\"C:\\Games\\Prod\\uninst.log\"", "C:\\Games\\Prod\\"},
        {"x E:\\uninst.log", "E:\\"},
        {"x C:uninst.log", nullptr},             // no backslash after the colon
        {"x uninst.log", nullptr},               // no colon at all
        {"x :\\a\\b", nullptr},                  // no drive letter before it
        {"x 1:\\a\\b", nullptr},
        {"C:\\a\\b -x:1", nullptr},              // the last colon has no path
    };
    for (const Case& c : cases) {
        std::string base;
        bool ok = UNINST_basefolder(c.cmd, base);
        EXPECT_EQ(ok, c.base != nullptr) << c.cmd;
        if (c.base && ok) {
            EXPECT_EQ(base, c.base) << c.cmd;
        }
    }
}

// " /D" marks a folder and whatever follows it is ignored, so "data\cache /D junk" names
// data\cache.
TEST(UninstLines, SafeNamesOnly)
{
    struct Case {
        const char* line;
        UninstEntryKind kind;
        const char* name;
    } cases[] = {
        {"SAVE /D", UNINST_FOLDER, "SAVE"},
        {"data\\cache /D junk", UNINST_FOLDER, "data\\cache"},
        {"*.TMP", UNINST_FILE, "*.TMP"},
        {"sub\\file.txt", UNINST_FILE, "sub\\file.txt"},
        {"", UNINST_SKIP, ""},
        {" /D", UNINST_SKIP, ""},                   // would be the whole installation
        {". /D", UNINST_SKIP, ""},
        {".\\ /D", UNINST_SKIP, ""},
        {"\\Windows\\win.ini", UNINST_SKIP, ""},
        {"/etc/passwd", UNINST_SKIP, ""},
        {"C:\\autoexec.bat", UNINST_SKIP, ""},
        {"C:foo", UNINST_SKIP, ""},
        {"..\\other", UNINST_SKIP, ""},
        {"save\\..\\..\\x /D", UNINST_SKIP, ""},
        {"a\\..", UNINST_SKIP, ""},
    };
    for (const Case& c : cases) {
        std::string name;
        EXPECT_EQ(UNINST_parseline(c.line, name), c.kind) << c.line;
        // Checked for skipped lines too: the name must come back empty, not half filled.
        EXPECT_EQ(name, c.name) << c.line;
    }
    std::string name;
    // 254 characters is the longest line accepted; one more and it is skipped.
    EXPECT_EQ(UNINST_parseline(std::string(254, 'a'), name), UNINST_FILE);
    EXPECT_EQ(UNINST_parseline(std::string(255, 'a'), name), UNINST_SKIP);
}

TEST_F(UninstTest, DeletesFilesPatternsAndTreesAndReturnsZero)
{
    writefile(base + "keep.txt", "k");
    writefile(base + "a.tmp", "1");
    writefile(base + "B.TMP", "2");
    writefile(base + "c.tmpx", "3");
    writefile(base + "readme.txt", "r");
    writefile(base + "Save/slot1.bin", "s");
    writefile(base + "Save/deep/er/x.dat", "x");
    writefile(base + "sub/one.log", "l");
    writefile(base + "sub/two.log", "l");
    ASSERT_EQ(mkdir((base + "sub/dir.log").c_str(), 0755), 0);
    writefile(base + "sub/dir.log/inner", "i");
    // Mixes CRLF and LF ends, names whose case differs from the disk (SAVE for Save), a pattern
    // inside a subfolder, a file that does not exist and an empty line. None of these may stop the
    // entries after it or change the return values.
    list("SAVE /D\r\n*.TMP\nREADME.TXT\nsub\\*.log\nmissing.file\n\n");

    EXPECT_EQ(run(), "0 0\n");
    EXPECT_FALSE(exists(base + "Save"));
    EXPECT_FALSE(exists(base + "a.tmp"));
    EXPECT_FALSE(exists(base + "B.TMP"));
    // A pattern has to match the whole name, so *.TMP takes B.TMP but not c.tmpx.
    EXPECT_TRUE(exists(base + "c.tmpx"));
    EXPECT_FALSE(exists(base + "readme.txt"));
    EXPECT_FALSE(exists(base + "sub/one.log"));
    EXPECT_FALSE(exists(base + "sub/two.log"));
    EXPECT_TRUE(exists(base + "sub/dir.log/inner"));   // folders that match are left
    EXPECT_TRUE(exists(base + "keep.txt"));
    // The list file stays because no line names it; the next test lists it and sees it go.
    EXPECT_TRUE(exists(base + "vzuninst.dat"));
}

// The uninstaller the sample CD registers: it loads the hook its command
// line names, which deletes what the list names, and then removes the
// installation folder only when nothing is left in it.
TEST_F(UninstTest, TheUninstallerLoadsTheHookAndRemovesTheFolderOnceEmpty)
{
    // Runs through the shell, which sets KESTO_DRIVE_C for this one command. Gives the exit code,
    // or -1 when the shell did not end normally.
    auto uninst = [&](const std::string& args) {
        std::string cmd =
            "KESTO_DRIVE_C=" + drive.path + " " + KESTO_BIN_DIR + "/uninst " + args + " >/dev/null 2>&1";
        int r = std::system(cmd.c_str());
        return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
    };
    // Puts a fresh copy of the library into the installation folder. The list names that copy, so
    // each successful run deletes it and it has to be laid down again before the next.
    auto hook = [&] {
        writefile(base + "libvzuninst.so", testutil::readfile(std::string(KESTO_BIN_DIR) + "/libvzuninst.so"));
    };
    // The single quotes keep the shell from eating the backslashes. The line names vzuninst.dll
    // although the file on disk is libvzuninst.so, so the uninstaller has to get from one to the
    // other.
    const std::string line = "'C:\\Games\\Prod\\vzuninst.dll'";
    hook();
    writefile(base + "data/a.bin", "a");
    writefile(base + "game", "g");
    writefile(base + "mine.txt", "the player's");
    list("data /D\ngame\nlibvzuninst.so\nvzuninst.dat\n");
    // Leaving the folder behind because of mine.txt still counts as success.
    EXPECT_EQ(uninst(line), 0);
    EXPECT_FALSE(exists(base + "data"));
    EXPECT_FALSE(exists(base + "game"));
    EXPECT_FALSE(exists(base + "libvzuninst.so"));
    EXPECT_TRUE(exists(base + "mine.txt")) << "what the list does not name stays, and its folder";

    ASSERT_EQ(unlink((base + "mine.txt").c_str()), 0);
    hook();
    list("libvzuninst.so\nvzuninst.dat\n");
    EXPECT_EQ(uninst(line), 0);
    EXPECT_FALSE(exists(base));
    // Games is empty by now as well, yet only the installation folder itself may go.
    EXPECT_TRUE(exists(drive / "Games"));

    // Exit code 1 means the hook could not be loaded, here because the run before removed it; 2
    // means the command line named no usable hook.
    EXPECT_EQ(uninst(line), 1) << "no hook to load";
    EXPECT_EQ(uninst(""), 2);
    EXPECT_EQ(uninst("vzuninst.dll"), 2) << "a hook without a folder";
}

TEST_F(UninstTest, LastLineWithoutLineEndKeepsItsLastCharacter)
{
    writefile(base + "last.txt", "x");
    // A decoy: if the reader cut the final character as though it were a line end, "last.tx" would
    // be deleted instead.
    writefile(base + "last.tx", "y");
    list("last.txt");
    EXPECT_EQ(run(), "0 0\n");
    EXPECT_FALSE(exists(base + "last.txt"));
    EXPECT_TRUE(exists(base + "last.tx"));
}

TEST_F(UninstTest, OverlongLinesAreSkippedWhole)
{
    // With ".dat" this makes a name of 254 characters, just what a line may hold. The listed line
    // adds "tail" and reaches 258, so a reader that split it would delete both files.
    std::string longname(250, 'n');
    writefile(base + longname + ".dat", "x");   // 254 + 4: too long as a line
    writefile(base + "tail", "x");
    // Split at 254, the tail of the line would have named "tail".
    list(std::string(254 - 0, 'n').substr(0, 250) + ".dat" + "tail\n" + longname.substr(0, 10) + "\n");
    EXPECT_EQ(run(), "0 0\n");
    EXPECT_TRUE(exists(base + "tail"));
    EXPECT_TRUE(exists(base + longname + ".dat"));
}

TEST_F(UninstTest, NothingOutsideTheInstallationIsTouched)
{
    writefile(drive / "Games/other.txt", "o");
    writefile(drive / "Games/Other/x", "o");
    writefile(drive / "root.txt", "r");
    writefile(base + "inside.txt", "i");
    // The first four lines try the parent folder, a sibling folder, the drive's root and a full
    // drive path. The last two would mean the installation folder itself, which is what inside.txt
    // guards.
    list("..\\other.txt\n..\\Other /D\n\\root.txt\nC:\\root.txt\n /D\n. /D\n");
    EXPECT_EQ(run(), "0 0\n");
    EXPECT_TRUE(exists(drive / "Games/other.txt"));
    EXPECT_TRUE(exists(drive / "Games/Other/x"));
    EXPECT_TRUE(exists(drive / "root.txt"));
    EXPECT_TRUE(exists(base + "inside.txt"));
}

TEST_F(UninstTest, SymbolicLinksAreRemovedAsLinksNeverFollowed)
{
    TempDir outside;
    writefile(outside / "precious/file", "p");
    writefile(outside / "single", "s");
    writefile(base + "Cache/real.bin", "r");
    // The links cover four positions: inside a listed tree, listed as a folder, listed as a file,
    // and as a folder on the way to a listed name.
    ASSERT_EQ(symlink((outside / "precious").c_str(), (base + "Cache/link").c_str()), 0);
    ASSERT_EQ(symlink((outside / "precious").c_str(), (base + "Linked").c_str()), 0);
    ASSERT_EQ(symlink((outside / "single").c_str(), (base + "one.lnk").c_str()), 0);
    ASSERT_EQ(symlink((outside / "precious").c_str(), (base + "through").c_str()), 0);
    list("Cache /D\nLinked /D\none.lnk\nthrough\\file\nthrough\\*.*\n");
    EXPECT_EQ(run(), "0 0\n");
    EXPECT_FALSE(exists(base + "Cache"));
    EXPECT_FALSE(exists(base + "Linked"));
    EXPECT_FALSE(exists(base + "one.lnk"));
    // No line names this link itself, only things behind it, so the link and its target both stay.
    // exists() uses lstat and therefore sees the link, not where it leads.
    EXPECT_TRUE(exists(base + "through"));
    EXPECT_TRUE(exists(outside / "precious/file"));
    EXPECT_TRUE(exists(outside / "single"));
}

TEST_F(UninstTest, NoBaseFolderNoListFileOrNoDriveDeletesNothing)
{
    // The same file and list serve all four runs. The last run deletes the file, which proves that
    // the earlier ones spared it for want of a folder, drive or list and not because the list was
    // wrong.
    writefile(base + "a.tmp", "1");
    list("*.tmp\n");
    cmd = {"-f", "uninst.log"};                 // no drive path
    EXPECT_EQ(run(), "0 0\n");
    EXPECT_TRUE(exists(base + "a.tmp"));
    cmd = {"-f", "C:\\Games\\Prod\\uninst.log"};
    EXPECT_EQ(run(nullptr), "0 0\n");           // drive C: not mapped
    EXPECT_TRUE(exists(base + "a.tmp"));
    cmd = {"-f", "C:\\Games\\Elsewhere\\uninst.log"};
    EXPECT_EQ(run(), "0 0\n");                  // no list file there
    EXPECT_TRUE(exists(base + "a.tmp"));
    cmd = {"-f", "c:\\GAMES\\prod\\uninst.log"};  // names resolve without case
    EXPECT_EQ(run(), "0 0\n");
    EXPECT_FALSE(exists(base + "a.tmp"));
}

} // namespace

namespace {

TEST(UninstLines, OnlyTheLineEndIsCut)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(UNINST_splitlines("a\nb\r\nc"), (V{"a", "b", "c"}));
    // A line end closes a line and does not open another, so two of them give "a" and one empty
    // line, not two.
    EXPECT_EQ(UNINST_splitlines("a\n\n"), (V{"a", ""}));
    // Just one carriage return directly before the newline belongs to the line end; the one in the
    // middle and the first of the pair stay in the text.
    EXPECT_EQ(UNINST_splitlines("x\ry\r\r\n"), (V{"x\ry\r"}));
    EXPECT_EQ(UNINST_splitlines(""), V{});
}

} // namespace
