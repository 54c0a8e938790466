// Files and folders by host path.
#include "platform/hostfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

// Wraps the POSIX file calls as functions that report failure by their return value. host_kind is
// the base: listing, removal and folder creation use it to tell files, folders and links apart.
// Whole-file writes go to a temporary name first and reach the real path only once complete. No
// state is kept here, though relative paths depend on the process's current folder, which
// host_setcurdir changes for all threads.
HostKind kindof(mode_t m)
{
    if (S_ISREG(m))
        return HOST_FILE;
    if (S_ISDIR(m))
        return HOST_FOLDER;
    if (S_ISLNK(m))
        return HOST_LINK;
    return HOST_OTHER;
}

} // namespace

HostKind host_kind(const std::string& path, bool follow)
{
    struct stat st;
    // Any failure counts as missing, including a path that may not be searched, not just one that
    // does not exist.
    if (path.empty() || (follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0)
        return HOST_MISSING;
    return kindof(st.st_mode);
}

bool host_list(const std::string& folder, std::vector<HostEntry>& out)
{
    out.clear();
    // An empty name lists the current folder, and 'base' then stays empty so entries are looked up
    // relative to it.
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d)
        return false;
    std::string base = folder;
    if (!base.empty() && base.back() != '/')
        base += '/';
    while (dirent* e = readdir(d)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
            continue;
        HostKind k = host_kind(base + e->d_name, false);
        // An entry deleted between readdir and the lookup is left out. The order is whatever
        // readdir gives, unsorted.
        if (k != HOST_MISSING)
            out.push_back({e->d_name, k});
    }
    closedir(d);
    return true;
}

bool host_remove(const std::string& path)
{
    // Looked up without following, so a dangling link can still be removed and a link to a folder
    // counts as a link.
    HostKind k = host_kind(path, false);
    return k != HOST_MISSING && k != HOST_FOLDER && unlink(path.c_str()) == 0;
}

bool host_removefolder(const std::string& path)
{
    return !path.empty() && rmdir(path.c_str()) == 0;
}

bool host_makefolder(const std::string& path)
{
    if (path.empty())
        return false;
    if (mkdir(path.c_str(), 0777) == 0)
        return true;
    // A folder already there is success, also through a link; a file of that name is not. Parent
    // folders are not created.
    return errno == EEXIST && host_kind(path, true) == HOST_FOLDER;
}

bool host_readfile(const std::string& path, std::string& data, unsigned* mode)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // Checks the opened descriptor rather than the path, so the file tested is the one read.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && mode)
        *mode = st.st_mode & 07777;
    char buf[65536];
    ssize_t n;
    while (ok && (n = read(fd, buf, sizeof buf)) != 0) {
        ok = n > 0;
        // Bytes are appended, so anything 'data' already held stays in front.
        if (ok)
            data.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return ok;
}

bool host_writefile(const std::string& path, const std::string& data, unsigned mode, bool noreplace)
{
    std::string tmp = path + ".tmpXXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0)
        return false;
    // mkstemp creates the file for its owner only; fchmod sets the exact bits, unaffected by the
    // umask.
    bool ok = fchmod(fd, mode & 07777) == 0;
    for (size_t done = 0; ok && done < data.size();) {
        // write may take only part of the data, so the loop resumes from 'done'.
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        ok = n > 0;
        done += ok ? static_cast<size_t>(n) : 0;
    }
    ok = close(fd) == 0 && ok;
    // link fails when the target name exists, in one step with no gap between test and creation;
    // rename replaces it.
    if (ok)
        ok = noreplace ? link(tmp.c_str(), path.c_str()) == 0 : rename(tmp.c_str(), path.c_str()) == 0;
    // After a link the file has two names and the temporary one must go; after a rename it is
    // already gone.
    if (!ok || noreplace)
        unlink(tmp.c_str());
    return ok;
}

std::string host_curdir()
{
    char buf[4096];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

bool host_setcurdir(const std::string& path)
{
    return !path.empty() && chdir(path.c_str()) == 0;
}

bool systemversion(std::string& name, std::string& release)
{
    utsname u;
    if (uname(&u) != 0)
        return false;
    name = u.sysname;
    release = u.release;
    return true;
}

} // namespace plat
