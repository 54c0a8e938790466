// The finished match in the user profiles: played, won and lost, goals,
// clean sheets, cards, the most decisive win, minutes, season points and
// the fastest and longest goals, for each side a user played.
//
//     FE_recordMatchResult();      // the match loop, after the end banner
#pragma once

void FE_recordMatchResult();
// One side (0 home, 1 away) into the profile of 'user' (0..3; any other
// value records nothing); home and away are the two team ids.
void FE_recordSideResult(int side, int home, int away, int user, int points);
