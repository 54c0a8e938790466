// Two invented sides bound to the match and set up the way the engine does
// before a game: records cleared, lists bound, reference points placed.
#pragma once
#include "database/invent.h"
#include "match/scaffold/scaffold.h"
#include "match/team.h"
#include "match/teamq.h"
#include "match/match.h"
#include "matchfixture.h"
#include "mkform.h"
#include "seqbind.h"

class TeamSetupTest : public MatchTest {
protected:
    static inline InventedSide sides[2];
    static constexpr PitchPoint kEnd0{0, 0, -300};
    static constexpr PitchPoint kEnd1{0, 0, 300};

    void SetUp() override
    {
        MatchTest::SetUp();
        ASSERT_EQ(seqbind::bind(), 1);   // players stand and run through real motions
        INVENT_buildside(&sides[0], 11, 1);
        INVENT_buildside(&sides[1], 22, 2);
        INVENT_bindside(0, &sides[0]);
        INVENT_bindside(1, &sides[1]);
        PitchPoint a = kEnd0, b{-200, 0, -100}, c = kEnd1, d{200, 0, 100};
        pitch_setrefpoints(&a, &b, &c, &d);
        static const std::vector<uint8_t> tables = mkform_archive();
        const MatchImage image{tables.data(), tables.size()};
        ASSERT_EQ(form_load(&image), 1);
        matchteams[0] = matchteams[1] = TeamRecord{};
        team_initall();
        matchball.position = {0, 9, 0};
    }
    void TearDown() override { seqbind::unbind(); }

    static void initboth()
    {
        team_init(0, 11);
        team_init(1, 11);
    }
    static TeamRecord* team(int t) { return &matchteams[t]; }
};
