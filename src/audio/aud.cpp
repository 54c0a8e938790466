/*
 * Runs the sound system's life cycle and the volume arithmetic the other audio parts use. AUD_init
 * brings the library up once, AUD_matchsetup starts the optional parts and hands the working ones
 * to the event engine, and AUD_matchfree and AUD_shutdown undo the two. In between, AUD_update
 * serves the parts, moves the master ramp and carries out pauses. Requests such as AUD_fademaster
 * and AUD_requestpause only write to audsetup; the next update acts on them. Optional parts are
 * reached through audparts, whose entries may be null.
 */
#include "audio/aud.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "audio/aev.h"
#include "audio/aevcomm.h"
#include "audio/audbank.h"
#include "audio/audmusic.h"
#include "audio/audparts.h"
#include "audio/audspeech.h"
#include "cmn/async.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "match/match.h"
#include "mix/sndfx.h"
#include "mix/sndseq.h"
#include "mix/sndsys.h"
#include "system/arena.h"
#include "system/cmdfile.h"
#include "system/gamefile.h"
#include "system/matchset.h"
#include "system/settings.h"
#include "win/cpu.h"

// In field order: not enabled, all options and master levels at 100 percent, no ramp, running, no
// pause waiting.
AudioSetup audsetup = {0, {100, 100, 100, 100, 100}, 0, 100, 100, 100, 100 << 16, 0, 100, 0, 1, 0, 0};

uint32_t audsoundoff;

namespace {

// Which match parts came up at this match's set-up.
bool crowdready, chantready, speechready;

void call(void (*f)())
{
    if (f)
        f();
}

int64_t clampvolume(int64_t v)
{
    return v < 0 ? 0 : v > 127 ? 127 : v;
}

// One step of the master ramp: the accumulator moves by the slope for each
// whole two library ticks since the last step (an odd tick is kept for the
// next), never past the target.
void rampstep()
{
    AudioSetup& a = audsetup;
    if (!a.rampActive)
        return;
    uint32_t now = getticks();
    // The unsigned difference stays right when the tick counter wraps. After 7 ticks halves is 3,
    // and the seventh tick counts towards the next step.
    uint32_t halves = (now - a.masterLastTick) / 2;
    a.masterLastTick += halves * 2;
    int64_t goal = (int64_t)a.masterTarget << 16;
    if (halves > 0 && a.masterSlope != 0) {
        // need is the number of steps left to the target. A negative value means the target has
        // been passed; that, or more steps than needed, lands exactly on the goal, so the ramp
        // cannot overshoot.
        int64_t need = (goal - a.masterAccumulator) / a.masterSlope;
        if (need < 0 || (int64_t)halves > need)
            a.masterAccumulator = goal;
        else
            a.masterAccumulator += a.masterSlope * (int64_t)halves;
    }
    a.masterCurrent = (uint32_t)(a.masterAccumulator >> 16);
    // Fractions of a percent stay in the accumulator; the crowd is told only when the whole
    // percent changes.
    if (a.masterCurrent == a.masterPrevious)
        return;
    a.masterPrevious = a.masterCurrent;
    if ((a.masterSlope >= 0 && a.masterCurrent >= a.masterTarget) ||
        (a.masterSlope < 0 && a.masterCurrent <= a.masterTarget)) {
        a.masterCurrent = a.masterTarget;
        a.rampActive = 0;
    }
    call(audparts.crowdmaster);
}

// Works once for each pending mark. Pausing quiets crowd and chants and starts music; resuming
// fades the music out and brings the crowd back.
void carryoutpause()
{
    if (!audsetup.pausePending)
        return;
    if (audsetup.pauseRequest == 0) {
        call(audparts.crowdpause);
        if (audparts.chantfade)
            audparts.chantfade(90);
        AUD_musicplay(200, 100, nullptr);
    } else {
        AUD_musicfadeout(700);
        call(audparts.crowdresume);
    }
    audsetup.pausePending = 0;
}

// Puts the master level back to full and drops a waiting pause, so that nothing carries over into
// a new match. The running state is left as it is.
void masteridle()
{
    audsetup.rampActive = 0;
    audsetup.masterCurrent = audsetup.masterTarget = audsetup.masterPrevious = 100;
    audsetup.masterAccumulator = (int64_t)100 << 16;
    audsetup.pausePending = 0;
}

// A part without an init function counts as not up.
int partup(int (*init)())
{
    return init ? init() : 0;
}

} // namespace

void AUD_setsoundoff(uint32_t bit)
{
    audsoundoff |= bit;
}

// The command file's bits land in the game settings; tests may add theirs.
uint32_t AUD_soundoff()
{
    return audsoundoff | gamesettings.soundoff;
}

