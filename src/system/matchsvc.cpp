/*
 * Holds the engine's entry table and tells whether all its required entries are filled.
 */
#include "system/matchsvc.h"

MatchEngineServices sessionengine;
const char* svc_enginemissing;

int svc_enginebound()
{
    const MatchEngineServices& e = sessionengine;
    return e.init && e.setrefpoints && e.start && e.setschedule && e.startperiod && e.step && e.periodstate &&
           e.score && e.statehash;
}
