// Child processes started straight from an argument list: never through a
// shell, so nothing in the arguments can change which program runs.
#pragma once
#include <string>
#include <vector>

namespace plat {

// Starts the program at host path 'program' with 'argv' (argv[0] included)
// and the caller's environment.  Its standard input is the null device, and
// so are its output and error unless 'output' names a host file they are
// appended to (created when missing).  The child's id into 'pid'; false
// (with the reason in 'err') when it could not be started.
bool process_start(const std::string& program, const std::vector<std::string>& argv, int* pid,
                   std::string* err = nullptr, const std::string& output = std::string());

// Waits up to timeout_ms (-1: for ever) for the child to end.  True once it
// has ended, with its exit code (128 + the signal's number when a signal
// ended it); the child is then reaped and its id no longer valid.
bool process_wait(int pid, int timeout_ms, int* exitcode = nullptr);

// Runs the program at host path 'program' to its end with its standard
// output read into 'out' (input and error the null device).  True when it
// ran, with its exit code as process_wait gives it.
bool process_capture(const std::string& program, const std::vector<std::string>& argv,
                     std::vector<unsigned char>* out, int* exitcode = nullptr, std::string* err = nullptr);

// The first runnable file of that name in the folders of PATH, or "".
std::string process_findinpath(const std::string& name);

// The host path a program name resolves to: an existing regular file that
// may be executed, or "" when there is none.
std::string process_findprogram(const std::string& hostpath);

// Sets a variable of this process's environment (children inherit it); an
// empty or null value removes it.
void setenvironment(const char* name, const char* value);

} // namespace plat
