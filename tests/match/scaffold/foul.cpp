// Stand-in until fouls and cards land (the foul part of the referee
// replaces this file): the referee lets every foul go, and the foul
// situation hands straight on to the restart.
#include "match/loco.h"
#include "match/ref.h"

int ref_judgefoul() { return 0; }

void ref_sitfoul() { ref_advance(1); }

void ref_callfoul(uint32_t kind, PlayerRecord* offender, PlayerRecord* victim, const PitchPoint* spot, int tackleRoll);

// The offence is only recorded: the offender and where it happened.
void ref_callfoul(uint32_t kind, PlayerRecord* offender, PlayerRecord* victim, const PitchPoint* spot, int tackleRoll)
{
    (void)tackleRoll;
    foulrecord.kind = kind;
    foulrecord.offender = offender;
    foulrecord.victim = victim;
    if (spot)
        foulrecord.spot = *spot;
}
