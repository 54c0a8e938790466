// Command line as one text.
#include "platform/cmdline.h"

#include <fstream>
#include <iterator>
#include <mutex>

namespace plat {

// Builds one command line text from separate arguments and takes such a text apart again.
// commandline answers with the text given to setcommandline, or else rebuilds one from
// /proc/self/cmdline through joincommandline, which has quoteone protect each argument so that
// splitcommandline can recover it. g_lock guards the replacement text and its flag.
static std::mutex g_lock;
// A flag of its own lets an empty text count as a replacement.
static bool g_override;
static std::string g_text;

static std::string quoteone(const std::string& a)
{
    // An empty argument has to be quoted, or it would vanish between two blanks.
    if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos)
        return a;
    std::string q = "\"";
    size_t slashes = 0;
    for (char c : a) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        // Backslashes need doubling only before a quote: two of them become five and then the
        // quote, which splits back into two and a literal quote.
        if (c == '"')
            q.append(slashes * 2 + 1, '\\');
        else
            q.append(slashes, '\\');
        slashes = 0;
        q += c;
    }
    // The closing quote comes next, so one trailing backslash becomes two and cannot turn that
    // quote into a literal one.
    q.append(slashes * 2, '\\');
    q += '"';
    return q;
}

std::string joincommandline(const std::vector<std::string>& args)
{
    std::string s;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i)
            s += ' ';
        s += quoteone(args[i]);
    }
    return s;
}

std::string commandline()
{
    {
        std::lock_guard<std::mutex> l(g_lock);
        if (g_override)
            return g_text;
    }
    std::ifstream f("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::string cur;
    for (char c : raw) {
        // Each argument ends in a zero byte, so an empty one is kept as an empty string.
        if (c == 0) {
            args.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        args.push_back(cur);
    return joincommandline(args);
}

void setcommandline(const std::string& text)
{
    std::lock_guard<std::mutex> l(g_lock);
    g_override = true;
    g_text = text;
}

void resetcommandline()
{
    std::lock_guard<std::mutex> l(g_lock);
    g_override = false;
    g_text.clear();
}

std::vector<std::string> splitcommandline(const std::string& text)
{
    std::vector<std::string> out;
    size_t i = 0, n = text.size();
    for (;;) {
        while (i < n && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (i >= n)
            break;
        std::string arg;
        bool inquote = false;
        while (i < n) {
            char c = text[i];
            if (!inquote && (c == ' ' || c == '\t'))
                break;
            if (c == '\\') {
                size_t slashes = 0;
                while (i < n && text[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && text[i] == '"') {
                    // Three backslashes before a quote give one and a literal quote; two give one
                    // and leave the quote for the next pass, which opens or closes a run.
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(slashes, '\\');
                }
                continue;
            }
            if (c == '"') {
                // "" inside a quoted run is a literal quote.
                if (inquote && i + 1 < n && text[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                inquote = !inquote;
                ++i;
                continue;
            }
            arg += c;
            ++i;
        }
        out.push_back(arg);
    }
    return out;
}

} // namespace plat
