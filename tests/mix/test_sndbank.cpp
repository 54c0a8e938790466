/*
 * Tests how sound banks are added, checked, played and removed. Images are built in memory with
 * SndBank and SndTimbre, sometimes damaged on purpose with setvalue, then handed to the engine,
 * which resolves patches and splits stereo data in the image itself; keep() holds such an image
 * while the engine uses it. A play picks the timbres that match key and velocity, gives them
 * channels and returns one handle for the group. The later tests follow a request into the
 * channel, the platform record, the mixer voice or the test driver's list of calls.
 */
#include <gtest/gtest.h>

#include "sndfatal.h"

#include <cstring>

#include "adpcmenc.h"
#include "mix/mixer.h"
#include "mix/sdecode.h"
#include "mix/sndcheck.h"
#include "mix/snddrv.h"
#include "sndfixture.h"

namespace {

using Banks = SndFixture;

// The offset of the value bytes of the n-th 'tag' in patch 'patch' of a
// bank image (its table at 20, or at 12 for version 2).
int32_t tagat(const Bytes& image, int patch, int tag, int n = 0)
{
    // A table entry counts from its own position, so the patch lies at pos plus the entry, and its
    // tags start after the 4-byte patch header.
    int32_t pos = (image[4] == 2 ? 12 : 20) + 4 * patch;
    int32_t at = pos + int32_t(image[pos] | image[pos + 1] << 8 | image[pos + 2] << 16 | image[pos + 3] << 24);
    SNDTAGS r;
    SNDTAG_start(&r, image.data(), int32_t(image.size()), at + 4);
    SNDTAG t;
    while (SNDTAG_next(&r, &t) > 0) {
        // n goes down only on a matching tag, as && leaves n-- alone otherwise: n = 1 passes over
        // the first match and returns the second.
        if (t.tag == tag && n-- == 0)
            return t.at;
    }
    return -1;
}

// Overwrites a tag's value with its length kept, so nothing behind it moves. The byte before the
// value is the length, and the value is stored high byte first: 300 in a two-byte field becomes 01
// 2C. High bytes that do not fit are dropped. A missing tag fails the test, but the ASSERT returns
// from this helper alone.
void setvalue(Bytes& image, int patch, int tag, int32_t v, int n = 0)
{
    int32_t at = tagat(image, patch, tag, n);
    ASSERT_GE(at, 0) << tag;
    int len = image[size_t(at) - 1];
    for (int i = len - 1; i >= 0; --i, v >>= 8)
        image[size_t(at + i)] = uint8_t(v);
}

Bytes onepatch(const SndTimbre& t, const Bytes& data)
{
    SndBank b;
    SndTimbre tt = t;
    tt.sample.data = {b.blob(data)};
    b.patch(0, SndPatch{{tt}});
    return b.build();
}

SndTimbre plain(int frames, bool loop = false)
{
    SndTimbre t;
    t.sample.frames = frames;
    if (loop) {
        // The loop end is the last frame played, not one past it: 100 frames loop over 0..99.
        t.sample.loopstart = 0;
        t.sample.loopend = frames - 1;
    }
    return t;
}

// Reads the fourth byte of the patch header, which holds the flags. It expects the table at 20, so
// it does not fit version 2 banks.
uint8_t patchflags(const Bytes& image, int patch)
{
    int32_t pos = 20 + 4 * patch;
    int32_t rel = int32_t(image[pos] | image[pos + 1] << 8 | image[pos + 2] << 16 | image[pos + 3] << 24);
    return image[size_t(pos + rel + 3)];
}

} // namespace

// Adds a bank with patches 0 and 2, so that entry 1 is empty, and follows its bytes through
// adding, playing and removing. The library works on the image in place, so keep() has to hold it,
// and the flags can be read straight from it.
TEST_F(Banks, AddingResolvesEveryPatchAndRemovingUndoesIt)
{
    SndBank b;
    int blob = b.blob(square16(100));
    SndTimbre t = timbre16(blob, 100);
    b.patch(0, SndPatch{{t}});
    b.patch(2, SndPatch{{t}});
    Bytes& image = keep(b.build());
    int bank = -1;
    EXPECT_EQ(SNDbankadd(&bank, image.data(), int32_t(image.size())), 8);
    EXPECT_EQ(bank, 0);
    EXPECT_EQ(image[5], 1);
    EXPECT_EQ(patchflags(image, 0) & SNDPATCH_RESOLVED, SNDPATCH_RESOLVED);
    EXPECT_EQ(patchflags(image, 2) & SNDPATCH_RESOLVED, SNDPATCH_RESOLVED);
    EXPECT_EQ(play(bank, 1), SND_ERR_INVALID);   // an empty entry
    EXPECT_EQ(play(bank, 3), SND_ERR_INVALID);   // past the count
    Bytes before = image;
    // A sound is left running when the bank goes. Its samples lie in the bank's memory, so removal
    // has to stop it.
    int32_t h = play(bank, 2);
    ASSERT_GE(h, 0);
    EXPECT_EQ(SNDbankremove(bank), 0);
    EXPECT_EQ(SNDdone(h), 1);
    EXPECT_EQ(play(bank, 2), SND_ERR_INVALID);
    EXPECT_EQ(image[5], 1);   // the added flag stays
    EXPECT_EQ(image[20 + 8], 0);   // the entries are cleared
    EXPECT_SNDFATAL(SNDbankadd(&bank, image.data(), int32_t(image.size())),
                    "SNDbankadd - BANK HAS PREVIOUSLY BEEN ADDED.");
    EXPECT_EQ(SNDbankremove(bank), SND_ERR_INVALID);
}

