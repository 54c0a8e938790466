// The current directory's health.
#include "platform/curdir.h"

#include <unistd.h>

#include <climits>

namespace plat {

bool current_drive_ready()
{
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) != nullptr && chdir(buf) == 0;
}

} // namespace plat
