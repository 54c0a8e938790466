/*
 * Fills the table of function pointers through which the match audio reaches its crowd, chant and
 * commentary code. kBuilt is the constant table, audparts the writable copy that callers go
 * through, and AUD_builtparts hands out the constant one so that a swapped entry can be put back.
 */
#include "audio/audparts.h"

#include "audio/aevcomm.h"
#include "audio/aevcrowd.h"
#include "audio/aevplay.h"
#include "audio/aevresult.h"
#include "audio/audchant.h"
#include "audio/audcrowd.h"

namespace {

// The empty braces start each pointer as null, so a member added to AudioParts and not set here
// reads as a missing part.
constexpr AudioParts kBuilt = [] {
    AudioParts p{};
    p.crowdinit = AUD_crowdinit;
    p.crowdfree = AUD_crowdfree;
    p.crowdreaper = AUD_crowdsamplereap;
    p.crowdvolume = AUD_crowdvolume;
    p.crowdmaster = AUD_crowdrevoice;
    p.crowdpause = AUD_crowdpause;
    p.crowdresume = AUD_crowdresume;
    p.crowdevent = AUD_crowdevent;
    p.crowdstart = AUD_crowdstart;
    p.crowdlevel = AUD_crowdlevel;
    p.crowdrandomsample = AUD_crowdrandomsample;
    p.chantinit = AUD_chantinit;
    p.chantfree = AUD_chantfree;
    p.chantservice = AUD_chantservice;
    p.chantvolume = AUD_chantvolume;
    p.chantfade = AUD_chantfade;
    p.chantstart = AUD_chantstartslot;
    p.crowdretarget = AUD_crowdretarget;
    p.chantretarget = AUD_chantretarget;
    p.crowdreset = AEV_crowdreset;
    p.crowdperiod = AEV_crowdperiod;
    p.crowdupdate = AEV_crowdupdate;
    p.crowdreact = AEV_crowdreact;
    p.prematch = AEV_prematch;
    p.commentreset = AEV_commentreset;
    p.commentperiod = AEV_commentperiod;
    p.volumesync = AEV_volumesync;
    p.ownerloose = AEV_ownerloose;
    p.ownernew = AEV_ownernew;
    p.ownersame = AEV_ownersame;
    p.runningcomments = AEV_runningcomments;
    p.latesttouch = AEV_latesttouch;
    return p;
}();

} // namespace

AudioParts audparts = kBuilt;

const AudioParts& AUD_builtparts()
{
    return kBuilt;
}