TEST_F(Banks, VersionTwoKeepsItsTableAtTwelve)
{
    SndBank b;
    int blob = b.blob(square16(100));
    b.patch(0, SndPatch{{timbre16(blob, 100, true)}});
    Bytes image = b.build();
    // Version 2 has no header size or reserved words: everything after
    // them moves 8 bytes down, the data with it.
    image.erase(image.begin() + 12, image.begin() + 20);
    // The version byte has to change before setvalue, which finds the table at 12 through it. The
    // table entries survive the move because they count from their own position, but tag 0x88 is
    // an offset from the start of the image and must come down by 8.
    image[4] = 2;
    setvalue(image, 0, 0x88, b.blobat(blob) - 8);
    int r;
    int bank = add(image, &r);
    EXPECT_EQ(r, 8);
    int32_t h = play(bank, 0, 60, 127, 96);
    ASSERT_GE(h, 0);
    auto out = run(1);
    EXPECT_EQ(out[0], 8000);
    EXPECT_EQ(out[10 * 2], -8000);
    // Patches are added one by one only to version 4 banks.
    Bytes& patch = keep(sndbuild_patch(SndPatch{{plain(10)}}, {square16(10)}));
    int32_t index;
    EXPECT_SNDFATAL(SNDbankaddpat(bank, &index, patch.data(), int32_t(patch.size())),
                    "SNDbankaddpat - BANK VERSION 2 UNSUPPORTED.");
}

TEST_F(Banks, PlayPatchNamesBankAndPatchItself)
{
    SndBank b;
    int blob = b.blob(square16(100));
    b.patch(1, SndPatch{{timbre16(blob, 100, true)}});
    int bank = add(b.build());
    PLAYOPTS o;
    SNDplaysetdef(&o);
    int32_t h = SNDplaypatch(bank, 1, &o);
    ASSERT_GE(h, 0);
    EXPECT_EQ(o.bank, bank);
    EXPECT_EQ(o.patch, 1);
    EXPECT_EQ(chan(h & 31).patch, 1);
    EXPECT_EQ(chan(h & 31).bank, bank);
}

TEST_F(Banks, ABankWithoutPatchesGivesSeven)
{
    SndBank b;
    b.patch(3, SndPatch{});
    Bytes image = b.build();
    // Patch 3 gives the table four entries; zeroing their 16 bytes leaves a bank in which no patch
    // exists. The result is then 7 instead of the 8 that a bank with patches gives.
    memset(image.data() + 20, 0, 16);
    int r;
    add(image, &r);
    EXPECT_EQ(r, 7);
}

// Each case has one fault, and adding the image has to end the program with the matching text. The
// texts are regular expressions, hence the escaped brackets in one of them. The edits below
// address the cases by index, so the order of the list must stay in step with them.
TEST_F(Banks, FormatFaultsTheLibraryStopsOn)
{
    Bytes good = onepatch(plain(100), square16(100));
    struct { const char* what; Bytes image; const char* text; } cases[] = {
        {"id", Bytes{'B', 'N', 'K', 'x', 4, 0, 0, 0}, "SNDbankadd - INVALID BANK ID."},
        {"short", Bytes{'B', 'N'}, "SNDbankadd - INVALID BANK ID."},
        {"version", good, "SNDBANKI_download - BANK VERSION 3 UNSUPPORTED."},
        {"patch id", good, "SNDBANKI_resolvepatch - PATCH ID INCORRECT."},
        {"platform", good, "SNDBANKI_resolvepatch - PATCH NOT FOR THIS PLATFORM."},
        {"resolved", good,
         "SNDBANKI_resolvepatch - PATCH IS ALREADY IN A RESOLVED STATE - DO NOT ADD TWICE WITHOUT REMOVING."},
        {"sample version", good, "SNDbankadd\\(pat\\) - PLATFORM PATCH VER WAS 2, ONLY 0..1 SUPPORTED."},
        {"compression", good, "iSNDgetsamplerep - UNKNOWN COMPRESSION TYPE."},
        {"bits", good, "iSNDgetsamplerep - UNKNOWN BITS PER SAMPLE."},
    };
    // The first entry counts from its own place at 20. In the patch header, byte 0 begins the id,
    // byte 2 is the platform and byte 3 holds the flags.
    int32_t patchat = 20 + int32_t(good[20] | good[21] << 8);
    cases[2].image[4] = 3;
    cases[3].image[size_t(patchat)] = 'Q';
    cases[4].image[size_t(patchat + 2)] = 1;
    cases[5].image[size_t(patchat + 3)] = 1;
    setvalue(cases[6].image, 0, 0x80, 2);
    setvalue(cases[7].image, 0, 0x83, 3);
    setvalue(cases[8].image, 0, 0x81, 12);
    for (auto& c : cases) {
        Bytes& image = keep(c.image);
        int bank;
        EXPECT_SNDFATAL(SNDbankadd(&bank, image.data(), int32_t(image.size())), c.text) << c.what;
    }
    SndTimbre noptr = plain(100);
    noptr.sample.method = 2;
    Bytes image = onepatch(noptr, square16(100));
    setvalue(image, 0, 0x93, 0);
    // Two bytes before the value lies the tag number. Renaming it hides the 3D pointer from the
    // search and leaves the layout as it was.
    image[size_t(tagat(image, 0, 0x93) - 2)] = 0x70;   // the field's tag becomes another
    Bytes& kept = keep(image);
    int bank;
    EXPECT_SNDFATAL(SNDbankadd(&bank, kept.data(), int32_t(kept.size())),
                    "SNDbankadd - 3D METHOD SET TO DIRECTSOUND, BUT NO 3D HARDWARE POINTER PRESENT.");
    SndTimbre speech = plain(100);
    speech.sample.channels = 2;
    speech.sample.compression = 9;
    Bytes& sp = keep(onepatch(speech, square16(400)));
    EXPECT_SNDFATAL(SNDbankadd(&bank, sp.data(), int32_t(sp.size())), "SNDDRV_deinterleave - UNSUPPORTED SAMPLE FORMAT.");
}

