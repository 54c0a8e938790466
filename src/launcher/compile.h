// Compiling a launcher script's text into one program, with the compile log.
#pragma once
#include <cstddef>
#include <string>

#include "launcher/vm.h"

// The program of the whole script, or null when any error was found.  The
// program and everything it points to live until vocab_reset.  Objects and
// constants the script declares stay in the vocabulary either way.
const ScriptProgram* compile_script(const char* text, std::size_t size);

// The compile log of the latest compilation, and its error count.
const std::string& compile_log();
int compile_error_count();

// Appends 'Error:"msg", line N:"line text", near "token".' / a warning line.
void log_error(const char* message);
void log_warning(const char* message);

// Shows the log in a box captioned "Parser Errors and Warnings".
void show_log();
