/*
 * Walks banks, single patches, sequences, crowd files and streams, and reports whether they can be
 * taken in, without writing to the image. Each entry point resets the result with begin, then
 * steps through the data; the first problem goes through verdict, which records the outcome and a
 * message and ends the walk. Patches pass through checkpatch, which hands samples to checksample
 * and gathered tags to checktimbre, while a shared context collects the byte ranges that
 * checkoverlaps compares at the end. What would only stop a later play sets playstops and leaves
 * the result unchanged.
 */
#include "mix/sndcheck.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "mix/filter.h"
#include "mix/sndbank.h"
#include "mix/sndcrowd.h"
#include "mix/sndimage.h"
#include "mix/sndpatch.h"
#include "mix/sndsample.h"
#include "mix/sndseq.h"
#include "mix/sndstrm.h"
#include "mix/sndtag.h"

namespace {

// State of one check, built afresh by each entry point. The ranges are half-open pairs of image
// offsets in 64 bits, so an end past the 32-bit range does not wrap.
struct CTX {
    SNDCHECK* out;
    SNDIMAGE im;
    int patch = 0;                  // the patch being walked, for the messages
    std::vector<int32_t> patches;   // patches resolved so far
    // Holds the offset of each stereo block once, so definitions that share data use up one place
    // of splitroom.
    std::vector<int64_t> splits;    // stereo data split so far
    int splitroom = SNDBANK_SPLITS;
    // What adding reads as structure (headers, tag lists, time-stretch
    // data) and what it rewrites in place (stereo data it splits): a split
    // must not rewrite structure already checked.
    std::vector<std::pair<int64_t, int64_t>> structure;
    std::vector<std::pair<int64_t, int64_t>> rewritten;
};

// The attribute has the compiler check the arguments against the format string, as it does for
// printf.
int verdict(CTX& c, int result, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Returns the result so that callers can record and leave in one statement. They pass it up with
// "if (int v = ...)", which relies on SNDCHECK_OK being zero. A message too long for why is cut
// short.
int verdict(CTX& c, int result, const char* format, ...)
{
    c.out->result = result;
    va_list ap;
    va_start(ap, format);
    vsnprintf(c.out->why, sizeof c.out->why, format, ap);
    va_end(ap);
    return result;
}

// Ends are exclusive, so ranges that merely touch, such as 0..20 and 20..40, do not overlap.
bool overlap(const std::pair<int64_t, int64_t>& a, const std::pair<int64_t, int64_t>& b)
{
    return a.first < b.second && b.first < a.second;
}

// Stereo data is rewritten in place when it is split: it must not lie
// over a header, a tag list or time-stretch data.
int checkoverlaps(CTX& c)
{
    // Has to run after the last patch, since the stereo data of an early patch may lie over the
    // tags of a later one.
    for (auto& w : c.rewritten) {
        for (auto& s : c.structure) {
            if (overlap(w, s))
                return verdict(c, SNDCHECK_REFUSED, "stereo data at %lld lies over the tags at %lld",
                               static_cast<long long>(w.first), static_cast<long long>(s.first));
        }
    }
    return SNDCHECK_OK;
}

// The representation a definition's data is in; -1 when none (adding
// stops on it).
int samplerep(const SNDSAMPLEDEF& d)
{
    // With a platform version the definition names its representation itself; otherwise it follows
    // from the compression, and for uncompressed data from the sample width.
    if (d.platver != 0)
        return d.rep;
    switch (d.compression) {
    case 0: return d.bits == 16 ? SNDREP_PCM16 : d.bits == 8 ? SNDREP_PCM8 : -1;
    case 7: return SNDREP_ADPCM;
    case 9: return SNDREP_SPEECH;
    case 5: return SNDREP_NODECODER;
    default: return -1;
    }
}

// Checks one definition in an order that later steps depend on: the version and representation
// come first, then the counts that size the data, then the data ranges. It adds to the context's
// splits, rewritten and structure lists as it goes.
int checksample(CTX& c, int32_t at)
{
    SNDSAMPLEDEF d;
    if (SNDSAMPLE_read(&c.im, at, &d) < 0)
        return verdict(c, SNDCHECK_REFUSED, "patch %i: sample definition at %i runs past the image", c.patch, at);
    if (d.platver > 1)
        return verdict(c, SNDCHECK_FATAL, "patch %i: platform version %i", c.patch, d.platver);
    if (d.platver < 0)
        return verdict(c, SNDCHECK_REFUSED, "patch %i: platform version %i", c.patch, d.platver);
    int rep = samplerep(d);
    if (rep < 0)
        return verdict(c, SNDCHECK_FATAL, "patch %i: compression %i with %i bits", c.patch, d.compression, d.bits);
    if (d.method == 2 && d.bufat < 0)
        return verdict(c, SNDCHECK_FATAL, "patch %i: 3D buffer wanted without its field", c.patch);
    // Must come before the loops below, which index the per-channel arrays of the definition by
    // this count.
    if (d.channels < 1 || d.channels > 4)
        return verdict(c, SNDCHECK_REFUSED, "patch %i: %i channels", c.patch, d.channels);
    if (d.rate < 1 || d.rate > 65535)
        return verdict(c, SNDCHECK_REFUSED, "patch %i: sample rate %i", c.patch, d.rate);
    if (d.frames < 0)
        return verdict(c, SNDCHECK_REFUSED, "patch %i: %i frames", c.patch, d.frames);
    // Only two-channel data without a platform version is split, so other channel counts and
    // versions skip this test.
    if (d.platver == 0 && d.channels == 2 && rep != SNDREP_PCM16 && rep != SNDREP_PCM8 && rep != SNDREP_ADPCM)
        return verdict(c, SNDCHECK_FATAL, "patch %i: stereo data of representation %i cannot be split", c.patch, rep);
    int64_t perchannel = SNDSAMPLE_channelbytes(rep, d.frames);
    // A size of zero or less becomes 0, so it cannot shrink the range being tested.
    int64_t need = perchannel > 0 ? perchannel : 0;
    // Without a platform version the channels share one block at data[0], so its whole length is
    // tested at once; with one, each channel has an offset of its own.
    if (d.platver == 0) {
        if (!SNDIMG_at(&c.im, d.data[0], need * d.channels))
            return verdict(c, SNDCHECK_REFUSED, "patch %i: sample data at %i runs past the image", c.patch, d.data[0]);
        if (d.channels == 2 && std::find(c.splits.begin(), c.splits.end(), d.data[0]) == c.splits.end()) {
            if (int(c.splits.size()) >= c.splitroom)
                return verdict(c, SNDCHECK_REFUSED, "patch %i: more than %i stereo samples", c.patch, SNDBANK_SPLITS);
            c.splits.push_back(d.data[0]);
            // Covers both channels: with 2000 bytes each, data at 5000 is entered as 5000..9000.
            c.rewritten.emplace_back(d.data[0], d.data[0] + 2 * need);
        }
    } else {
        for (int k = 0; k < d.channels; ++k) {
            if (!SNDIMG_at(&c.im, d.data[k], need))
                return verdict(c, SNDCHECK_REFUSED, "patch %i: channel %i data at %i runs past the image", c.patch, k,
                               d.data[k]);
        }
    }
    for (int k = 0; k < d.channels; ++k) {
        if (d.tsat[k] < 0)
            continue;
        const uint8_t* ts = SNDIMG_at(&c.im, d.tsat[k], d.tslen[k]);
        // The order matters: the pointer and the header length are tested before
        // FILTERI_tsdatasize is given the header.
        if (!ts || d.tslen[k] < TS_HEADER || FILTERI_tsdatasize(ts) > d.tslen[k])
            return verdict(c, SNDCHECK_REFUSED, "patch %i: time-stretch data of channel %i does not fit its tag",
                           c.patch, k);
        // Only the play is affected, so the sample still passes and the walk goes on.
        if (ts[0] != 0)
            c.out->playstops = 1;
        c.structure.emplace_back(d.tsat[k], int64_t(d.tsat[k]) + d.tslen[k]);
    }
    // What stops a play of it: a bad 3D method, a decoder the mixer has no
    // form of.
    int mixrep = SNDSAMPLE_splitrep(rep);
    // Method 3 takes mono data only, and speech data must not loop. Neither refuses the sample;
    // they only set the flag.
    if (d.method < 0 || d.method > 3 || (d.method == 3 && d.channels != 1) || mixrep == SNDREP_VOCODER ||
        (mixrep == SNDREP_SPEECH && d.loopend > 0))
        c.out->playstops = 1;
    return SNDCHECK_OK;
}

// Checks that each table a timbre names has a length and lies inside the image. Tables it leaves
// out are skipped.
int checktimbre(CTX& c, const SNDTIMBRE& t)
{
    static const int tables[] = {SNDT_VOLMAP, SNDT_PANMAP, SNDT_BENDMAP, SNDT_ENVELOPE, SNDT_VOLMOD, SNDT_PITCHMOD};
    for (int tag : tables) {
        if (t.table[tag] == SNDTIMBRE_NOTABLE)
            continue;
        int32_t bytes = SNDTIMBRE_tablebytes(&t, tag);
        if (bytes == 0)
            return verdict(c, SNDCHECK_REFUSED, "patch %i: modulation table of tag %i has no length", c.patch, tag);
        if (!SNDIMG_at(&c.im, t.table[tag], bytes))
            return verdict(c, SNDCHECK_REFUSED, "patch %i: table of tag %i runs past the image", c.patch, tag);
    }
    // A timbre without an envelope plays the default one, which is a single 8-byte segment; a
    // second segment would be read past its end. The count is taken as signed, like the channel's
    // segcount.
    if (t.table[SNDT_ENVELOPE] == SNDTIMBRE_NOTABLE && int8_t(t.p[SNDT_SEGMENTS]) > 1)
        return verdict(c, SNDCHECK_REFUSED, "patch %i: %i envelope segments without an envelope", c.patch,
                       int8_t(t.p[SNDT_SEGMENTS]));
    return SNDCHECK_OK;
}

// Checks the header, then reads the tag list once, testing samples where they open and timbres
// where they close. Afterwards it enters the patch's own extent, so that later patches are
// compared with it.
int checkpatch(CTX& c, int32_t at)
{
    const uint8_t* h = SNDIMG_at(&c.im, at, 4);
    if (!h)
        return verdict(c, SNDCHECK_REFUSED, "patch %i at %i lies outside the image", c.patch, at);
    if (h[0] != 'P' || h[1] != 'T')
        return verdict(c, SNDCHECK_FATAL, "patch %i: no patch id", c.patch);
    if (h[2] != 0)
        return verdict(c, SNDCHECK_FATAL, "patch %i: platform %i", c.patch, h[2]);
    if (h[3] & SNDPATCH_RESOLVED)
        return verdict(c, SNDCHECK_FATAL, "patch %i: already resolved", c.patch);
    // Time-stretch ranges added while this patch is walked come after this index. They may lie
    // within the patch's own tag list and must not count as an overlap with it.
    size_t before = c.structure.size();   // what earlier parts hold
    SNDTAGS r;
    SNDTAG_start(&r, c.im.base, c.im.bytes, SNDBANK_tagsat(&c.im, at));
    SNDTAG tag;
    SNDTIMBRE t;
    SNDTIMBRE_defaults(&t);
    bool open = false;
    int tags = 0;
    for (;;) {
        int got = SNDTAG_next(&r, &tag);
        if (got < 0)
            return verdict(c, SNDCHECK_REFUSED, "patch %i: its tag list runs past the image", c.patch);
        if (got == 0)
            break;
        ++tags;
        // Opening does not reset the timbre, so tags read since the last close, or since the start
        // of the list, belong to the one being opened.
        if (tag.tag == SNDTAG_OPEN) {
            open = true;
            if (int v = checksample(c, tag.at + 1))
                return v;
        } else if (tag.tag == SNDTAG_CLOSE) {
            if (open)
                if (int v = checktimbre(c, t))
                    return v;
            // Back to defaults, so that nothing set for one timbre carries over into the next.
            SNDTIMBRE_defaults(&t);
            open = false;
        } else {
            SNDTIMBRE_set(&t, &tag);
        }
    }
    // The list may end without a closing tag; the last timbre is then checked here.
    if (open)
        if (int v = checktimbre(c, t))
            return v;
    // Comes before the overlap test, which would also catch a repeated patch but report it as
    // refused instead of fatal. A repeated patch without tags is left to that test.
    if (tags > 0) {
        // A patch listed twice would be resolved twice.
        if (std::find(c.patches.begin(), c.patches.end(), at) != c.patches.end())
            return verdict(c, SNDCHECK_FATAL, "patch %i: listed twice", c.patch);
        c.patches.push_back(at);
    }
    // Patches must not overlap: resolving one writes its header.
    std::pair<int64_t, int64_t> extent(at, r.pos);
    for (size_t i = 0; i < before; ++i) {
        if (overlap(extent, c.structure[i]))
            return verdict(c, SNDCHECK_REFUSED, "patch %i overlaps the header or another patch", c.patch);
    }
    c.structure.push_back(extent);
    return SNDCHECK_OK;
}

// Presets the passing result, so a check that finds nothing can return SNDCHECK_OK without calling
// verdict.
void begin(SNDCHECK* out)
{
    out->result = SNDCHECK_OK;
    out->playstops = 0;
    strcpy(out->why, "sound");
}

} // namespace

// Checks the bank header and patch table, then each listed patch, and last the overlaps between
// them.
int SNDCHECK_bank(const uint8_t* image, int32_t bytes, SNDCHECK* out)
{
    begin(out);
    CTX c;
    c.out = out;
    c.im = SNDIMAGE{const_cast<uint8_t*>(image), bytes};
    if (!image || bytes < 4 || memcmp(image, "BNKl", 4) != 0)
        return verdict(c, SNDCHECK_FATAL, "no bank id");
    // Tested before the full header length, so a bank marked as added is reported as such even
    // when it is cut short.
    if (bytes > 5 && image[5])
        return verdict(c, SNDCHECK_FATAL, "added already");
    if (bytes < 8)
        return verdict(c, SNDCHECK_REFUSED, "the header runs past the image");
    int version = image[4];
    if (version != 2 && version != 4)
        return verdict(c, SNDCHECK_FATAL, "version %i", version);
    int32_t n = SNDIMG_le16(image + 6);
    int32_t tableat = version == 4 ? 20 : 12;
    // Version 4 with 3 patches needs 20 + 12 = 32 bytes. The count has 16 bits, so the table
    // positions computed below fit 32 bits.
    if (!SNDIMG_at(&c.im, 0, tableat + 4 * int64_t(n)))
        return verdict(c, SNDCHECK_REFUSED, "the patch table of %i patches runs past the image", n);
    // Entered first, so that a patch lying over the header or the table is found by checkpatch.
    c.structure.emplace_back(0, tableat + 4 * int64_t(n));
    for (int32_t i = 0; i < n; ++i) {
        int32_t pos = tableat + 4 * i;
        // Offsets count from their own table entry, and 0 marks an empty slot. In version 4, entry
        // 2 is at 28, so an offset of 100 puts the patch at 128.
        int32_t rel = int32_t(SNDIMG_le32(image + pos));
        if (rel == 0)
            continue;
        c.patch = i;
        // The sum is made in 64 bits and clamped, so an extreme offset cannot wrap round to a
        // position inside the image.
        if (int v = checkpatch(c, int32_t(std::clamp<int64_t>(int64_t(pos) + rel, -1, INT32_MAX))))
            return v;
    }
    return checkoverlaps(c);
}

// Checks one patch at the start of its own image. The caller gives the room left for stereo
// splits, in place of the default for a whole bank.
int SNDCHECK_patch(const uint8_t* patch, int32_t bytes, int splitroom, SNDCHECK* out)
{
    begin(out);
    CTX c;
    c.out = out;
    c.im = SNDIMAGE{const_cast<uint8_t*>(patch), bytes};
    c.splitroom = splitroom;
    if (int v = checkpatch(c, 0))
        return v;
    // Still needed for a single patch, whose stereo data may lie over its own tags.
    return checkoverlaps(c);
}

// Looks for a header it can accept, then steps through the events only to find notes that would
// stop a play.
int SNDCHECK_sequence(const uint8_t* image, int32_t bytes, SNDCHECK* out)
{
    begin(out);
    CTX c;
    c.out = out;
    c.im = SNDIMAGE{const_cast<uint8_t*>(image), bytes};
    if (!image || bytes < 4)
        return verdict(c, SNDCHECK_REFUSED, "%i bytes hold no sequence header", bytes);
    if (image[0] == 'M' && image[1] == 'D' && image[2] != 0)
        return verdict(c, SNDCHECK_FATAL, "version %i", image[2]);
    int32_t at = SNDSEQ_eventsat(image, bytes);
    if (at < 0)
        return verdict(c, SNDCHECK_FATAL, "no sequence id");
    // A note beyond 127 stops the play that starts it.
    for (;;) {
        // Running out of data ends the walk without a verdict, so a sequence cut off in mid-event
        // still passes.
        const uint8_t* e = SNDIMG_at(&c.im, at, 3);
        if (!e)
            break;
        int n = SNDSEQ_eventbytes(e[1]);
        if (!SNDIMG_at(&c.im, at, n))
            break;
        if ((e[1] & 0xF0) == 0x90 && (e[2] > 127 || e[3] > 127))
            out->playstops = 1;
        // The walk moves on only if SNDSEQ_eventbytes gives a positive length for each event.
        at += n;
    }
    return SNDCHECK_OK;
}

// Checks the header, the curves of the loops in use and the starting event.
int SNDCHECK_crowd(const uint8_t* f, int32_t bytes, SNDCHECK* out)
{
    begin(out);
    CTX c;
    c.out = out;
    c.im = SNDIMAGE{const_cast<uint8_t*>(f), bytes};
    if (!f || bytes < 4 || memcmp(f, "CRDl", 4) != 0)
        return verdict(c, SNDCHECK_FATAL, "no crowd id");
    // A file that ends before its version byte is reported as version -1.
    if (bytes < 5 || f[4] != 2)
        return verdict(c, SNDCHECK_FATAL, "version %i", bytes < 5 ? -1 : f[4]);
    // Has to precede the loop table and starting event, which are read from the header without
    // further range tests.
    if (bytes < SNDCROWD_HEADER)
        return verdict(c, SNDCHECK_REFUSED, "the header runs past the file's %i bytes", bytes);
    for (int l = 0; l < SNDCROWD_LOOPS; ++l) {
        // The byte is read as signed, and a negative value marks a loop whose curves are not
        // looked at.
        if (int8_t(f[32 + l]) < 0)
            continue;
        for (int which = 0; which < 2; ++which) {
            if (!SNDCROWD_curve(&c.im, l, which))
                return verdict(c, SNDCHECK_REFUSED, "the %s curve of loop %i lies outside the file",
                               which ? "pitch" : "volume", l);
        }
    }
    if (int8_t(f[6]) < 0 || int8_t(f[6]) >= SNDCROWD_EVENTS)
        return verdict(c, SNDCHECK_FATAL, "starting event %i", int8_t(f[6]));
    return SNDCHECK_OK;
}

// Follows the chunks from one to the next until the end chunk, a chunk that is cut off, or the end
// of the image; stopping at any of these is a pass.
int SNDCHECK_stream(const uint8_t* image, int32_t bytes, int32_t ring, int voices, SNDCHECK* out)
{
    begin(out);
    // Serves only to carry the result to verdict; the image bounds are tested directly in the
    // loop.
    CTX c;
    c.out = out;
    // The largest chunk a ring completes: one read and a wrap marker
    // beside it.
    int64_t usable = int64_t(ring) - 8 - 8192;
    for (int64_t at = 0; at + 8 <= bytes;) {
        uint32_t id = SNDIMG_le32(image + at), size = SNDIMG_le32(image + at + 4);
        // The size includes the 8-byte chunk header, so a smaller value is not a whole chunk, and
        // a size of 0 would keep the walk in place.
        if (size < 8 || size > 0xFFFFFF || size > usable)
            return verdict(c, SNDCHECK_FATAL, "a chunk of %u bytes at %lld", size, static_cast<long long>(at));
        if (id == 0xFFFFFFFF || id == 0xFFFFFFFE)
            return verdict(c, SNDCHECK_FATAL, "a reserved chunk id at %lld", static_cast<long long>(at));
        if (at + size > bytes)
            break;   // cut off: never sorted
        if (id == SNDSTRM_SCEL)
            break;
        if (id == SNDSTRM_SCHL) {
            SNDSTRMHEADER h;
            char why[96];
            // The header data starts after the chunk's id and size. A result that is neither fatal
            // nor OK draws no verdict, and the walk goes on to the next chunk.
            int v = SNDSTRM_readheader(image + at + 8, int32_t(size - 8), &h, why);
            if (v == SNDSTRMHDR_FATAL)
                return verdict(c, SNDCHECK_FATAL, "%s", why);
            if (v == SNDSTRMHDR_OK) {
                int allowed = 0;
                // Counts only mask bits of channels that exist. With 16 voices, a mask of 0x30000
                // permits none and is fatal for a stream of even one channel.
                for (int k = 0; k < voices && k < 32; ++k)
                    allowed += int(h.params.mask >> k & 1);
                if (allowed < h.format.channels)
                    return verdict(c, SNDCHECK_FATAL, "a channel mask of %i channels for %i", allowed,
                                   h.format.channels);
            }
        }
        at += size;
    }
    return SNDCHECK_OK;
}
