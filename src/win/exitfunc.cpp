// The exit list is the C run-time's: exit() runs it, a fatal stop on the
// main thread too (the library's restore routines then run).
#include "win/exitfunc.h"

#include <cstdlib>

int addexitfunc(void (*fn)())
{
    return std::atexit(fn);
}
