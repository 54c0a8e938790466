/*
 * Plays the crowd in two layers that share audcrowd: continuous beds run by the library's crowd
 * engine, and short samples laid over them. AUD_crowdinit must succeed first; without the beds
 * nothing is set up, while a failure among the sample files just leaves samplesLoaded at 0. A
 * reaction or random call picks a sequence out of an archive image and hands it to playsample,
 * which takes an element from the free queue. AUD_crowdsamplereap brings finished elements back,
 * so it has to be called regularly.
 */
#include "audio/audcrowd.h"

#include <cstdio>

#include "audio/aevcomm.h"
#include "audio/aud.h"
#include "cmn/bigfile.h"
#include "match/match.h"
#include "match/rnd.h"
#include "mix/sndbank.h"
#include "mix/sndcheck.h"
#include "mix/sndcrowd.h"
#include "mix/sndseq.h"
#include "mix/sndsys.h"
#include "system/arena.h"
#include "system/cmdfile.h"
#include "system/gamefile.h"
#include "system/matchset.h"
#include "win/abort.h"

CrowdHost audcrowd;

namespace {

int crowdloglevel = 1;
// Bounds the element array as well as the walk back through a directory in AUD_crowdentries.
constexpr uint32_t kMaxEntries = 4096;

void* loadfile(const char* file, uint32_t* size)
{
    char path[FILE_PATHMAX];
    snprintf(path, sizeof path, "DATA\\AUDIO\\CRWD\\%s", file);
    *size = 0;
    void* p = FILE_LoadSized(path, 0, size);
    if (!p)
        logprintf(&crowdloglevel, 1, "%s: cannot load\n", path);
    return p;
}

// Takes the pointer by reference and nulls it, so purging twice is harmless and the null serves as
// the sign of a file that is not loaded.
void purge(void*& p)
{
    if (p)
        ARENA_purgememadr(p);
    p = nullptr;
}

// A bank the library accepts and will not stop the program on, added.
bool addbank(const char* file, void* image, uint32_t size, int32_t* handle)
{
    SNDCHECK check{};
    // Sizes above 0x7FFFFFFF are refused before the cast, which would turn them negative.
    int verdict = size > 0x7FFFFFFF ? SNDCHECK_REFUSED
                                    : SNDCHECK_bank(static_cast<const uint8_t*>(image), (int32_t)size, &check);
    int bank = -1;
    if (verdict != SNDCHECK_OK || check.playstops || SNDbankadd(&bank, image, (int32_t)size) < 0) {
        logprintf(&crowdloglevel, 1, "DATA\\AUDIO\\CRWD\\%s: refused by the sound library (%s)\n", file,
                  check.why[0] ? check.why : "not a bank");
        // The image still belongs to the caller, which has to purge it after a refusal.
        return false;
    }
    *handle = bank;
    return true;
}

bool crowdfileok(void* image, uint32_t size)
{
    SNDCHECK check{};
    return size <= 0x7FFFFFFF &&
           SNDCHECK_crowd(static_cast<const uint8_t*>(image), (int32_t)size, &check) == SNDCHECK_OK;
}

// Loads bank and crowd file as a pair: if either fails, both images are purged and the handle goes
// back to -1, so the host never holds half a set.
bool loadbeds()
{
    CrowdHost& c = audcrowd;
    bool training = matchsettings.matchtype == MATCHTYPE_TRAINING;
    const char* bankname = training ? "TRAFF.BNK" : "CROWD.BNK";
    const char* filename = training ? "TRAFF.CRD" : "CROWD.CRD";
    uint32_t banksize = 0, filesize = 0;
    c.bankImage = loadfile(bankname, &banksize);
    c.fileImage = loadfile(filename, &filesize);
    bool ok = c.bankImage && c.fileImage;
    if (ok && !crowdfileok(c.fileImage, filesize)) {
        logprintf(&crowdloglevel, 1, "DATA\\AUDIO\\CRWD\\%s: not a crowd file\n", filename);
        ok = false;
    }
    if (ok && !addbank(bankname, c.bankImage, banksize, &c.bank))
        ok = false;
    // The crowd engine needs the handle, so the bank is added first and must be removed again here
    // before its image is purged below.
    if (ok && SNDcrowdinit(c.bank, c.fileImage, (int32_t)filesize) < 0) {
        SNDbankremove(c.bank);
        ok = false;
    }
    if (!ok) {
        purge(c.bankImage);
        purge(c.fileImage);
        c.bank = -1;
    }
    return ok;
}

void* loadarchive(const char* file, uint32_t* size)
{
    void* p = loadfile(file, size);
    if (p && !AUD_crowdarchiveok(p, *size)) {
        logprintf(&crowdloglevel, 1, "DATA\\AUDIO\\CRWD\\%s: not a sound big file; crowd samples stay off\n", file);
        // purge also nulls p, so a refused archive is returned as null just like one that failed
        // to load.
        purge(p);
    }
    return p;
}

void freesamplefiles()
{
    CrowdHost& c = audcrowd;
    if (c.sampleBank >= 0)
        SNDbankremove(c.sampleBank);
    c.sampleBank = -1;
    purge(c.sampleImage);
    purge(c.reactions);
    purge(c.randoms);
    // purge needs a void* it can null, so the typed pointer goes through a copy and is cleared by
    // hand.
    void* e = c.elements;
    purge(e);
    c.elements = nullptr;
}

void loadsamples()
{
    CrowdHost& c = audcrowd;
    uint32_t size = 0;
    c.sampleImage = loadfile("CMIDI.BNK", &size);
    if (c.sampleImage && !addbank("CMIDI.BNK", c.sampleImage, size, &c.sampleBank))
        purge(c.sampleImage);
    c.reactions = loadarchive("crwd.big", &c.reactionsSize);
    c.randoms = loadarchive("como.big", &c.randomsSize);
    // The pool gets one element per entry of the reaction archive, so an archive of 20 groups lets
    // up to 20 samples, random ones included, sound at once.
    c.count = c.reactions ? AUD_crowdentries(c.reactions) : 0;
    if (c.count > 0)
        c.elements = static_cast<CrowdSample*>(
            ARENA_reservememadrz("SNDCRD", (int32_t)(c.count * sizeof(CrowdSample)), 0));
    // The samples work as a set: one missing piece frees the rest. The queues are set up after
    // this point, which is why AUD_crowdfree frees them only when samplesLoaded is set.
    if (!c.sampleImage || !c.reactions || !c.randoms || !c.elements) {
        freesamplefiles();
        return;
    }
    qinit(&c.free, nullptr, 0);
    qinit(&c.playing, nullptr, 0);
    for (uint32_t i = 0; i < c.count; ++i) {
        c.elements[i] = CrowdSample{{nullptr}, 0, 0, -1, -1};
        qbottom(&c.free, &c.elements[i]);
    }
    c.samplesLoaded = 1;
}

// Starts one sequence and ramps it to its level over 16 ticks. The checks come before an element
// is taken; with the free queue empty the sample is silently dropped.
void playsample(const uint8_t* image, uint32_t size, int level)
{
    CrowdHost& c = audcrowd;
    SNDCHECK check{};
    // A note the sound library cannot play stops it whole: such a sample
    // stays silent instead.
    if (size > 0x7FFFFFFF || SNDCHECK_sequence(image, (int32_t)size, &check) != SNDCHECK_OK ||
        check.playstops)
        return;
    auto* e = static_cast<CrowdSample*>(qpop(&c.free));
    if (!e)
        return;
    e->seq = SNDseqadd(c.sampleBank, -1, const_cast<uint8_t*>(image), (int32_t)size);
    e->play = e->seq >= 0 ? SNDseqplayPVB(e->seq, 64, 0, 64) : -1;
    // Either step may have failed, so a sequence that was added is removed and the element goes
    // back to the free queue with both handles at -1.
    if (e->seq < 0 || e->play < 0) {
        if (e->seq >= 0)
            SNDseqremove(e->seq);
        e->seq = e->play = -1;
        qbottom(&c.free, e);
        return;
    }
    e->level = e->applied = (uint32_t)level;
    SNDseqautovol(e->play, 16, AUD_scalevolume(AUDCAT_CROWD, level));
    qbottom(&c.playing, e);
}

// Ramps the playing samples to their own level under the current crowd volume. With onlyplaying, a
// sample in another status, such as paused or fading, is left as it is.
void rampall(int ticks, bool onlyplaying)
{
    CrowdHost& c = audcrowd;
    if (!c.samplesLoaded)
        return;
    for (QLINK* l = c.playing.head; l; l = l->next) {
        auto* e = reinterpret_cast<CrowdSample*>(l);
        if (onlyplaying && SNDseqstatus(e->play) != SNDSEQ_PLAYING)
            continue;
        e->applied = e->level;
        SNDseqautovol(e->play, ticks, AUD_scalevolume(AUDCAT_CROWD, (int)e->level));
    }
}

} // namespace

