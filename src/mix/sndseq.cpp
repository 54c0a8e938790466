/*
 * Plays compact MIDI-style event streams by turning their notes into sample voices. SNDMIDI_play
 * claims a slot and sets its starting state. From then on SNDSEQ_service, run at 100 Hz, moves
 * each playing slot along its volume fade and steps its events at the tempo. An event goes from
 * readevent through execute to the note and controller functions, which find the notes they affect
 * by searching one voice table shared by the slots. SNDmidiinit must run before the other calls,
 * and SNDmidirestore undoes it. Apart from SNDseqgetvol, the calls that change or query a playing
 * sequence hold the sound system lock, because the service works on the same tables.
 */
#include "mix/sndseq.h"

#include <cstring>

#include "mix/sndbank.h"
#include "mix/sndchan.h"
#include "mix/sndpatch.h"
#include "mix/sndsys.h"
#include "win/abort.h"

// 16384 x sin(pi/2 x (pan - 64) / 64), modulo 65536 (0xC000 hard left,
// 0 centre, 16383 hard right).
const uint16_t SNDSEQ_pantoangle[128] = {
    49152, 49157, 49172, 49197, 49231, 49276, 49330, 49394, 49467, 49551, 49644, 49746, 49858, 49979, 50110, 50250,
    50400, 50558, 50726, 50902, 51087, 51281, 51483, 51694, 51914, 52141, 52377, 52620, 52871, 53130, 53397, 53670,
    53951, 54239, 54534, 54835, 55143, 55457, 55777, 56102, 56434, 56771, 57113, 57461, 57813, 58170, 58531, 58897,
    59267, 59640, 60017, 60397, 60780, 61167, 61556, 61947, 62340, 62735, 63132, 63531, 63931, 64331, 64733, 65135,
    0, 408, 817, 1224, 1631, 2037, 2442, 2845, 3246, 3646, 4043, 4437, 4829, 5218, 5603, 5985,
    6364, 6738, 7108, 7474, 7835, 8192, 8543, 8889, 9229, 9563, 9892, 10215, 10531, 10840, 11143, 11439,
    11728, 12010, 12284, 12550, 12809, 13059, 13302, 13536, 13762, 13979, 14188, 14388, 14579, 14761, 14933, 15097,
    15251, 15395, 15530, 15655, 15771, 15876, 15972, 16058, 16134, 16200, 16256, 16302, 16337, 16363, 16378, 16383,
};

// 64 + 63.5 x sin(2 pi x i / 256), indexed by angle >> 8.
const uint8_t SNDSEQ_angletopan[256] = {
    64, 65, 67, 68, 70, 71, 73, 74, 76, 77, 79, 80, 82, 83, 85, 86,
    88, 89, 91, 92, 93, 95, 96, 97, 99, 100, 101, 103, 104, 105, 106, 107,
    108, 109, 111, 112, 113, 114, 115, 115, 116, 117, 118, 119, 120, 120, 121, 122,
    122, 123, 123, 124, 124, 125, 125, 125, 126, 126, 126, 127, 127, 127, 127, 127,
    127, 127, 127, 127, 127, 127, 126, 126, 126, 125, 125, 125, 124, 124, 123, 123,
    122, 122, 121, 120, 120, 119, 118, 117, 116, 115, 115, 114, 113, 112, 111, 109,
    108, 107, 106, 105, 104, 103, 101, 100, 99, 97, 96, 95, 93, 92, 91, 89,
    88, 86, 85, 83, 82, 80, 79, 77, 76, 74, 73, 71, 70, 68, 67, 65,
    63, 62, 60, 59, 57, 56, 54, 53, 51, 50, 48, 47, 45, 44, 42, 41,
    39, 38, 36, 35, 34, 32, 31, 30, 28, 27, 26, 24, 23, 22, 21, 20,
    19, 18, 16, 15, 14, 13, 12, 12, 11, 10, 9, 8, 7, 7, 6, 5,
    5, 4, 4, 3, 3, 2, 2, 2, 1, 1, 1, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4,
    5, 5, 6, 7, 7, 8, 9, 10, 11, 12, 12, 13, 14, 15, 16, 18,
    19, 20, 21, 22, 23, 24, 26, 27, 28, 30, 31, 32, 34, 35, 36, 38,
    39, 41, 42, 44, 45, 47, 48, 50, 51, 53, 54, 56, 57, 59, 60, 62,
};

