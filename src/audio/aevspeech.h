// The speech chooser: every commentary line passes its admission (recorded,
// its chance, the quiet rule of queue mode 0, its repeat gap), then is said
// at once, queued with alternatives and one chosen, or held for the end of
// a period's scene.  Saying a line ducks the other audio first.
//
//     AEV_clearqueue();
//     AEV_queuespeech(501, AEV_NOFOLLOWUP, kicker);
//     AEV_queuespeech(505, 4, kicker);
//     AEV_sayqueued();          // one of those said least often so far
#pragma once
#include <cstdint>

struct PlayerRecord;

// Whether the event may be said now (draws one random number once it is
// known to be recorded).
bool AEV_admit(int event);

void AEV_clearqueue();
// Admits the line, then queues it ordered by the times its event was said.
void AEV_queuespeech(int event, int followup, PlayerRecord* player);
// Says one of the least-said queued lines and its follow-up; the queue
// stays until the next clear.
void AEV_sayqueued();
// Says a line now (or holds it while lines are held): 1 when the host took
// it or it was held.
int AEV_saynow(int event, PlayerRecord* player);
// Releases the held lines: from now on lines are said, and the two held
// ones are said first.
void AEV_speechcommit();
// Ducks the other audio under the line about to be said.
void AEV_duckforspeech();
