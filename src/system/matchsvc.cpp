#include "system/matchsvc.h"

MatchEngineServices sessionengine;

int svc_enginebound()
{
    const MatchEngineServices& e = sessionengine;
    return e.init && e.bindsides && e.setrefpoints && e.start && e.setschedule && e.startperiod && e.step && e.periodstate &&
           e.score && e.statehash;
}
