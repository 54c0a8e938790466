// The crowd as the game plays it: the sound library's crowd engine on the
// crowd bank and crowd file (the traffic ambience for training), and the
// crowd samples, short sequences on the crowd sample bank picked from two
// big-file archives: "crwd.big" (one group of variants per reaction type)
// and "como.big" (random crowd samples).  Missing crowd files leave the
// crowd off; a missing or bad sample file leaves the samples off while the
// beds play.
#pragma once
#include <cstdint>

#include "cmn/queue.h"

// One sample that may play ("SNDCRD" elements).
struct CrowdSample {
    QLINK link;
    uint32_t level;                    // percent
    uint32_t applied;                  // level last applied
    int32_t play;                      // play handle, -1 none
    int32_t seq;                       // sequence handle, -1 none
};

struct CrowdHost {
    uint32_t setUp;
    uint32_t running;
    uint32_t samplesLoaded;
    uint32_t paused;
    uint32_t startLevel;               // percent
    void* bankImage;
    int32_t bank;
    void* fileImage;
    void* sampleImage;
    int32_t sampleBank;
    void* reactions;                   // "crwd.big"
    uint32_t reactionsSize;
    void* randoms;                     // "como.big"
    uint32_t randomsSize;
    uint32_t count;                    // elements
    CrowdSample* elements;
    QUEUE free;
    QUEUE playing;
};
extern CrowdHost audcrowd;

int AUD_crowdinit();
void AUD_crowdfree();
void AUD_crowdstart(int level);                // slot 3
void AUD_crowdlevel(int level);                // slot 4
void AUD_crowdevent(int type, int level);      // slot 2
void AUD_crowdrandomsample(int level);         // slot 7
void AUD_crowdsamplereap();
void AUD_crowdvolume();
void AUD_crowdrevoice();
void AUD_crowdretarget(int ticks);
void AUD_crowdpause();
void AUD_crowdresume();

// The archive rules, on an image of 'size' bytes held whole.
// Whether the image is a sound big file.
bool AUD_crowdarchiveok(const void* image, uint32_t size);
// How many entries its directory really holds (at most 4096).
uint32_t AUD_crowdentries(const void* image);
// Entry n (a group, or a sample of a group) when it lies inside the
// image; false otherwise.
bool AUD_crowdentry(const void* image, uint32_t size, uint32_t n, const uint8_t** out, uint32_t* outsize);
// The variant r mod (count) of group 'type' of a reaction archive: a
// group that is missing, unsound or empty gives nothing.
bool AUD_crowdpick(const void* archive, uint32_t size, int type, uint32_t r, const uint8_t** out,
                   uint32_t* outsize);
