// File calls on POSIX for the game library's file layer.
#include "platform/file.h"

#include "platform/path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <vector>

namespace plat {

// Resolves Windows-style names to host paths and runs POSIX file, mapping, folder and search calls
// on them. The descriptor from hcreate feeds the read, write, seek and size calls until hclose.
// Failures are recorded in this per-thread code, mostly by seterrno right after the system call;
// success leaves it alone, so it tells something only after a call has failed. findfirst takes a
// sorted snapshot of a folder that findnext steps through and findclose frees.
static thread_local int lasterr = 0;

int lasterror()
{
    return lasterr;
}

void setlasterror(int code)
{
    lasterr = code;
}

// A missing folder in the middle of a path also arrives as ENOENT and so reads as
// FERR_FILE_NOT_FOUND; ENOTDIR means a component exists but is not a folder.
int errorfromerrno(int e)
{
    switch (e) {
    case 0: return FERR_NONE;
    case ENOENT: return FERR_FILE_NOT_FOUND;
    case ENOTDIR: return FERR_PATH_NOT_FOUND;
    case EMFILE: case ENFILE: return FERR_TOO_MANY_OPEN;
    case EACCES: case EPERM: case EISDIR: return FERR_ACCESS_DENIED;
    case EBADF: return FERR_INVALID_HANDLE;
    case ENOMEM: return FERR_NOT_ENOUGH_MEMORY;
    case ENODEV: case ENXIO: return FERR_INVALID_DRIVE;
    case EROFS: return FERR_WRITE_PROTECT;
    case ETXTBSY: return FERR_SHARING;
    case EEXIST: return FERR_FILE_EXISTS;
    case EINVAL: case ESPIPE: case EOVERFLOW: case EFBIG: return FERR_INVALID_PARAMETER;
    case ENOSPC: case EDQUOT: return FERR_DISK_FULL;
    case ENAMETOOLONG: case ELOOP: return FERR_INVALID_NAME;
    case ENOTEMPTY: return FERR_DIR_NOT_EMPTY;
    case EBUSY: return FERR_BUSY;
    case EAGAIN: return FERR_IO_PENDING;
    default: return FERR_GEN_FAILURE;
    }
}

// Must run before any other call that can change errno.
static void seterrno()
{
    lasterr = errorfromerrno(errno);
}

// The host path of a name, or "" with the last error set.
static std::string mapname(const std::string& winname)
{
    std::string host;
    // PATH_PARTIAL still yields a host path, so the system call that follows decides whether the
    // name will do. setcurdir, storedname and findfirst are stricter and accept only PATH_OK.
    switch (mappath(winname, host)) {
    case PATH_OK:
    case PATH_PARTIAL:
        return host;
    case PATH_NODRIVE:
        lasterr = FERR_PATH_NOT_FOUND;
        return "";
    default:
        lasterr = FERR_INVALID_NAME;
        return "";
    }
}

int hcreate(const std::string& winname, bool read, bool write, int disposition)
{
    std::string host = mapname(winname);
    if (host.empty())
        return -1;
    int mode = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    switch (disposition) {
    case DISP_CREATE_NEW: mode |= O_CREAT | O_EXCL; break;
    case DISP_CREATE_ALWAYS: mode |= O_CREAT | O_TRUNC; break;
    case DISP_OPEN_ALWAYS: mode |= O_CREAT; break;
    case DISP_TRUNCATE_EXISTING: mode |= O_TRUNC; break;
    case DISP_OPEN_EXISTING: break;
    default: lasterr = FERR_INVALID_PARAMETER; return -1;
    }
    // POSIX leaves O_TRUNC on a read-only open undefined, so the emptying dispositions are refused
    // without write access, before the file is touched.
    if ((mode & O_TRUNC) && !write) {
        lasterr = FERR_INVALID_PARAMETER;
        return -1;
    }
    int fd;
    do
        fd = ::open(host.c_str(), mode | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        seterrno();
        return -1;
    }
    // A folder is not a file here.
    struct stat st;
    // A read-only open succeeds on a folder, so the kind is checked on the descriptor itself. The
    // code set below is fixed, so the close before it cannot disturb it.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        lasterr = FERR_ACCESS_DENIED;
        return -1;
    }
    return fd;
}

