// The export floppy drive.
#include "Frontend/loadsave.h"

#include <string>

#include "platform/file.h"

namespace {

// Picks the floppy drive and keeps its root and free bytes here; the getters only return what the
// last LOADSAVE_findFloppyDrive call stored, so call that first.
std::string root;
uint64_t freespace;

} // namespace

int LOADSAVE_findFloppyDrive()
{
    uint32_t mask = plat::logicaldrives();
    root.clear();
    freespace = 0;
    if (mask & 1)
        root = "a:\\";
    else if (mask & 2)
        root = "b:\\";
    else
        return 0;
    uint64_t bytes = 0;
    if (plat::freebytes(root, bytes))
        freespace = bytes;
    return 1;
}

const char* LOADSAVE_floppyRoot()
{
    return root.c_str();
}

uint64_t LOADSAVE_floppyFreeSpace()
{
    return freespace;
}
