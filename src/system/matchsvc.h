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
    void (*start)(uint32_t seed);
    void (*setschedule)(int entry, int mode);
    void (*startperiod)(int index);
    void (*step)(int32_t dt, int32_t clockdt);
    // 0 playing, 1 the period has ended, 2 the match has ended.
    int (*periodstate)();
    void (*score)(int32_t* home, int32_t* away);
    uint64_t (*statehash)();
};
extern MatchEngineServices sessionengine;

// 1 when every entry the runner needs is there.
int svc_enginebound();