bool AUD_crowdarchiveok(const void* image, uint32_t size)
{
    return image && bigfilecheck(image, size, size);
}

// The directory may claim more entries than can be found, so the count steps back until its last
// entry exists: a claim of 10 with 7 present ends at 7.
uint32_t AUD_crowdentries(const void* image)
{
    uint32_t n = bigfilecount(image);
    if (n > kMaxEntries)
        n = kMaxEntries;
    while (n > 0 && !findbigentry(image, nullptr, (int)n - 1, nullptr, nullptr))
        --n;
    return n;
}

bool AUD_crowdentry(const void* image, uint32_t size, uint32_t n, const uint8_t** out, uint32_t* outsize)
{
    uint32_t offset = 0, length = 0;
    // Testing offset first keeps size - offset from wrapping, and offset + length is never formed,
    // as it could overflow. In an image of 1000 bytes, offset 900 with length 200 fails because
    // only 100 bytes remain.
    if (!findbigentry(image, nullptr, (int)n, &offset, &length) || offset > size || length > size - offset ||
        length == 0)
        return false;
    *out = static_cast<const uint8_t*>(image) + offset;
    *outsize = length;
    return true;
}

// A group is itself an archive inside the archive, so it is checked against its own size before a
// variant is taken. With 5 variants, r 17 gives number 2; an empty group returns false before the
// modulo could divide by 0.
bool AUD_crowdpick(const void* archive, uint32_t size, int type, uint32_t r, const uint8_t** out,
                   uint32_t* outsize)
{
    const uint8_t* group = nullptr;
    uint32_t groupsize = 0;
    if (type < 0 || !AUD_crowdentry(archive, size, (uint32_t)type, &group, &groupsize) ||
        !AUD_crowdarchiveok(group, groupsize))
        return false;
    uint32_t count = AUD_crowdentries(group);
    return count > 0 && AUD_crowdentry(group, groupsize, r % count, out, outsize);
}

