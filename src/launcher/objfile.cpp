// Text files and registry keys as script objects.
#include <cstring>
#include <string>

#include "launcher/object.h"
#include "launcher/objnative.h"
#include "platform/hostfs.h"
#include "platform/path.h"
#include "platform/registry.h"

namespace {

// readline reads at most this many characters, line end included.
constexpr std::size_t LINE_BUFFER = 128;

FileObject* file_of(const NativeFrame& f) { return object_as<FileObject>(f.args[0]); }

// Creates each missing folder above the file, one level at a time.
// Relative names are taken from the current folder, as the file is.
bool make_parent_folders(const std::string& host)
{
    std::size_t pos = host.size() > 0 && host[0] == '/' ? 1 : 0;
    for (;;) {
        std::size_t slash = host.find('/', pos);
        if (slash == std::string::npos)
            return true;
        std::string level = host.substr(0, slash);
        if (!level.empty() && !plat::host_makefolder(level))
            return false;
        pos = slash + 1;
    }
}

// The object's host path for a new stream; empty when it already has one.
std::string stream_path(const NativeFrame& f)
{
    if (f.count != 2 || file_of(f)->stream)
        return {};
    return plat::hostpath(script_text(f.args[1]));
}

ScriptWord file_open(NativeFrame& f)
{
    std::string host = stream_path(f);
    if (host.empty())
        return 0;
    file_of(f)->stream = std::fopen(host.c_str(), "r");
    return file_of(f)->stream ? 1 : 0;
}

// A file under missing folders gets its folders first.
ScriptWord file_create(NativeFrame& f)
{
    std::string host = stream_path(f);
    if (host.empty())
        return 0;
    FileObject* o = file_of(f);
    o->stream = std::fopen(host.c_str(), "w");
    if (!o->stream && make_parent_folders(host))
        o->stream = std::fopen(host.c_str(), "w");
    return o->stream ? 1 : 0;
}

ScriptWord file_close(NativeFrame& f)
{
    FileObject* o = file_of(f);
    if (o->stream)
        std::fclose(o->stream);
    o->stream = nullptr;
    return 0;
}

ScriptWord file_writestr(NativeFrame& f)
{
    FileObject* o = file_of(f);
    if (!o->stream)
        return 0;
    int wrote = 0;
    for (int i = 1; i < f.count; ++i)
        if (std::fputs(script_text(f.args[i]), o->stream) >= 0)
            wrote = 1;
    return wrote;
}

// At the end of the file the buffer keeps the last line and the answer is
// 1; only a stream error gives 0.
ScriptWord file_readline(NativeFrame& f)
{
    FileObject* o = file_of(f);
    if (f.count != 2 || !o->stream)
        return 0;
    auto* s = object_as<StringObject>(f.args[1]);
    char* buf = string_reserve(s, LINE_BUFFER);
    if (std::fgets(buf, static_cast<int>(LINE_BUFFER), o->stream)) {
        s->value = text_word(buf);   // even when the value pointed elsewhere
        return 1;
    }
    return std::ferror(o->stream) ? 0 : 1;
}

RegistryObject* key_of(const NativeFrame& f) { return object_as<RegistryObject>(f.args[0]); }

void close_key(RegistryObject* r)
{
    delete r->key;
    r->key = nullptr;
}

ScriptWord open_under(NativeFrame& f, const char* hive, bool create)
{
    RegistryObject* r = key_of(f);
    if (f.count != 2)
        return 0;
    close_key(r);
    std::string key = std::string(hive) + "\\" + script_text(f.args[1]);
    bool ok = create ? plat::reg_createkey(key) : plat::reg_keyexists(key);
    if (ok)
        r->key = new std::string(key);
    return ok ? 1 : 0;
}

ScriptWord registry_open(NativeFrame& f) { return open_under(f, "HKEY_LOCAL_MACHINE", false); }
ScriptWord registry_openuser(NativeFrame& f) { return open_under(f, "HKEY_CURRENT_USER", false); }
ScriptWord registry_create(NativeFrame& f) { return open_under(f, "HKEY_LOCAL_MACHINE", true); }

ScriptWord registry_close(NativeFrame& f)
{
    close_key(key_of(f));
    return 0;
}

// The value's text always ends in a terminator, whether or not the store
// kept one.
ScriptWord registry_get_string(NativeFrame& f)
{
    RegistryObject* r = key_of(f);
    if (f.count != 3 || !r->key)
        return 0;
    plat::RegValue v;
    if (!plat::reg_getvalue(*r->key, script_text(f.args[1]), v) || v.type != plat::REG_SZ)
        return 0;
    auto* s = object_as<StringObject>(f.args[2]);
    std::size_t length = strnlen(reinterpret_cast<const char*>(v.data.data()), v.data.size());
    char* buf = string_reserve(s, length + 1);
    std::memcpy(buf, v.data.data(), length);
    buf[length] = 0;
    s->value = text_word(buf);
    return 1;
}

ScriptWord registry_set_string(NativeFrame& f)
{
    RegistryObject* r = key_of(f);
    if (f.count != 3 || !r->key)
        return 0;
    return plat::reg_setstring(*r->key, script_text(f.args[1]), script_text(f.args[2])) ? 1 : 0;
}

// Values longer than 4 bytes do not fit and read as 0.
ScriptWord registry_get_number(NativeFrame& f)
{
    RegistryObject* r = key_of(f);
    plat::RegValue v;
    if (f.count != 2 || !r->key || !plat::reg_getvalue(*r->key, script_text(f.args[1]), v) ||
        v.data.size() > 4)
        return 0;
    std::uint32_t n = 0;
    for (std::size_t i = 0; i < v.data.size(); ++i)
        n |= static_cast<std::uint32_t>(v.data[i]) << (8 * i);
    return number_word(static_cast<std::int32_t>(n));
}

ScriptWord registry_set_number(NativeFrame& f)
{
    RegistryObject* r = key_of(f);
    if (f.count != 3 || !r->key)
        return 0;
    auto n = static_cast<std::uint32_t>(script_number(f.args[2]));
    return plat::reg_setdword(*r->key, script_text(f.args[1]), n) ? 1 : 0;
}

} // namespace

void bind_file_natives()
{
    bind_native(OT_FILE, "open", file_open);
    bind_native(OT_FILE, "create", file_create);
    bind_native(OT_FILE, "close", file_close);
    bind_native(OT_FILE, "writestr", file_writestr);
    bind_native(OT_FILE, "readline", file_readline);
    bind_native(OT_REGISTRY, "open", registry_open);
    bind_native(OT_REGISTRY, "openuser", registry_openuser);
    bind_native(OT_REGISTRY, "create", registry_create);
    bind_native(OT_REGISTRY, "close", registry_close);
    bind_native(OT_REGISTRY, "get_string", registry_get_string);
    bind_native(OT_REGISTRY, "set_string", registry_set_string);
    bind_native(OT_REGISTRY, "get_number", registry_get_number);
    bind_native(OT_REGISTRY, "set_number", registry_set_number);
}
