/*
 * Builds small MIDI sequence images in memory, plays them through the sequence calls and checks
 * the voices, channels and status codes that result. The fixture loads one bank of test patches
 * and starts the MIDI module; a test then composes its events, start() adds and plays the image,
 * and run() moves time on by ticks. Events due at once act in the first tick, so at full tempo a
 * wait of N puts the next event in tick N + 1. Two tests stand outside the fixture: one reads only
 * the pan tables, the other needs the module not yet started.
 */
#include <gtest/gtest.h>

#include "sndfatal.h"

#include <cmath>
#include <atomic>
#include <set>
#include <thread>

#include "sndfixture.h"

namespace {

enum { LOOP, SHORT, RELEASING, BENDY };

// Holds the bank whose four patches the tests select by enum value, and leaves the MIDI module
// started before each test body runs. Starting it a second time is fatal.
struct Seqs : SndFixture {
    int bank = -1;
    void SetUp() override
    {
        SndFixture::SetUp();
        SndBank b;
        int blob = b.blob(square16(400));
        b.patch(LOOP, SndPatch{{timbre16(blob, 400, true)}});
        b.patch(SHORT, SndPatch{{timbre16(blob, 100)}});
        SndTimbre rel = timbre16(blob, 400, true);
        rel.set(8, 1);
        // The level stays at the first point until the note off, then falls to 0 over 20 ticks. A
        // released note therefore stays busy for about 20 ticks, and the tests that use this patch
        // place their checks on either side of that.
        rel.envelope = {{-1, 127}, {20, 0}};
        b.patch(RELEASING, SndPatch{{rel}});
        SndTimbre bendy = timbre16(blob, 400, true);
        bendy.set(10, 12);
        b.patch(BENDY, SndPatch{{bendy}});
        bank = add(b.build());
        ASSERT_EQ(SNDmidiinit(), 0);
    }
    int32_t start(const Bytes& image, int pan = 64, int vol = 127, int bend = 64, int drums = -1)
    {
        // The sequence is added by pointer, so it gets the bytes held by keep() and not those of
        // the argument, which is often a temporary.
        Bytes& s = keep(image);
        int seq = SNDseqadd(bank, drums, s.data(), int32_t(s.size()));
        EXPECT_GT(seq, 0);
        return SNDseqplayPVB(seq, pan, vol, bend);
    }
    // Distinct plays the sequence's voices have held, watched a tick at a time.
    std::set<int32_t> watch(int ticks)
    {
        // A handle stays visible for as long as its voice holds it, so the set counts each note
        // once. Running one tick at a time keeps a short note from coming and going between two
        // looks.
        std::set<int32_t> seen;
        for (int t = 0; t < ticks; ++t) {
            run(1);
            for (int v = 0; v < SNDSEQ_VOICES; ++v)
                if (SNDSEQ_voice(v)->handle >= 0)
                    seen.insert(SNDSEQ_voice(v)->handle);
        }
        return seen;
    }
};

// Controller 20 marks the loop start and controller 30 the loop end. Each pass starts one note and
// lasts 10 ticks, so the number of notes heard is the number of passes plus one for the note after
// the loop.
Bytes loopsequence(int value)
{
    SndSequence s;
    s.program(0, SHORT);
    s.controller(0, 20, 0);
    s.noteon(0, 60, 100);
    s.wait(10);
    s.controller(0, 30, value);
    s.noteon(0, 62, 100);   // after the loop
    s.wait(10);
    s.controller(0, 30, 5);   // a later loop end falls through
    s.wait(10);
    s.end();
    return s.build();
}

} // namespace