int AUD_crowdinit()
{
    CrowdHost& c = audcrowd;
    if (!audsetup.enabled || c.setUp || (AUD_soundoff() & SOUNDOFF_CROWD))
        return c.setUp;
    c = CrowdHost{};
    // Zero would pass the handle >= 0 tests as a real bank, so unset handles must be -1.
    c.bank = c.sampleBank = -1;
    if (!loadbeds())
        return 0;
    c.setUp = 1;
    c.paused = 0;
    // Training starts its bed at once and loads no samples. With running set, a later
    // AUD_crowdstart does nothing, and event and random samples stay off.
    if (matchsettings.matchtype == MATCHTYPE_TRAINING) {
        c.startLevel = 100;
        SNDcrowdstart(127);
        c.running = 1;
        return 1;
    }
    loadsamples();
    return 1;
}

void AUD_crowdfree()
{
    CrowdHost& c = audcrowd;
    if (!c.setUp)
        return;
    // Playback stops and sequences are removed before their banks, and the banks before the images
    // they were added from. Changing this order would purge memory behind objects still registered
    // with the sound library.
    SNDcrowdstop();
    if (c.samplesLoaded) {
        while (auto* e = static_cast<CrowdSample*>(qpop(&c.playing))) {
            SNDseqstop(e->play);
            SNDseqremove(e->seq);
        }
    }
    SNDcrowdrestore();
    SNDbankremove(c.bank);
    purge(c.bankImage);
    purge(c.fileImage);
    if (c.samplesLoaded) {
        freesamplefiles();
        qfree(&c.free);
        qfree(&c.playing);
    }
    c = CrowdHost{};
    c.bank = c.sampleBank = -1;
}

