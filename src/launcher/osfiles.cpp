// File and folder routines, the file search, shell links and the folder
// browser.  Names come the Windows way and are mapped to host paths.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/object.h"
#include "launcher/ossvc.h"
#include "launcher/vocab.h"
#include "platform/drives.h"
#include "platform/folderbrowse.h"
#include "platform/hostfs.h"
#include "platform/path.h"

namespace {

// Implements the script's file routines on top of host calls. The natives near the end check the
// argument count, map Windows names with plat::hostpath and answer with a number, while text
// results go back through set_string_object into a string object the script passed in. The search
// walks a host path and a Windows path side by side, so it can read folders by one and report the
// other. Nothing is cached between calls; the current folder belongs to the whole process, so
// set_dir also changes what get_dir answers.
bool is_regular(const std::string& host)
{
    return plat::host_kind(host, true) == plat::HOST_FILE;
}

bool is_folder(const std::string& host)
{
    return plat::host_kind(host, true) == plat::HOST_FOLDER;
}

// Empty text stays empty, so current_folder can still report failure through it; "C:\" is left
// alone rather than doubled.
std::string with_backslash(std::string s)
{
    if (!s.empty() && s.back() != '\\')
        s += '\\';
    return s;
}

// ---- The file search ----

int drive_mask_bit(plat::DriveType t)
{
    switch (t) {
    case plat::DRIVE_REMOVABLE: return 1;
    case plat::DRIVE_FIXED: return 2;
    case plat::DRIVE_REMOTE: return 4;
    case plat::DRIVE_CDROM: return 8;
    case plat::DRIVE_RAMDISK: return 16;
    default: return 0;
    }
}

struct Entry {
    std::string name;
    bool folder;
};

// A folder's files and real subfolders (links to folders are not entered,
// so a loop of links cannot trap the search), sorted without regard to case.
std::vector<Entry> list_folder(const std::string& host)
{
    // The folder must end in '/', because names are joined straight onto it. One that cannot be
    // listed counts as empty, so the search goes on elsewhere.
    std::vector<Entry> out;
    std::vector<plat::HostEntry> entries;
    if (!plat::host_list(host, entries))
        return out;
    for (const plat::HostEntry& e : entries) {
        if (e.kind == plat::HOST_FOLDER)
            out.push_back({e.name, true});
        else if (is_regular(host + e.name))
            out.push_back({e.name, false});
    }
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        // Names equal but for case fall back to a byte comparison, so the order, and with it the
        // file found, does not depend on how the host lists them.
        int c = plat::casecmp(a.name.c_str(), b.name.c_str());
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return out;
}

// The first match in sorted order wins. The pointer leads into the caller's vector and is good
// only while that vector lives unchanged.
const Entry* match_file(const std::vector<Entry>& entries, const std::string& pattern)
{
    for (const Entry& e : entries)
        if (!e.folder && plat::wildmatch(pattern.c_str(), e.name.c_str()))
            return &e;
    return nullptr;
}

// The root is depth 0. A folder at depth 64 still has its files checked, but its subfolders are
// not entered.
constexpr int k_max_depth = 64;

// Looks at a folder's own files before its subfolders, depth first. The result is written only on
// a match.
bool search_folder(const std::string& host, const std::string& win, const std::string& name,
                   const std::string& companion, std::string& result, int depth)
{
    std::vector<Entry> entries = list_folder(host);
    const Entry* found = match_file(entries, name);
    // The companion must lie in the same folder but is not reported. When it is absent, the file
    // is passed over and the subfolders are still tried.
    if (found && (companion.empty() || match_file(entries, companion))) {
        result = win + found->name;
        return true;
    }
    if (depth >= k_max_depth)
        return false;
    // Both paths grow by the same name, each keeping its own separator at the end: "D:\" and
    // "DATA" give "D:\DATA\".
    for (const Entry& e : entries)
        if (e.folder && search_folder(host + e.name + "/", win + e.name + "\\", name, companion, result, depth + 1))
            return true;
    return false;
}

} // namespace

bool search_file(const std::string& name, const std::string& companion, std::string& result, int drive_mask)
{
    // A name with a folder in it matches no single file of a folder.
    if (name.empty() || name.find_first_of("\\/:") != std::string::npos ||
        companion.find_first_of("\\/:") != std::string::npos)
        return false;
    // Drives are tried in the order of the list and the first match ends the search, so a file on
    // a later drive is not seen.
    for (char drive : plat::drivelist()) {
        if (!(drive_mask_bit(plat::drivetype(drive)) & drive_mask))
            continue;
        std::string root = plat::drivefolder(drive);
        if (search_folder(root, std::string(1, drive) + ":\\", name, companion, result, 0))
            return !result.empty();
    }
    return false;
}