// Runs damaged copies of one image through SNDCHECK_bank and SNDbankadd, which must both refuse
// them. The source timbre is stereo and carries an envelope, a modulation and stretch data, so
// that there is a field for each kind of damage. Here too the edits go by case index.
TEST_F(Banks, BadImagesAreRefusedWithNothingChanged)
{
    SndBank b;
    int blob = b.blob(square16(400));
    SndTimbre t = timbre16(blob, 200);
    t.sample.channels = 2;
    t.envelope = {{2, 127}, {3, 0}};
    t.volmod = {127, 100};
    t.set(30, 2);
    t.sample.stretch = {b.blob(Bytes{0, 10, 0, 0, 0, 200, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})};
    b.patch(0, SndPatch{{t}});
    const Bytes good = b.build();
    int32_t patchat = 20 + int32_t(good[20] | good[21] << 8);
    struct { const char* what; Bytes image; } cases[] = {
        {"patch table", good}, {"patch offset", good}, {"patch header", good}, {"tags", good},
        {"long length", good}, {"envelope table", good}, {"envelope segments", good},
        {"modulation length", good}, {"sample data", good}, {"channels 5", good}, {"channels 0", good},
        {"rate 0", good}, {"stretch data", good}, {"frames", good}, {"data offset", good},
        {"split over tags", good}, {"split over the table", good},
    };
    cases[0].image[6] = 200;                                   // 200 patches
    cases[1].image[20] = 0xF0, cases[1].image[23] = 0x7F;      // far past the end
    cases[2].image.resize(size_t(patchat + 2));                // the header cut
    cases[3].image.resize(size_t(patchat + 20));               // the tags cut
    cases[4].image[size_t(tagat(good, 0, 0x98) - 1)] = 0xFF;   // a long length that runs out
    setvalue(cases[5].image, 0, 25, 1 << 20);
    setvalue(cases[6].image, 0, 9, 3);
    setvalue(cases[7].image, 0, 30, 0);
    // Only 100 bytes remain from this offset, while 200 stereo frames of 16 bits need 800.
    setvalue(cases[8].image, 0, 0x88, int32_t(good.size()) - 100);
    setvalue(cases[9].image, 0, 0x82, 5);
    setvalue(cases[10].image, 0, 0x82, 0);
    setvalue(cases[11].image, 0, 0x84, 0);
    cases[12].image[size_t(tagat(good, 0, 0x98) + 5)] = 0x20;   // claims more periods than it holds
    setvalue(cases[13].image, 0, 0x85, -5);
    setvalue(cases[14].image, 0, 0x88, -4);
    // Stereo data split in place would rewrite the patch's own tags, or
    // the patch table.
    setvalue(cases[15].image, 0, 0x88, patchat);
    // Both ranges lie inside the image, so bounds alone would let them pass: 10 frames from the
    // patch's start cover 40 bytes of header and tags, and 2 frames from 16 cover bytes 16 to 23,
    // which take in the table at 20.
    setvalue(cases[15].image, 0, 0x85, 10);
    setvalue(cases[16].image, 0, 0x88, 16);
    setvalue(cases[16].image, 0, 0x85, 2);
    for (auto& c : cases) {
        SNDCHECK chk;
        EXPECT_EQ(SNDCHECK_bank(c.image.data(), int32_t(c.image.size()), &chk), SNDCHECK_REFUSED) << c.what;
        Bytes& image = keep(c.image);
        Bytes before = image;
        // 99 is not a handle the engine gives out, so it shows that a refused add leaves the
        // caller's variable alone. The copy taken above does the same for the image.
        int bank = 99;
        EXPECT_EQ(SNDbankadd(&bank, image.data(), int32_t(image.size())), SND_ERR_INVALID) << c.what << ": " << chk.why;
        EXPECT_EQ(bank, 99);
        EXPECT_EQ(image, before) << c.what;   // not added, resolved or split
    }
    SNDCHECK chk;
    EXPECT_EQ(SNDCHECK_bank(good.data(), int32_t(good.size()), &chk), SNDCHECK_OK) << chk.why;
    EXPECT_EQ(add(good), 0);
}

// Builds a bank at run time: the caller supplies the memory, 20 header bytes and 4 for each patch,
// and patches are then added one after another from memory of their own.
TEST_F(Banks, CreatedBanksTakePatchesOneByOne)
{
    EXPECT_EQ(SNDbankcalcmem(1), 24);
    EXPECT_EQ(SNDbankcalcmem(65535), 20 + 4 * 65535);
    EXPECT_EQ(SNDbankcalcmem(0), SND_ERR_INVALID);
    EXPECT_EQ(SNDbankcalcmem(65536), SND_ERR_INVALID);
    // Filled with 0xEE so that the zero found at 20 proves that SNDbankcreate cleared the table.
    Bytes& mem = keep(Bytes(size_t(SNDbankcalcmem(2)), 0xEE));
    int bank = SNDbankcreate(2, mem.data());
    ASSERT_GE(bank, 0);
    EXPECT_EQ(memcmp(mem.data(), "BNKl\x04", 5), 0);
    EXPECT_EQ(mem[20], 0);
    SndPatch p{{plain(100, true)}};
    p.timbres[0].sample.data = {0};
    Bytes& patch = keep(sndbuild_patch(p, {square16(100)}));
    int32_t index = -1;
    EXPECT_EQ(SNDbankaddpat(bank, &index, patch.data(), int32_t(patch.size())), 8);
    EXPECT_EQ(index, 0);
    int32_t h = play(bank, 0);
    ASSERT_GE(h, 0);
    run(1);
    Bytes& patch2 = keep(sndbuild_patch(p, {square16(100)}));
    EXPECT_EQ(SNDbankaddpat(bank, &index, patch2.data(), int32_t(patch2.size())), 8);
    EXPECT_EQ(index, 1);
    Bytes& patch3 = keep(sndbuild_patch(p, {square16(100)}));
    EXPECT_EQ(SNDbankaddpat(bank, &index, patch3.data(), int32_t(patch3.size())), SND_ERR_NOFREE);
    EXPECT_EQ(SNDbankremovepat(bank, 0), 0);
    EXPECT_EQ(SNDdone(h), 1);
    EXPECT_EQ(play(bank, 0), SND_ERR_INVALID);
    // Removal also takes the resolved flag out of the patch's own bytes; a patch that still had it
    // would count as already added.
    EXPECT_EQ(patch[3] & SNDPATCH_RESOLVED, 0);
    // A patch whose data does not fit is refused.
    Bytes& bad = keep(sndbuild_patch(p, {square16(100)}));
    // Entry 0 was freed above, so the refusal is for the missing 20 bytes and not for a full
    // table.
    bad.resize(bad.size() - 20);
    EXPECT_EQ(SNDbankaddpat(bank, &index, bad.data(), int32_t(bad.size())), SND_ERR_INVALID);
    EXPECT_SNDFATAL(SNDbankaddpat(bank, &index, nullptr, 0), "SNDbankaddpat - PATCH POINTER WAS NULL.");
    EXPECT_SNDFATAL(SNDbankcreate(0, mem.data()), "SNDbankcreate - numpatches OF 0 OUT OF RANGE.");
    EXPECT_SNDFATAL(SNDbankcreate(3, nullptr), "SNDbankcreate - pbankmem WAS NULL.");
    EXPECT_EQ(SNDbankaddpat(9, &index, patch.data(), int32_t(patch.size())), SND_ERR_INVALID);
}

