// The parts of the match audio still to come, as the set-up, the service
// and the event engine call them: music, crowd, chants, the commentary's
// speech player and the commentary itself.  An entry left null means that
// part is not there: its sound stays off and the engine runs without it.
// When a part lands it calls and is called directly, and its entries here
// go.
#pragma once
#include <cstdint>

struct PlayerRecord;

struct AudioParts {
    // Music streams.
    void (*musicinit)();                            // the track list and stream, at start-up
    void (*musicfree)();
    void (*musicservice)();
    void (*musicplay)(int fadein, int level, const char* name);   // ms, percent, null: next track
    void (*musicfadeout)(int ms);
    void (*musicvolume)(int volume);                // 0..127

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

    // The speech player.
    int (*speechinit)();
    void (*speechfree)();
    void (*speechservice)();
    void (*speechvolume)();
    int (*saynamealone)(int player, int mode);
    int (*eventsamples)(int event);
    int (*playeventfor)(int player, int team, int event, int variant, int mode);
    int (*playevent)(int event, int variant, int mode);
    void (*setspeechducking)(int fadedown, int duck, int boost, int fadeup);
    void (*loadteamnames)();
    void (*loadplayernames)();
    const void* (*speechindex)();                   // the loaded speech index image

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