// Loops until count bytes are in or the file ends: asking 100 bytes of a 60-byte file returns 60.
// An error after some bytes still returns -1, with the file position already moved.
int64_t hread(int fd, void* buf, uint64_t count)
{
    uint64_t done = 0;
    while (done < count) {
        // The result of read is signed, so one request is held to SSIZE_MAX and the loop fetches
        // the rest.
        size_t ask = count - done > (uint64_t)SSIZE_MAX ? (size_t)SSIZE_MAX : (size_t)(count - done);
        ssize_t n = ::read(fd, static_cast<char*>(buf) + done, ask);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            seterrno();
            return -1;
        }
        if (n == 0)
            break;
        done += (uint64_t)n;
    }
    return (int64_t)done;
}

int64_t hwrite(int fd, const void* buf, uint64_t count)
{
    uint64_t done = 0;
    while (done < count) {
        size_t ask = count - done > (uint64_t)SSIZE_MAX ? (size_t)SSIZE_MAX : (size_t)(count - done);
        ssize_t n = ::write(fd, static_cast<const char*>(buf) + done, ask);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so one is supplied; otherwise seterrno would
            // translate a stale value.
            if (n == 0)
                errno = ENOSPC;
            seterrno();
            return -1;
        }
        done += (uint64_t)n;
    }
    return (int64_t)done;
}

int64_t hseek(int fd, int64_t pos)
{
    off_t r = ::lseek(fd, (off_t)pos, SEEK_SET);
    if (r < 0)
        seterrno();
    return (int64_t)r;
}

int64_t htell(int fd)
{
    off_t r = ::lseek(fd, 0, SEEK_CUR);
    if (r < 0)
        seterrno();
    return (int64_t)r;
}

int64_t hsize(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0) {
        seterrno();
        return -1;
    }
    return (int64_t)st.st_size;
}

bool hsetend(int fd)
{
    off_t pos = ::lseek(fd, 0, SEEK_CUR);
    // ftruncate works both ways: a position past the end grows the file with zero bytes. The
    // position itself does not move.
    if (pos < 0 || ::ftruncate(fd, pos) != 0) {
        seterrno();
        return false;
    }
    return true;
}

bool hclose(int fd)
{
    // Not retried on failure: Linux releases the descriptor even when close reports an error, and
    // its number may already belong to another thread's file.
    if (::close(fd) != 0) {
        seterrno();
        return false;
    }
    return true;
}

void* hmap(int fd, uint64_t size, bool writable)
{
    // Checked ahead of mmap, whose EINVAL for a zero size would come out as FERR_INVALID_PARAMETER
    // instead.
    if (size == 0 || size > (uint64_t)SIZE_MAX) {
        lasterr = FERR_FILE_INVALID;
        return nullptr;
    }
    // MAP_SHARED carries writes through to the file. The mapping outlives hclose and lasts until
    // hunmap gets the same address and size.
    void* p = ::mmap(nullptr, (size_t)size, PROT_READ | (writable ? PROT_WRITE : 0), MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        seterrno();
        return nullptr;
    }
    return p;
}

void hunmap(void* adr, uint64_t size)
{
    if (adr)
        ::munmap(adr, (size_t)size);
}

bool hdelete(const std::string& winname)
{
    std::string host = mapname(winname);
    if (host.empty())
        return false;
    struct stat st;
    // lstat does not follow links, so a link to a folder is removed as a link while a real folder
    // is refused.
    if (lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        lasterr = FERR_ACCESS_DENIED;
        return false;
    }
    if (::unlink(host.c_str()) != 0) {
        seterrno();
        return false;
    }
    return true;
}

bool hrename(const std::string& from, const std::string& to)
{
    std::string a = mapname(from), b = mapname(to);
    if (a.empty() || b.empty())
        return false;
    // The new copy reaches the disk before it replaces the old one.
    int fd = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
    // A source that cannot be opened only skips the flush; rename then decides and supplies the
    // error.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    if (::rename(a.c_str(), b.c_str()) != 0) {
        seterrno();
        return false;
    }
    return true;
}

static bool issep(char c)
{
    return c == '\\' || c == '/';
}

