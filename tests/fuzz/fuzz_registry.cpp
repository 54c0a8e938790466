// The registry store is a text file a user can edit: any bytes as the
// store, every key and value read back through the calls the game uses,
// then one change written and everything read again.  What was read must
// survive the rewrite unchanged.
#include "platform/registry.h"

#include "fuzztemp.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* const roots[] = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT", "HKEY_USERS",
                             "HKEY_CURRENT_CONFIG"};
const char* const marker = "HKEY_USERS\\~fuzz~";

// Keys, value names, types and bytes as text, key by key; 'budget' bounds
// the calls (each reads the whole store again).
void walk(const std::string& key, int depth, int& budget, std::string& out)
{
    if (depth > 4 || budget <= 0)
        return;
    out += "[" + key + "]\n";
    std::string name;
    for (uint32_t i = 0; budget > 0 && plat::reg_enumvalue(key, i, name); ++i, --budget) {
        plat::RegValue v;
        if (!plat::reg_getvalue(key, name, v))
            __builtin_trap();   // an enumerated value is found by its name
        out += name + "=" + std::to_string(v.type) + ":" + std::string(v.data.begin(), v.data.end()) + "\n";
        if (i == 0) {
            std::string s;
            uint32_t d;
            plat::reg_getstring(key, name, s);
            plat::reg_getdword(key, name, d);
        }
    }
    for (uint32_t i = 0; budget > 0 && plat::reg_enumkey(key, i, name); ++i) {
        std::string sub = key + "\\" + name;
        if (plat::reg_canonkey(sub) == marker)
            continue;   // the key the change adds is not counted
        --budget;
        walk(sub, depth + 1, budget, out);
    }
}

std::string everything()
{
    std::string out;
    int budget = 16;
    for (const char* r : roots)
        walk(r, 0, budget, out);
    return out;
}

std::string storedir;

void removestore()
{
    std::error_code ec;
    std::filesystem::remove_all(storedir, ec);
}

std::string storefile()
{
    // A memory-backed folder where there is one: every input is written.
    // Else the temporary folder; never the current one (the source tree
    // when a target is run by hand).
    char dir[] = "/dev/shm/kesto-fuzz-reg-XXXXXX";
    std::string made;
    if (mkdtemp(dir)) {
        made = storedir = dir;
        atexit(removestore);
    } else {
        made = fuzztempdir("kesto-fuzz-reg");
    }
    if (made.empty())
        abort();
    std::string path = made + "/registry.txt";
    setenv("KESTO_REGISTRY", path.c_str(), 1);
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = storefile();
    if (size > 4096)
        return 0;
    if (!fuzzrewrite(path, data, size))
        return 0;
    std::string before = everything();
    if (size && (data[0] & 1) && !plat::reg_keyexists("HKLM\\SOFTWARE"))
        plat::reg_keyexists("HKCU\\Software\\x");
    if (!plat::reg_createkey(marker))
        return 0;
    if (everything() != before)
        __builtin_trap();   // the rewritten store reads as the one loaded
    return 0;
}