// Sixteen banks take the handles 0 to 15. With none left, SNDbankadd ends the program while
// SNDbankcreate returns an error.
TEST_F(Banks, OutOfBankHandlesIsFatal)
{
    Bytes good = onepatch(plain(100), square16(100));
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(add(good), i);
    Bytes& last = keep(good);
    int bank;
    EXPECT_SNDFATAL(SNDbankadd(&bank, last.data(), int32_t(last.size())), "iSNDbankalloc - OUT OF BANK HANDLES.");
    Bytes& mem = keep(Bytes(24));
    EXPECT_EQ(SNDbankcreate(1, mem.data()), SND_ERR_NOFREE);
}

TEST(SndSplit, DeinterleavePutsTheLeftChannelFirst)
{
    uint8_t s16[12] = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};   // L1 R2 L3 R4 L5 R6
    SNDDRV_deinterleave(s16, 0, 3);
    EXPECT_EQ(Bytes(s16, s16 + 12), (Bytes{1, 0, 3, 0, 5, 0, 2, 0, 4, 0, 6, 0}));
    uint8_t s8[6] = {1, 2, 3, 4, 5, 6};
    SNDDRV_deinterleave(s8, 2, 3);
    EXPECT_EQ(Bytes(s8, s8 + 6), (Bytes{1, 3, 5, 2, 4, 6}));
    // ADPCM: the encoder's interleaving comes apart into the two channels.
    Bytes left(15), right(15);
    for (int i = 0; i < 15; ++i) {
        left[size_t(i)] = uint8_t(0x10 * (i % 16) + 3);
        right[size_t(i)] = uint8_t(0xA0 + i % 16);
    }
    Bytes both = adpcmenc_interleave(left, right);
    EXPECT_EQ(both[0] & 15, left[0] >> 4);   // left in the low nibble
    EXPECT_EQ(both[0] >> 4, right[0] >> 4);
    // 28 frames are one block for each channel: 30 mixed bytes become 15 of left followed by 15 of
    // right.
    SNDDRV_deinterleave(both.data(), 3, 28);
    EXPECT_EQ(Bytes(both.begin(), both.begin() + 15), left);
    EXPECT_EQ(Bytes(both.begin() + 15, both.end()), right);
    EXPECT_SNDFATAL(SNDDRV_deinterleave(s8, 4, 3), "SNDDRV_deinterleave - UNSUPPORTED SAMPLE FORMAT.");
}

// Both patches name the same data, and the split rewrites it in place. Splitting again for the
// second patch would take the separated halves for interleaved pairs and scramble them. After one
// split, left fills the first 100 bytes and right the next 100.
TEST_F(Banks, AStereoSampleSharedByTwoPatchesIsSplitOnce)
{
    Bytes data;
    for (int i = 0; i < 50; ++i) {
        int16_t l = int16_t(1000 + i), r = int16_t(-1000 - i);
        data.push_back(uint8_t(l));
        data.push_back(uint8_t(uint16_t(l) >> 8));
        data.push_back(uint8_t(r));
        data.push_back(uint8_t(uint16_t(r) >> 8));
    }
    SndBank b;
    int blob = b.blob(data);
    SndTimbre t = timbre16(blob, 50);
    t.sample.channels = 2;
    b.patch(0, SndPatch{{t}});
    t.set(7, 72);
    b.patch(1, SndPatch{{t}});
    Bytes& image = keep(b.build());
    int bank;
    ASSERT_EQ(SNDbankadd(&bank, image.data(), int32_t(image.size())), 8);
    const uint8_t* d = image.data() + b.blobat(blob);
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(int16_t(d[2 * i] | d[2 * i + 1] << 8), 1000 + i) << i;
        ASSERT_EQ(int16_t(d[100 + 2 * i] | d[100 + 2 * i + 1] << 8), -1000 - i) << i;
    }
    // Both channels sound from their halves: left through the left speaker.
    int32_t h = play(bank, 0);
    ASSERT_GE(h, 0);
    auto out = run(1);
    // Channel 0 of the mix is the right speaker (0x2000), channel 1 the left.
    EXPECT_EQ(out[1], 1000);
    EXPECT_EQ(out[0], -1000);
}

