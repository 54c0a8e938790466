// The one match settings record.
#include "system/matchset.h"

MatchSettings matchsettings;
