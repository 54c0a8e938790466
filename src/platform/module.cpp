// Run-time library loading.
#include "platform/module.h"

#include "platform/path.h"

#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <vector>

namespace plat {

// Loads shared libraries under Windows-style names and looks up their symbols. module_load turns
// the name into a host path, tries it and its .so spellings in turn, and returns a Module that the
// caller owns until module_free. module_symbol strips calling-convention decoration before asking
// the loader.
struct Module {
    void* handle;
};

// "_Foo@12" becomes "Foo". The leading underscore goes only along with a numeric suffix, so "_Foo"
// and "Foo@" stay as they are.
std::string module_undecorate(const std::string& name)
{
    std::string s = name;
    size_t at = s.rfind('@');
    if (at != std::string::npos && at + 1 < s.size()) {
        bool digits = true;
        for (size_t i = at + 1; i < s.size(); ++i)
            digits = digits && std::isdigit((unsigned char)s[i]);
        if (digits) {
            s.resize(at);
            if (!s.empty() && s[0] == '_')
                s.erase(0, 1);
        }
    }
    return s;
}

// For "mods/foo.dll" gives mods/foo.dll, mods/foo.so and mods/libfoo.so, in that order. A name
// without an extension gets the same additions; one with another extension is tried as it stands.
static std::vector<std::string> candidates(const std::string& file)
{
    std::string dir, base = file;
    size_t slash = file.rfind('/');
    if (slash != std::string::npos) {
        dir = file.substr(0, slash + 1);
        base = file.substr(slash + 1);
    }
    std::vector<std::string> c = {file};
    std::string stem = base;
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && strcasecmp(base.c_str() + dot, ".dll") == 0)
        stem = base.substr(0, dot);
    else if (dot != std::string::npos)
        return c;
    c.push_back(dir + stem + ".so");
    c.push_back(dir + "lib" + stem + ".so");
    return c;
}

Module* module_load(const std::string& name, std::string* loaded, std::string* error)
{
    // Cleared first because the end of the function takes an empty text to mean that no candidate
    // gave a load error.
    if (error)
        error->clear();
    if (name.empty())
        return nullptr;
    std::string file;
    if (name.find('/') == std::string::npos && name.find('\\') == std::string::npos && !hasdrive(name))
        file = programdir() + name;
    else
        file = hostpath(name);
    if (file.empty()) {
        if (error)
            *error = "no such drive";
        return nullptr;
    }
    for (const std::string& cand : candidates(file)) {
        std::string real = hostpath(cand);   // case-insensitive like Windows
        struct stat st;
        if (real.empty() || stat(real.c_str(), &st) != 0)
            continue;
        // RTLD_NOW makes unresolved functions fail here rather than at their first call.
        void* h = dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            if (error)
                *error = dlerror();
            // A file that exists but will not load does not end the search. If a later candidate
            // loads, the earlier message stays in *error, so success is judged by the returned
            // pointer.
            continue;
        }
        if (loaded)
            *loaded = real;
        return new Module{h};
    }
    if (error && error->empty())
        *error = "not found: " + file;
    return nullptr;
}

void* module_symbol(Module* m, const std::string& name)
{
    if (!m)
        return nullptr;
    return dlsym(m->handle, module_undecorate(name).c_str());
}

void module_free(Module* m)
{
    if (!m)
        return;
    dlclose(m->handle);
    delete m;
}

} // namespace plat