TEST_F(Seqs, LoopEndValuesPlayTheSectionOnceThreeTimesOrForEver)
{
    // A loop end value of n plays the section n + 1 times: 0 gives one pass, 2 gives three. The
    // longest of these needs 3 x 10 + 20 = 50 ticks, well inside the 200 watched.
    struct { int value; size_t plays; } cases[] = {{0, 1 + 1}, {2, 3 + 1}};
    for (auto c : cases) {
        int32_t h = start(loopsequence(c.value));
        EXPECT_EQ(watch(200).size(), c.plays) << c.value;
        EXPECT_EQ(SNDseqstatus(h), SND_ERR_INVALID) << c.value;   // ended
    }
    // 127 is the last finite value: 128 plays, then the note after it.
    int32_t h = start(loopsequence(127));
    // 128 passes of 10 ticks and the 20 ticks after them make 1300, so 1400 is enough to see the
    // end.
    EXPECT_EQ(watch(1400).size(), 128u + 1);
    EXPECT_EQ(SNDseqstatus(h), SND_ERR_INVALID);
    // From 128 the counter is loaded again at every loop end.
    for (int value : {128, 200}) {
        h = start(loopsequence(value));
        // 1400 ticks hold about 140 passes. The bound of 135 leaves some slack but is still above
        // the 129 notes of the longest finite loop.
        EXPECT_GE(watch(1400).size(), 135u) << value;
        EXPECT_EQ(SNDseqstatus(h), SNDSEQ_PLAYING) << value;
        EXPECT_EQ(SNDseqstop(h), 0) << value;
    }
}

TEST_F(Seqs, HalfTempoStepsEverySecondTick)
{
    SndSequence s;
    s.program(0, SHORT);
    for (int i = 0; i < 40; ++i) {
        s.noteon(0, 40 + i, 100);
        s.wait(1);
    }
    s.end();
    Bytes& image = keep(s.build());
    PLAYOPTS o;
    SNDplaysetdef(&o);
    // Half speed: the slot keeps it as 50 per cent. Steps then fall on ticks 1, 3, 5 and so on,
    // which makes 10 after 20 ticks, 11 after tick 21 and still 11 after tick 22.
    o.tempo = 2048;
    int32_t h = SNDMIDI_play(&o, image.data(), bank, -1, int32_t(image.size()));
    ASSERT_GE(h, 0);
    // The low five bits of a play handle are its slot number.
    const SNDSEQSLOT* slot = SNDSEQ_slot(h & 31);
    EXPECT_EQ(slot->tempo, 50);
    run(20);
    EXPECT_EQ(slot->steps, 10u);
    run(1);
    EXPECT_EQ(slot->steps, 11u);
    run(1);
    EXPECT_EQ(slot->steps, 11u);
}

TEST_F(Seqs, TheEndWaitsForNotesStillSounding)
{
    SndSequence s;
    s.program(0, RELEASING);
    s.noteon(0, 60, 100);
    s.wait(5);
    s.noteoff(0, 60);
    s.end();
    int32_t h = start(s.build());
    // The note off acts in tick 6 and the release takes about 20 ticks, to about tick 26. The
    // checks fall at ticks 6, 21 and 31, so the middle one sees a sequence with no events left
    // that is kept alive by its note alone.
    run(6);
    EXPECT_EQ(SNDseqstatus(h), SNDSEQ_PLAYING);
    run(15);
    EXPECT_EQ(SNDseqstatus(h), SNDSEQ_PLAYING);   // the release is still going
    run(10);
    EXPECT_EQ(SNDseqstatus(h), SND_ERR_INVALID);
    EXPECT_EQ(busy(), 0);
}

TEST_F(Seqs, TheTwentyFifthNoteIsDropped)
{
    SndSequence s;
    s.program(0, LOOP);
    // All 25 notes, keys 30 to 54, fall in the same tick. With the 24 voices taken by looping
    // notes, the last one must be refused and must not push out an older one.
    for (int i = 0; i < 25; ++i)
        s.noteon(0, 30 + i, 100);
    s.wait(50);
    s.end();
    start(s.build());
    run(2);
    EXPECT_EQ(busy(), 24);
    std::set<int> keys;
    for (int v = 0; v < SNDSEQ_VOICES; ++v) {
        const SNDSEQVOICE* voice = SNDSEQ_voice(v);
        EXPECT_EQ(SNDdone(voice->handle), 0);
        keys.insert(voice->key);
    }
    EXPECT_EQ(keys.count(30), 1u);   // the first is still there
    EXPECT_EQ(keys.count(54), 0u);   // the 25th never started
}

