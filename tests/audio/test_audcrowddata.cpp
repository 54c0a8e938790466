// The generated crowd and chant files: the same bytes on every run, every
// bank, crowd file and sequence passing the sound library's checks, the
// archives' groups and variants as the crowd picks them, and chant banks
// that fit a chant player's buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "audio/audchant.h"
#include "audio/audcrowd.h"
#include "mix/sndcheck.h"
#include "mkaudio.h"
#include "sampledata.h"
#include "testutil.h"

namespace {

// A file as the generator wrote it into the sample set, or into its second
// copy.
Bytes written(const std::string& path, bool again = false)
{
    const std::string b = testutil::readfile((again ? testutil::sampleagain() : testutil::sampledata()) + "/" + path);
    return Bytes(b.begin(), b.end());
}

// The crowd and chant files of the sample set, by their paths.
std::map<std::string, Bytes> generated(bool again = false)
{
    std::map<std::string, Bytes> files;
    namespace fs = std::filesystem;
    const std::string root = again ? testutil::sampleagain() : testutil::sampledata();
    for (const char* dir : {mkaudio::CRWDDIR, mkaudio::CHANTDIR}) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(root + "/" + dir, ec))
            if (e.is_regular_file())
                files[std::string(dir) + "/" + e.path().filename().string()] =
                    written(std::string(dir) + "/" + e.path().filename().string(), again);
    }
    return files;
}

int check(const std::string& name, const Bytes& b, SNDCHECK* out)
{
    const auto* p = b.data();
    auto n = int32_t(b.size());
    if (name.ends_with(".bnk"))
        return SNDCHECK_bank(p, n, out) == SNDCHECK_OK && !out->playstops ? SNDCHECK_OK : SNDCHECK_REFUSED;
    if (name.ends_with(".crd"))
        return SNDCHECK_crowd(p, n, out);
    return SNDCHECK_sequence(p, n, out);
}

// Every entry of an archive: a sequence that sets its channel's program
// before it plays.
void sequences(const Bytes& archive, size_t least, size_t most, const std::string& what)
{
    ASSERT_TRUE(AUD_crowdarchiveok(archive.data(), uint32_t(archive.size()))) << what;
    uint32_t n = AUD_crowdentries(archive.data());
    EXPECT_GE(n, least) << what;
    EXPECT_LE(n, most) << what;
    for (uint32_t k = 0; k < n; ++k) {
        const uint8_t* e = nullptr;
        uint32_t size = 0;
        ASSERT_TRUE(AUD_crowdentry(archive.data(), uint32_t(archive.size()), k, &e, &size)) << what << k;
        SNDCHECK c{};
        EXPECT_EQ(SNDCHECK_sequence(e, int32_t(size), &c), SNDCHECK_OK) << what << k << ": " << c.why;
        ASSERT_GT(size, 5u);
        EXPECT_EQ(e[5] & 0xF0, 0xC0) << what << k << ": a program change first";
    }
}

// The sample set's files against its second copy's (two runs of mkdata).
TEST(CrowdData, TwoRunsWriteTheSameBytesAndEveryFilePassesTheLibrarysChecks)
{
    ASSERT_FALSE(testutil::sampledata().empty());
    ASSERT_FALSE(testutil::sampleagain().empty());
    std::map<std::string, Bytes> files = generated();
    EXPECT_TRUE(files == generated(true));
    std::string crwd = std::string(mkaudio::CRWDDIR) + "/", chants = std::string(mkaudio::CHANTDIR) + "/";
    for (const char* name : {"crowd.bnk", "crowd.crd", "traff.bnk", "traff.crd", "cmidi.bnk", "crwd.big", "como.big"})
        EXPECT_TRUE(files.count(crwd + name)) << name;
    int chantbanks = 0;
    for (auto& [name, bytes] : files) {
        if (name.ends_with(".big"))
            continue;
        SNDCHECK c{};
        EXPECT_EQ(check(name, bytes, &c), SNDCHECK_OK) << name << ": " << c.why;
        if (name.starts_with(chants) && name.ends_with(".bnk")) {
            ++chantbanks;
            EXPECT_LT(bytes.size(), CHANT_BANKBUF) << name;
            std::string stem = name.substr(chants.size(), name.size() - chants.size() - 4);
            EXPECT_EQ(stem.size(), 8u) << name;
            for (char ch : stem)
                EXPECT_TRUE(std::isalnum((unsigned char)ch)) << name;
        }
    }
    EXPECT_EQ(chantbanks, 4 + 2 + mkaudio::CHANTCLUBS);
}

TEST(CrowdData, EveryReactionTypeHasItsVariantsAndTheRandomSamplesAreThere)
{
    ASSERT_FALSE(testutil::sampledata().empty());
    const Bytes crwd = written(std::string(mkaudio::CRWDDIR) + "/crwd.big");
    ASSERT_TRUE(AUD_crowdarchiveok(crwd.data(), uint32_t(crwd.size())));
    ASSERT_EQ(AUD_crowdentries(crwd.data()), 16u);
    for (uint32_t type = 0; type < 16; ++type) {
        const uint8_t* g = nullptr;
        uint32_t size = 0;
        ASSERT_TRUE(AUD_crowdentry(crwd.data(), uint32_t(crwd.size()), type, &g, &size));
        sequences(Bytes(g, g + size), 2, 4, "reaction " + std::to_string(type) + " variant ");
    }
    sequences(written(std::string(mkaudio::CRWDDIR) + "/como.big"), 8, 12, "random sample ");
}

} // namespace