namespace {

// True between SNDmidiinit and SNDmidirestore; checkmodule stops the program when a call comes
// outside that span.
bool setup;
SNDSEQENTRY entries[SNDSEQ_ENTRIES];
// A slot is free when its handle is negative, whatever its state says: a finished slot stays at
// SNDSEQ_STOPPED and is claimed again from there.
SNDSEQSLOT slots[SNDSEQ_SLOTS];
SNDSEQVOICE voices[SNDSEQ_VOICES];
// Grows by 32 with each play. A handle is this value plus the slot number, so the low five bits
// give the slot and the rest tells one play of that slot from the next.
int32_t generation;

int clamp(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// The angle is held in units of 32, so one turn is 2048 steps and noteangle multiplies by 32 to
// get it back.
int wordpan(uint32_t w) { return int(w & 0x7FF); }
int wordvol(uint32_t w) { return int(w >> 11 & 127); }
int wordbend(uint32_t w) { return int(w >> 18 & 127); }
int wordprogram(uint32_t w) { return int(w >> 25 & 127); }
// The mask is given unshifted. It is applied to the new value too, so a value that is too large
// cannot spill into the neighbouring fields.
uint32_t setfield(uint32_t w, int shift, uint32_t mask, uint32_t v)
{
    return (w & ~(mask << shift)) | (v & mask) << shift;
}

// -10 before the system starts; fatal before the module is set up.
int checkmodule(const char* who)
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    if (!setup)
        SNDFATAL("%s - MIDI MODULE NOT INITIALIZED.\n", who);
    return 0;
}

// The slot a playing handle names, or -1.
int findslot(int32_t handle)
{
    // Five bits can name 32 slots but the table has 16, so the index is checked before it is used.
    if (handle < 0 || (handle & 31) >= SNDSEQ_SLOTS)
        return -1;
    int s = handle & 31;
    // Comparing the whole handle rejects one left over from an earlier play of the same slot.
    return slots[s].handle == handle ? s : -1;
}

// Released notes still count until their sound has ended, so a sequence is kept alive through the
// tail of its last note.
bool sounding(int s)
{
    for (const SNDSEQVOICE& v : voices) {
        if (v.slot == s && v.handle != -1 && !SNDdone(v.handle))
            return true;
    }
    return false;
}

// Scales the slot volume, whose fraction is dropped first, by the channel volume. Slot volume 100
// with channel volume 64 gives 100 * 64 / 127 = 50.
int notevol(const SNDSEQSLOT& sl, int channel)
{
    return (sl.volcurrent >> 16) * wordvol(sl.channels[channel]) / 127;
}

// The sum wraps at 65536, a full turn. A channel at hard left (1536 * 32 = 49152) in a slot at
// hard right (16383) gives 65535, which the pan table maps to 62, close to the centre.
uint16_t noteangle(const SNDSEQSLOT& sl, int channel)
{
    return uint16_t(wordpan(sl.channels[channel]) * 32 + sl.angle);
}

// Cuts the slot's voices and gives both them and the slot back. The handle of -1 is what lets
// SNDMIDI_play take the slot again. The caller must hold the lock or be the service.
void stopslot(int s)
{
    SNDSEQSLOT& sl = slots[s];
    for (SNDSEQVOICE& v : voices) {
        if (v.slot != s)
            continue;
        if (v.handle != -1)
            SNDstop(v.handle);
        v.handle = -1;
        v.slot = 255;
    }
    sl.handle = -1;
    sl.state = SNDSEQ_STOPPED;
}

// Starts a note on the first voice that is free or whose sound has ended. A sounding note is not
// cut to make room for a new one.
void noteon(int s, int channel, int key, int velocity)
{
    SNDSEQSLOT& sl = slots[s];
    SNDSEQVOICE* voice = nullptr;
    for (SNDSEQVOICE& v : voices) {
        if (v.handle == -1 || SNDdone(v.handle)) {
            voice = &v;
            break;
        }
    }
    if (!voice)
        return;   // all voices sound: the note is dropped
    // Freed before the attempt to play, so that a failed SNDplay leaves the voice available and no
    // longer tied to its former slot.
    voice->handle = -1;
    voice->slot = 255;
    PLAYOPTS o;
    SNDplaysetdef(&o);
    uint32_t w = sl.channels[channel];
    o.vol = uint8_t(notevol(sl, channel));
    o.velocity = uint8_t(velocity);
    o.is3d = sl.is3d;
    uint16_t angle = noteangle(sl, channel);
    // A 3D sequence passes the full angle on as a direction; otherwise the top byte of the angle
    // picks a left-right pan from the table.
    if (sl.is3d)
        o.direction = angle;
    else
        o.pan = SNDSEQ_angletopan[angle >> 8];
    // Channel bend and slot bend both rest at 64, so one 64 is taken off the sum: 80 and 70 give
    // 86. The clamp keeps the result in the range of a bend value.
    o.bend = uint8_t(clamp(wordbend(w) + sl.bendoffset - 64, 0, 127));
    // On the drum channel the key picks the patch and the pitch stays at 60. Elsewhere the program
    // picks the patch and the key sets the pitch. Without a drum bank, the drum channel plays like
    // the others.
    if (channel == SNDSEQ_DRUMCHANNEL && sl.drumbank >= 0) {
        o.bank = sl.drumbank;
        o.patch = key;
        o.keynum = 60;
    } else {
        o.bank = int8_t(sl.bank);
        o.patch = wordprogram(w);
        o.keynum = uint8_t(key);
    }
    int32_t h = SNDplay(&o);
    if (h < 0)
        return;
    *voice = SNDSEQVOICE{h, uint8_t(s), uint8_t(channel), uint8_t(key), uint8_t(velocity), 0};
}

// Releases one voice per note-off. When the same key was struck twice, the released flag makes the
// second note-off pass over the first voice and reach the other one.
void noteoff(int s, int channel, int key)
{
    for (SNDSEQVOICE& v : voices) {
        if (v.slot == s && v.channel == channel && v.key == key && v.handle != -1 && !v.released) {
            iSNDreleasechan(v.handle);
            v.released = 1;
            return;
        }
    }
}

// A negative channel means every channel of the slot. The voice is passed by reference, so the
// callback may free it, as SNDseqpause does.
template <typename F>
void eachvoice(int s, int channel, F fn)
{
    for (SNDSEQVOICE& v : voices) {
        if (v.slot == s && v.handle != -1 && (channel < 0 || v.channel == channel))
            fn(v);
    }
}

// Volume and pan changes are stored in the channel word for later notes and also sent to voices
// already sounding. The last argument is the offset of the event after this one, which a loop
// start needs.
void controller(int s, int channel, int number, int value, int32_t after)
{
    SNDSEQSLOT& sl = slots[s];
    uint32_t& w = sl.channels[channel];
    switch (number) {
    case 7: {
        w = setfield(w, 11, 127, uint32_t(value & 127));
        int vol = notevol(sl, channel);
        eachvoice(s, channel, [&](SNDSEQVOICE& v) { SNDvol(v.handle, vol); });
        break;
    }
    case 10: {
        // Dividing by 32 makes the angle fit its 11 bits at the cost of some precision: value 96
        // gives angle 11728, stored as 366 and read back as 11712.
        w = setfield(w, 0, 0x7FF, SNDSEQ_pantoangle[value & 127] / 32);
        uint16_t angle = noteangle(sl, channel);
        eachvoice(s, channel, [&](SNDSEQVOICE& v) {
            if (sl.is3d)
                SNDpos3d(v.handle, angle, 0);
            else
                SNDpan(v.handle, SNDSEQ_angletopan[angle >> 8]);
        });
        break;
    }
    case 20:
        sl.loopstart = after;
        break;
    // Loop end. The first one met loads the counter, and each jump back takes one off, so a value
    // of 2 plays the loop body three times. At 0 the counter stays there and later loop ends fall
    // through. A value of 128 or more loops without end, because the counter is still at least 127
    // next time and is loaded again.
    case 30:
        if (sl.loopcounter >= 127)
            sl.loopcounter = uint8_t(value);
        if (sl.loopcounter > 0) {
            // Without a loop start the loop is the whole sequence.
            sl.event = sl.loopstart >= 0 ? sl.loopstart : SNDSEQ_eventsat(sl.image.base, sl.image.bytes);
            --sl.loopcounter;
        }
        break;
    default:
        break;
    }
}

// One decoded event. The wait is the number of steps until the event that follows it, and the byte
// count covers the wait and status bytes as well as the data.
struct EVENT {
    uint8_t wait, status, data1, data2;
    int bytes;
};

// The event at an offset when all its bytes lie inside the image.
bool readevent(const SNDSEQSLOT& sl, int32_t at, EVENT* e)
{
    // Three bytes is the shortest event. They are fetched first because the status byte among them
    // decides whether a fourth belongs to the event.
    const uint8_t* p = SNDIMG_at(&sl.image, at, 3);
    if (!p)
        return false;
    e->bytes = SNDSEQ_eventbytes(p[1]);
    if (!SNDIMG_at(&sl.image, at, e->bytes))
        return false;
    e->wait = p[0];
    e->status = p[1];
    e->data1 = p[2];
    // A three-byte event may end exactly at the end of the image, so the fourth byte is read only
    // when it is part of the event.
    e->data2 = e->bytes > 3 ? p[3] : 0;
    return true;
}

bool endoftrack(const EVENT& e)
{
    return (e.status & 0xF0) == 0xF0 && e.data1 == 0x2F;
}

// The channel is the low four bits of the status. A program change touches just the channel word
// and is heard from the next note on. Statuses without a case do nothing.
void execute(int s, const EVENT& e, int32_t after)
{
    SNDSEQSLOT& sl = slots[s];
    int channel = e.status & 15;
    uint32_t& w = sl.channels[channel];
    switch (e.status & 0xF0) {
    case 0x80: noteoff(s, channel, e.data1); break;
    case 0x90: noteon(s, channel, e.data1, e.data2); break;
    case 0xB0: controller(s, channel, e.data1, e.data2, after); break;
    case 0xC0: w = setfield(w, 25, 127, e.data1); break;
    case 0xE0: {
        // Joins two 7-bit halves into a 14-bit bend and keeps the top seven bits. The centre, 64
        // and 0, gives 8192 / 128 = 64.
        int bend = ((e.data2 << 7) + e.data1) / 128;
        w = setfield(w, 18, 127, uint32_t(bend));
        int b = clamp(wordbend(w) + sl.bendoffset - 64, 0, 127);
        eachvoice(s, channel, [&](SNDSEQVOICE& v) { SNDpitchbend(v.handle, b); });
        break;
    }
    default: break;
    }
}

// One event step of a playing slot.
void eventstep(int s)
{
    SNDSEQSLOT& sl = slots[s];
    --sl.waitcounter;
    EVENT e;
    // Events that run off the image end the sequence there, as an end of
    // track would.
    if (!readevent(sl, sl.event, &e) || endoftrack(e)) {
        // At the end the slot lingers until its last voice is silent, so notes can ring out. This
        // test runs again on each step.
        if (!sounding(s))
            stopslot(s);
        return;
    }
    if (sl.waitcounter != 0)
        return;
    // Events with a zero wait belong to the same moment, so they run together in one step, up to
    // the limit.
    for (int n = 0; n < SNDSEQ_STEPEVENTS; ++n) {
        if (!readevent(sl, sl.event, &e) || endoftrack(e)) {
            if (sounding(s))
                sl.waitcounter = 1;
            else
                stopslot(s);
            return;
        }
        // The offset moves on before the event runs because a loop end sets it back; advancing
        // afterwards would skip past the loop's first event.
        sl.event += e.bytes;
        execute(s, e, sl.event);
        if (e.wait != 0 || sl.state != SNDSEQ_PLAYING) {
            sl.waitcounter = e.wait;
            return;
        }
    }
    // The limit was reached without a wait. A count of 1 makes the next step carry on from here.
    sl.waitcounter = 1;
}

void restorehook()
{
    SNDmidirestore();
}

} // namespace