TEST_F(Seqs, StopMakesTheHandleInvalid)
{
    SndSequence s;
    s.program(0, LOOP);
    s.noteon(0, 60, 100);
    s.wait(100);
    s.end();
    int32_t h = start(s.build());
    run(2);
    EXPECT_EQ(busy(), 1);
    EXPECT_EQ(SNDseqstop(h), 0);
    EXPECT_EQ(busy(), 0);
    EXPECT_EQ(SNDseqstatus(h), SND_ERR_INVALID);
    // A handle that was once good but whose slot is now free gives the generic error here, while
    // status and volume calls report it as invalid. A negative handle is invalid for stop as well.
    EXPECT_EQ(SNDseqstop(h), SND_ERR_GENERIC);   // its slot is free
    EXPECT_EQ(SNDseqgetvol(h), SND_ERR_INVALID);
    EXPECT_EQ(SNDseqstop(-5), SND_ERR_INVALID);
}

TEST_F(Seqs, ChannelNinePlaysTheDrumBankByKey)
{
    SndBank d;
    int blob = d.blob(square16(400));
    SndTimbre drum = timbre16(blob, 400, true);
    d.patch(40, SndPatch{{drum}});
    Bytes drumbank = d.build();
    add(drumbank);
    add(drumbank);
    // The bank is added three times so that the last copy has index 3, away from the tone bank.
    // That lets the loop below tell the two notes apart by ch.bank, whichever channels they landed
    // on.
    ASSERT_EQ(add(drumbank), 3);
    SndSequence s;
    s.noteon(9, 40, 100);
    s.program(0, LOOP);
    s.noteon(0, 40, 100);
    s.wait(20);
    s.end();
    start(s.build(), 64, 127, 64, 3);
    run(2);
    ASSERT_EQ(busy(), 2);
    bool drums = false, tone = false;
    for (int c = 0; c < 24; ++c) {
        const SNDCHANNEL& ch = chan(c);
        if (!ch.state)
            continue;
        if (ch.bank == 3) {
            drums = true;
            EXPECT_EQ(ch.patch, 40);
            EXPECT_EQ(ch.basepitch, 0);   // keynum 60 at root 60
        } else {
            tone = true;
            EXPECT_EQ(ch.bank, bank);
            EXPECT_EQ(ch.patch, LOOP);
            // Key 40 lies 20 semitones below the root of 60, at 100 units each: -2000. The drum
            // note has the same key, but there the key chose the patch and leaves the pitch alone.
            EXPECT_EQ(ch.basepitch, -2000);
        }
    }
    EXPECT_TRUE(drums && tone);
}

TEST_F(Seqs, ControllersProgramAndBendReachTheSoundingNotes)
{
    SndSequence s;
    s.program(0, BENDY);
    s.noteon(0, 60, 100);
    s.wait(2);
    s.controller(0, 7, 64);
    s.controller(0, 10, 0);
    s.bend(0, 0x3FFF);   // as high as it goes: 127
    s.wait(2);
    s.program(0, LOOP);
    s.noteon(0, 62, 100);
    s.wait(50);
    s.end();
    start(s.build());
    run(2);
    // This has to be an ASSERT: with no busy channel the search below would run off the end of the
    // channels.
    ASSERT_EQ(busy(), 1);
    int c = 0;
    while (!chan(c).state)
        ++c;
    EXPECT_EQ(chan(c).pan, 64);
    // The controllers and the bend act in tick 3, on a note already sounding. The second note
    // comes in tick 5 and must start with the volume and pan left on its MIDI channel.
    run(2);
    EXPECT_EQ(chan(c).volcurrent, 64 << 16);
    EXPECT_EQ(chan(c).pan, 0);
    EXPECT_EQ(chan(c).bend, 127);
    EXPECT_EQ(chan(c).patch, BENDY);   // a program change leaves sounding notes alone
    run(2);
    ASSERT_EQ(busy(), 2);
    for (int i = 0; i < 24; ++i) {
        if (chan(i).state && i != c) {
            EXPECT_EQ(chan(i).patch, LOOP);
            EXPECT_EQ(chan(i).volcurrent, 64 << 16);
            EXPECT_EQ(chan(i).pan, 0);
        }
    }
}

