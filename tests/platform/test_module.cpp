/*
 * Loads a small test library through the module calls and checks how Windows-style names map to
 * host ones. module_load turns a library name into a file and reports its path or a reason,
 * module_symbol finds entries by their undecorated names, and module_free ends the handle's use.
 * Failures show as null.
 */
#include "platform/module.h"

#include "testutil.h"

#include <gtest/gtest.h>

namespace {

TEST(Module, UndecoratesWindowsNames)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"_GLIMRA_start@4", "GLIMRA_start"},
        {"_name@0", "name"},
        {"name@12", "name"},
        {"plain", "plain"},
        {"_underscore", "_underscore"},
        {"mail@host", "mail@host"},
        {"trailing@", "trailing@"},
    };
    // The @ goes only when digits follow it, and the leading underscore goes only along with them:
    // _name@0 becomes name, while _underscore and mail@host stay whole.
    for (const Case& c : cases)
        EXPECT_EQ(plat::module_undecorate(c.in), c.out);
}

TEST(Module, BareNamesLoadFromTheProgramFolderUnderTheirWindowsNames)
{
    for (const char* name : {"plat_testmodule", "plat_testmodule.dll", "PLAT_TESTMODULE.DLL", "libplat_testmodule.so"}) {
        std::string loaded, err;
        plat::Module* m = plat::module_load(name, &loaded, &err);
        ASSERT_NE(m, nullptr) << name << ": " << err;
        // The four spellings must reach one file: case is folded, .dll is dropped, and lib and .so
        // are added where lacking.
        EXPECT_EQ(loaded, std::string(KESTO_BIN_DIR) + "/libplat_testmodule.so");
        auto answer = (int (*)(int))plat::module_symbol(m, "_testmodule_answer@4");
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(20), 41);
        EXPECT_EQ(plat::module_symbol(m, "no_such_entry"), nullptr);
        plat::module_free(m);
    }
}

TEST(Module, MissingLibrariesFailWithAReason)
{
    std::string err;
    EXPECT_EQ(plat::module_load("GlimraNoSuchDriver", nullptr, &err), nullptr);
    EXPECT_FALSE(err.empty());
    // The bare-name rule: the current folder is not searched.
    testutil::TempDir t;
    testutil::writefile(t / "stray.so", "not a library");
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(t.path.c_str()), 0);
    EXPECT_EQ(plat::module_load("stray.so"), nullptr);
    EXPECT_EQ(plat::module_load((t / "stray.so").c_str(), nullptr, &err), nullptr);   // not ELF
    EXPECT_FALSE(err.empty());
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(plat::module_symbol(nullptr, "x"), nullptr);
}

} // namespace
