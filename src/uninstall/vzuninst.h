// The uninstall hook: deletes what the installation's list file names.
//
// An outside uninstaller loads the library and calls UninstInitialize, then
// UninstUnInitialize.  The list file "vzuninst.dat" in the installation
// folder holds one entry a line: "NAME" deletes a file or a wildcard group,
// "FOLDER /D" deletes a folder tree.  Every failure is silent.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
int32_t UninstInitialize(void);
int32_t UninstUnInitialize(void);
}

// The installation folder in a command line: from the drive letter before
// the last ':' up to and including the last backslash after it.  False when
// the command line holds no such drive path.
bool UNINST_basefolder(const std::string& cmdline, std::string& base);

enum UninstEntryKind { UNINST_SKIP = 0, UNINST_FILE = 1, UNINST_FOLDER = 2 };

// Classifies one line of the list file (its line end already cut) and
// gives the relative name.  Names that could reach outside the installation
// (absolute, with a drive, with a ".." component) are skipped.
UninstEntryKind UNINST_parseline(const std::string& line, std::string& name);

// Splits the list file into lines: only the line end (LF or CR LF) is cut,
// so a last line without one keeps all its characters.
std::vector<std::string> UNINST_splitlines(const std::string& text);

// Runs the list file found in host folder 'hostbase' (ending in '/').
void UNINST_run(const std::string& hostbase);
