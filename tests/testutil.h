// Small helpers shared by the test programs: temporary folders, files and
// environment variables that undo themselves.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

namespace testutil {

// The folder for temporary files: $TMPDIR, else /tmp.
inline std::string tempfolder()
{
    const char* t = getenv("TMPDIR");
    return t && *t ? t : "/tmp";
}

// Folders a TempDir of this process made and has not removed yet.  A death
// test's child ends inside its statement, past every tear-down and
// destructor of its test, so what its own TempDirs made goes at its exit;
// never what its parent made (a forked child shares those).
struct TempDirs {
    std::mutex lock;
    std::map<std::string, pid_t> live;
    // Never destroyed: a static TempDir may outlive every other static.
    static TempDirs& all()
    {
        static TempDirs* dirs = [] {
            atexit(removeleft);
            return new TempDirs;
        }();
        return *dirs;
    }
    static void removeleft()
    {
        TempDirs& d = all();
        std::lock_guard<std::mutex> l(d.lock);
        for (const auto& [path, pid] : d.live)
            if (pid == getpid()) {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);
            }
    }
    void add(const std::string& path)
    {
        std::lock_guard<std::mutex> l(lock);
        live[path] = getpid();
    }
    void drop(const std::string& path)
    {
        std::lock_guard<std::mutex> l(lock);
        live.erase(path);
    }
};

struct TempDir {
    std::string path;   // ends without '/'
    pid_t maker = getpid();
    TempDir()
    {
        std::string name = tempfolder() + "/kesto-test-XXXXXX";
        // A full disk or an unwritable folder must fail the test by name,
        // not crash it on a null path.
        if (!mkdtemp(name.data()))
            throw std::runtime_error("cannot make a folder in " + tempfolder() + ": " + std::strerror(errno));
        path = name;
        TempDirs::all().add(path);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir()
    {
        // A forked child leaves its parent's folder to the parent.
        if (getpid() != maker)
            return;
        TempDirs::all().drop(path);
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& rel) const { return path + "/" + rel; }
};

inline void writefile(const std::string& path, const std::string& data)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream f(path, std::ios::binary);
    f << data;
}

inline std::string readfile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

struct ScopedEnv {
    std::string name, old;
    bool had;
    ScopedEnv(const std::string& n, const char* value) : name(n)
    {
        const char* o = getenv(n.c_str());
        had = o != nullptr;
        if (had)
            old = o;
        if (value)
            setenv(n.c_str(), value, 1);
        else
            unsetenv(n.c_str());
    }
    ~ScopedEnv()
    {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

// The folder of the programs a whole-run test starts (Kesto, matchsim, ...):
// the release build's when ctest runs it as one (kesto_tests' RELEASE sets
// KESTO_TEST_PROGRAMS), else this build's own.
inline std::string programs()
{
    const char* p = getenv("KESTO_TEST_PROGRAMS");
    return p && *p ? p : KESTO_BIN_DIR;
}

// Under ThreadSanitizer the game runs many times slower than in the other
// builds: a run of the program gets this many times longer before it is
// given up.
#if defined(__SANITIZE_THREAD__)
#define TESTUTIL_THREADSANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TESTUTIL_THREADSANITIZER 1
#endif
#endif
#ifdef TESTUTIL_THREADSANITIZER
constexpr bool THREADSANITIZER = true;
#else
constexpr bool THREADSANITIZER = false;
#endif
constexpr int SLOWDOWN = THREADSANITIZER ? 4 : 1;

} // namespace testutil
