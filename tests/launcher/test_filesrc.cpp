// File sources: disk, archives, HTTP, and the fetched-script check.
#include "launcher/filesrc.h"
#include "launcher/http.h"
#include "launcher/tree.h"
#include "launcher/trust.h"
#include "loopserver.h"
#include "platform/msgbox.h"
#include "testutil.h"
#include "treebuild.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks where a named file is found and which fetched scripts may run. load_named_file tries the
// disk, then the archives, then HTTP, and reports the source. load_script_text builds on that and
// demands a signature for text that came over HTTP, and load_script passes on to the compiler what
// was loaded. The fixture works in a temporary directory so that bare names resolve there, and
// afterwards undoes the process-wide state: archives, keys file, timeouts and current directory.
// Remote cases talk to a server run by the test.
std::string str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Runs each test in a fresh current directory.
class FileSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path);
        // Shorter limits than the ones TearDown puts back, so a request that gets no answer cannot
        // hold the run up for long.
        http_set_timeouts(2000, 2000);
    }
    void TearDown() override
    {
        // Archives stay registered across tests unless dropped here, and a leftover one would
        // answer lookups in the next test.
        tree_free_all();
        // TearDown runs before the members are destroyed, so the process has left the temporary
        // directory by the time dir_ goes away.
        std::filesystem::current_path(old_);
        trust_set_keys_file("");
        http_set_timeouts(10000, 30000, 120000);
    }
    testutil::TempDir dir_;
    std::filesystem::path old_;
};

TEST_F(FileSourceTest, DiskThenArchivesInOrderAdded)
{
    // onlya.cfg is in both archives with different contents, which shows that the one added first
    // wins. both.cfg is also on disk, and that copy hides the archived one.
    testutil::writefile(dir_ / "a.tre", treebuild::build({{"both.cfg", "from a"}, {"onlya.cfg", "a only", treebuild::LZ}}));
    testutil::writefile(dir_ / "b.tre", treebuild::build({{"onlya.cfg", "b's copy"}, {"onlyb.cfg", "b only"}}));
    testutil::writefile(dir_ / "both.cfg", "from disk");
    ASSERT_TRUE(add_archive("a.tre"));
    ASSERT_TRUE(add_archive("B.TRE")) << "names map without regard to case";
    struct Case {
        const char* name;
        const char* data;
        FileSource source;
    } cases[] = {
        {"both.cfg", "from disk", SOURCE_DISK},
        {"onlya.cfg", "a only", SOURCE_ARCHIVE},
        {"onlyb.cfg", "b only", SOURCE_ARCHIVE},
        {"nowhere.cfg", "", SOURCE_NONE},
    };
    for (const Case& c : cases) {
        LoadedFile f = load_named_file(c.name);
        EXPECT_EQ(str(f.data), c.data) << c.name;
        EXPECT_EQ(f.source, c.source) << c.name;
    }
}

TEST_F(FileSourceTest, AnEmptyDiskFileEndsTheSearch)
{
    testutil::writefile(dir_ / "a.tre", treebuild::build({{"empty.cfg", "archived"}}));
    testutil::writefile(dir_ / "empty.cfg", "");
    ASSERT_TRUE(add_archive("a.tre"));
    LoadedFile f = load_named_file("empty.cfg");
    EXPECT_TRUE(f.data.empty());
    // An empty file reports the same source as a missing one, so the source does not tell the two
    // apart.
    EXPECT_EQ(f.source, SOURCE_NONE);
    std::filesystem::create_directory(dir_ / "folder");
    EXPECT_EQ(load_named_file("folder").source, SOURCE_NONE) << "a folder is no file";
}

TEST_F(FileSourceTest, HttpComesLast)
{
    LoopServer server(LoopServer::Replies{{"/pic.bmp", "remote picture"}});
    ASSERT_TRUE(server.ok());
    LoadedFile f = load_named_file(server.url("/pic.bmp"));
    EXPECT_EQ(str(f.data), "remote picture");
    EXPECT_EQ(f.source, SOURCE_HTTP);
    EXPECT_EQ(load_named_file(server.url("/none")).source, SOURCE_NONE);
}

