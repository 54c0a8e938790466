// Front-end objects.
#include "Frontend/feobj.h"

FeObject* FEOBJ_findObject(uint32_t)
{
    // No object pool exists yet.
    return nullptr;
}
