#include "launcher/compile.h"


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
    // The scanner belongs to the local Compiler, so the pointer must be dropped before returning.
    g_scanner = nullptr;
    return rc == 0 && c.errors == 0 ? c.result : nullptr;
}

const std::string& compile_log() { return g_log; }
int compile_error_count() { return g_errors; }

// Messages are kept whole, however long the kept line text is.
void log_error(const char* message)
{
    // The scanner counts lines from 0, messages from 1.
    std::string line = std::to_string(g_scanner ? g_scanner->line + 1 : 0);
    std::string kept = g_scanner ? g_scanner->line_text : std::string();
    std::string near = g_scanner ? g_scanner->token_text : std::string();
    g_log += "Error:\"" + std::string(message) + "\", line " + line + ":\"" + kept + "\", near \"" + near + "\".\n";
}

void log_warning(const char* message)
{
    std::string line = std::to_string(g_scanner ? g_scanner->line + 1 : 0);
    g_log += "Warning:\"" + std::string(message) + "\", line " + line + "\n";
}

void show_log()
{
    plat::messagebox(g_log, "Parser Errors and Warnings",
                     plat::MB_OK | plat::MB_ICONASTERISK | plat::MB_TASKMODAL);
}
