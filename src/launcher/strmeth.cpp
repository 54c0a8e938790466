// The string object's methods.
#include <cstring>
#include <string>

#include "launcher/object.h"
#include "launcher/objnative.h"

namespace {

// The longest text expand makes.
constexpr std::size_t EXPAND_MAX = 259;

// Slot 0 of the arguments holds the object the method was called on, and f.count includes it, so a
// script's own arguments are args[1] to args[count - 1].
StringObject* self(const NativeFrame& f) { return object_as<StringObject>(f.args[0]); }

ScriptWord string_concat(NativeFrame& f)
{
    StringObject* s = self(f);
    for (int i = 1; i < f.count; ++i) {
        // Each round starts from the value the last one stored, so arguments are appended in
        // order.
        std::string joined = script_text(s->value);
        joined += script_text(f.args[i]);
        string_set(s, joined.data(), joined.size());
    }
    return s->value;
}

ScriptWord string_search(NativeFrame& f)
{
    // A count of 2 means exactly one argument. A wrong count gives the same -1 as text not found,
    // and an empty search text matches at 0.
    if (f.count != 2)
        return number_word(-1);
    const char* v = script_text(self(f)->value);
    const char* hit = std::strstr(v, script_text(f.args[1]));
    return number_word(hit ? static_cast<std::int32_t>(hit - v) : -1);
}

ScriptWord string_expand(NativeFrame& f)
{
    StringObject* s = self(f);
    if (f.count < 2)
        return 0;
    int args = f.count - 1;
    std::string out;
    for (const char* p = script_text(s->value); *p; ++p) {
        // With the single argument "x", "a%1b%2c%" becomes "axbc%". %0 vanishes like a missing
        // argument, and inserted text is not scanned again.
        if (*p == '%' && p[1] >= '0' && p[1] <= '9') {
            int n = p[1] - '0';
            if (n >= 1 && n <= args)
                out += script_text(f.args[n]);
            ++p;   // a missing argument drops the digit too
            continue;
        }
        out += *p;
    }
    if (out.size() > EXPAND_MAX)
        out.resize(EXPAND_MAX);
    string_set(s, out.data(), out.size());
    return 0;
}

// The drive and folder of a path, with a final backslash.
ScriptWord string_get_path(NativeFrame& f)
{
    if (f.count != 2)
        return 0;
    std::string path = script_text(f.args[1]);
    // "C:file" has no slash, so the drive alone gives "C:\"; "C:\a\b.txt" gives "C:\a\". A bare
    // "file" returns 0 and leaves the object unchanged.
    std::size_t drive = path.size() >= 2 && path[1] == ':' ? 2 : 0;
    std::size_t slash = path.find_last_of("\\/");
    std::string folder = path.substr(0, drive);
    if (slash != std::string::npos && slash >= drive)
        folder = path.substr(0, slash + 1);
    if (folder.empty())
        return 0;
    if (folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    string_set(self(f), folder.data(), folder.size());
    return 1;
}

} // namespace

void bind_string_natives()
{
    bind_native(OT_STRING, "concat", string_concat);
    bind_native(OT_STRING, "search", string_search);
    bind_native(OT_STRING, "expand", string_expand);
    bind_native(OT_STRING, "get_path", string_get_path);
}
