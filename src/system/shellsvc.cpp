// The shell's services, with what stands in while a subsystem is absent.
#include "system/shellsvc.h"

#include <cstdio>
#include <cstdlib>

#include "7limra/img.h"
#include "cmn/shape.h"
#include "mix/sndseq.h"
#include "mix/sndsys.h"
#include "platform/msgbox.h"
#include "system/cmdfile.h"
#include "system/settings.h"
#include "win/cpu.h"

// Forwards the shell's calls through one table of function pointers, which starts all null. Each
// wrapper tests its entry at every call, so an entry bound later takes effect from the next call
// on. Where an entry is null, the wrapper does nothing, returns null, or runs a local substitute.
// Two static values link paired substitutes: the audio stop acts only after a successful audio
// start, and the exit code reports whether the front end was entered.
ShellServices shellservices = {};

namespace {

int g_audioenabled = 0;
int g_feexitcode = 0;

// Shows the front end's stop box and ends the program.
[[noreturn]] void bang(const char* text)
{
    plat::messagebox(text, "BANG", plat::MB_OK);
    // Null flushes every open output stream, so pending text is written before the exit handlers
    // run.
    fflush(nullptr);
    exit(3);
}

// Returns 1 while sound runs and 0 when it is switched off or fails to start. A failed start
// leaves the flag at 0, so a later call tries again.
int standinaudinit()
{
    if (gamesettings.soundoff & SOUNDOFF_AUDIO)
        return 0;
    if (g_audioenabled)
        return 1;
    // The sound library starts without the processor's MMX paths.
    const int mmx = cpummx.load();
    cpummx = 0;
    const int r = SNDinit(-1);
    // Restored before the result is tested, so a failed start also leaves the shared setting as it
    // was.
    cpummx = mmx;
    if (r < 0)
        return 0;
    // The built-in reverb at full level, where the effect bus is built.
    if (shellservices.SNDfxinitbus)
        shellservices.SNDfxinitbus(0, 127, 20, nullptr, -1);
    SNDmidiinit();
    g_audioenabled = 1;
    return 1;
}

// Undoes only a start made by standinaudinit, MIDI first and the sound system after it. Clearing
// the flag makes a second stop harmless and lets sound start again.
void standinaudshutdown()
{
    if (!g_audioenabled)
        return;
    SNDmidirestore();
    SNDSYS_restore();
    g_audioenabled = 0;
}

} // namespace

void svc_initconstants()
{
    if (shellservices.R3D_initConstants)
        shellservices.R3D_initConstants();
}

void svc_preferindexed(int32_t prefer)
{
    if (shellservices.DTEX_setPreferIndexed)
        shellservices.DTEX_setPreferIndexed(prefer);
}

void svc_rndseed(uint32_t seed)
{
    if (shellservices.rnd_seed)
        shellservices.rnd_seed(seed);
}

void svc_mofree()
{
    if (shellservices.MO_free)
        shellservices.MO_free();
}

int svc_audinit()
{
    return shellservices.AUD_init ? shellservices.AUD_init() : standinaudinit();
}

void svc_audshutdown()
{
    if (shellservices.AUD_shutdown)
        shellservices.AUD_shutdown();
    else
        standinaudshutdown();
}

void svc_freeimage()
{
    if (shellservices.LOADSAVE_freeImage)
        shellservices.LOADSAVE_freeImage();
}

uint8_t* svc_readsavefile()
{
    return shellservices.LOADSAVE_readSaveFile ? shellservices.LOADSAVE_readSaveFile() : nullptr;
}

void svc_resetpadslots()
{
    if (shellservices.COMM_resetpadslots)
        shellservices.COMM_resetpadslots();
}

void svc_feresetstate()
{
    if (shellservices.FE_resetState)
        shellservices.FE_resetState();
}

void svc_feinitfade()
{
    if (shellservices.FE_initFade)
        shellservices.FE_initFade();
    else
        IMG_fade.screen = IMG_fade.blend = 255;
}

void svc_feclearfade()
{
    if (shellservices.FE_clearFade)
        shellservices.FE_clearFade();
    else
        IMG_fade.screen = IMG_fade.blend = 255;
}

int svc_feenter()
{
    if (shellservices.FE_enter)
        return shellservices.FE_enter();
    printf("Kesto: the front end is not built yet; nothing to show.\n");
    fflush(stdout);
    g_feexitcode = 1;
    return 1;
}

int svc_fegetexitcode()
{
    return shellservices.FE_getExitCode ? shellservices.FE_getExitCode() : g_feexitcode;
}

SHAPEHDR* svc_locateshape(const void* file, const char* name)
{
    if (shellservices.FE_locateshape)
        return shellservices.FE_locateshape(file, name);
    char text[96];
    if (!file) {
        snprintf(text, sizeof text, "NULL Shapefile Ptr in locateshape looking for shape %.4s\n", name);
        bang(text);
    }
    SHAPEHDR* shape = findshape(file, name);
    if (!shape) {
        snprintf(text, sizeof text, "Can't find shape %.4s\n", name);
        bang(text);
    }
    return shape;
}

FeObject* svc_findobject(uint32_t id)
{
    return shellservices.FEOBJ_findObject ? shellservices.FEOBJ_findObject(id) : nullptr;
}

void svc_setredraw(FeObject* object)
{
    if (shellservices.FEOBJ_setRedraw && object)
        shellservices.FEOBJ_setRedraw(object);
}