TEST_F(FileSourceTest, AnUnreadyDriveAddsNoArchive)
{
    testutil::writefile(dir_ / "gone/a.tre", treebuild::build({{"x", "y"}}));
    // The process steps into the folder and then deletes it, so its current directory no longer
    // exists. This plays the part of a drive that is not ready.
    std::filesystem::current_path(dir_ / "gone");
    std::filesystem::remove_all(dir_ / "gone");
    // Clearing the history makes the count of one below exact, and quiet mode records the box
    // without waiting for anyone to answer it.
    plat::msgbox_reset();
    plat::msgbox_quiet(true);
    EXPECT_FALSE(add_archive("a.tre"));
    std::vector<plat::MsgBoxShown> shown = plat::msgbox_history();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "CD-ROM Error!");
    EXPECT_EQ(shown[0].caption, "Autorun");
    EXPECT_EQ(shown[0].type & plat::MB_TYPEMASK, plat::MB_OK);
    EXPECT_EQ(tree_entry_count(0), 0u);
    plat::msgbox_quiet(false);
}

// An Ed25519 key pair made for the test.
struct KeyPair {
    // Filled by the key generation and freed by the destructor. A copy of the struct would free
    // the same key twice, so pass it by reference.
    EVP_PKEY* key = nullptr;
    KeyPair()
    {
        EVP_PKEY_CTX* c = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(c);
        EVP_PKEY_keygen(c, &key);
        EVP_PKEY_CTX_free(c);
    }
    ~KeyPair() { EVP_PKEY_free(key); }
    TrustKey pub() const
    {
        TrustKey k;
        // The length goes in as the room available and comes back as the bytes written.
        size_t n = k.size();
        EVP_PKEY_get_raw_public_key(key, k.data(), &n);
        return k;
    }
    std::string sign(const std::string& msg) const
    {
        // An Ed25519 signature is 64 bytes long.
        std::string sig(64, '\0');
        size_t n = sig.size();
        EVP_MD_CTX* c = EVP_MD_CTX_new();
        // Ed25519 does its own hashing, so the digest argument must be null and the message has to
        // be signed in a single call.
        EVP_DigestSignInit(c, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(c, (unsigned char*)sig.data(), &n, (const unsigned char*)msg.data(), msg.size());
        EVP_MD_CTX_free(c);
        return sig;
    }
};

std::string hex(const uint8_t* p, size_t n)
{
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += std::string{d[p[i] >> 4], d[p[i] & 15]};
    return s;
}

std::string base64(const std::string& raw)
{
    // Every three bytes, or part of three, become four characters, and one more is needed for the
    // terminating zero that EVP_EncodeBlock writes. A 32 byte key gives 44 characters plus that
    // zero. The returned length leaves the zero out, so the resize drops it.
    std::string out(4 * ((raw.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock((unsigned char*)out.data(), (const unsigned char*)raw.data(), (int)raw.size());
    out.resize((size_t)n);
    return out;
}

TEST_F(FileSourceTest, AFetchedScriptRunsOnlyWhenSignedByATrustedKey)
{
    KeyPair trusted, other;
    const std::string script = "window main;\n";
    TrustKey pub = trusted.pub();
    // The comment, the blank line and the note after the key are there for the parser to skip.
    std::string keys = "# launcher keys\n\n" + base64(std::string(pub.begin(), pub.end())) + "  # release key\n";
    testutil::writefile(dir_ / "trusted.keys", keys);
    trust_set_keys_file(dir_ / "trusted.keys");
    // The signature is looked for at the script's own address with .sig added. It may be the 64
    // raw bytes or their base64 text. The refused cases are no signature, one from a key not in
    // the file, one made before a space was added to the script, and one cut to 63 bytes.
    LoopServer server(LoopServer::Replies{
        {"/good.cfg", script}, {"/good.cfg.sig", trusted.sign(script)},
        {"/text.cfg", script}, {"/text.cfg.sig", base64(trusted.sign(script)) + "\n"},
        {"/unsigned.cfg", script},
        {"/other.cfg", script}, {"/other.cfg.sig", other.sign(script)},
        {"/changed.cfg", script + " "}, {"/changed.cfg.sig", trusted.sign(script)},
        {"/short.cfg", script}, {"/short.cfg.sig", trusted.sign(script).substr(0, 63)},
    });
    ASSERT_TRUE(server.ok());
    struct Case {
        const char* path;
        bool runs;
    } cases[] = {
        {"/good.cfg", true}, {"/text.cfg", true}, {"/unsigned.cfg", false},
        {"/other.cfg", false}, {"/changed.cfg", false}, {"/short.cfg", false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> text;
        EXPECT_EQ(load_script_text(server.url(c.path), text), c.runs) << c.path;
        // A refusal also leaves the text empty, so a caller that ignores the result has nothing to
        // run.
        EXPECT_EQ(str(text), c.runs ? script : "") << c.path;
    }
    // Artwork and sounds fetched the same way are data: not checked.
    EXPECT_EQ(load_named_file(server.url("/unsigned.cfg")).source, SOURCE_HTTP);

    // Without the keys file nothing fetched runs; a hex key works as well.
    std::filesystem::remove(dir_ / "trusted.keys");
    std::vector<uint8_t> text;
    EXPECT_FALSE(load_script_text(server.url("/good.cfg"), text));
    // The file is rewritten at the same path with no new call to trust_set_keys_file, so this
    // passes only if the keys are read again for each load.
    testutil::writefile(dir_ / "trusted.keys", hex(pub.data(), pub.size()) + "\n");
    EXPECT_TRUE(load_script_text(server.url("/good.cfg"), text));
}

TEST_F(FileSourceTest, LocalScriptsNeedNoSignature)
{
    testutil::writefile(dir_ / "autorun.cfg", "local");
    testutil::writefile(dir_ / "a.tre", treebuild::build({{"setup.scr", "archived", treebuild::IMPLODE}}));
    ASSERT_TRUE(add_archive("a.tre"));
    // This keys file does not exist, so the loads below succeed without any key to check against.
    trust_set_keys_file(dir_ / "none.keys");
    std::vector<uint8_t> text;
    EXPECT_TRUE(load_script_text("autorun.cfg", text));
    EXPECT_EQ(str(text), "local");
    EXPECT_TRUE(load_script_text("setup.scr", text));
    EXPECT_EQ(str(text), "archived");
    EXPECT_FALSE(load_script_text("missing.cfg", text));
}

TEST_F(FileSourceTest, LoadScriptCompilesOnlyWhatLoaded)
{
    testutil::writefile(dir_ / "autorun.cfg", "local");
    int compiled = 0;
    // Counting the calls shows that the missing script never reaches the compiler. The result is
    // then a null pointer, just as if compiling had failed.
    auto compile = [&](const std::vector<uint8_t>& text) -> std::unique_ptr<std::string> {
        ++compiled;
        return std::make_unique<std::string>(text.begin(), text.end());
    };
    std::unique_ptr<std::string> p = load_script("autorun.cfg", compile);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, "local");
    EXPECT_FALSE(load_script("missing.cfg", compile));
    EXPECT_EQ(compiled, 1);
}

TEST(TrustKeys, ParsesHexAndBase64LinesWithComments)
{
    // Both forms stand for 32 bytes: 64 hex digits, or 43 base64 characters and one pad.
    std::string k1(64, 'a'), k2 = std::string(43, 'B') + "=";
    // Near misses yield no key: 63 or 65 hex digits, a letter beyond f, a base64 line one
    // character short, and one with two pads, which decodes to 31 bytes. The last line counts even
    // without a newline.
    struct Case {
        std::string text;
        size_t keys;
    } cases[] = {
        {k1 + "\n" + k2 + "\n", 2},
        {"# only a comment\n\n   \n", 0},
        {"  " + k1 + "  # trailing comment\r\n", 1},
        {k1.substr(1) + "\n" + k2.substr(1) + "\n", 0},
        {k1 + "0\n", 0},
        {std::string(64, 'g') + "\n", 0},
        {"#" + k1 + "\n" + k2, 1},
        {std::string(42, 'B') + "==\n", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trust_parse_keys(c.text).size(), c.keys) << c.text;
    std::vector<TrustKey> keys = trust_parse_keys("00ff" + std::string(60, '1'));
    ASSERT_EQ(keys.size(), 1u);
    // Digits are taken in pairs from the left, the high half first, so 00ff11 begins with the
    // bytes 0x00, 0xFF and 0x11.
    EXPECT_EQ(keys[0][0], 0x00);
    EXPECT_EQ(keys[0][1], 0xFF);
    EXPECT_EQ(keys[0][2], 0x11);
}

} // namespace
