// Stand-in until the formation module's tables and role positions land (it
// replaces this file): no tables, so the players keep their grid spots.
#include "match/form.h"

int form_load(const MatchImage* archive)
{
    (void)archive;
    formzonecell = FormZoneCell{};
    return 1;
}

void form_update() {}

void form_resetcache(int team) { (void)team; }