// Folds "." and ".." of 'rest' below 'root' (which ends in its separator).
static std::string foldpath(const std::string& root, const std::string& rest, char sep)
{
    std::vector<std::string> comps;
    std::string cur;
    auto take = [&] {
        if (cur == "..") {
            if (!comps.empty())
                comps.pop_back();
        } else if (!cur.empty() && cur != ".") {
            comps.push_back(cur);
        }
        cur.clear();
    };
    for (char c : rest) {
        if (issep(c))
            take();
        else
            cur += c;
    }
    // The last component has no separator behind it, so it is taken here.
    take();
    std::string out = root;
    for (size_t i = 0; i < comps.size(); ++i)
        out += (i ? std::string(1, sep) : std::string()) + comps[i];
    if (!rest.empty() && issep(rest.back()) && !comps.empty())
        out += sep;
    return out;
}

std::string getcurdir()
{
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf))
        return "";
    std::string cwd = buf;
    for (char l = 'A'; l <= 'Z'; ++l) {
        std::string folder = drivefolder(l);   // ends with '/'
        if (folder.empty())
            continue;
        // getcwd gives no trailing slash, so the drive's own folder is compared without one. A
        // drive on / keeps its slash, as bare would otherwise be empty.
        std::string bare = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
        if (cwd == bare || cwd.compare(0, folder.size(), folder) == 0) {
            std::string rest = cwd == bare ? "" : cwd.substr(folder.size());
            return foldpath(std::string(1, l) + ":\\", rest, '\\');
        }
    }
    return cwd;
}

bool fullpath(const std::string& name, std::string& out)
{
    out.clear();
    if (name.empty())
        return false;
    if (hasdrive(name)) {
        std::string root = std::string(1, (char)std::toupper((unsigned char)name[0])) + ":\\";
        // A name without a separator after the colon hangs below the drive's root: d:maps becomes
        // d:\maps. The next line keeps the letter in the caller's case.
        out = foldpath(root, name.substr(2), '\\');
        out[0] = name[0];
        return true;
    }
    if (name.size() >= 2 && issep(name[0]) && issep(name[1])) {
        // \\server\share\...: the server and share stay above any "..".
        size_t i = 2;
        std::string root = "\\\\";
        for (int part = 0; part < 2; ++part) {
            size_t j = i;
            while (j < name.size() && !issep(name[j]))
                ++j;
            root += name.substr(i, j - i) + "\\";
            i = j < name.size() ? j + 1 : j;
        }
        out = foldpath(root, i < name.size() ? name.substr(i) : "", '\\');
        return true;
    }
    if (issep(name[0])) {
        out = foldpath("/", name, '/');
        return true;
    }
    std::string cur = getcurdir();
    if (cur.empty())
        return false;
    char sep = hasdrive(cur) ? '\\' : '/';
    if (hasdrive(cur))
        out = foldpath(cur.substr(0, 3), cur.substr(3) + "\\" + name, sep);
    else
        out = foldpath("/", cur + "/" + name, sep);
    return true;
}

bool storedname(const std::string& winname, std::string& out)
{
    std::string host;
    if (mappath(winname, host) != PATH_OK)
        return false;
    // Trailing slashes would leave an empty last component: /data/Maps/ must give Maps. A lone /
    // is kept.
    while (host.size() > 1 && host.back() == '/')
        host.pop_back();
    size_t slash = host.rfind('/');
    out = slash == std::string::npos ? host : host.substr(slash + 1);
    return true;
}

uint32_t logicaldrives()
{
    uint32_t mask = 0;
    for (int n = 0; n < 26; ++n)
        if (!drivefolder((char)('A' + n)).empty())
            mask |= 1u << n;
    return mask;
}

static std::string rootfolder(const std::string& root)
{
    // Only the letter of root counts. The folder must exist at this moment, so a drive that
    // logicaldrives reports can still fail here.
    if (!hasdrive(root))
        return "";
    std::string folder = drivefolder(root[0]);
    struct stat st;
    if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return "";
    return folder;
}

bool drivegeometry(const std::string& root, uint32_t& bytespersector)
{
    bytespersector = 0;
    if (rootfolder(root).empty())
        return false;   // quiet: a failed query is not the caller's error
    bytespersector = 512;
    return true;
}

bool freebytes(const std::string& root, uint64_t& bytes)
{
    bytes = 0;
    std::string folder = rootfolder(root);
    if (folder.empty()) {
        lasterr = FERR_PATH_NOT_FOUND;
        return false;
    }
    struct statvfs vs;
    if (statvfs(folder.c_str(), &vs) != 0) {
        seterrno();
        return false;
    }
    // f_bavail counts blocks of f_frsize bytes open to ordinary users. The 128-bit product cannot
    // overflow, and a larger result is capped at UINT64_MAX.
    unsigned __int128 b = (unsigned __int128)vs.f_bavail * vs.f_frsize;
    bytes = b > UINT64_MAX ? UINT64_MAX : (uint64_t)b;
    return true;
}

