// Windows-style path names on a POSIX file system.
//
// The game and its tools name files the Windows way ("dataingame\CAMERA.SCR",
// "C:\Games\Prod\uninst.log").  Here '\' becomes '/', every component is
// matched without regard to case (an exact match first), and a drive "X:"
// is the folder named by the environment variable KESTO_DRIVE_X.
#pragma once
#include <cstddef>
#include <string>

namespace plat {

enum PathStatus {
    PATH_OK = 0,          // every component exists
    PATH_PARTIAL = 1,     // a prefix exists; the rest is kept as written
    PATH_NODRIVE = 2,     // the drive letter is not mapped
    PATH_BADNAME = 3,     // empty name or an embedded NUL
};

// Maps a Windows-style name to a host path.  Components that exist are
// resolved case-insensitively; the first missing one and all after it are
// kept as written (so a file can be created under its own name).
PathStatus mappath(const std::string& winpath, std::string& out);

// Convenience: the mapped path, or "" when the drive is not mapped.
std::string hostpath(const std::string& winpath);

// The folder of drive letter 'letter' ("" when unmapped).
std::string drivefolder(char letter);

// True when 'winpath' starts with a drive letter and a colon.
bool hasdrive(const std::string& winpath);

// Case-insensitive Windows wildcard match of one name ('*' and '?').
bool wildmatch(const char* pattern, const char* name);

// Names compared without regard to ASCII case, as Windows compares them:
// < 0, 0 or > 0; casencmp looks at no more than n characters.
int casecmp(const char* a, const char* b);
int casencmp(const char* a, const char* b, size_t n);

// The folder the running program was loaded from, with a final '/'.
std::string programdir();
// The running program's file name ("Kesto", "vantrel").
std::string programname();
// A setting's value with each "%p" replaced by programname(), so that one
// setting a launcher passes on to the programs it starts names a file of
// each ("KESTO_INPUT=input/%p.txt": input/vantrel.txt, input/Kesto.txt).
std::string perprogram(const std::string& value);

} // namespace plat
