// The referee's records.
#include "match/ref.h"

// Defined once here; the referee's other files share these objects.
SituationQueue situationqueue;
SituationState situationstate;
RefEntryFn refentry;
FoulRecord foulrecord;
ShootoutRecord shootoutrecord;
ShootoutOrder shootoutorder;
