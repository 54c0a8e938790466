// Running a compiled script and reading its objects back, shared by the
// launcher fixtures.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "launcher/compile.h"
#include "launcher/object.h"

struct ScriptRun {
    // Compiles and runs; false when it does not compile or stops badly.
    static bool run(const std::string& text)
    {
        const ScriptProgram* p = compile_script(text.data(), text.size());
        EXPECT_NE(p, nullptr) << compile_log();
        return p && run_script(p) == SCRIPT_OK;
    }
    static ScriptWord object(const char* name) { return find_object(name)->address; }
    static std::string text(const char* name)
    {
        return script_text(object_as<StringObject>(object(name))->value);
    }
    static std::int32_t number(const char* name)
    {
        return script_number(object_as<NumberObject>(object(name))->value);
    }
};
