// Libraries loaded at run time and their entry points bound by name.
#pragma once
#include <string>

namespace plat {

struct Module;

// Loads a library.  A bare name ("vzrsnd.dll", "GlimraSoftwareR") is looked
// up in the program's folder only; a name with a folder goes through the
// path mapping.  A ".dll" name also tries "<base>.so" and "lib<base>.so",
// and a name without an extension tries the same two.  'loaded' receives
// the host path that was loaded, 'error' the loader's complaint.
Module* module_load(const std::string& name, std::string* loaded = nullptr, std::string* error = nullptr);

// Binds an entry point.  Windows decoration ("_name@12") is stripped first.
void* module_symbol(Module* m, const std::string& name);

void module_free(Module* m);

// "_name@12" -> "name"; other names come back unchanged.
std::string module_undecorate(const std::string& name);

} // namespace plat
