// The parts of the match audio as the set-up, the service and the event
// engine call them: crowd, chants and the commentary itself.  An entry left
// null means that part is not there: its sound stays off and the engine
// runs without it.  The crowd and the chants start filled in; tests swap
// entries for recorders.
#pragma once
#include <cstdint>

struct PlayerRecord;

struct AudioParts {
    // Crowd: set up at each match (1 when it is), its service and volumes,
    // and the engine's four crowd slots.
    int (*crowdinit)();
    void (*crowdfree)();
    void (*crowdreaper)();                          // frees finished crowd samples
    void (*crowdvolume)();                          // loops and samples re-voiced (option 2)
    void (*crowdmaster)();                          // loops re-voiced at a new master level
    void (*crowdpause)();
    void (*crowdresume)();
    void (*crowdevent)(int type, int level);
    void (*crowdstart)(int level);
    void (*crowdlevel)(int level);
    void (*crowdrandomsample)(int level);

    // Chants.
    int (*chantinit)();
    void (*chantfree)();
    void (*chantservice)();
    void (*chantvolume)();
    void (*chantfade)(int time);                    // 1/60 s
    void (*chantstart)(int side, int fadein, int fadeout, int hold, int volume);

    // Crowd samples and chants re-voiced over a time in library ticks,
    // when the commentary ducks them or brings them back.
    void (*crowdretarget)(int ticks);
    void (*chantretarget)(int ticks);

    // The engine's crowd part: its reset, the period's crowd mode, the
    // per-tick update and the reactions.
    void (*crowdreset)();
    void (*crowdperiod)();
    void (*crowdupdate)();
    void (*crowdreact)(int type);

    // The engine's commentary parts.
    void (*prematch)();                             // the pre-match commentary and its tail
    void (*commentreset)();                         // ratings, touches, tackles, flags, name calling
    void (*commentperiod)();                        // the period's comment, check and foul flags
    int (*volumesync)();                            // the commentary-volume timer, 45 ticks into a period
    void (*ownerloose)(PlayerRecord* last);         // the ball is loose in open play
    void (*ownernew)(PlayerRecord* player);         // a new owner in open play
    void (*ownersame)(PlayerRecord* player);        // the same owner, each tick
    void (*runningcomments)();                      // score-line, quiet-game, weather, deferred check
    int (*latesttouch)(const PlayerRecord* player); // the kind of his latest touch, -1 none
};
extern AudioParts audparts;
// The parts built so far, as audparts starts (tests put them back).
const AudioParts& AUD_builtparts();
