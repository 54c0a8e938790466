// Windows-style path mapping.
#include "platform/path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace plat {

// Turns Windows-style names into host paths and offers the matching name comparisons. mappath
// picks a root from the drive or leading slash, folds the dots in the text, then walks the
// components, asking findcomponent for the real spelling of each until one is missing. Folder
// strings are joined by plain concatenation, so each must end in '/' or be empty for the current
// folder. The program-name helpers rest on the /proc/self/exe link.
static bool exists(const std::string& p)
{
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

// Finds 'name' in folder 'dir' without regard to case; exact match first.
static bool findcomponent(const std::string& dir, const std::string& name, std::string& found)
{
    std::string probe = dir.empty() ? name : dir + name;
    if (exists(probe)) {
        found = name;
        return true;
    }
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return false;
    bool ok = false;
    while (dirent* e = readdir(d)) {
        // With several spellings that differ only in case, the first one the directory listing
        // yields wins.
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            ok = true;
            break;
        }
    }
    closedir(d);
    return ok;
}

std::string drivefolder(char letter)
{
    char var[] = "KESTO_DRIVE_X";
    // Position 12 is the final X of the template, so 'c' reads KESTO_DRIVE_C.
    var[12] = (char)std::toupper((unsigned char)letter);
    const char* v = std::getenv(var);
    if (!v || !*v)
        return "";
    std::string s = v;
    // mappath appends components directly to this string, so the slash must be there.
    if (s.back() != '/')
        s += '/';
    return s;
}

bool hasdrive(const std::string& p)
{
    return p.size() >= 2 && std::isalpha((unsigned char)p[0]) && p[1] == ':';
}

// Both slash kinds separate, and empty parts are dropped, so "a\\\\b" and "a/b" give the same two
// components.
static std::vector<std::string> splitcomponents(const std::string& s)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == '/' || c == '\\') {
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(cur);
    return parts;
}

PathStatus mappath(const std::string& winpath, std::string& out)
{
    out.clear();
    if (winpath.empty() || winpath.find('\0') != std::string::npos)
        return PATH_BADNAME;

    std::string rest = winpath;
    std::string root;          // host prefix the components hang below
    bool rooted = false;       // '..' may not climb above 'root'
    if (hasdrive(winpath)) {
        root = drivefolder(winpath[0]);
        if (root.empty())
            return PATH_NODRIVE;
        rest = winpath.substr(2);
        // What follows the colon hangs below the drive's folder with or without a slash, so "C:x"
        // and "C:\x" map alike.
        rooted = true;
    } else if (winpath[0] == '/' || winpath[0] == '\\') {
        root = "/";
        rooted = true;
    }
    bool trailing = rest.size() && (rest.back() == '/' || rest.back() == '\\');

    // Windows folds "." and ".." by the text before it touches the disk.
    std::vector<std::string> comps;
    for (const std::string& c : splitcomponents(rest)) {
        if (c == ".")
            continue;
        if (c == "..") {
            // Unrooted, "a\..\..\b" becomes "../b": the first ".." removes "a", the second has
            // nothing left to remove and is kept. Below a root the second is dropped, so the fold
            // cannot climb out of a drive's folder.
            if (!comps.empty() && comps.back() != "..")
                comps.pop_back();
            else if (!rooted)
                comps.push_back(c);
            continue;
        }
        comps.push_back(c);
    }

    std::string cur = root;
    bool missing = false;
    for (size_t i = 0; i < comps.size(); ++i) {
        std::string name = comps[i];
        // After the first missing component no folder is searched, as nothing can exist below it.
        // A kept ".." needs no lookup.
        if (!missing && name != "..") {
            std::string found;
            if (findcomponent(cur, name, found))
                name = found;
            else
                missing = true;
        }
        cur += name;
        if (i + 1 < comps.size() || trailing)
            cur += '/';
    }
    // A name such as "." folds to nothing, which stands for the current folder.
    if (cur.empty())
        cur = ".";
    out = cur;
    return missing ? PATH_PARTIAL : PATH_OK;
}

std::string hostpath(const std::string& winpath)
{
    std::string out;
    PathStatus st = mappath(winpath, out);
    return (st == PATH_OK || st == PATH_PARTIAL) ? out : std::string();
}

int casencmp(const char* a, const char* b, size_t n)
{
    for (; n > 0; --n, ++a, ++b) {
        int x = std::tolower((unsigned char)*a), y = std::tolower((unsigned char)*b);
        // Equal characters that are both NUL end the comparison, which is what lets casecmp pass
        // SIZE_MAX as the limit.
        if (x != y || x == 0)
            return x - y;
    }
    return 0;
}

int casecmp(const char* a, const char* b)
{
    return casencmp(a, b, SIZE_MAX);
}

bool wildmatch(const char* pat, const char* name)
{
    // Iterative matcher with one backtrack point for the last '*'.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pat == '*') {
            star = pat++;
            resume = name;
        } else if (*pat == '?' ||
                   std::tolower((unsigned char)*pat) == std::tolower((unsigned char)*name)) {
            ++pat;
            ++name;
        } else if (star) {
            // On a mismatch the last '*' takes one more character and matching resumes after it.
            // For "*ab" against "aab", 'b' fails on the second 'a', so '*' takes the first 'a' and
            // "ab" then matches.
            pat = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pat == '*')
        ++pat;
    // "*.*" also matches names without a dot, as on Windows.
    if (pat[0] == '.' && pat[1] == '*' && pat[2] == 0)
        return true;
    return *pat == 0;
}

namespace {

// The running program's host path ("" when it cannot be read).
std::string programpath()
{
    char buf[4096];
    // readlink adds no terminator; the byte held back leaves room for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return "";
    buf[n] = 0;
    return buf;
}

} // namespace

std::string programdir()
{
    std::string s = programpath();
    size_t slash = s.rfind('/');
    return slash == std::string::npos ? "./" : s.substr(0, slash + 1);
}

std::string programname()
{
    std::string s = programpath();
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole string is returned.
    return s.substr(s.rfind('/') + 1);
}

std::string perprogram(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A '%' not followed by 'p' is copied as it stands, and inserted names are not scanned
        // again.
        if (value[i] == '%' && i + 1 < value.size() && value[i + 1] == 'p') {
            out += programname();
            ++i;
        } else {
            out += value[i];
        }
    }
    return out;
}

} // namespace plat
