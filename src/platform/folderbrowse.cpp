// Headless folder browser.
#include "platform/folderbrowse.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace plat {

namespace {
// Answers folder prompts without a window, from queued replies first and then from
// KESTO_SELECT_DIR. Each prompt's title is recorded for folderbrowse_history. This lock guards
// both containers, so prompts and scripting may come from different threads.
std::mutex g_lock;
std::deque<std::optional<std::string>> g_answers;
std::vector<std::string> g_asked;
} // namespace

bool browseforfolder(const std::string& title, std::string& folder)
{
    std::optional<std::string> answer;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_asked.push_back(title);
        if (!g_answers.empty()) {
            // A queued nullopt is used up as a cancel and does not fall back to the environment.
            answer = g_answers.front();
            g_answers.pop_front();
        } else if (const char* v = std::getenv("KESTO_SELECT_DIR"); v && *v) {
            answer = v;
        }
    }
    std::fprintf(stderr, "[Browse for Folder] %s -> %s\n", title.c_str(),
                 answer ? answer->c_str() : "(cancelled)");
    // An empty reply counts as a cancel too, and folder keeps its old value.
    if (!answer || answer->empty())
        return false;
    folder = *answer;
    return true;
}

void folderbrowse_script(const std::vector<std::optional<std::string>>& answers)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_answers.assign(answers.begin(), answers.end());
}

std::vector<std::string> folderbrowse_history()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return g_asked;
}

void folderbrowse_reset()
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_answers.clear();
    g_asked.clear();
}

} // namespace plat
