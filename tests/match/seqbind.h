// The generated motion archive and sequence table, built in memory once a
// program and bound to the motion library as a match binds them: sequences
// played on players, the referee and scene actors start real motions.
#pragma once
#include <cstdint>
#include <vector>

#include "../../tools/mkdata/mkmotion.h"
#include "../../tools/mkdata/mkseq.h"
#include "match/match.h"
#include "match/mo.h"
#include "match/team.h"
#include "match/ref.h"
#include "match/seq.h"
#include "system/arena.h"
#include "sampledata.h"
#include "testutil.h"

namespace seqbind {

struct Generated {
    std::vector<uint8_t> motions, table;
    // The shared sample set holds both, written once a build by the same
    // generator: a test process reads them rather than generating them
    // anew (most of a short test's time under the sanitizers).  Generated
    // here when the set is missing or older than this program.
    Generated()
    {
        if (testutil::samplewritten(kesto_sample_data, "/proc/self/exe")) {
            const std::string dir = kesto_sample_data;
            const std::string m = testutil::readfile(dir + "/dataingame/moai.viv");
            const std::string t = testutil::readfile(dir + "/dataingame/aiseqs.tbi");
            motions.assign(m.begin(), m.end());
            table.assign(t.begin(), t.end());
        }
        if (motions.empty() || table.empty()) {
            motions = mkmotion_archive();
            table = mkseq_table();
        }
    }
};
inline const Generated& generated()
{
    static Generated g;
    return g;
}

// The images as the match's files hand them over.
inline MatchImage motions() { return MatchImage{generated().motions.data(), generated().motions.size()}; }
inline MatchImage table() { return MatchImage{generated().table.data(), generated().table.size()}; }

// The players' and the referee's channels go with the library.
inline void forgetchannels()
{
    for (PlayerRecord& p : matchplayers)
        p.motion.channel = nullptr;
    situationstate.refMotion.channel = nullptr;
}

// Frees the library of an earlier binding, then reserves the arena the
// motion library lives in afresh.
inline void reserve()
{
    forgetchannels();
    MO_free();
    ARENA_reserve(1 << 22);
}

// Reserves the arena and binds the pair; 1 when bound.
inline int bind()
{
    reserve();
    const MatchImage m = motions(), t = table();
    return seq_init(&m, &t, 0, nullptr);
}

// Forgets the channels, frees the library and gives the arena back.
inline void unbind()
{
    forgetchannels();
    MO_free();
    ARENA_reserve(0);
}

}  // namespace seqbind
