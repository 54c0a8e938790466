// What the match session calls in the match engine.  Filled by
// SETUP_bindservices; a null entry means the engine is not there.
#pragma once
#include <cstdint>

struct MatchEngineServices {
    // The set-up with the three data files (formations, motions,
    // sequences); 0 when one was refused.
    int (*init)(const void* const data[3], const uint64_t sizes[3]);
    // The two sides of the command file; 0 when they cannot be built.
    int (*bindsides)(int home, int away);
    // The stadium's pitch reference point (x, y, z), after init.
    void (*setrefpoints)(const int32_t row[3]);
    void (*start)(uint32_t seed);
    void (*setschedule)(int entry, int mode);
    void (*startperiod)(int index);
    void (*step)(int32_t dt, int32_t clockdt);
    // 0 playing, 1 the period has ended, 2 the match has ended.
    int (*periodstate)();
    void (*score)(int32_t* home, int32_t* away);
    uint64_t (*statehash)();

    // What the frame loop reads and sets; optional (null: the answer in
    // the comment).
    uint32_t (*flags)();                 // 0x20 period ended, 0x10 match ended; null: from periodstate
    int (*situation)();                  // null: -1, none of the special ones
    void (*requestpause)();              // the control word's 0x2000; null: nothing
    int (*controlledcount)(int team);    // human-controlled players; null: 0
    int (*finalresult)();                // 0 home, 1 away, else neither; null: 2
    int (*schedulekind)(int period);     // the period's schedule entry kind; null: 0
    int (*addlistener)(int event, void (*listener)(int event));
    int (*removelistener)(int event, void (*listener)(int event));
    void (*setcallbacks)(void (*first)(), void (*second)());
    // The training drills: set-up (kind, home players, home keeper, away
    // players, away keeper) and restart; null: no drills.
    void (*trainsetup)(int kind, int home, int homekeeper, int away, int awaykeeper);
    void (*trainrestart)();
};
extern MatchEngineServices sessionengine;

// 1 when every entry the runners need is there (the sides' entry only the
// computer runner of tests and tools calls).
int svc_enginebound();
// What keeps the engine out of the program, for the session's one line;
// null when nothing is known.
extern const char* svc_enginemissing;