// The offset 8 can lie past the end of a very short "MD" image. That is harmless to a caller such
// as SNDMIDI_play, since readevent checks each event and the sequence then ends at its first step.
int32_t SNDSEQ_eventsat(const uint8_t* image, int32_t bytes)
{
    if (!image || bytes < 4)
        return -1;
    if (memcmp(image, "MIDx", 4) == 0)
        return 4;
    if (image[0] == 'M' && image[1] == 'D')
        return 8;
    return -1;
}

int SNDSEQ_eventbytes(uint8_t status)
{
    switch (status & 0xF0) {
    case 0x80: case 0x90: case 0xB0: case 0xE0: return 4;
    default: return 3;
    }
}

const SNDSEQSLOT* SNDSEQ_slot(int slot)
{
    return slot >= 0 && slot < SNDSEQ_SLOTS ? &slots[slot] : nullptr;
}

const SNDSEQVOICE* SNDSEQ_voice(int voice)
{
    return voice >= 0 && voice < SNDSEQ_VOICES ? &voices[voice] : nullptr;
}

// Runs the fade before the events, so notes started in this tick already use the new volume.
void SNDSEQ_service()
{
    for (int s = 0; s < SNDSEQ_SLOTS; ++s) {
        SNDSEQSLOT& sl = slots[s];
        if (sl.state != SNDSEQ_PLAYING)
            continue;
        if (sl.volstep) {
            int32_t v = sl.volcurrent + sl.volstep;
            // The step comes from an integer division and need not land on the target, so reaching
            // or passing it snaps the volume to the exact target and ends the fade.
            if ((sl.volstep > 0 && v >= sl.voltarget) || (sl.volstep < 0 && v <= sl.voltarget)) {
                v = sl.voltarget;
                sl.volstep = 0;
            }
            sl.volcurrent = v;
            // A fade to -1 ends below zero and stops the sequence, while a fade to 0 leaves it
            // playing silently.
            if (v < 0) {
                stopslot(s);
                continue;
            }
            for (int c = 0; c < 16; ++c) {
                int vol = notevol(sl, c);
                eachvoice(s, c, [&](SNDSEQVOICE& vo) { SNDvol(vo.handle, vol); });
            }
        }
        // Counts from 0, so the first step runs on the first tick. At tempo 100 each tick runs one
        // step; at 150 the bounds 0, 1, 3, 4, 6 give 1, 1, 2, 1 and 2 steps. The 64-bit product
        // keeps a long play from overflowing.
        uint32_t t = sl.ticks++;
        while (sl.steps <= uint64_t(sl.tempo) * t / 100 && sl.state == SNDSEQ_PLAYING) {
            eventstep(s);
            ++sl.steps;
        }
    }
}

