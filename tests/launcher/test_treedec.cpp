// The two compressed methods of archive tree files.
#include "launcher/treeexp.h"
#include "launcher/treelz.h"
#include "treebuild.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs the two decoders on hand-made streams and on the output of the treebuild encoders. A
// decoder takes the input, an output vector and a cap, and returns the number of bytes produced,
// or -1 for a stream it refuses. Hand-made streams pin down the format and its error cases, while
// round trips over mixed data cover the lengths and offsets in bulk. This helper lets a stream be
// written as plain numbers and characters.
std::vector<uint8_t> bytes(std::initializer_list<int> v)
{
    std::vector<uint8_t> b;
    for (int x : v)
        b.push_back((uint8_t)x);
    return b;
}

std::string str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Text with repeats near and far, and bytes of every value.
std::string sample(size_t n, unsigned seed)
{
    // The seed makes the data repeatable within a build. About six pieces in ten are words, two
    // are single random bytes and two are runs of up to 600 equal letters, longer than one
    // imploded copy of 518 can cover.
    std::string s;
    srand(seed);
    const char* words[] = {"kick ", "goal ", "the ball ", "Keeper! ", "\r\n", "offside "};
    while (s.size() < n) {
        int r = rand() % 10;
        if (r < 6)
            s += words[rand() % 6];
        else if (r < 8)
            s += (char)(rand() & 0xFF);
        else
            s += std::string(1 + rand() % 600, (char)('a' + rand() % 3));
    }
    s.resize(n);
    return s;
}

struct LzCase {
    const char* what;
    std::vector<uint8_t> in;
    // Bytes produced, or -1 when the stream must be refused; 'out' is not compared in that case.
    int64_t result;
    std::string out;
};

TEST(TreeLz, DecodesEachControlForm)
{
    // In the first row 0x05 holds one literal in its low two bits, length 1 + 3 = 4 in the next
    // three, and the high offset bits as 0; the second byte 0x00 makes the offset 0 + 1. So 'x' is
    // written and then copied four times from one byte back, each copied byte feeding the next.
    const LzCase cases[] = {
        {"0x05 0x00: one literal, then a run of it", bytes({0x05, 0x00, 'x', 0xFC}), 5, "xxxxx"},
        {"0xFC ends without literals", bytes({0xFC}), 0, ""},
        {"0xFF ends after three literals", bytes({0xFF, 'a', 'b', 'c'}), 3, "abc"},
        {"0xE0 copies four literals", bytes({0xE0, '1', '2', '3', '4', 0xFC}), 4, "1234"},
        {"3-byte form: two literals, copy 4 from offset 2", bytes({0x80, 0x80, 0x01, 'a', 'b', 0xFC}), 6, "ababab"},
        {"4-byte form: copy 5 from offset 1", bytes({0xC1, 0x00, 0x00, 0x00, 'z', 0xFC}), 6, "zzzzzz"},
        {"copy before the first byte", bytes({0x00, 0x00, 0xFC}), -1, ""},
        {"offset past the output", bytes({0x01, 0x01, 'a', 0xFC}), -1, ""},
        {"literals past the input", bytes({0xFF, 'a', 'b'}), -1, ""},
        {"control bytes past the input", bytes({0xC0, 0x00}), -1, ""},
        {"no end code", bytes({0xE0, '1', '2', '3', '4'}), -1, ""},
        {"empty input", bytes({}), -1, ""},
    };
    for (const LzCase& c : cases) {
        std::vector<uint8_t> out;
        EXPECT_EQ(tree_lz_decompress(c.in.data(), c.in.size(), out, 100), c.result) << c.what;
        // A refused stream may leave partial output, so the contents count only on success.
        if (c.result >= 0) {
            EXPECT_EQ(str(out), c.out) << c.what;
        }
    }
}

TEST(TreeLz, NeverWritesPastTheCap)
{
    std::vector<uint8_t> run = bytes({0x05, 0x00, 'x', 0xFC});   // 5 bytes
    std::vector<uint8_t> out;
    // The literal fits, but the copy of 4 would bring the output to 5, one over the cap.
    EXPECT_EQ(tree_lz_decompress(run.data(), run.size(), out, 4), -1);
    EXPECT_LE(out.size(), 4u);
    std::vector<uint8_t> lits = bytes({0xFF, 'a', 'b', 'c'});
    out.clear();
    // Here the literals carried by the end code itself overrun the cap, a different path from the
    // copy above.
    EXPECT_EQ(tree_lz_decompress(lits.data(), lits.size(), out, 2), -1);
    EXPECT_LE(out.size(), 2u);
}