// Events fall in ticks 1, 3, 5 and 7, so at the second note off the first note of key 60 is still
// in its release. If that note off picked the old note again, the new one would stay in segment 0
// and loop on.
TEST_F(Seqs, ANoteOffReleasesTheNoteNotOneAlreadyReleased)
{
    SndSequence s;
    s.program(0, RELEASING);
    s.noteon(0, 60, 100);
    s.wait(2);
    s.noteoff(0, 60);
    s.wait(2);
    s.noteon(0, 60, 100);
    s.wait(2);
    s.noteoff(0, 60);
    s.wait(100);
    s.end();
    start(s.build());
    run(7);
    ASSERT_EQ(busy(), 2);
    for (int c = 0; c < 24; ++c) {
        if (chan(c).state) {
            EXPECT_EQ(chan(c).segment, 1) << c;   // both releasing
        }
    }
    // The releases end by about tick 27 while the sequence is still in its wait of 100, so the
    // channels fall free through the envelope and not through the end of the sequence.
    run(30);
    EXPECT_EQ(busy(), 0);
}

TEST_F(Seqs, VolumeFadesPauseAndResume)
{
    SndSequence s;
    s.program(0, LOOP);
    s.noteon(0, 60, 100);
    s.wait(250);
    s.end();
    int32_t h = start(s.build(), 64, 100);
    run(2);
    EXPECT_EQ(SNDseqgetvol(h), 100);
    EXPECT_EQ(SNDseqvol(h, 50), 0);
    EXPECT_EQ(SNDseqgetvol(h), 50);
    EXPECT_EQ(busy(), 1);
    int c = 0;
    while (!chan(c).state)
        ++c;
    EXPECT_EQ(chan(c).volcurrent, 50 << 16);
    // From 50 to 100 over 10 ticks, a step of 5 a tick; the status is fading until the target is
    // reached.
    EXPECT_EQ(SNDseqautovol(h, 10, 100), 0);
    EXPECT_EQ(SNDseqstatus(h), SNDSEQ_FADING);
    run(10);
    EXPECT_EQ(SNDseqgetvol(h), 100);
    EXPECT_EQ(SNDseqstatus(h), SNDSEQ_PLAYING);
    EXPECT_EQ(SNDseqpause(h), SNDSEQ_PAUSED);
    EXPECT_EQ(busy(), 0);
    EXPECT_EQ(SNDseqvol(h, 20), SND_ERR_GENERIC);   // not playing
    EXPECT_EQ(SNDseqresume(h), SNDSEQ_PLAYING);
    // A target of -1 fades out and then ends the sequence, so its handle is invalid afterwards.
    EXPECT_EQ(SNDseqautovol(h, 5, -1), 0);
    run(6);
    EXPECT_EQ(SNDseqstatus(h), SND_ERR_INVALID);
    // The handle is already dead here, so these also show that the volume range is checked before
    // the handle.
    EXPECT_SNDFATAL(SNDseqvol(h, 128), "SNDseqvol - VOLUME OF 128 OUT OF RANGE.");
    EXPECT_SNDFATAL(SNDseqautovol(h, 5, 128), "SNDseqautovol - TARGETVOL OF 128 OUT OF RANGE.");
}