int SNDmidiinit()
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    if (setup)
        SNDFATAL("SNDmidiinit - MIDI MODULE ALREADY INITIALIZED.\n");
    SNDSYS_enter("SNDmidiinit");
    for (SNDSEQVOICE& v : voices)
        v = SNDSEQVOICE{-1, 255, 0, 0, 0, 0};
    for (SNDSEQENTRY& e : entries)
        e = SNDSEQENTRY{};
    // The atomic members rule out assigning a whole slot, and SNDMIDI_play fills in the other
    // fields when it claims one.
    for (SNDSEQSLOT& sl : slots) {
        sl.handle = -1;
        sl.state = SNDSEQ_FREE;
    }
    generation = 0;
    SNDSYS_add100hzclient(SNDSEQ_service);
    sndsys.hooks.sequences = restorehook;
    setup = true;
    SNDSYS_leave();
    return 0;
}

int SNDmidirestore()
{
    if (int r = checkmodule("SNDmidirestore"))
        return r;
    SNDSYS_enter("SNDmidirestore");
    // Must come while the module still counts as set up, since SNDmidistopall makes the same
    // check. It also takes the lock again inside this one.
    SNDmidistopall();
    SNDSYS_remove100hzclient(SNDSEQ_service);
    sndsys.hooks.sequences = nullptr;
    setup = false;
    SNDSYS_leave();
    return 0;
}

