// The pool's search by id, apart from the rest of the pool: every frame
// looks objects up by name many times over, and the search's comparisons
// steer nothing in the fuzz targets (the ids come from the layouts' names).
#include "Frontend/feobj.h"

FeObject* FEOBJ_findObject(uint32_t id)
{
    FeObjectPool* pool = FEOBJ_pool();
    if (id == 0 || !pool)
        return nullptr;
    for (int i = 0; i < pool->count; i++)
        if (pool->objects[i].f.id == id)
            return &pool->objects[i];
    return nullptr;
}
