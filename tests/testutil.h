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
#include <stdexcept>
#include <string>

namespace testutil {

struct TempDir {
    std::string path;   // ends without '/'
    TempDir()
    {
        char buf[] = "/tmp/kesto-test-XXXXXX";
        // A full disk or an unwritable /tmp must fail the test by name, not
        // crash it on a null path.
        if (!mkdtemp(buf))
            throw std::runtime_error(std::string("cannot make a folder in /tmp: ") + std::strerror(errno));
        path = buf;
    }
    ~TempDir()
    {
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