// Registers an image and returns its handle: 256 for the first entry, 512 for the second. The
// image is not copied, so its memory must stay valid while it is registered or playing.
int SNDseqadd(int bank, int drumbank, void* image, int32_t bytes)
{
    if (int r = checkmodule("SNDseqadd"))
        return r;
    if (!image)
        SNDFATAL("SNDseqadd - pseq WAS NULL.\n");
    SNDSYS_enter("SNDseqadd");
    int r = SND_ERR_FULL;
    for (int i = 0; i < SNDSEQ_ENTRIES; ++i) {
        if (entries[i].image)
            continue;
        entries[i] = SNDSEQENTRY{static_cast<uint8_t*>(image), bytes, uint8_t(bank),
                                 uint8_t(drumbank < 0 ? 255 : drumbank)};
        r = (i + 1) * 256;
        break;
    }
    SNDSYS_leave();
    return r;
}

static SNDSEQENTRY* entryof(int seq)
{
    // Valid handles are the multiples of 256 up to 8192, so 768 leads to entry 2.
    if (seq < 256 || seq > SNDSEQ_ENTRIES * 256 || seq % 256)
        return nullptr;
    SNDSEQENTRY* e = &entries[seq / 256 - 1];
    return e->image ? e : nullptr;
}

// Forgets the registration only. A slot already playing holds its own pointer to the image and
// goes on reading it.
int SNDseqremove(int seq)
{
    if (int r = checkmodule("SNDseqremove"))
        return r;
    SNDSYS_enter("SNDseqremove");
    SNDSEQENTRY* e = entryof(seq);
    if (e)
        *e = SNDSEQENTRY{};
    SNDSYS_leave();
    return e ? 0 : SND_ERR_INVALID;
}