TEST(TreeLz, EncoderOutputRoundTrips)
{
    // The small sizes reach the ends of the encoder: 0 gives the end code alone, and up to 3 bytes
    // can ride on it. The cap equals the size, so an exact fit has to be accepted.
    for (size_t n : {0, 1, 3, 7, 300, 20000}) {
        std::string data = sample(n, (unsigned)n);
        std::string enc = treebuild::lz_encode(data);
        std::vector<uint8_t> out;
        EXPECT_EQ(tree_lz_decompress((const uint8_t*)enc.data(), enc.size(), out, n), (int64_t)n);
        EXPECT_TRUE(str(out) == data) << n;
        if (n > 300) {
            EXPECT_LT(enc.size(), n / 2) << "the matches are used";
        }
    }
}

TEST(TreeExplode, DecodesThePublishedStreamAndNoPrefix)
{
    // After the two header bytes come the literals 'A' and 'I', a copy of 11 from two bytes back,
    // and the end code: 2 + 11 = 13.
    std::vector<uint8_t> s = bytes({0x00, 0x04, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f});
    std::vector<uint8_t> out;
    EXPECT_EQ(tree_explode(s.data(), s.size(), out, 100), 13);
    EXPECT_EQ(str(out), "AIAIAIAIAIAIA");
    // The end code reaches into the last byte, so every shorter input lacks it and must fail, even
    // where all 13 bytes could already be decoded.
    for (size_t n = 0; n < s.size(); ++n) {
        out.clear();
        EXPECT_EQ(tree_explode(s.data(), n, out, 100), -1) << "prefix of " << n;
    }
}

TEST(TreeExplode, RefusesBadStreams)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> in;
        size_t cap;
    } cases[] = {
        {"literal mode 2", bytes({0x02, 0x04, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f}), 100},
        {"dictionary bits 3", bytes({0x00, 0x03, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f}), 100},
        {"dictionary bits 7", bytes({0x00, 0x07, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f}), 100},
        {"output past the cap", bytes({0x00, 0x04, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f}), 12},
        {"distance before the first byte", {}, 100},
    };
    // A copy as the very first token reaches before the output.
    std::string first = treebuild::implode_encode("aaaa", false, 4);
    // Index 4 is the row left empty above; adding or moving rows means changing it here.
    cases[4].in.assign(first.begin(), first.end());
    // Byte 2 is the first after the header, and bits are taken lowest first.
    cases[4].in[2] |= 1;   // the first token's flag bit: a copy instead of a literal
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        EXPECT_EQ(tree_explode(c.in.data(), c.in.size(), out, c.cap), -1) << c.what;
        EXPECT_LE(out.size(), c.cap) << c.what;
    }
}

TEST(TreeExplode, FixedCodesAreComplete)
{
    struct {
        ExplodeCode code;
        size_t symbols;
    } codes[] = {{EXPLODE_LITERALS, 256}, {EXPLODE_LENGTHS, 16}, {EXPLODE_DISTANCES, 64}};
    for (auto c : codes) {
        std::vector<uint8_t> len = tree_explode_code_lengths(c.code);
        ASSERT_EQ(len.size(), c.symbols);
        // A code of length l takes 2^(13 - l) of the 2^13 patterns. A sum of exactly 2^13 means
        // that the codes can be assigned without overlap and that no bit pattern is left without a
        // symbol.
        uint64_t kraft = 0;   // in units of 2^-13
        for (uint8_t l : len) {
            ASSERT_TRUE(l >= 1 && l <= 13);
            kraft += 1u << (13 - l);
        }
        EXPECT_EQ(kraft, 1u << 13) << "code " << c.code;
    }
}

TEST(TreeExplode, EncoderOutputRoundTripsInEveryMode)
{
    for (bool coded : {false, true})
        for (int dict : {4, 5, 6})
            for (bool matches : {false, true}) {
                // Seeding by 'dict' gives the same data with and without coded literals and
                // matches, so a failure can be compared across those modes.
                std::string data = sample(9000, (unsigned)dict);
                std::string enc = treebuild::implode_encode(data, coded, dict, matches);
                std::vector<uint8_t> out;
                EXPECT_EQ(tree_explode((const uint8_t*)enc.data(), enc.size(), out, data.size()),
                          (int64_t)data.size());
                EXPECT_TRUE(str(out) == data) << "coded " << coded << " dict " << dict << " matches " << matches;
            }
}

} // namespace
