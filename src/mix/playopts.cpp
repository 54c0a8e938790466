/*
 * Gives a play request its neutral starting values and checks the finished request before it is
 * played. The checks stop with a fatal error rather than clamping.
 */
#include "mix/playopts.h"

#include "mix/sndsys.h"

int SNDplaysetdef(PLAYOPTS* o)
{
    if (!o)
        SNDFATAL("SNDplaysetdef - POINTER PASSED WAS NULL.\n");
    // -1 names no patch or bank, so the caller has to fill in both.
    o->patch = -1;
    o->bank = -1;
    o->keynum = 60;
    o->velocity = 127;
    o->pan = 64;
    o->vol = 127;
    o->bend = 64;
    o->fxlevel0 = 127;
    o->is3d = 0;
    o->pitch = 4096;
    o->stretch = 4096;
    o->tempo = 4096;
    o->cutoff = PLAYOPTS_NOCUTOFF;
    o->direction = 0;
    o->elevation = 0;
    return 0;
}

// The 0..127 fields are unsigned, so only the upper bound needs a test. Elevation is tested only
// for 3D requests and pan only for the others, since is3d decides which one counts.
void iSNDcheckplayopts(const PLAYOPTS* o)
{
    if (o->keynum > 127)
        SNDFATAL("iSNDcheckplayopts - KEYNUM OF %i OUT OF RANGE 0..127.\n", o->keynum);
    if (o->velocity > 127)
        SNDFATAL("iSNDcheckplayopts - VELOCITY OF %i OUT OF RANGE 0..127.\n", o->velocity);
    if (o->vol > 127)
        SNDFATAL("iSNDcheckplayopts - VOL OF %i OUT OF RANGE 0..127.\n", o->vol);
    if (o->bend > 127)
        SNDFATAL("iSNDcheckplayopts - BEND OF %i OUT OF RANGE 0..127.\n", o->bend);
    if (o->fxlevel0 > 127)
        SNDFATAL("iSNDcheckplayopts - FXLEVEL0 OF %i OUT OF RANGE 0..127.\n", o->fxlevel0);
    if (o->is3d) {
        if (o->elevation < -16384 || o->elevation > 16383)
            SNDFATAL("iSNDcheckplayopts - ELEVATION OF %i OUT OF RANGE -16384..16383.\n", o->elevation);
    } else if (o->pan > 127) {
        SNDFATAL("iSNDcheckplayopts - PAN OF %i OUT OF RANGE 0..127.\n", o->pan);
    }
}