int SNDseqplayPVB(int seq, int pan, int vol, int bend)
{
    if (int r = checkmodule("SNDseqplayPVB"))
        return r;
    SNDSYS_enter("SNDseqplayPVB");
    SNDSEQENTRY* e = entryof(seq);
    int r = SND_ERR_INVALID;
    if (e) {
        PLAYOPTS o;
        SNDplaysetdef(&o);
        o.pan = uint8_t(pan);
        o.vol = uint8_t(vol);
        o.bend = uint8_t(bend);
        r = SNDMIDI_play(&o, e->image, e->bank, e->drumbank == 255 ? -1 : e->drumbank, e->bytes);
    }
    SNDSYS_leave();
    return r;
}

// Starts an image in the first free slot and returns its handle. A wrong bank, a null image or an
// unknown header stops the program; too short an image or a lack of slots returns an error.
int SNDMIDI_play(const PLAYOPTS* opts, void* image, int bank, int drumbank, int32_t bytes)
{
    if (int r = checkmodule("SNDMIDI_play"))
        return r;
    if (!SNDBANK_entry(bank))
        SNDFATAL("SNDMIDI_play - INVALID BANK HANDLE.\n");
    auto* m = static_cast<uint8_t*>(image);
    if (!m)
        SNDFATAL("SNDMIDI_play - pseq WAS NULL.\n");
    if (bytes < 4) {
        logprintf(nullptr, 0, "SNDMIDI_play - REFUSED: %i BYTES HOLD NO SEQUENCE HEADER.\n", bytes);
        return SND_ERR_INVALID;
    }
    if (m[0] == 'M' && m[1] == 'D' && m[2] != 0)
        SNDFATAL("SNDMIDI_play - UNSUPPORTED MIDI FILE VERSION %i.\n", m[2]);
    int32_t start = SNDSEQ_eventsat(m, bytes);
    if (start < 0)
        SNDFATAL("SNDMIDI_play - INCORRECT MIDI FILE ID.\n");
    iSNDcheckplayopts(opts);
    SNDSYS_enter("SNDMIDI_play");
    // Returns to 0 before the sum could overflow, which keeps handles from turning negative and
    // looking free.
    generation = generation > INT32_MAX - 32 ? 0 : generation + 32;
    int s = 0;
    while (s < SNDSEQ_SLOTS && slots[s].handle >= 0)
        ++s;
    if (s == SNDSEQ_SLOTS) {
        SNDSYS_leave();
        return SND_ERR_NOFREE;
    }
    SNDSEQSLOT& sl = slots[s];
    sl.image = SNDIMAGE{m, bytes};
    sl.event = start;
    sl.loopstart = -1;
    sl.loopcounter = 255;
    // eventstep counts down before it tests, so 1 lets the first event run on the first step.
    sl.waitcounter = 1;
    sl.steps = 0;
    sl.ticks = 0;
    sl.volcurrent = opts->vol << 16;
    sl.voltarget = opts->vol << 16;
    sl.volstep = 0;
    sl.angle = opts->is3d ? opts->direction : SNDSEQ_pantoangle[opts->pan];
    sl.is3d = opts->is3d ? 1 : 0;
    sl.bendoffset = opts->bend;
    // An option tempo of 4096 is normal speed: it gives 100 percent, and 6144 gives 150.
    sl.tempo = uint16_t(opts->tempo * 100 / 4096);
    sl.state = SNDSEQ_PLAYING;
    sl.bank = uint8_t(bank);
    sl.drumbank = int8_t(drumbank < 0 || drumbank > 127 ? -1 : drumbank);
    for (uint32_t& w : sl.channels)
        w = SNDSEQ_CHANNELWORD;
    // Written after the volume, because SNDseqgetvol reads the volume first and the handle second
    // without the lock.
    sl.handle = generation + s;
    SNDSYS_leave();
    return generation + s;
}

