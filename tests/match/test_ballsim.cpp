// ballsim: its scenes end as the ball code says, and its lob dump is the
// same in every build (the value pinned here was taken from the release
// build).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "sha256.h"
#include "testutil.h"

namespace {

const std::string Bin = std::string(KESTO_BIN_DIR) + "/ballsim";

// Runs ballsim; its standard output, "" when it failed.
std::string ballsim(const std::string& args)
{
    std::string out;
    FILE* p = popen((Bin + " " + args).c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    return pclose(p) == 0 ? out : std::string();
}

// The marks line as name -> value.
std::map<std::string, int> marks(const std::string& out)
{
    std::map<std::string, int> m;
    size_t at = out.find("marks ");
    if (at == std::string::npos)
        return m;
    std::istringstream line(out.substr(at + 6, out.find('\n', at) - at - 6));
    std::string name;
    int value;
    while (line >> name >> value)
        m[name] = value;
    return m;
}

TEST(Ballsim, ScenesEndAsTheBallCodeSays)
{
    auto post = marks(ballsim("--scene post"));
    ASSERT_FALSE(post.empty());
    EXPECT_GE(post["woodworkTick"], 0);
    EXPECT_EQ(post["goalTick"], -1);
    auto bar = marks(ballsim("--scene bar"));
    EXPECT_GE(bar["woodworkTick"], 0);
    EXPECT_EQ(bar["goalTick"], -1);
    auto centre = marks(ballsim("--scene centre"));
    EXPECT_GE(centre["goalTick"], 0);
    EXPECT_GE(centre["outTick"], centre["goalTick"]);
    auto stand = marks(ballsim("--scene stand"));
    EXPECT_GE(stand["outTick"], 0);
    EXPECT_EQ(stand["goalTick"], -1);
    auto wall = marks(ballsim("--scene wall"));
    EXPECT_EQ(wall["outTick"], -1) << "the wall keeps it in";
    auto lob = marks(ballsim("--scene lob"));
    EXPECT_GE(lob["firstBounceTick"], 100);
    auto roll = marks(ballsim("--scene roll"));
    EXPECT_EQ(roll["rollTick"], 0);
    EXPECT_EQ(roll["firstBounceTick"], -1);
    std::string net = ballsim("--scene net");
    EXPECT_NE(net.find("flags 05400390"), std::string::npos) << "the side netting from outside holds it";
}

TEST(Ballsim, OneLineATickAndTheTables)
{
    std::string out = ballsim("--at 0,9,0 --vel 1,0,2 --ticks 5");
    ASSERT_FALSE(out.empty());
    EXPECT_NE(out.find("tick 5 pos"), std::string::npos);
    EXPECT_EQ(out.find("tick 6 pos"), std::string::npos);
    std::string tables = ballsim("--tables");
    EXPECT_NE(tables.find("flightRecip"), std::string::npos);
    EXPECT_NE(tables.find("backnet outerBottom 2701.6"), std::string::npos);
    EXPECT_EQ(ballsim("--scene nosuch"), "");
    EXPECT_EQ(ballsim("--at 1,2"), "");
}

TEST(Ballsim, TheLobDumpIsPinned)
{
    // A folder of its own: a fixed name in the shared temporary folder
    // would be left behind by a failed run and met by a parallel one.
    testutil::TempDir dir;
    std::string file = dir / "ballsim-lob.bin";
    ASSERT_FALSE(ballsim("--scene lob --dump " + file).empty());
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(data.size(), (180u + 240u) * 32u);
    std::ifstream pin(std::string(KESTO_TEST_DATA) + "/match/ballsim-lob.sha256");
    std::string want;
    pin >> want;
    EXPECT_EQ(sha256hex(data), want);
}

TEST(Sha256, KnownValues)
{
    EXPECT_EQ(sha256hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    std::vector<unsigned char> abc = {'a', 'b', 'c'};
    EXPECT_EQ(sha256hex(abc), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
