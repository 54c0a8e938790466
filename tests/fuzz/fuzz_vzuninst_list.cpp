// The uninstall hook's list file: line splitting and entry checks.
#include "uninstall/vzuninst.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Passes the input as one list through the splitter and the line parser, then traps when an entry
// that isn't skipped has an empty or rooted name, a colon or a ".." component.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text((const char*)data, size);
    for (const std::string& line : UNINST_splitlines(text)) {
        std::string name;
        UninstEntryKind k = UNINST_parseline(line, name);
        if (k == UNINST_SKIP)
            continue;
        // An unsafe name must never get through.
        if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos)
            __builtin_trap();
        std::string comp;
        // Runs one step past the last character so the final component is compared too: for "a\.."
        // the separator ends "a", and i == 4 ends "..".
        for (size_t i = 0; i <= name.size(); ++i) {
            if (i == name.size() || name[i] == '\\' || name[i] == '/') {
                if (comp == "..")
                    __builtin_trap();
                comp.clear();
            } else {
                comp += name[i];
            }
        }
    }
    return 0;
}