int AUD_init()
{
    // KESTO_AUDIO_LOG=2: the commentary's calls go to the log, each with
    // its match tick (and, where the sound starts, the sound library's).
    if (const char* level = getenv("KESTO_AUDIO_LOG"))
        AEV_setloglevel(atoi(level));
    if (AUD_soundoff() & SOUNDOFF_AUDIO)
        return 0;
    if (audsetup.enabled)
        return 1;
    // The library is started with the MMX flag cleared; the flag is put back before the result is
    // tested, so a failed start restores it too.
    int mmx = cpummx;
    cpummx = 0;
    int started = SNDinit(-1);
    cpummx = mmx;
    if (started < 0)
        return 0;
    initasync(16, 8192, 0);
    // Type 20 is the bus's built-in reverb: no header of ours.
    SNDfxinitbus(0, 127, 20, reinterpret_cast<const void*>(intptr_t(-1)), -1);
    SNDmidiinit();
    masteridle();
    for (uint32_t& o : audsetup.options)
        o = 100;
    // Must be set before the bank load below, which returns at once while the sound is not
    // enabled.
    audsetup.enabled = 1;
    AUD_musicinit();
    AUD_gamebankload();
    return (int)audsetup.enabled;
}

void AUD_shutdown()
{
    if (!audsetup.enabled)
        return;
    // The banks are taken out of the library while it still runs; enabled is cleared last.
    AUD_gamebankfree();
    AUD_musicfree();
    restoreasync();
    SNDmidistopall();
    SNDmidirestore();
    SNDSYS_restore();
    audsetup.enabled = 0;
}

void AUD_matchsetup()
{
    if (!audsetup.enabled)
        return;
    masteridle();
    // Does nothing when the bank is already loaded, and tries again when it is not.
    AUD_gamebankload();
    AUD_playerbankload();
    crowdready = partup(audparts.crowdinit);
    // Training gets crowd and effects but no speech, chants or names. chantready and speechready
    // are not set here, so they keep the false that AUD_matchfree left.
    if (matchsettings.matchtype == MATCHTYPE_TRAINING) {
        AUD_connectengine();
        AEV_load();
        AEV_reset();
        return;
    }
    AUD_speechinit();
    speechready = audspeech.enabled != 0;
    chantready = partup(audparts.chantinit);
    // Comes after the parts are started, because it reads the three ready flags to decide which
    // hooks to fill.
    AUD_connectengine();
    AEV_load();
    AEV_reset();
    AUD_loadteamnames();
    AUD_loadplayernames();
    call(audparts.prematch);
}

void AUD_matchfree()
{
    if (!audsetup.enabled)
        return;
    call(audparts.crowdfree);
    call(audparts.chantfree);
    AUD_playerbankfree();
    AUD_speechfree();
    // Cleared so that a later AUD_connectengine does not hook up parts that have been freed.
    crowdready = chantready = speechready = false;
}

void AUD_update()
{
    // System tasks run even when the sound is not up.
    runsystemtasks(0);
    if (!audsetup.enabled)
        return;
    AUD_speechservice();
    call(audparts.chantservice);
    call(audparts.crowdreaper);
    AUD_musicservice();
    rampstep();
    carryoutpause();
}

// Only a change between 1 and 0 leaves work to do; repeating the current state queues nothing. A
// pause followed by a resume before the next update overwrites the request, so only the resume is
// carried out.
int AUD_requestpause(int state)
{
    if (!audsetup.enabled)
        return state;
    if (state == 0 && audsetup.running == 1) {
        audsetup.pausePending = 1;
        audsetup.pauseRequest = 0;
        audsetup.running = 0;
    } else if (state == 1 && audsetup.running == 0) {
        audsetup.running = 1;
        audsetup.pausePending = 1;
        audsetup.pauseRequest = 1;
    } else {
        audsetup.running = (uint32_t)state;
    }
    return (int)audsetup.running;
}

// Carries out a waiting pause or resume at once, without the rest of AUD_update.
void AUD_applypause()
{
    if (audsetup.enabled)
        carryoutpause();
}

void AUD_fademaster(int target, int ticks)
{
    AudioSetup& a = audsetup;
    if (!a.enabled)
        return;
    if (target < 0)
        target = 0;
    // Keeps the division below from dividing by zero.
    if (ticks < 1)
        ticks = 1;
    a.masterPrevious = a.masterCurrent;
    a.masterTarget = (uint32_t)target;
    // The factor is 16.16 times two, as a step lasts two ticks. From 100 to 50 in 100 ticks the
    // slope is -65536, one percent down per step, for 50 steps.
    a.masterSlope = (((int64_t)target - (int64_t)a.masterCurrent) * (1 << 17)) / ticks;
    // The ramp starts from the level in force, so a fade begun during another one continues
    // without a jump.
    a.masterAccumulator = (int64_t)a.masterCurrent << 16;
    a.masterStart = a.masterCurrent;
    a.masterLastTick = getticks();
    a.rampActive = 1;
}