// Does not use findslot, so it can tell an idle slot (SND_ERR_GENERIC) from one that another play
// has since taken (SND_ERR_INVALID).
int SNDseqstop(int32_t handle)
{
    if (int r = checkmodule("SNDseqstop"))
        return r;
    if (handle < 0 || (handle & 31) >= SNDSEQ_SLOTS)
        return SND_ERR_INVALID;
    SNDSYS_enter("SNDseqstop");
    SNDSEQSLOT& sl = slots[handle & 31];
    int r = 0;
    if (sl.handle < 0)
        r = SND_ERR_GENERIC;
    else if (sl.handle != handle)
        r = SND_ERR_INVALID;
    else
        stopslot(handle & 31);
    SNDSYS_leave();
    return r;
}

int SNDmidistopall()
{
    if (int r = checkmodule("SNDmidistopall"))
        return r;
    SNDSYS_enter("SNDmidistopall");
    for (int s = 0; s < SNDSEQ_SLOTS; ++s) {
        if (slots[s].handle >= 0)
            stopslot(s);
    }
    SNDSYS_leave();
    return 0;
}

// Fading is never stored as a state; it is reported for a playing slot whose volume step is not
// zero.
static int status(int s)
{
    const SNDSEQSLOT& sl = slots[s];
    return sl.state == SNDSEQ_PLAYING && sl.volstep ? int(SNDSEQ_FADING) : int(sl.state);
}

int SNDseqstatus(int32_t handle)
{
    if (int r = checkmodule("SNDseqstatus"))
        return r;
    SNDSYS_enter("SNDseqstatus");
    int s = findslot(handle);
    int r = s < 0 ? SND_ERR_INVALID : status(s);
    SNDSYS_leave();
    return r;
}

