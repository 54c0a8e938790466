// Counting and choosing the match generator's draws from the outside: a
// path's draws are counted by replaying the generator from where it was,
// and the next draw is chosen by searching the seeds for a state whose next
// draw passes a test.
#pragma once
#include <cstring>

#include "match/rnd.h"

// How many rnd_match draws `fn` takes (at most 64); the generator ends
// where fn left it.
template <typename Fn>
int rnddraws_count(Fn fn)
{
    const RandomState before = rndmatch;
    fn();
    const RandomState after = rndmatch;
    rndmatch = before;
    int n = 0;
    while (memcmp(&rndmatch, &after, sizeof after) != 0 && n < 64) {
        rnd_match();
        n++;
    }
    return memcmp(&rndmatch, &after, sizeof after) == 0 ? n : -1;
}

// Leaves the generator where its next draw passes `test`; false when no
// state near the seeds does.
template <typename Test>
bool rnddraws_prime(Test test)
{
    for (uint32_t seed = 0; seed < 128; seed++) {
        rnd_seed(seed);
        for (int skip = 0; skip < 256; skip++) {
            const RandomState at = rndmatch;
            if (test(rnd_match())) {
                rndmatch = at;
                return true;
            }
        }
    }
    return false;
}
