// Uninstall hook.
#include "uninstall/vzuninst.h"

#include "platform/cmdline.h"
#include "platform/hostfs.h"
#include "platform/path.h"

#include <cctype>
#include <cstdio>
#include <vector>

// Finds the installation folder in the process's command line, maps it to a host path and deletes
// what the list file there names. Each line is split off, classified as a file or a folder, and
// resolved component by component below the base before anything is removed. A line that fails a
// check is passed over and the next one is still handled.
#define UNINST_EXPORT __attribute__((visibility("default")))

static const char kListFile[] = "vzuninst.dat";
static const size_t kMaxLine = 254;

bool UNINST_basefolder(const std::string& cmd, std::string& base)
{
    size_t colon = cmd.rfind(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha((unsigned char)cmd[colon - 1]))
        return false;
    size_t slash = cmd.rfind('\\');
    if (slash == std::string::npos || slash < colon)
        return false;
    base = cmd.substr(colon - 1, slash - colon + 2);
    return true;
}

// Splits a relative name into components; false for names that are not
// plainly below the base folder.
static bool safecomponents(const std::string& name, std::vector<std::string>& comps)
{
    comps.clear();
    if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos)
        return false;
    std::string cur;
    // Runs one step past the end with a made-up separator, so the last component passes the same
    // checks. Empty and "." parts are dropped: a\.\b//c gives a, b, c.
    for (size_t i = 0; i <= name.size(); ++i) {
        char c = i < name.size() ? name[i] : '\\';
        if (c != '\\' && c != '/') {
            cur += c;
            continue;
        }
        if (cur == "..")
            return false;
        if (!cur.empty() && cur != ".")
            comps.push_back(cur);
        cur.clear();
    }
    return !comps.empty();
}

// On a skipped line the name stays empty. The first " /D" marks a folder and cuts the rest of the
// line, so DATA\SAVE /D gives the folder DATA\SAVE.
UninstEntryKind UNINST_parseline(const std::string& line, std::string& name)
{
    name.clear();
    if (line.size() > kMaxLine || line.find('\0') != std::string::npos)
        return UNINST_SKIP;
    size_t d = line.find(" /D");
    UninstEntryKind kind = UNINST_FILE;
    std::string n = line;
    if (d != std::string::npos) {
        kind = UNINST_FOLDER;
        n = line.substr(0, d);
    }
    std::vector<std::string> comps;
    if (!safecomponents(n, comps))
        return UNINST_SKIP;
    name = n;
    return kind;
}

// Resolves a checked relative name below 'base'.  Refuses a path whose
// folders below the base are symbolic links: the hook never follows one.
static bool resolve(const std::string& base, const std::string& name, std::string& out)
{
    std::vector<std::string> comps;
    if (!safecomponents(name, comps))
        return false;
    std::string cur = base;
    // Each component is added to the already mapped path of its parent, so the link test sees the
    // real host folder at each level. The last component is exempt: it may be a link, which the
    // callers remove as such.
    for (size_t i = 0; i < comps.size(); ++i) {
        std::string mapped;
        plat::mappath(cur + comps[i], mapped);
        if (mapped.empty())
            return false;
        if (i + 1 < comps.size() && plat::host_kind(mapped, false) == plat::HOST_LINK)
            return false;
        cur = mapped + (i + 1 < comps.size() ? "/" : "");
    }
    out = cur;
    return true;
}

// Deletes one file; folders are left alone, links are removed as links.
static void deletefile(const std::string& path)
{
    plat::host_remove(path);
}

// Works depth first. A link is removed itself and its target is not entered; a path that is
// neither link nor folder is left alone.
static void deletetree(const std::string& path)
{
    plat::HostKind k = plat::host_kind(path, false);
    if (k == plat::HOST_LINK) {
        plat::host_remove(path);
        return;
    }
    if (k != plat::HOST_FOLDER)
        return;
    std::vector<plat::HostEntry> entries;
    if (plat::host_list(path, entries)) {
        for (const plat::HostEntry& e : entries) {
            std::string child = path + "/" + e.name;
            if (e.kind == plat::HOST_FOLDER)
                deletetree(child);
            else
                plat::host_remove(child);
        }
    }
    // Comes last, once the contents have been deleted.
    plat::host_removefolder(path);
}

static void deletepattern(const std::string& base, const std::string& name)
{
    std::string path;
    if (!resolve(base, name, path))
        return;
    size_t slash = path.rfind('/');
    // The folder comes from the resolved host path, the pattern from the name as listed.
    // SOUND\*.DAT thus matches *.DAT against the entries of the mapped SOUND folder only, not its
    // subfolders.
    std::string folder = path.substr(0, slash + 1);
    std::string pattern = name.substr(name.find_last_of("\\/") == std::string::npos ? 0 : name.find_last_of("\\/") + 1);
    if (pattern.find_first_of("*?") == std::string::npos) {
        deletefile(path);
        return;
    }
    std::vector<plat::HostEntry> entries;
    if (!plat::host_list(folder, entries))
        return;
    for (const plat::HostEntry& e : entries)
        if (plat::wildmatch(pattern.c_str(), e.name.c_str()))
            deletefile(folder + e.name);
}

std::vector<std::string> UNINST_splitlines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        size_t end = nl == std::string::npos ? text.size() : nl;
        // A CR is cut only when an LF follows: "a\r\nb\r" gives "a" and "b\r". The end > start
        // test keeps an empty line from looking at the character before it.
        size_t cut = (nl != std::string::npos && end > start && text[end - 1] == '\r') ? end - 1 : end;
        lines.push_back(text.substr(start, cut - start));
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return lines;
}

void UNINST_run(const std::string& hostbase)
{
    std::string listpath;
    plat::mappath(hostbase + kListFile, listpath);
    FILE* f = fopen(listpath.c_str(), "rb");
    if (!f)
        return;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    fclose(f);

    // The list is read whole and closed before the first deletion, so an entry may name the list
    // file itself.
    for (const std::string& line : UNINST_splitlines(text)) {
        std::string name;
        switch (UNINST_parseline(line, name)) {
        case UNINST_FOLDER: {
            std::string path;
            if (resolve(hostbase, name, path))
                deletetree(path);
            break;
        }
        case UNINST_FILE:
            deletepattern(hostbase, name);
            break;
        default:
            break;
        }
    }
}

// Returns 0 on every path, so the caller cannot tell a failure from a completed run.
extern "C" UNINST_EXPORT int32_t UninstInitialize(void)
{
    std::string base;
    if (!UNINST_basefolder(plat::commandline(), base))
        return 0;
    std::string host;
    plat::PathStatus st = plat::mappath(base, host);
    if (st != plat::PATH_OK)
        return 0;
    // UNINST_run and resolve append names directly to the base, so it must end in a slash.
    if (host.back() != '/')
        host += '/';
    UNINST_run(host);
    return 0;
}

// Nothing is left to undo, since UninstInitialize does all its work before it returns.
extern "C" UNINST_EXPORT int32_t UninstUnInitialize(void)
{
    return 0;
}