// Cancels a running fade even when the volume asked for is the present one. A paused sequence
// refuses a different volume with SND_ERR_GENERIC.
int SNDseqvol(int32_t handle, int vol)
{
    if (int r = checkmodule("SNDseqvol"))
        return r;
    if (vol < 0 || vol > 127)
        SNDFATAL("SNDseqvol - VOLUME OF %i OUT OF RANGE.\n", vol);
    SNDSYS_enter("SNDseqvol");
    int s = findslot(handle);
    int r = s < 0 ? SND_ERR_INVALID : 0;
    if (s >= 0) {
        SNDSEQSLOT& sl = slots[s];
        sl.volstep = 0;
        sl.voltarget = sl.volcurrent;
        if (vol << 16 != sl.volcurrent) {
            if (sl.state != SNDSEQ_PLAYING) {
                r = SND_ERR_GENERIC;
            } else {
                sl.volcurrent = vol << 16;
                sl.voltarget = vol << 16;
                for (int c = 0; c < 16; ++c) {
                    int v = notevol(sl, c);
                    eachvoice(s, c, [&](SNDSEQVOICE& vo) { SNDvol(vo.handle, v); });
                }
            }
        }
    }
    SNDSYS_leave();
    return r;
}

int SNDseqgetvol(int32_t handle)
{
    if (int r = checkmodule("SNDseqgetvol"))
        return r;
    // Read without the lock: the service thread writes the volume, so both
    // words are atomic.
    if (handle < 0 || (handle & 31) >= SNDSEQ_SLOTS)
        return SND_ERR_INVALID;
    const SNDSEQSLOT& sl = slots[handle & 31];
    int32_t v = sl.volcurrent.load();
    // Checking the handle after the volume catches a slot that was stopped and reused in between,
    // so its new volume is not reported for the old handle.
    if (sl.handle.load() != handle)
        return SND_ERR_INVALID;
    return v < 0 ? 0 : v >> 16;
}

// Ticks are service runs of 10 ms. From 100 to 0 in 50 ticks the step is -6553600 / 50 = -131072,
// two volume units per tick. A target of -1 stops the sequence at the end. A slot that is not
// playing is left as it is, and the call still returns 0.
int SNDseqautovol(int32_t handle, int ticks, int target)
{
    if (int r = checkmodule("SNDseqautovol"))
        return r;
    if (target < -1 || target > 127)
        SNDFATAL("SNDseqautovol - TARGETVOL OF %i OUT OF RANGE.\n", target);
    SNDSYS_enter("SNDseqautovol");
    int s = findslot(handle);
    if (s >= 0 && slots[s].state == SNDSEQ_PLAYING) {
        SNDSEQSLOT& sl = slots[s];
        sl.voltarget = target * 65536;
        sl.volstep = (sl.voltarget - sl.volcurrent) / (ticks > 1 ? ticks : 1);
    }
    SNDSYS_leave();
    return s < 0 ? SND_ERR_INVALID : 0;
}

// Sounding notes are cut and their voices freed; SNDseqresume does not strike them again. The
// service skips a paused slot, so its tick and step counts stand still and the events resume where
// they stopped.
int SNDseqpause(int32_t handle)
{
    if (int r = checkmodule("SNDseqpause"))
        return r;
    SNDSYS_enter("SNDseqpause");
    int s = findslot(handle);
    if (s >= 0 && slots[s].state == SNDSEQ_PLAYING) {
        slots[s].state = SNDSEQ_PAUSED;
        eachvoice(s, -1, [](SNDSEQVOICE& v) {
            SNDstop(v.handle);
            v.handle = -1;
            v.slot = 255;
        });
    }
    int r = s < 0 ? SND_ERR_INVALID : status(s);
    SNDSYS_leave();
    return r;
}

int SNDseqresume(int32_t handle)
{
    if (int r = checkmodule("SNDseqresume"))
        return r;
    SNDSYS_enter("SNDseqresume");
    int s = findslot(handle);
    if (s >= 0 && slots[s].state == SNDSEQ_PAUSED)
        slots[s].state = SNDSEQ_PLAYING;
    int r = s < 0 ? SND_ERR_INVALID : status(s);
    SNDSYS_leave();
    return r;
}
