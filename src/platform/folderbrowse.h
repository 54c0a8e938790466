// The folder browser.  There is no folder dialog here: the answer comes
// from a test script, else from KESTO_SELECT_DIR (a folder, Windows form),
// else the browser is cancelled.  The question goes to standard error.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace plat {

// The chosen folder (as the user would see it, Windows form), or false
// when the browser was cancelled.
bool browseforfolder(const std::string& title, std::string& folder);

// Tests: answers to give in order (nullopt cancels), then back to the
// setting; and the titles asked so far.
void folderbrowse_script(const std::vector<std::optional<std::string>>& answers);
std::vector<std::string> folderbrowse_history();
void folderbrowse_reset();

} // namespace plat
