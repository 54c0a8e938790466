// uninst HOOK: the stand-in for the system's uninstaller, the program an
// installation registers as its "UnInstallString" (the launcher's `remove`
// runs it).  It loads the uninstall hook HOOK (a Windows path, such as
// C:\Games\Kesto\vzuninst.dll; the library's own name on this host is
// found as the platform loads libraries), calls UninstInitialize and then
// UninstUnInitialize, as the real uninstaller does once it has removed what
// its own log lists, and finally removes the hook's folder, the
// installation, when nothing is left in it.  The hook reads the
// installation folder from this program's command line.
//
// Status 0 once the hook ran, 1 when it could not be loaded, 2 on a wrong
// command line.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/hostfs.h"
#include "platform/module.h"
#include "platform/path.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: uninst HOOK\n");
        return 2;
    }
    const std::string hook = argv[1];
    const size_t slash = hook.find_last_of("\\/");
    if (slash == std::string::npos) {
        fprintf(stderr, "uninst: %s names no folder\n", hook.c_str());
        return 2;
    }
    std::string error;
    plat::Module* m = plat::module_load(hook, nullptr, &error);
    if (!m) {
        fprintf(stderr, "uninst: cannot load %s: %s\n", hook.c_str(), error.c_str());
        return 1;
    }
    auto init = reinterpret_cast<int32_t (*)()>(plat::module_symbol(m, "UninstInitialize"));
    auto uninit = reinterpret_cast<int32_t (*)()>(plat::module_symbol(m, "UninstUnInitialize"));
    if (!init || !uninit) {
        fprintf(stderr, "uninst: %s is not an uninstall hook\n", hook.c_str());
        plat::module_free(m);
        return 1;
    }
    init();
    uninit();
    plat::module_free(m);
    // Only an empty folder goes: what the user added stays with it.
    const std::string folder = plat::hostpath(hook.substr(0, slash + 1));
    if (!folder.empty())
        plat::host_removefolder(folder);
    return 0;
}
