// A readable listing of a compiled program, for tests and for debugging
// scripts.  Script literals it refers to are listed after it as script#N.
#pragma once
#include <string>

#include "launcher/vm.h"

std::string disassemble(const ScriptProgram* program);
