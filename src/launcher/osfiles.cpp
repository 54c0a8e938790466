// File and folder routines, the file search, shell links and the folder
// browser.  Names come the Windows way and are mapped to host paths.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/object.h"
#include "launcher/ossvc.h"
#include "launcher/vocab.h"
#include "platform/drives.h"
#include "platform/folderbrowse.h"
#include "platform/path.h"

namespace {

bool is_regular(const std::string& host)
{
    struct stat st;
    return !host.empty() && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_folder(const std::string& host)
{
    struct stat st;
    return !host.empty() && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string with_backslash(std::string s)
{
    if (!s.empty() && s.back() != '\\')
        s += '\\';
    return s;
}

// Writes 'data' to 'host' through a temporary file beside it.  With
// 'no_replace', an existing file is kept and the write fails.
bool write_replacing(const std::string& host, const std::string& data, mode_t mode, bool no_replace)
{
    std::string tmp = host + ".tmpXXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0)
        return false;
    bool ok = fchmod(fd, mode & 07777) == 0;
    for (size_t done = 0; ok && done < data.size();) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        ok = n > 0;
        done += ok ? static_cast<size_t>(n) : 0;
    }
    ok = close(fd) == 0 && ok;
    if (ok)
        ok = no_replace ? link(tmp.c_str(), host.c_str()) == 0 : rename(tmp.c_str(), host.c_str()) == 0;
    if (!ok || no_replace)
        unlink(tmp.c_str());
    return ok;
}

bool read_all(const std::string& host, std::string& data, mode_t* mode)
{
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok)
        *mode = st.st_mode;
    char buf[65536];
    ssize_t n;
    while (ok && (n = read(fd, buf, sizeof buf)) != 0) {
        ok = n > 0;
        if (ok)
            data.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return ok;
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
    std::vector<Entry> out;
    DIR* d = opendir(host.c_str());
    if (!d)
        return out;
    while (dirent* e = readdir(d)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
            continue;
        std::string path = host + e->d_name;
        struct stat lst;
        if (lstat(path.c_str(), &lst) != 0)
            continue;
        if (S_ISDIR(lst.st_mode))
            out.push_back({e->d_name, true});
        else if (is_regular(path))
            out.push_back({e->d_name, false});
    }
    closedir(d);
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        int c = strcasecmp(a.name.c_str(), b.name.c_str());
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return out;
}

const Entry* match_file(const std::vector<Entry>& entries, const std::string& pattern)
{
    for (const Entry& e : entries)
        if (!e.folder && plat::wildmatch(pattern.c_str(), e.name.c_str()))
            return &e;
    return nullptr;
}

constexpr int k_max_depth = 64;

bool search_folder(const std::string& host, const std::string& win, const std::string& name,
                   const std::string& companion, std::string& result, int depth)
{
    std::vector<Entry> entries = list_folder(host);
    const Entry* found = match_file(entries, name);
    if (found && (companion.empty() || match_file(entries, companion))) {
        result = win + found->name;
        return true;
    }
    if (depth >= k_max_depth)
        return false;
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
    for (const std::string* field : {&target, &description})
        if (field->find_first_of("\r\n") != std::string::npos)
            return LINK_E_INVALIDARG;
    std::string host = plat::hostpath(link_file);
    if (host.empty() || host.back() == '/')
        return LINK_E_PATHNOTFOUND;
    size_t slash = host.rfind('/');
    std::string folder = slash == std::string::npos ? "." : host.substr(0, slash + 1);
    if (!is_folder(folder))
        return LINK_E_PATHNOTFOUND;
    std::string text = "[KestoShellLink]\nTarget=" + target + "\nDescription=" + description + "\n";
    return write_replacing(host, text, 0644, false) ? 0u : std::uint32_t{LINK_E_FAIL};
}

std::string current_folder()
{
    char buf[4096];
    if (!getcwd(buf, sizeof buf))
        return "";
    return with_backslash(plat::windowspath(buf));
}

std::string windows_folder()
{
    const char* v = std::getenv("KESTO_WINDIR");
    return with_backslash(v && *v ? v : "C:\\WINDOWS");
}

void set_string_object(ScriptWord object, const std::string& text)
{
    auto* s = object_as<StringObject>(object);
    char* buf = string_reserve(s, text.size() + 1);
    std::memcpy(buf, text.c_str(), text.size() + 1);
    s->value = text_word(buf);
}

// ---- Natives ----

namespace {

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
    return !host.empty() && chdir(host.c_str()) == 0;
}

ScriptWord n_get_dir(NativeFrame& f) { return put_folder(f, current_folder()); }
ScriptWord n_get_win_dir(NativeFrame& f) { return put_folder(f, windows_folder()); }

ScriptWord n_exists(NativeFrame& f)
{
    if (f.count != 1)
        return 0;
    std::string host = plat::hostpath(native_text(f, 0));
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
    std::string host = plat::hostpath(native_text(f, 0));
    struct stat st;
    if (host.empty() || lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return 0;
    return unlink(host.c_str()) == 0;
}

ScriptWord n_copy_file(NativeFrame& f)
{
    if (f.count != 3)
        return 0;
    std::string from = plat::hostpath(native_text(f, 0)), to = plat::hostpath(native_text(f, 1));
    std::string data;
    mode_t mode = 0644;
    if (from.empty() || to.empty() || is_folder(to) || !read_all(from, data, &mode))
        return 0;
    return write_replacing(to, data, mode, script_number(f.args[2]) != 0);
}

ScriptWord n_find_file(NativeFrame& f)
{
    std::string result;
    if (f.count != 3 || !search_file(native_text(f, 0), native_text(f, 1), result))
        return 0;
    set_string_object(f.args[2], result);
    return 1;
}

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

ScriptWord n_sound(NativeFrame& f)
{
    if (f.count == 1 || f.count == 2)
        play_sound(native_text(f, 0), f.count == 2 && script_number(f.args[1]) != 0);
    return 0;
}

} // namespace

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
