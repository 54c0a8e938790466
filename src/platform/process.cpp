// Child processes over posix_spawn.
#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

// Starts child programs with posix_spawn, passing on this process's environment, and collects
// their exit codes. process_start returns at once and leaves the child to be reaped through
// process_wait, while process_capture reads the child's output to its end and reaps it itself.
// Both first check the program with process_findprogram, which process_findinpath also applies to
// each PATH folder.
extern char** environ;

namespace plat {

std::string process_findprogram(const std::string& hostpath)
{
    struct stat st;
    // Directories usually carry execute bits too, so only regular files go on to the permission
    // test.
    if (hostpath.empty() || stat(hostpath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return "";
    bool runnable = (st.st_mode & 0111) && access(hostpath.c_str(), X_OK) == 0;
    return runnable ? hostpath : "";
}

// The argument vector posix_spawn wants: the program's name when argv is
// empty, and the closing null.
static std::vector<char*> spawnargs(const std::string& program, const std::vector<std::string>& argv)
{
    // The pointers refer to the strings in argv and program, so both must outlive the spawn call.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    if (args.empty())
        args.push_back(const_cast<char*>(program.c_str()));
    args.push_back(nullptr);
    return args;
}

static bool failwith(std::string* err, int code)
{
    // The code is a parameter because posix_spawn returns its error instead of setting errno.
    if (err)
        *err = std::strerror(code);
    return false;
}

bool process_start(const std::string& program, const std::vector<std::string>& argv, int* pid,
                   std::string* err, const std::string& output)
{
    auto fail = [err](int code) { return failwith(err, code); };
    if (process_findprogram(program).empty())
        return fail(ENOENT);

    std::vector<char*> args = spawnargs(program, argv);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The actions run in this order in the child: descriptor 0 must be the null device before 1
    // and 2 can be copied from it.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDWR, 0);
    // An output file that cannot be opened leaves the null device.
    int out = output.empty() ? -1 : open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    posix_spawn_file_actions_adddup2(&fa, out >= 0 ? out : 0, 1);
    posix_spawn_file_actions_adddup2(&fa, out >= 0 ? out : 0, 2);
    // The child gets its own process group, as a program in a console of
    // its own would: a break meant for the launcher does not reach it.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);

    pid_t child = 0;
    int rc = posix_spawn(&child, program.c_str(), &fa, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    // The child has its own copies on 1 and 2; this one would only leak.
    if (out >= 0)
        close(out);
    if (rc != 0)
        return fail(rc);
    *pid = static_cast<int>(child);
    return true;
}

bool process_capture(const std::string& program, const std::vector<std::string>& argv,
                     std::vector<unsigned char>* out, int* exitcode, std::string* err)
{
    auto fail = [err](int code) { return failwith(err, code); };
    if (process_findprogram(program).empty())
        return fail(ENOENT);
    int fds[2];
    if (pipe(fds) != 0)
        return fail(errno);

    std::vector<char*> args = spawnargs(program, argv);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&fa, 0, 2);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addclose(&fa, fds[1]);
    pid_t child = 0;
    int rc = posix_spawn(&child, program.c_str(), &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent's write end must be closed before reading, or the pipe would never report its
    // end.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return fail(rc);
    }
    unsigned char buf[16384];
    // Reading to the end comes before waiting: a child blocked on a full pipe could not exit. The
    // bytes are added after whatever 'out' already holds.
    for (;;) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0)
            out->insert(out->end(), buf, buf + n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (exitcode)
        *exitcode = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    return true;
}

std::string process_findinpath(const std::string& name)
{
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t at = 0;
    // The "<=" admits an empty last entry: "/bin:" gives "/bin" and then "", and an empty entry
    // means the current folder.
    while (at <= dirs.size()) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(at, end - at);
        std::string found = process_findprogram((dir.empty() ? "." : dir) + "/" + name);
        if (!found.empty())
            return found;
        at = end + 1;
    }
    return "";
}

static int exitcodeof(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

bool process_wait(int pid, int timeout_ms, int* exitcode)
{
    // Polls rather than blocks so a bounded wait needs no signal handling.
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        int status = 0;
        // Checked before the time limit, so a timeout of 0 still makes one test and reaps a child
        // that has already ended.
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (exitcode)
                *exitcode = exitcodeof(status);
            return true;
        }
        if (r < 0 && errno != EINTR) {
            if (exitcode)
                *exitcode = -1;
            return true;   // not our child, or reaped already
        }
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // The nanosecond part may be negative: from 1.9 s to 2.1 s is 1000 - 800 = 200 ms.
        long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (timeout_ms >= 0 && elapsed >= timeout_ms)
            return false;
        // Naps of 2 ms keep the loop from spinning; a wait may overrun its limit by about one nap.
        timespec nap{0, 2 * 1000 * 1000};
        nanosleep(&nap, nullptr);
    }
}

void setenvironment(const char* name, const char* value)
{
    if (!name || !*name)
        return;
    // An existing value is overwritten. Children started later see the change, since both spawn
    // calls pass environ.
    if (value && *value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

} // namespace plat