TEST_F(Seqs, TheVolumeIsReadWhileTheServiceFadesIt)
{
    SndSequence s;
    s.controller(0, 20, 0);
    s.wait(10);
    // A loop without end and without notes keeps the sequence alive for the whole fade.
    s.controller(0, 30, 200);
    s.end();
    int32_t h = start(s.build(), 64, 0);
    SNDseqautovol(h, 300, 127);
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        // The fade only rises, so a reading below the last one is bad. Starting from 0 makes a
        // negative error code count as bad too.
        int last = 0;
        while (!done) {
            int v = SNDseqgetvol(h);
            if (v < last || v > 127)
                ++bad;
            last = v;
        }
    });
    run(301);   // the step is rounded down: one more tick reaches the target
    done = true;
    // The thread uses locals by reference, so it must be joined before they go and before the
    // count is read.
    reader.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(SNDseqgetvol(h), 127);
}

TEST_F(Seqs, ImagesAndTheirHeaders)
{
    Bytes md = {'M', 'D', 0, 9, 9, 9, 9, 9};
    SndSequence body;
    body.program(0, LOOP);
    body.noteon(0, 60, 100);
    body.wait(5);
    body.end();
    Bytes ev = body.build();
    // The built image has a 4-byte header; it is cut off and the events put behind the 8-byte one.
    md.insert(md.end(), ev.begin() + 4, ev.end());
    start(md);
    run(2);
    EXPECT_EQ(busy(), 1);

    Bytes v1 = md;
    v1[2] = 1;
    Bytes& kept = keep(v1);
    int seq = SNDseqadd(bank, -1, kept.data(), int32_t(kept.size()));
    // Adding does not look at the header. It is read at play time, which is why the text names
    // SNDMIDI_play.
    EXPECT_SNDFATAL(SNDseqplayPVB(seq, 64, 127, 64), "SNDMIDI_play - UNSUPPORTED MIDI FILE VERSION 1.");
    Bytes& bad = keep(Bytes{'M', 'I', 'D', 'y', 0, 0x90, 60, 1});
    seq = SNDseqadd(bank, -1, bad.data(), int32_t(bad.size()));
    EXPECT_SNDFATAL(SNDseqplayPVB(seq, 64, 127, 64), "SNDMIDI_play - INCORRECT MIDI FILE ID.");
    PLAYOPTS o;
    SNDplaysetdef(&o);
    EXPECT_SNDFATAL(SNDMIDI_play(&o, kept.data(), 7, -1, 8), "SNDMIDI_play - INVALID BANK HANDLE.");
    EXPECT_SNDFATAL(SNDMIDI_play(&o, nullptr, bank, -1, 8), "SNDMIDI_play - pseq WAS NULL.");
    EXPECT_SNDFATAL(SNDseqadd(bank, -1, nullptr, 0), "SNDseqadd - pseq WAS NULL.");
    EXPECT_SNDFATAL(SNDmidiinit(), "SNDmidiinit - MIDI MODULE ALREADY INITIALIZED.");
    // This image also has the unsupported version, yet the call returns an error and is not fatal:
    // the length is checked before the version is read.
    EXPECT_EQ(SNDMIDI_play(&o, kept.data(), bank, -1, 3), SND_ERR_INVALID);   // no room for a header
}

TEST_F(Seqs, EventsRunningOffTheImageEndItThere)
{
    SndSequence s;
    s.program(0, RELEASING);
    s.noteon(0, 60, 100);
    s.wait(3);
    s.noteoff(0, 60);
    Bytes image = s.build();
    image.push_back(0);
    image.push_back(0x90);   // an event cut short: never read
    int32_t h = start(image);
    // The note off acts in tick 4 and the release ends near tick 24, between the checks at 15 and
    // 30.
    run(15);
    EXPECT_EQ(SNDseqstatus(h), SNDSEQ_PLAYING);   // its note is still releasing
    run(15);
    EXPECT_EQ(SNDseqstatus(h), SND_ERR_INVALID);
}

TEST_F(Seqs, ALoopWithoutWaitsDoesNotHoldTheService)
{
    SndSequence s;
    s.controller(0, 20, 0);
    s.controller(0, 30, 200);
    s.end();
    int32_t h = start(s.build());
    // The loop takes no time, so a service that followed it until a wait came would never return
    // from this call.
    run(50);
    EXPECT_EQ(SNDseqstatus(h), SNDSEQ_PLAYING);
    SNDseqstop(h);
}