void AUD_crowdstart(int level)
{
    CrowdHost& c = audcrowd;
    if (!c.setUp || c.running)
        return;
    // Kept as a percentage, before scaling, so that AUD_crowdvolume can work out the bed volume
    // afresh.
    c.startLevel = (uint32_t)level;
    SNDcrowdstart(AUD_scalevolume(AUDCAT_CROWD, level));
    c.running = 1;
    AEV_logcall("crowd start level=%d snd=%u", level, sndsys.ticks.load());
}

void AUD_crowdlevel(int level)
{
    CrowdHost& c = audcrowd;
    if (c.setUp && c.running && AUD_volume(AUDCAT_CROWD) > 0)
        SNDcrowdcontrol(level * 511 / 100);
}

void AUD_crowdevent(int type, int level)
{
    CrowdHost& c = audcrowd;
    if (!c.setUp || !c.running || !c.samplesLoaded || type < 0 || type >= SNDCROWD_EVENTS ||
        AUD_scalevolume(AUDCAT_CROWD, level) <= 0)
        return;
    const uint8_t* image = nullptr;
    uint32_t size = 0;
    // The pick comes before SNDcrowdevent, so a type without a usable sample leaves the beds
    // unchanged too.
    if (!AUD_crowdpick(c.reactions, c.reactionsSize, type, (uint32_t)rnd_show(), &image, &size))
        return;
    SNDcrowdevent(type);
    playsample(image, size, level);
}

void AUD_crowdrandomsample(int level)
{
    CrowdHost& c = audcrowd;
    if (!c.setUp || !c.samplesLoaded || AUD_scalevolume(AUDCAT_CROWD, level) <= 0)
        return;
    uint32_t count = AUD_crowdentries(c.randoms);
    const uint8_t* image = nullptr;
    uint32_t size = 0;
    // Entries of this archive are samples themselves, not groups, so one lookup is enough.
    if (count > 0 && AUD_crowdentry(c.randoms, c.randomsSize, (uint32_t)rnd_show() % count, &image, &size))
        playsample(image, size, level);
}

// Returns elements whose sequence has stopped or whose status is below 1. Paused and fading
// samples keep theirs; without this call the free queue would run dry and new samples would stay
// silent.
void AUD_crowdsamplereap()
{
    CrowdHost& c = audcrowd;
    if (!c.samplesLoaded)
        return;
    QLINK* next = nullptr;
    for (QLINK* l = c.playing.head; l; l = next) {
        next = l->next;
        auto* e = reinterpret_cast<CrowdSample*>(l);
        int status = SNDseqstatus(e->play);
        if (status != SNDSEQ_STOPPED && status >= 1)
            continue;
        qremove(&c.playing, e);
        SNDseqremove(e->seq);
        e->seq = e->play = -1;
        qbottom(&c.free, e);
    }
}

void AUD_crowdvolume()
{
    CrowdHost& c = audcrowd;
    if (!c.setUp)
        return;
    SNDcrowdvol(AUD_scalevolume(AUDCAT_CROWD, (int)c.startLevel));
    rampall(16, true);
}

void AUD_crowdrevoice()
{
    if (audcrowd.setUp)
        SNDcrowdvol(AUD_scalevolume(AUDCAT_EFFECTS, (int)audcrowd.startLevel));
}

void AUD_crowdretarget(int ticks)
{
    if (audcrowd.setUp)
        rampall(ticks, false);
}

// The paused flag makes a repeated call do nothing and is what lets AUD_crowdresume act, so beds
// and samples are halted and continued together.
void AUD_crowdpause()
{
    CrowdHost& c = audcrowd;
    if (!c.setUp || !c.running || c.paused)
        return;
    SNDcrowdpause(10);
    if (c.samplesLoaded)
        for (QLINK* l = c.playing.head; l; l = l->next)
            SNDseqpause(reinterpret_cast<CrowdSample*>(l)->play);
    c.paused = 1;
}

void AUD_crowdresume()
{
    CrowdHost& c = audcrowd;
    if (!c.setUp || !c.paused)
        return;
    SNDcrowdresume(10);
    if (c.samplesLoaded)
        for (QLINK* l = c.playing.head; l; l = l->next)
            SNDseqresume(reinterpret_cast<CrowdSample*>(l)->play);
    c.paused = 0;
}
