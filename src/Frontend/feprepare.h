// The match the front end leaves for, prepared by game mode before the
// front end closes: a friendly or a practice as a one-match competition, a
// season's or a custom cup's current fixture; the kits resolved and the
// commentary's pre-match bytes handed over.
#pragma once
#include <cstdint>

#include "database/fcdbview.h"

// After the frame loop, unless quitting: the settings committed and kept,
// the edited tables kept, the match prepared by game mode.
void FE_prepareMatch();
void FE_prepareFriendly();
void FE_preparePractice();
void FE_prepareCompetitionMatch();
// Both teams stored, their kits resolved, the commentary told.
void FE_setMatchTeams(int home, int away);

// The kit choices FE_setMatchTeams resolved (home, away, and the random
// bit).
struct FeKits {
    KitChoice home, away, random;
};
extern FeKits fekits;