TEST_F(Seqs, TablesAndSlotsFill)
{
    Bytes& image = keep(loopsequence(200));
    int first = SNDseqadd(bank, -1, image.data(), int32_t(image.size()));
    EXPECT_EQ(first, 256);
    for (int i = 1; i < SNDSEQ_ENTRIES; ++i)
        EXPECT_EQ(SNDseqadd(bank, -1, image.data(), int32_t(image.size())), (i + 1) * 256);
    EXPECT_EQ(SNDseqadd(bank, -1, image.data(), int32_t(image.size())), SND_ERR_FULL);
    EXPECT_EQ(SNDseqremove(512), 0);
    EXPECT_EQ(SNDseqremove(512), SND_ERR_INVALID);
    EXPECT_EQ(SNDseqremove(300), SND_ERR_INVALID);
    EXPECT_EQ(SNDseqplayPVB(512, 64, 127, 64), SND_ERR_INVALID);
    std::vector<int32_t> handles;
    for (int i = 0; i < SNDSEQ_SLOTS; ++i)
        handles.push_back(SNDseqplayPVB(first, 64, 127, 64));
    // A play handle is a count times 32 plus the slot: 1 x 32 + 0, then 2 x 32 + 1 = 65.
    EXPECT_EQ(handles[0], 32);
    EXPECT_EQ(handles[1], 64 + 1);
    EXPECT_EQ(SNDseqplayPVB(first, 64, 127, 64), SND_ERR_NOFREE);
    EXPECT_EQ(SNDmidistopall(), 0);
    for (int32_t h : handles)
        EXPECT_EQ(SNDseqstatus(h), SND_ERR_INVALID);
}

TEST(SndSeqPan, TablesFollowTheSineRules)
{
    EXPECT_EQ(SNDSEQ_pantoangle[0], 0xC000);
    EXPECT_EQ(SNDSEQ_pantoangle[64], 0);
    // Angles are 16 bits to the full turn, so 65135 is -401, just left of the middle, and 0xC000
    // is a quarter turn to the left.
    EXPECT_EQ(SNDSEQ_pantoangle[63], 65135);
    EXPECT_EQ(SNDSEQ_pantoangle[65], 408);
    EXPECT_EQ(SNDSEQ_pantoangle[127], 16383);
    EXPECT_EQ(SNDSEQ_angletopan[0], 64);
    EXPECT_EQ(SNDSEQ_angletopan[64], 127);
    EXPECT_EQ(SNDSEQ_angletopan[128], 63);
    EXPECT_EQ(SNDSEQ_angletopan[192], 0);
    for (int i = 0; i < 256; ++i)
        EXPECT_NEAR(SNDSEQ_angletopan[i], 64 + 63.5 * std::sin(2 * M_PI * i / 256), 1.01) << i;
}

// A plain TEST, as the fixture would start the module. Without SNDinit the call returns an error;
// with SNDinit but no MIDI module it is fatal, and so it is again after SNDmidirestore.
TEST(SndSeqModule, CallsBeforeSetUp)
{
    EXPECT_EQ(SNDseqstop(32), SND_ERR_NOTINIT);
    sndtestdrv::install();
    ASSERT_EQ(SNDinit(-1), 0);
    EXPECT_SNDFATAL(SNDseqstop(32), "SNDseqstop - MIDI MODULE NOT INITIALIZED.");
    // The pointer is null as well, but the module check comes first and gives the text.
    EXPECT_SNDFATAL(SNDseqadd(0, -1, nullptr, 0), "SNDseqadd - MIDI MODULE NOT INITIALIZED.");
    ASSERT_EQ(SNDmidiinit(), 0);
    EXPECT_EQ(SNDmidirestore(), 0);
    EXPECT_SNDFATAL(SNDseqstatus(32), "SNDseqstatus - MIDI MODULE NOT INITIALIZED.");
    SNDSYS_restore();
    sndtestdrv::release();
}