std::uint32_t create_shell_link(const std::string& target, const std::string& link_file,
                                const std::string& description)
{
    if (link_file.empty() || link_file.size() >= LINK_NAME_MAX)
        return LINK_E_INVALIDARG;
    // The link is stored one field per line, so a line break in a value would start a line of its
    // own.
    for (const std::string* field : {&target, &description})
        if (field->find_first_of("\r\n") != std::string::npos)
            return LINK_E_INVALIDARG;
    std::string host = plat::hostpath(link_file);
    if (host.empty() || host.back() == '/')
        return LINK_E_PATHNOTFOUND;
    size_t slash = host.rfind('/');
    // The slash is kept so that a link directly under the root checks "/" and not an empty name. A
    // bare name checks the current folder.
    std::string folder = slash == std::string::npos ? "." : host.substr(0, slash + 1);
    if (!is_folder(folder))
        return LINK_E_PATHNOTFOUND;
    std::string text = "[KestoShellLink]\nTarget=" + target + "\nDescription=" + description + "\n";
    return plat::host_writefile(host, text, 0644, false) ? 0u : std::uint32_t{LINK_E_FAIL};
}

std::string current_folder()
{
    std::string cwd = plat::host_curdir();
    if (cwd.empty())
        return "";
    return with_backslash(plat::windowspath(cwd));
}

// An unset or empty variable gives "C:\WINDOWS\", so the answer is never empty. The folder is not
// checked for existence.
std::string windows_folder()
{
    const char* v = std::getenv("KESTO_WINDIR");
    return with_backslash(v && *v ? v : "C:\\WINDOWS");
}

void set_string_object(ScriptWord object, const std::string& text)
{
    auto* s = object_as<StringObject>(object);
    // One more than the length makes room for the terminator, which the copy below takes along
    // from c_str().
    char* buf = string_reserve(s, text.size() + 1);
    std::memcpy(buf, text.c_str(), text.size() + 1);
    s->value = text_word(buf);
}

// ---- Natives ----

namespace {

// Answers 0 and leaves the script's string as it was when the folder is empty, which is how
// current_folder reports failure.
ScriptWord put_folder(NativeFrame& f, const std::string& folder)
{
    if (f.count != 1 || folder.empty())
        return 0;
    set_string_object(f.args[0], folder);
    return 1;
}

ScriptWord n_set_dir(NativeFrame& f)
{
    if (f.count != 1)
        return 0;
    std::string host = plat::hostpath(native_text(f, 0));
    return plat::host_setcurdir(host);
}

ScriptWord n_get_dir(NativeFrame& f) { return put_folder(f, current_folder()); }
ScriptWord n_get_win_dir(NativeFrame& f) { return put_folder(f, windows_folder()); }

ScriptWord n_exists(NativeFrame& f)
{
    if (f.count != 1)
        return 0;
    std::string host = plat::hostpath(native_text(f, 0));
    // Opening the file makes an unreadable one count as missing. The kind is checked first because
    // some hosts let fopen open a folder for reading.
    FILE* fp = is_regular(host) ? std::fopen(host.c_str(), "rb") : nullptr;
    if (!fp)
        return 0;
    std::fclose(fp);
    return 1;
}

ScriptWord n_delete_file(NativeFrame& f)
{
    if (f.count != 1)
        return 0;
    return plat::host_remove(plat::hostpath(native_text(f, 0)));
}

// Reads the whole file into memory, then writes it with the mode host_readfile reported. A target
// that is a folder is refused; no file name is added to it.
ScriptWord n_copy_file(NativeFrame& f)
{
    if (f.count != 3)
        return 0;
    std::string from = plat::hostpath(native_text(f, 0)), to = plat::hostpath(native_text(f, 1));
    std::string data;
    unsigned mode = 0644;
    if (from.empty() || to.empty() || is_folder(to) || !plat::host_readfile(from, data, &mode))
        return 0;
    return plat::host_writefile(to, data, mode, script_number(f.args[2]) != 0);
}

ScriptWord n_find_file(NativeFrame& f)
{
    std::string result;
    if (f.count != 3 || !search_file(native_text(f, 0), native_text(f, 1), result))
        return 0;
    set_string_object(f.args[2], result);
    return 1;
}

// create_shell_link answers 0 for success, so the comparison turns that into the script's 1.
ScriptWord n_create_link(NativeFrame& f)
{
    if (f.count != 3)
        return 0;
    return create_shell_link(native_text(f, 0), native_text(f, 1), native_text(f, 2)) == 0;
}

// A browser can only choose a folder that exists.
ScriptWord n_select_dir(NativeFrame& f)
{
    std::string folder;
    if (f.count != 2 || !plat::browseforfolder(native_text(f, 1), folder) || !is_folder(plat::hostpath(folder)))
        return 0;
    set_string_object(f.args[0], folder);
    return 1;
}

// Answers 0 even for a rejected sound. An empty name drops the current one.
ScriptWord n_sound(NativeFrame& f)
{
    if (f.count == 1 || f.count == 2)
        play_sound(native_text(f, 0), f.count == 2 && script_number(f.args[1]) != 0);
    return 0;
}

} // namespace

// Type 0 binds plain routines, so their arguments start at index 0; an object's methods find the
// object itself there.
void bind_file_services()
{
    bind_native(0, "set_dir", n_set_dir);
    bind_native(0, "get_dir", n_get_dir);
    bind_native(0, "get_win_dir", n_get_win_dir);
    bind_native(0, "exists", n_exists);
    bind_native(0, "delete_file", n_delete_file);
    bind_native(0, "copy_file", n_copy_file);
    bind_native(0, "find_file", n_find_file);
    bind_native(0, "create_link", n_create_link);
    bind_native(0, "select_dir", n_select_dir);
    bind_native(0, "sound", n_sound);
}