// Effects follow the ramp as it moves, while chants and crowd are worked out from its target;
// commentary and music ignore the master. An effects option of 80 with the master at 50 gives 80 *
// 50 * 127 / 10000 = 50.
int AUD_volume(int category)
{
    const AudioSetup& a = audsetup;
    switch (category) {
    case AUDCAT_EFFECTS:
        return (int)clampvolume((int64_t)a.options[0] * a.masterCurrent * 127 / 10000);
    case AUDCAT_CHANTS:
    case AUDCAT_CROWD:
        return (int)clampvolume((int64_t)a.options[category] * a.masterTarget * 127 / 10000);
    case AUDCAT_COMMENTARY:
    case AUDCAT_MUSIC:
        return (int)clampvolume((int64_t)a.options[category] * 127 / 100);
    default:
        return category;
    }
}

int AUD_scalevolume(int category, int level)
{
    const AudioSetup& a = audsetup;
    switch (category) {
    case AUDCAT_EFFECTS:
        // The level adds another factor of 100 to the divisor. Multiplying first, in 64 bits,
        // keeps the precision: 80, 50 and a level of 50 give 25.
        return (int)clampvolume((int64_t)a.options[0] * a.masterCurrent * level * 127 / 1000000);
    case AUDCAT_CHANTS:
    case AUDCAT_CROWD:
        return (int)clampvolume((int64_t)a.options[category] * a.masterTarget * level * 127 / 1000000);
    case AUDCAT_COMMENTARY:
    case AUDCAT_MUSIC:
        return (int)clampvolume((int64_t)a.options[category] * level * 127 / 10000);
    default:
        return level;
    }
}

void AUD_setoption(int index, int value)
{
    if (!audsetup.enabled || index < 0 || index >= AUD_OPTIONS || audsetup.options[index] == (uint32_t)value)
        return;
    // Stored before the calls below, so that a part asking for its volume gets the new one.
    audsetup.options[index] = (uint32_t)value;
    // Where a change of level is heard from (the sound library's tick).
    AEV_logcall("volume %d=%d snd=%u", index, value, sndsys.ticks.load());
    switch (index) {
    case AUDCAT_CHANTS:
        call(audparts.chantvolume);
        break;
    case AUDCAT_CROWD:
        call(audparts.crowdvolume);
        break;
    case AUDCAT_COMMENTARY:
        AUD_speechvolume();
        break;
    case AUDCAT_MUSIC:
        AUD_musicvolume();
        break;
    // Effects need no call: their volume is worked out when each sound is played.
    default:
        break;
    }
}

int AUD_getoption(int index)
{
    if (index < 0 || index >= AUD_OPTIONS)
        return 0;
    return (int)audsetup.options[index];
}

void AUD_connectengine()
{
    if (!audsetup.enabled)
        return;
    // Starts with every hook null, and the hooks of a part that is not ready stay so.
    AudioHostCallbacks h{};
    h.free = AUD_enginefree;
    h.reserve = AUD_enginereserve;
    h.loadfile = AUD_enginefile;
    h.info = AUD_engineinfo;
    AEV_setmemoryhooks(h);
    if (speechready) {
        h.sayname = AUD_saynamealone;
        h.eventsamples = AUD_eventsamples;
        h.playeventfor = AUD_playeventfor;
        h.playevent = AUD_playevent;
        h.speechducking = AUD_setspeechducking;
        AEV_setoptionsetter(AUD_setoption);
        AEV_setoptiongetter(AUD_getoption);
    }
    // Only the game bank is tested; AUD_playpatch checks the player bank itself.
    if (audbanks.gameLoaded) {
        h.playsample = AUD_playsfx;
        h.playpatch = AUD_playpatch;
    }
    if (crowdready) {
        h.crowdevent = audparts.crowdevent;
        h.crowdstart = audparts.crowdstart;
        h.crowdlevel = audparts.crowdlevel;
        h.crowdsample = audparts.crowdrandomsample;
    }
    if (chantready) {
        h.chantstart = audparts.chantstart;
        h.chantfade = audparts.chantfade;
    }
    AEV_setsoundhooks(h);
    AEV_setspeechhooks(h);
}

// The result is 1 whatever the arena returned, so success has to be read from *out.
int AUD_enginereserve(const char* name, void** out, int32_t size)
{
    if (out)
        *out = ARENA_reservememadr(name, size, 0);
    return 1;
}

int AUD_enginefree(void* block)
{
    if (block)
        ARENA_purgememadr(block);
    return 0;
}

int32_t AUD_enginefile(const char* name, void* buffer, int32_t size)
{
    char path[FILE_PATHMAX];
    snprintf(path, sizeof path, "data\\cmn\\%s", name);
    uint32_t length = FILE_Size(path);
    if (length == 0)
        return 0;
    FILE_LoadInto(path, buffer, size > 0 ? (uint32_t)size : 0);
    // Returns the file's full length, not the bytes stored: a 5000-byte file with a 4096-byte
    // buffer gives 5000. A missing or empty file gives 0.
    return length > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)length;
}

const void* AUD_engineinfo()
{
    return AUD_speechindex();
}

int AUD_libvolume(int64_t v)
{
    return (int)clampvolume(v);
}
