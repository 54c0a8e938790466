#include "cmn/movemem.h"

#include <cstring>

void movemem(const void *source, void *destination, std::size_t count)
{
    // A destination inside the source range must be copied from the end,
    // any other one from the start; memmove does exactly that.
    if (count > 0) std::memmove(destination, source, count);
}