bool setcurdir(const std::string& winpath)
{
    std::string host;
    PathStatus st = mappath(winpath, host);
    if (st != PATH_OK) {
        lasterr = st == PATH_PARTIAL ? FERR_PATH_NOT_FOUND : st == PATH_NODRIVE ? FERR_INVALID_DRIVE : FERR_INVALID_NAME;
        return false;
    }
    // The current directory belongs to the whole process, so this moves relative names for every
    // thread.
    if (::chdir(host.c_str()) != 0) {
        seterrno();
        return false;
    }
    return true;
}

namespace {
struct Search {
    std::vector<FindEntry> found;   // matches, sorted without regard to case
    size_t next;
};

// Names compared as the original file system listed them: letters without
// regard to case, then the exact bytes so the order is total.
bool foldedless(const FindEntry& a, const FindEntry& b)
{
    size_t n = std::min(a.name.size(), b.name.size());
    for (size_t i = 0; i < n; ++i) {
        // The cast matters because tolower is undefined for negative char values. Names equal but
        // for case fall through to the byte comparison, which puts README before Readme.
        int x = std::tolower((unsigned char)a.name[i]), y = std::tolower((unsigned char)b.name[i]);
        if (x != y)
            return x < y;
    }
    if (a.name.size() != b.name.size())
        return a.name.size() < b.name.size();
    return a.name < b.name;
}
} // namespace

static bool findmatch(Search* s, FindEntry& out)
{
    // At the end next stays put, so further calls keep failing the same way.
    if (s->next >= s->found.size()) {
        lasterr = FERR_FILE_NOT_FOUND;
        return false;
    }
    out = s->found[s->next++];
    return true;
}

// The whole folder is read at the first call, so every machine lists the
// same names in the same order (readdir's order is the file system's).
void* findfirst(const std::string& winpattern, FindEntry& out)
{
    size_t cut = winpattern.find_last_of("\\/");
    std::string dir = cut == std::string::npos ? "" : winpattern.substr(0, cut + 1);
    std::string pat = cut == std::string::npos ? winpattern : winpattern.substr(cut + 1);
    // A pattern such as D:*.sav has no separator, so it is split after the colon into D: and
    // *.sav.
    if (hasdrive(winpattern) && cut == std::string::npos) {
        dir = winpattern.substr(0, 2);
        pat = winpattern.substr(2);
    }
    if (pat.empty()) {
        lasterr = FERR_FILE_NOT_FOUND;
        return nullptr;
    }
    std::string host;
    if (dir.empty())
        host = "./";
    else if (mappath(dir, host) != PATH_OK) {
        lasterr = FERR_PATH_NOT_FOUND;
        return nullptr;
    }
    if (host.back() != '/')
        host += '/';
    DIR* d = opendir(host.c_str());
    if (!d) {
        seterrno();
        return nullptr;
    }
    auto* s = new Search{{}, 0};
    while (dirent* e = readdir(d)) {
        if (!wildmatch(pat.c_str(), e->d_name))
            continue;
        struct stat st;
        std::string p = host + e->d_name;
        // stat follows links, so size and kind are the target's. An entry whose target is gone, or
        // that vanished since readdir, is left out.
        if (stat(p.c_str(), &st) != 0)
            continue;
        s->found.push_back(FindEntry{e->d_name, (uint64_t)st.st_size, S_ISDIR(st.st_mode)});
    }
    closedir(d);
    std::sort(s->found.begin(), s->found.end(), foldedless);
    // No match is a failure with the code findmatch set, and the empty search is freed here
    // because the caller gets no handle.
    if (!findmatch(s, out)) {
        findclose(s);
        return nullptr;
    }
    return s;
}

bool findnext(void* search, FindEntry& out)
{
    return search && findmatch(static_cast<Search*>(search), out);
}

void findclose(void* search)
{
    // Each handle from findfirst must come here once, also after findnext has failed. Null does
    // nothing.
    delete static_cast<Search*>(search);
}

} // namespace plat