TEST(SndPlayOpts, DefaultsAndRangeChecks)
{
    PLAYOPTS o;
    // The filler differs from the expected defaults, so a checked field that SNDplaysetdef leaves
    // unset fails.
    memset(&o, 0x55, sizeof o);
    EXPECT_EQ(SNDplaysetdef(&o), 0);
    EXPECT_EQ(o.patch, -1);
    EXPECT_EQ(o.bank, -1);
    EXPECT_EQ(o.keynum, 60);
    EXPECT_EQ(o.velocity, 127);
    EXPECT_EQ(o.pan, 64);
    EXPECT_EQ(o.vol, 127);
    EXPECT_EQ(o.bend, 64);
    EXPECT_EQ(o.fxlevel0, 127);
    EXPECT_EQ(o.is3d, 0);
    EXPECT_EQ(o.pitch, 4096);
    EXPECT_EQ(o.stretch, 4096);
    EXPECT_EQ(o.tempo, 4096);
    EXPECT_EQ(o.cutoff, 0xFFFF);
    EXPECT_EQ(o.direction, 0);
    EXPECT_EQ(o.elevation, 0);
    iSNDcheckplayopts(&o);
    // Pointers to members let one loop push each field in turn to 128, one past its range, in a
    // fresh copy of good options.
    struct { uint8_t PLAYOPTS::*field; const char* text; } cases[] = {
        {&PLAYOPTS::keynum, "iSNDcheckplayopts - KEYNUM OF 128 OUT OF RANGE 0..127."},
        {&PLAYOPTS::velocity, "iSNDcheckplayopts - VELOCITY OF 128 OUT OF RANGE 0..127."},
        {&PLAYOPTS::vol, "iSNDcheckplayopts - VOL OF 128 OUT OF RANGE 0..127."},
        {&PLAYOPTS::bend, "iSNDcheckplayopts - BEND OF 128 OUT OF RANGE 0..127."},
        {&PLAYOPTS::fxlevel0, "iSNDcheckplayopts - FXLEVEL0 OF 128 OUT OF RANGE 0..127."},
        {&PLAYOPTS::pan, "iSNDcheckplayopts - PAN OF 128 OUT OF RANGE 0..127."},
    };
    for (auto& c : cases) {
        PLAYOPTS bad = o;
        bad.*c.field = 128;
        EXPECT_SNDFATAL(iSNDcheckplayopts(&bad), c.text);
    }
    PLAYOPTS d3 = o;
    d3.is3d = 1;
    d3.pan = 200;   // not looked at in 3D
    iSNDcheckplayopts(&d3);
    d3.elevation = -16385;
    EXPECT_SNDFATAL(iSNDcheckplayopts(&d3), "iSNDcheckplayopts - ELEVATION OF -16385 OUT OF RANGE -16384..16383.");
    EXPECT_SNDFATAL(SNDplaysetdef(nullptr), "SNDplaysetdef - POINTER PASSED WAS NULL.");
}

namespace {

// Holds a bank under construction. Tests add patches to b and then call build(), which adds the
// finished image to the engine; patches given to b after that would not reach it.
struct Plays : SndFixture {
    int bank = -1;
    SndBank b;
    int blob = -1, shortblob = -1;
    void SetUp() override
    {
        SndFixture::SetUp();
        blob = b.blob(square16(400));
        shortblob = b.blob(square16(60));
    }
    int build()
    {
        bank = add(b.build());
        return bank;
    }
    SndTimbre loop() { return timbre16(blob, 400, true); }
};

} // namespace

TEST_F(Plays, RequestsOutOfRangeStopTheProgram)
{
    // The mixer's threads are running: a forked child could wait forever on
    // a lock one of them held.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    b.patch(0, SndPatch{{loop()}});
    build();
    PLAYOPTS o;
    SNDplaysetdef(&o);
    o.bank = int8_t(bank);
    o.patch = 0;
    struct { uint8_t PLAYOPTS::*field; const char* text; } cases[] = {
        {&PLAYOPTS::velocity, "SNDBANKI_playpatch - VELOCITY OF 200 OUT OF RANGE."},
        {&PLAYOPTS::keynum, "SNDBANKI_playpatch - KEYNUM OF 200 OUT OF RANGE."},
        {&PLAYOPTS::vol, "SNDBANKI_playtimbre - VOLUME OF 200 OUT OF RANGE."},
        {&PLAYOPTS::pan, "SNDBANKI_playtimbre - PAN OF 200 OUT OF RANGE."},
        {&PLAYOPTS::fxlevel0, "SNDBANKI_playtimbre - FXLEVEL0 OF 200 OUT OF RANGE."},
        {&PLAYOPTS::bend, "SNDBANKI_playtimbre - PITCH BEND OF 200 OUT OF RANGE."},
    };
    for (auto& c : cases) {
        PLAYOPTS bad = o;
        bad.*c.field = 200;
        EXPECT_SNDFATAL(SNDplay(&bad), c.text);
    }
    EXPECT_SNDFATAL(SNDplay(nullptr), "SNDplaysetdef - POINTER PASSED WAS NULL.");
    EXPECT_EQ(play(5, 0), SND_ERR_INVALID);
    EXPECT_EQ(play(-1, 0), SND_ERR_INVALID);
    EXPECT_EQ(play(bank, -1), SND_ERR_INVALID);
}

