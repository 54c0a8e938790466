// The process's command line as one text, the way Windows hands it over.
#pragma once
#include <string>
#include <vector>

namespace plat {

// The whole command line: the program name and its arguments joined by
// blanks, each quoted where it holds a blank, a tab or a quote.
std::string commandline();

// Replaces what commandline() answers (tests, and hosts that forward one).
void setcommandline(const std::string& text);
void resetcommandline();

// Joins arguments into one command line (the inverse of splitcommandline).
std::string joincommandline(const std::vector<std::string>& args);

// Splits a command line into arguments by the Windows rules: blanks and
// tabs separate, quotes group, 2n backslashes before a quote give n and
// open or close the quote, 2n+1 give n and a literal quote.
std::vector<std::string> splitcommandline(const std::string& text);

} // namespace plat
