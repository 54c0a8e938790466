// A match engine set up as the match session does it, on two invented
// sides, the generated motions and the scaffold's stand-in players: init,
// reference points, start and schedule; tests start periods and step it.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "database/invent.h"
#include "database/matchside.h"
#include "match/ball.h"
#include "mkform.h"
#include "match/evt.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/plr.h"
#include "match/ref.h"
#include "match/squad.h"
#include "match/stat.h"
#include "match/team.h"
#include "seqbind.h"
#include "system/matchset.h"

class EngineTest : public ::testing::Test {
protected:
    static inline InventedSide sides[2];
    static inline std::vector<int> fired;   // events seen by record()
    static constexpr Fixed TWO = 2 << 16;

    void SetUp() override
    {
        matchsettings = MatchSettings{};
        matchsettings.halflength = 3;
        matchsettings.sprintenergy = 1;
        matchsettings.subsallowed = 3;
        matchsettings.difficulty = 1;
        matchsettings.weather = 1;
        for (int t = 0; t < 2; t++) {
            INVENT_buildside(&sides[t], t + 1, (uint32_t)(t + 1));
            INVENT_bindside(t, &sides[t]);
        }
        SideStats[0] = SideStats[1] = -1;
        fired.clear();
        seqbind::reserve();
    }
    void TearDown() override { seqbind::unbind(); }

    // The generated formation tables, made once.
    static const MatchImage& formations()
    {
        static const std::vector<uint8_t> bytes = mkform_archive();
        static const MatchImage image{bytes.data(), bytes.size()};
        return image;
    }

    // init (with the generated motions and sequence table), reference
    // points, start and the schedule.
    static void startmatch(uint32_t seed = 5, int mode = 0)
    {
        const MatchImage motions = seqbind::motions(), table = seqbind::table();
        ASSERT_EQ(match_init(&formations(), &motions, &table, 0), 1);
        const PitchPoint stand{2364, 0, 0};
        pitch_setrefpoints(&stand, &stand, &stand, &stand);
        match_start(seed);
        match_setschedule(0, mode);
    }

    static void record(int id) { fired.push_back(id); }
    static void listen(int id) { evt_addlistener(id, record); }
    static int count(int id)
    {
        int n = 0;
        for (int e : fired)
            n += e == id;
        return n;
    }

    // Steps until the predicate holds (true) or the step limit passes.
    template <class Pred>
    static bool stepuntil(Pred pred, int limit = 20000)
    {
        for (int i = 0; i < limit; i++) {
            if (pred())
                return true;
            match_step(TWO, TWO);
        }
        return pred();
    }

    // Steps until open play after the period's kick-off.
    static bool toopenplay()
    {
        return stepuntil([] { return matchstate.phase == PHASE_OPENPLAY && situationstate.situation == 0; });
    }
    // A match of `seed` in the open play after the first period's kick-off.
    static bool firstopenplay(uint32_t seed)
    {
        startmatch(seed);
        match_startperiod(0);
        return toopenplay();
    }
};
