// Stand-in until the training drills land (the train module replaces this
// file): the training referee gives no restarts and keeps no clock.
#include "match/ref.h"
#include "match/train.h"

void ref_training(int code, int team)
{
    (void)code;
    (void)team;
    ref_queuereset();
    ref_advance(0);
}

void ref_clock() {}

void ref_sitdrillover() { ref_advance(1); }

void train_phasehook(int32_t phase) { (void)phase; }