TEST_F(Plays, ATimbreWithoutItsClosingTagPlaysOnce)
{
    SndTimbre t = loop();
    t.close = false;
    b.patch(0, SndPatch{{t}});
    build();
    int32_t h = play(bank, 0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(busy(), 1);
    EXPECT_EQ(chan(h & 31).groupid, 0);
}

// One play of two matching timbres takes two channels tied by a group number. The handle names the
// second, the group master, and a volume change or stop through it has to reach the other channel
// too.
TEST_F(Plays, TwoTimbresForOneKeyAreOneGroupUnderTheSecondsHandle)
{
    SndTimbre a = loop(), c = loop();
    a.set(14, 100);
    b.patch(0, SndPatch{{a, c}});
    build();
    int32_t h = play(bank, 0);
    ASSERT_GE(h, 0);
    ASSERT_EQ(busy(), 2);
    int first = -1;
    for (int i = 0; i < 24; ++i)
        if (chan(i).state && i != (h & 31))
            first = i;
    EXPECT_EQ(chan(first).patchvol, 100);   // the first timbre
    EXPECT_EQ(chan(h & 31).patchvol, 127);  // the handle is the second's
    EXPECT_NE(chan(h & 31).groupid, 0);
    EXPECT_EQ(chan(first).groupid, chan(h & 31).groupid);
    EXPECT_EQ(chan(h & 31).groupmaster, 1);
    EXPECT_EQ(chan(first).groupmaster, 0);
    EXPECT_EQ(SNDvol(h, 30), h & 31);
    EXPECT_EQ(chan(first).volcurrent, 30 << 16);
    EXPECT_EQ(SNDstop(h), h & 31);
    EXPECT_EQ(busy(), 0);
}

TEST_F(Plays, AGroupsHandleLivesUntilItsLastChannelEnds)
{
    SndTimbre longer = timbre16(blob, 400), shorter = timbre16(shortblob, 60);
    b.patch(0, SndPatch{{longer, shorter}});
    build();
    int32_t h = play(bank, 0);
    int master = h & 31;
    run(2);   // the second (the group master) has ended
    // The handle carries the master's channel number, so that channel stays in the ended state,
    // not yet free, while the longer timbre plays on.
    EXPECT_EQ(chan(master).state, SNDCHAN_ENDED);
    EXPECT_EQ(SNDdone(h), 0);
    run(2);
    EXPECT_EQ(SNDdone(h), 1);
    EXPECT_EQ(busy(), 0);
}

// Tag 3 is the lowest key, tag 4 the highest, tag 2 the highest velocity and tag 7 the key at
// which the sample plays unshifted. basepitch is the distance from that key in cents: (40 - 48) x
// 100 = -800 and (70 - 72) x 100 = -200.
TEST_F(Plays, KeyAndVelocityRangesPickTheTimbres)
{
    SndTimbre low = loop(), high = loop(), soft = loop();
    low.set(4, 59).set(7, 48);
    high.set(3, 60).set(7, 72);
    soft.set(2, 40).set(7, 10);
    b.patch(0, SndPatch{{low, high, soft}});
    build();
    int32_t h = play(bank, 0, 40, 100);
    ASSERT_GE(h, 0);
    EXPECT_EQ(busy(), 1);
    EXPECT_EQ(chan(h & 31).basepitch, -800);
    SNDstop(h);
    h = play(bank, 0, 70, 100);
    EXPECT_EQ(chan(h & 31).basepitch, -200);
    SNDstop(h);
    h = play(bank, 0, 70, 40);   // two match: one group
    EXPECT_EQ(busy(), 2);
    // Both high and soft match. The handle is that of soft, the later one, with (70 - 10) x 100 =
    // 6000.
    EXPECT_EQ(chan(h & 31).basepitch, 6000);
}

TEST_F(Plays, NoMatchingTimbreGivesMinusNine)
{
    SndTimbre t = loop();
    t.set(3, 100);
    b.patch(0, SndPatch{{t}});
    build();
    EXPECT_EQ(play(bank, 0, 60), SND_ERR_NOFREE);
}

// In patches 0 and 1 the failing timbre stands last, so the ones before it have already started
// when the error comes. The play has to take them down again and return the code of the failure,
// -9 for no channel and -8 for no decoder.
TEST_F(Plays, AFailingTimbreStopsTheOnesBeforeIt)
{
    SndTimbre ok = loop(), nochannel = loop(), nodecoder = loop();
    nochannel.set(5, 0);
    nodecoder.sample.compression = 5;
    b.patch(0, SndPatch{{ok, ok, nochannel}});
    b.patch(1, SndPatch{{ok, nodecoder}});
    b.patch(2, SndPatch{{nodecoder}});
    build();
    EXPECT_EQ(play(bank, 0), SND_ERR_NOFREE);
    EXPECT_EQ(busy(), 0);
    // Compression type 5 has no decoder: silence and -8, not noise.
    EXPECT_EQ(play(bank, 1), SND_ERR_INVALID);
    EXPECT_EQ(play(bank, 2), SND_ERR_INVALID);
    EXPECT_EQ(busy(), 0);
    // The stopped timbres fade out over the mixer's 32-frame ramp, then
    // nothing sounds.
    auto out = run(2);
    for (size_t i = 32 * 2; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << i;
}

// Thirty loops meet 24 channels, so six cannot stay. What remains still has to be one group, or a
// stop through the handle would leave endless loops sounding.
TEST_F(Plays, APlayOfMoreTimbresThanChannelsKeepsTheLiveOnesGrouped)
{
    SndPatch p;
    for (int i = 0; i < 30; ++i)
        p.timbres.push_back(loop());
    b.patch(0, p);
    build();
    int32_t h = play(bank, 0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(busy(), 24);
    uint8_t g = chan(h & 31).groupid;
    EXPECT_NE(g, 0);
    for (int c = 0; c < 24; ++c)
        EXPECT_EQ(chan(c).groupid, g) << c;
    EXPECT_EQ(SNDstop(h), h & 31);
    EXPECT_EQ(busy(), 0);
}

// Sets timbre tags and play options together and checks the values where they meet: in the
// channel, the platform record and the mixer voice.
TEST_F(Plays, TimbreParametersReachTheChannel)
{
    SndTimbre t = loop();
    t.set(14, 100).set(12, 70).set(37, 2).set(19, 127).set(10, 3);
    std::vector<int8_t> panmap(128);
    for (int i = 0; i < 128; ++i)
        panmap[size_t(i)] = int8_t(127 - i);   // mirrored
    t.panmap = panmap;
    b.patch(0, SndPatch{{t}});
    SndTimbre shared = loop();
    shared.set(36, 300);
    b.patch(1, SndPatch{{shared, shared}});
    build();
    SNDFX_masterlevel = 127;
    PLAYOPTS o;
    SNDplaysetdef(&o);
    o.bank = int8_t(bank);
    o.patch = 0;
    o.velocity = 64;
    o.pan = 80;
    o.fxlevel0 = 64;
    o.cutoff = 5512;
    int32_t h = SNDplay(&o);
    ASSERT_GE(h, 0);
    SNDCHANNEL& c = chan(h & 31);
    // Velocity scales the patch volume with integer division: 6400 / 127 = 50.
    EXPECT_EQ(c.patchvol, 100 * 64 / 127);
    EXPECT_EQ(c.bendrange, 300);
    // ((80 - 64) x 2 + 64) + 70 - 64 = 102, mirrored by the map to 25.
    EXPECT_EQ(SNDCHAN_effectivepan(&c), 25);
    // The angle is measured from the middle pan 64 and wraps as 16 bits: (25 - 64) x 256 = -9984,
    // stored as 55552.
    EXPECT_EQ(SNDPLATFORM_rec(h & 31)->angle, uint16_t((25 - 64) * 256));
    // The request's level stands alone here because the master level was set to 127 above.
    EXPECT_FLOAT_EQ(mixstate.voices[h & 31].send, 64.0f / 127.0f);
    EXPECT_NE(mixstate.voices[h & 31].lowpass, nullptr);
    int32_t plain = play(bank, 1);
    EXPECT_EQ(mixstate.voices[plain & 31].lowpass, nullptr);
    EXPECT_EQ(mixstate.voices[plain & 31].send, 0.0f);
    // One tag-36 draw a play: both timbres took the same.
    int other = -1;
    for (int i = 0; i < 24; ++i)
        if (chan(i).state && chan(i).groupid == chan(plain & 31).groupid && i != (plain & 31))
            other = i;
    ASSERT_GE(other, 0);
    EXPECT_EQ(chan(other).basepitch, chan(plain & 31).basepitch);
    EXPECT_NE(chan(other).basepitch, 0);
}

TEST_F(Plays, ThreeDRequestsUseTheirDirection)
{
    b.patch(0, SndPatch{{loop()}});
    build();
    PLAYOPTS o;
    SNDplaysetdef(&o);
    o.bank = int8_t(bank);
    o.patch = 0;
    o.is3d = 1;
    o.direction = 0x4000;
    int32_t h = SNDplay(&o);
    EXPECT_EQ(SNDPLATFORM_rec(h & 31)->angle, 0x4000);
    EXPECT_EQ(SNDpos3d(h, 0x1234, 99999), h & 31);
    EXPECT_EQ(SNDPLATFORM_rec(h & 31)->angle, 0x1234);
}

// Sends three data forms through the same calls: two ADPCM blocks, 3000 then -3000, signed 8-bit
// samples, and a version 1 patch with separate data for each channel.
TEST_F(Plays, EveryRepresentationPlaysItsData)
{
    std::vector<int16_t> pcm(56);
    for (int i = 0; i < 56; ++i)
        pcm[size_t(i)] = int16_t(i < 28 ? 3000 : -3000);
    SndTimbre adpcm;
    adpcm.sample.compression = 7;
    adpcm.sample.frames = 56;
    adpcm.sample.data = {b.blob(adpcmenc_encode(pcm))};
    b.patch(0, SndPatch{{adpcm}});
    SndTimbre s8;
    s8.sample.bits = 8;
    s8.sample.frames = 4;
    s8.sample.data = {b.blob(Bytes{10, 20, 0xF6, 0xEC})};
    b.patch(1, SndPatch{{s8}});
    // Version 1: an offset a channel, split forms named by tag 0xA0.
    SndTimbre v1;
    v1.sample.platver = 1;
    v1.sample.rep = 8;
    v1.sample.channels = 2;
    v1.sample.frames = 2;
    v1.sample.data = {b.blob(Bytes{0x10, 0, 0x20, 0}), b.blob(Bytes{0xF0, 0xFF, 0xE0, 0xFF})};
    b.patch(2, SndPatch{{v1}});
    build();
    int32_t h = play(bank, 0, 60, 127, 96);   // pan 96: the right speaker alone
    ASSERT_GE(h, 0);
    auto out = run(1);
    // Frames 20 and 40 lie well inside the first and second block of 28, away from the jump
    // between them; 300 allows for the encoder's rounding.
    EXPECT_NEAR(out[20 * 2], 3000, 300);
    EXPECT_NEAR(out[40 * 2], -3000, 300);
    EXPECT_EQ(out[20 * 2 + 1], 0);
    SNDstop(h);
    run(1);
    h = play(bank, 1, 60, 127, 96);
    out = run(1);
    // 8-bit samples are scaled by 256 to the 16-bit range, and 0xEC is -20.
    EXPECT_EQ(out[0], 10 * 256);
    EXPECT_EQ(out[3 * 2], -20 * 256);
    SNDstop(h);
    run(1);
    h = play(bank, 2);
    out = run(1);
    EXPECT_EQ(out[0], -16);    // the right channel (second) on the right speaker
    EXPECT_EQ(out[1], 16);
    EXPECT_EQ(out[2], -32);
    EXPECT_EQ(out[3], 32);
}

TEST_F(Plays, StretchDataGoesToTheVoice)
{
    SndTimbre t = timbre16(blob, 400);
    t.sample.stretch = {b.blob(Bytes{0, 10, 0, 0, 1, 144, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                                     19, 20})};
    b.patch(0, SndPatch{{t}});
    build();
    int32_t h = play(bank, 0);
    EXPECT_NE(mixstate.voices[h & 31].stretch, nullptr);
}

namespace {

// Lets the test driver make 3D buffers before the bank is added, because adding is what asks for
// them. Tests read the method byte from the live image, where the library records the outcome: 2
// as built, 3 once the driver has made a buffer.
struct ThreeD : SndFixture {
    Bytes* image = nullptr;
    int bank = -1;
    int32_t methodat = -1;   // found before adding: removal clears the patch table
    void SetUp() override
    {
        SndFixture::SetUp();
        sndtestdrv::state.make3d = true;
        SndBank b;
        SndTimbre t = timbre16(b.blob(square16(100)), 100, true);
        t.sample.method = 2;
        t.set(10, 2);
        b.patch(0, SndPatch{{t}});
        image = &keep(b.build());
        methodat = tagat(*image, 0, 0x92);
        ASSERT_EQ(SNDbankadd(&bank, image->data(), int32_t(image->size())), 8);
    }
    int method() { return (*image)[size_t(methodat)]; }
    bool called(const char* name)
    {
        for (auto& c : sndtestdrv::state.calls)
            if (c.name == name)
                return true;
        return false;
    }
};

} // namespace

TEST_F(ThreeD, AMonoSampleGetsADriverBufferAndPlaysThere)
{
    ASSERT_EQ(sndtestdrv::state.calls.size(), 1u);
    auto& made = sndtestdrv::state.calls[0];
    EXPECT_EQ(made.name, "create3dbuf");
    EXPECT_EQ(made.args, (std::vector<int64_t>{0, 22050, 100, 0, 99}));
    EXPECT_EQ(method(), 3);
    int32_t h = play(bank, 0, 72);
    ASSERT_GE(h, 0);
    auto& p = sndtestdrv::state.calls.back();
    EXPECT_EQ(p.name, "play3d");
    EXPECT_EQ(p.args[0], 0x100);       // the buffer
    EXPECT_EQ(p.args[1], h & 31);      // the channel
    EXPECT_EQ(p.args[2], 1);           // looped
    EXPECT_EQ(p.args[3], 44100);       // an octave up
    EXPECT_EQ(SNDPLATFORM_rec(h & 31)->method, SNDPLATFORM_3DBUFFER);
    // The driver plays the buffer itself, so the mixer's voice must stay off or the sound would be
    // heard twice.
    EXPECT_FALSE(MIX_voiceactive(h & 31));
    // From here on volume, rate, position and stop go to the driver, and its last recorded call
    // tells which one arrived.
    SNDvol(h, 50);
    EXPECT_EQ(sndtestdrv::state.calls.back().name, "vol");
    SNDpitchbend(h, 0);
    EXPECT_EQ(sndtestdrv::state.calls.back().name, "rate");
    SNDpos3d(h, 0x4000, 100);
    EXPECT_EQ(sndtestdrv::state.calls.back().args, (std::vector<int64_t>{h & 31, 0x4000, 100}));
    SNDstop(h);
    EXPECT_EQ(sndtestdrv::state.calls.back().name, "stopbuf");
    EXPECT_EQ(SNDdone(h), 1);
    SNDbankremove(bank);
    EXPECT_EQ(sndtestdrv::state.calls.back().name, "removebuf");
    // With the buffer gone the method is back to 2; a 3 left behind would speak of a buffer that
    // no longer exists.
    EXPECT_EQ(method(), 2);
}

// The buffer exists but playing it fails: the channel falls back to the mixer and the sound is not
// lost.
TEST_F(ThreeD, ADriverThatCannotPlayItLeavesItToTheMixer)
{
    sndtestdrv::state.play3dresult = -1;
    int32_t h = play(bank, 0);
    EXPECT_TRUE(called("play3d"));
    EXPECT_EQ(SNDPLATFORM_rec(h & 31)->method, SNDPLATFORM_MIXER);
    EXPECT_TRUE(MIX_voiceactive(h & 31));
}

// Adding accepts both banks; the 3D method is judged when the sound is played, and that ends the
// program.
TEST_F(Banks, ThreeDMethodsThePlayStopsOn)
{
    SndTimbre st = plain(100);
    st.sample.channels = 2;
    st.sample.method = 3;
    int bank = add(onepatch(st, square16(200)));
    ASSERT_GE(bank, 0);
    PLAYOPTS o;
    SNDplaysetdef(&o);
    o.bank = int8_t(bank);
    o.patch = 0;
    EXPECT_SNDFATAL(SNDplay(&o), "SNDBANK_play - DS3D SOUNDS MUST BE MONO.");
    SndTimbre odd = plain(100);
    odd.sample.method = 7;
    o.bank = int8_t(add(onepatch(odd, square16(100))));
    EXPECT_SNDFATAL(SNDplay(&o), "SNDBANK_play - UNSUPPORTED 3D METHOD.");
}

TEST_F(Banks, RemovingAllBanksStopsWhatTheyPlay)
{
    Bytes good = onepatch(plain(100, true), square16(100));
    int a = add(good), c = add(good);
    int32_t ha = play(a, 0), hc = play(c, 0);
    EXPECT_EQ(SNDbankremove(-1), 0);
    EXPECT_EQ(SNDdone(ha), 1);
    EXPECT_EQ(SNDdone(hc), 1);
    EXPECT_EQ(play(a, 0), SND_ERR_INVALID);
    int d = add(good);
    // Marks the bank as still loading: a play gets an error back, while removing the bank ends the
    // program.
    SNDBANK_entry(d)->async = 1;
    EXPECT_EQ(play(d, 0), SND_ERR_LOADING);
    EXPECT_SNDFATAL(SNDbankremove(d), "SNDbankremove - TRIED TO REMOVE BANK BEING LOADED THROUGH ASYNC. FIRST ALLOW "
                                      "ASYNC LOADING TO COMPLETE.");
    // Left set, the flag would make a later removal of this bank fatal.
    SNDBANK_entry(d)->async = 0;
}
