#include "launcher/compile.h"

#include <cstdio>

#include "launcher/codegen.h"
#include "platform/msgbox.h"

namespace {

std::string g_log;
int g_errors = 0;
const Scanner* g_scanner = nullptr;   // the compilation in progress, for messages

} // namespace

const ScriptProgram* compile_script(const char* text, std::size_t size)
{
    Compiler c;
    scan_start(c.scan, text, size);
    g_log.clear();
    g_scanner = &c.scan;
    int rc = script_parse(c);
    g_errors = c.errors;
    g_scanner = nullptr;
    return rc == 0 && c.errors == 0 ? c.result : nullptr;
}

const std::string& compile_log() { return g_log; }
int compile_error_count() { return g_errors; }

void log_error(const char* message)
{
    int line = g_scanner ? g_scanner->line + 1 : 0;
    const char* kept = g_scanner ? g_scanner->line_text.c_str() : "";
    const char* near = g_scanner ? g_scanner->token_text.c_str() : "";
    // Whole messages, however long the kept line is.
    int n = std::snprintf(nullptr, 0, "Error:\"%s\", line %d:\"%s\", near \"%s\".\n", message, line, kept, near);
    std::string m(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(m.data(), m.size(), "Error:\"%s\", line %d:\"%s\", near \"%s\".\n", message, line, kept, near);
    m.resize(static_cast<size_t>(n));
    g_log += m;
}

void log_warning(const char* message)
{
    char buf[200];
    int line = g_scanner ? g_scanner->line + 1 : 0;
    std::snprintf(buf, sizeof buf, "Warning:\"%.160s\", line %d\n", message, line);
    g_log += buf;
}

void show_log()
{
    plat::messagebox(g_log, "Parser Errors and Warnings",
                     plat::MB_OK | plat::MB_ICONASTERISK | plat::MB_TASKMODAL);
}
