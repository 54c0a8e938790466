// Script objects: records and defaults, and the methods that show no
// window, driven by compiled script text against a temporary folder and a
// temporary registry store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <cstdio>
#include <string>

#include "launcher/compile.h"
#include "launcher/object.h"
#include "launcher/vocab.h"
#include "platform/registry.h"
#include "scriptrun.h"
#include "testutil.h"

namespace {

using testutil::TempDir;

// Runs short scripts through the compiler and the object natives, then reads the objects they
// leave behind. A test calls run() with script text and afterwards looks variables up by name with
// text(), number() and object(). The natives and the vocabulary must be registered before a script
// is compiled, so SetUp does both, and TearDown undoes them to keep one test's objects out of the
// next. Each test works in a temporary folder of its own, which is also the current folder and
// holds the registry store.
class ScriptObjects : public ::testing::Test, protected ScriptRun {
protected:
    TempDir dir;
    // Must stay below dir: members are built in the order they are declared, and this one uses the
    // folder's path.
    testutil::ScopedEnv reg{"KESTO_REGISTRY", (dir.path + "/registry.txt").c_str()};
    std::string old_cwd;

    void SetUp() override
    {
        char buf[4096];
        old_cwd = getcwd(buf, sizeof buf);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        bind_object_natives();
        register_vocabulary();
    }
    void TearDown() override
    {
        vocab_reset();
        objects_free_all();
        set_object_factory(nullptr);
        // Clears the native pointers by hand, so that a later test runs only with what its own
        // SetUp binds.
        for (RoutineEntry* e : vocab_routines())
            e->native = nullptr;
        // Drops the callback that the set_text test installs, even when that test stops early at a
        // failed assertion.
        set_text_control_update(nullptr);
        // Goes back before dir is destroyed, so that the temporary folder is not the current one
        // when it is removed.
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
    }

};

// Fields are read through the offset in the property table, so a wrong offset fails here just as a
// wrong default does.
TEST_F(ScriptObjects, EveryTypeStartsWithItsDefaults)
{
    struct Case {
        int type;
        const char* property;
        std::int32_t number;   // for number properties
    } cases[] = {
        {OT_DIALOG, "timeout", 30}, {OT_DIALOG, "layout", 3}, {OT_DIALOG, "result", 0},
        {OT_DIALOG, "titlebar", 0}, {OT_BUTTON, "visible", 1}, {OT_BUTTON, "border", 1},
        {OT_BUTTON, "cursor", 0}, {OT_TEXT, "visible", 1}, {OT_TEXT, "w", 100},
        {OT_TEXT, "h", 100}, {OT_TEXT, "justify", 1}, {OT_TEXT, "use_tip", 0},
        {OT_MOVIE_PLAYER, "fullscreen", 1}, {OT_MOVIE_PLAYER, "looped", 0},
        {OT_SLIDESHOW, "fullscreen", 1}, {OT_SLIDESHOW, "delay", 10},
        {OT_WINDOW, "x", -1}, {OT_WINDOW, "y", -1}, {OT_WINDOW, "w", 320},
        {OT_WINDOW, "h", 240}, {OT_WINDOW, "fgcolor", WINDOW_TEXT_COLOUR},
        {OT_WINDOW, "bgcolor", WINDOW_FACE_COLOUR}, {OT_NUMBER, "value", 0},
    };
    for (const Case& c : cases) {
        ScriptWord o = create_object(c.type);
        ASSERT_NE(o, 0);
        EXPECT_EQ(object_type(o), c.type);
        const PropertyEntry* p = find_property(c.type, c.property);
        ASSERT_NE(p, nullptr) << c.property;
        EXPECT_EQ(object_word(o, p->offset), c.number) << c.type << "." << c.property;
    }
    // Every text starts empty and every script as the null script.
    for (int type = OT_DIALOG; type <= OT_WINDOW; ++type) {
        // Walks the type numbers from OT_DIALOG to OT_WINDOW, so a new type placed between them is
        // covered without a change here.
        ScriptWord o = create_object(type);
        for (const char* name : {"backdrop", "logo", "caption", "art", "text", "value"}) {
            // Not every type has every name, and find_property then gives null. "value" is in both
            // lists because its kind depends on the type; the value_type check sends it to the
            // right comparison.
            const PropertyEntry* p = find_property(type, name);
            if (p && p->value_type == VT_STRING) {
                EXPECT_STREQ(script_text(object_word(o, p->offset)), "") << type << name;
            }
        }
        for (const char* name : {"startup", "shutdown", "expired", "action", "value"}) {
            const PropertyEntry* p = find_property(type, name);
            if (p && p->value_type == VT_SCRIPT) {
                EXPECT_EQ(script_program(object_word(o, p->offset)), script_null_program());
            }
        }
    }
    auto* d = object_as<DialogObject>(create_object(OT_DIALOG));
    // Element ids are handed out from 300 upwards; the list test below counts on from there.
    EXPECT_EQ(d->next_id, 300);
    EXPECT_EQ(d->first_button, nullptr);
    EXPECT_EQ(d->window, nullptr);
    // The system object cannot be created by a script: asking for its type gives 0, as does the
    // unknown type 112. It is reached through system_object() instead, and its type reads as 0.
    EXPECT_EQ(create_object(OT_SYSTEM), 0);
    EXPECT_EQ(create_object(112), 0);
    EXPECT_EQ(object_type(system_object()), 0);
}

// The launcher's own acceptance fixture for script objects.
TEST_F(ScriptObjects, ScriptFixtureRunsAgainstFakeServices)
{
    // The script sets s to a block that would make i 99, then reads a file that does not exist.
    // The failed read must replace that block with the null script, so s:run() leaves i at 0.
    ASSERT_TRUE(run("object string one, two, three;\n"
                    "object number sum, i, before;\n"
                    "object file f;\n"
                    "object script s;\n"
                    "one.value = \"Install %1 in %2\"; one:expand(\"product\", \"folder\");\n"
                    "two.value = \"Install %1 in %2\"; two:expand(\"product\");\n"
                    "sum.value = f:create(\"out\\deep\\made.txt\") + f:writestr(\"hello\", \" there\");\n"
                    "f:close();\n"
                    "s.value = { i.value = 99; };\n"
                    "s:read(\"no_such.cfg\");\n"
                    "s:run(); before.value = i.value;\n"
                    "i.value = 0; sum.value = sum.value * 100;\n"
                    "while (i.value < 5) { sum.value = sum.value + i.value; i.value = i.value + 1; }\n"));
    EXPECT_EQ(text("one"), "Install product in folder");
    // There is no second argument, so %2 becomes empty text and the blank before it stays.
    EXPECT_EQ(text("two"), "Install product in ");
    // create made the folders out and deep on the way, and writestr joined its arguments with
    // nothing between them.
    EXPECT_EQ(testutil::readfile(dir / "out/deep/made.txt"), "hello there");
    // 1 + 1 = 2 is multiplied by 100, then the loop adds 0 + 1 + 2 + 3 + 4 = 10.
    EXPECT_EQ(number("sum"), 200 + 10);   // create and writestr both gave 1
    EXPECT_EQ(script_program(object_as<ScriptObject>(object("s"))->value), script_null_program());
    EXPECT_EQ(number("before"), 0);   // the null script ran nothing
    EXPECT_EQ(number("i"), 5);
}

TEST_F(ScriptObjects, ExpandDropsMissingArgumentsAndCutsLongResults)
{
    ASSERT_TRUE(run("object string a, b, c;\n"
                    "a.value = \"%9%0%x 100%\"; a:expand(\"1\", \"2\");\n"
                    "b.value = \"%1%1%1%1%1%1%1%1%1%1\"; b:expand(\"0123456789012345678901234567890\");\n"
                    "c.value = \"%2-%1\"; c:expand(\"x\", \"%1\");\n"));
    // %9 and %0 have no argument and vanish. %x and the last % are not followed by a digit, so
    // they stay as written.
    EXPECT_EQ(text("a"), "%x 100%");
    // Ten copies of a 31-character argument would be 310 characters; the result is cut at 259.
    EXPECT_EQ(text("b").size(), 259u);
    EXPECT_EQ(text("c"), "%1-x");   // arguments are not expanded again
}

TEST_F(ScriptObjects, ConcatMakesNewTextAndNeverFreesSharedText)
{
    // After the assignment b and lit share one text, and later a and b do. Each concat must
    // therefore build a new text and point only its own object at it.
    ASSERT_TRUE(run("object string a, b, c, lit;\n"
                    "lit.value = \"lit\"; b.value = lit.value;\n"
                    "b:concat(\"-x\");\n"
                    "a.value = b.value;\n"
                    "b:concat(\"y\", \"z\");\n"
                    "c:concat(b:concat(\"!\"), b.value);\n"));
    EXPECT_EQ(text("lit"), "lit");   // the literal itself is untouched
    EXPECT_EQ(text("a"), "lit-x");   // still readable after b moved on
    EXPECT_EQ(text("b"), "lit-xyz!");
    // The second half has no "!", so b.value was read before b:concat("!") ran: the arguments are
    // worked out from the last to the first. The old text of b must stay readable until c has
    // copied it.
    EXPECT_EQ(text("c"), "lit-xyz!lit-xyz");
}

TEST_F(ScriptObjects, SearchAndGetPath)
{
    // C++ turns each double backslash into one, so the script sees "C:\Games" and has to take the
    // backslash as an ordinary character.
    ASSERT_TRUE(run("object string s, p1, p2, p3, p4;\n"
                    "object number first, mid, absent, r1, r2, r3, r4;\n"
                    "s.value = \"setup.exe /s\";\n"
                    "first.value = s:search(\"setup\"); mid.value = s:search(\"exe\");\n"
                    "absent.value = s:search(\"nope\");\n"
                    "p4.value = \"kept\";\n"
                    "r1.value = p1:get_path(\"C:\\Games\\Prod\\game.exe\");\n"
                    "r2.value = p2:get_path(\"D:\");\n"
                    "r3.value = p3:get_path(\"\\setup\\x.cfg\");\n"
                    "r4.value = p4:get_path(\"readme.txt\");\n"));
    // Positions count from 0, which is a match at the very start, so a miss has to be -1 and a
    // script cannot test the result as true or false.
    EXPECT_EQ(number("first"), 0);
    EXPECT_EQ(number("mid"), 6);
    EXPECT_EQ(number("absent"), -1);
    EXPECT_EQ(text("p1"), "C:\\Games\\Prod\\");
    // A bare drive has no backslash to cut at, so one is added.
    EXPECT_EQ(text("p2"), "D:\\");
    EXPECT_EQ(text("p3"), "\\setup\\");
    EXPECT_EQ(number("r1") + number("r2") + number("r3"), 3);
    // A name without a folder part gives 0 and leaves the target string alone, which is why p4
    // still holds "kept".
    EXPECT_EQ(number("r4"), 0);
    EXPECT_EQ(text("p4"), "kept");
}

TEST_F(ScriptObjects, ReadlineKeepsTheLastLineAtTheEnd)
{
    // The file on disk is "Two.txt" and the script opens "two.TXT": names are matched without
    // regard to case even on a host that tells them apart.
    testutil::writefile(dir / "Two.txt", "first\nsecond\n");
    ASSERT_TRUE(run("object file f; object string line, early;\n"
                    "object number r0, r1, r2, r3, again, closed;\n"
                    "line.value = \"literal\";\n"
                    "r0.value = f:readline(line);\n"
                    "r1.value = f:open(\"two.TXT\"); again.value = f:open(\"two.txt\");\n"
                    "r1.value = r1.value + f:readline(line); early.value = line.value;\n"
                    "r2.value = f:readline(line);\n"
                    "r3.value = f:readline(line);\n"
                    "f:close(); closed.value = f:readline(line);\n"));
    EXPECT_EQ(number("r0"), 0);      // not open
    EXPECT_EQ(number("again"), 0);   // already open
    // 1 from open plus 1 from the first readline.
    EXPECT_EQ(number("r1"), 2);
    EXPECT_EQ(number("r2"), 1);
    // The third readline finds nothing more, yet it gives 1 and keeps the old line. The return
    // value therefore tells whether the file is open, not whether the end was reached.
    EXPECT_EQ(number("r3"), 1);
    EXPECT_EQ(text("line"), "second\n");
    EXPECT_EQ(number("closed"), 0);
}

TEST_F(ScriptObjects, FileCreateAndWriteFailures)
{
    // A plain file stands where the folder "blocker" would be needed, so create can neither make
    // the folder nor the file in it.
    testutil::writefile(dir / "blocker", "x");
    ASSERT_TRUE(run("object file f, g; object number bad, none, wrote;\n"
                    "bad.value = f:create(\"blocker\\inside.txt\");\n"
                    "none.value = g:writestr(\"x\");\n"
                    "wrote.value = g:create(\"plain.txt\") + g:create(\"other.txt\");\n"
                    "g:writestr(\"a\", \"\", \"b\"); g:close(); g:close();\n"));
    EXPECT_EQ(number("bad"), 0);
    EXPECT_EQ(number("none"), 0);
    // The second create finds g already open and gives 0 without making other.txt, so the sum is 1
    // + 0 and g still writes to plain.txt.
    EXPECT_EQ(number("wrote"), 1);
    // The empty argument adds nothing and does not end the list, so "b" still arrives.
    EXPECT_EQ(testutil::readfile(dir / "plain.txt"), "ab");
    EXPECT_FALSE(testutil::exists(dir / "other.txt"));
}

TEST_F(ScriptObjects, RegistryKeysReadAndWriteValues)
{
    // Prepared under the current user for openuser. The script's open and create work under
    // HKEY_LOCAL_MACHINE, as the check at the end of the test shows.
    ASSERT_TRUE(plat::reg_createkey("HKEY_CURRENT_USER\\Software\\Maker"));
    ASSERT_TRUE(plat::reg_setstring("HKEY_CURRENT_USER\\Software\\Maker", "", "default"));
    plat::RegValue raw;   // a text value stored without its terminator
    raw.type = plat::REG_SZ;
    raw.data = {'a', 'b', 'c'};
    ASSERT_TRUE(plat::reg_setvalue("HKEY_CURRENT_USER\\Software\\Maker", "raw", raw));
    ASSERT_TRUE(run("object registry r, u; object string s, d, t; object number ok, missing, n, big;\n"
                    "missing.value = r:open(\"SOFTWARE\\Maker\\Prod\") + r:set_string(\"x\", \"y\");\n"
                    "ok.value = r:create(\"SOFTWARE\\Maker\\Prod\");\n"
                    "ok.value = ok.value + r:set_string(\"Path\", \"C:\\Prod\") + r:set_number(\"Count\", -2);\n"
                    "r:close(); ok.value = ok.value + r:open(\"software\\maker\\prod\");\n"
                    "ok.value = ok.value + r:get_string(\"path\", s);\n"
                    "n.value = r:get_number(\"Count\"); big.value = r:get_number(\"Path\");\n"
                    "missing.value = missing.value + r:get_string(\"Count\", s);\n"
                    "ok.value = ok.value + u:openuser(\"Software\\Maker\") + u:get_string(\"\", d);\n"
                    "ok.value = ok.value + u:get_string(\"raw\", t);\n"));
    // Three failures add up to 0: opening an absent key, writing with no key open, and reading a
    // number as text.
    EXPECT_EQ(number("missing"), 0);
    // One each for create, set_string, set_number, the second open, get_string of "path",
    // openuser, the default value and the raw value: 8.
    EXPECT_EQ(number("ok"), 8);
    // Value names ignore case too, and the later failed read of "Count" into s did not disturb the
    // text.
    EXPECT_EQ(text("s"), "C:\\Prod");
    EXPECT_EQ(number("n"), -2);
    // A text value read as a number gives 0, the same as a stored 0.
    EXPECT_EQ(number("big"), 0);
    EXPECT_EQ(text("d"), "default");
    // The three stored bytes have no terminator, so the reader has to go by the stored size.
    EXPECT_EQ(text("t"), "abc");
    std::string v;
    EXPECT_TRUE(plat::reg_getstring("HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Prod", "Path", v));
    EXPECT_EQ(v, "C:\\Prod");
}

TEST_F(ScriptObjects, ListsNumberElementsAndStopAtSixteenNames)
{
    // This local variable hides the fixture's text() for the rest of the test, which is why
    // strings are read with script_text below.
    std::string text = "object dialog d, e; object button b1, b2; object text t1;\n"
                       "object movie_player m; object slideshow show;\n"
                       "d:add_buttons(b1); d:add_texts(t1); d:add_buttons(b2, b1); e:add_buttons(b2);\n"
                       "m:add_movies(\"a.avi\", \"b.avi\");\n";
    // Five calls with four names offer 20; the list keeps 16 and the rest are ignored without
    // stopping the script.
    for (int i = 0; i < 5; ++i)
        text += "show:add_images(\"1\", \"2\", \"3\", \"4\");\n";
    ASSERT_TRUE(run(text));
    auto* d = object_as<DialogObject>(object("d"));
    auto* b1 = object_as<ButtonObject>(object("b1"));
    auto* b2 = object_as<ButtonObject>(object("b2"));
    // Ids follow the order of adding, across element kinds: b1 gets 300, t1 301 and b2 302. Adding
    // b1 again uses up no number, so next_id ends at 303.
    EXPECT_EQ(b1->id, 300);
    EXPECT_EQ(object_as<TextObject>(object("t1"))->id, 301);
    EXPECT_EQ(b2->id, 302);
    EXPECT_EQ(d->first_button, b1);
    EXPECT_EQ(b1->next, b2);
    EXPECT_EQ(b2->next, nullptr);   // b1 added twice stays once, no loop
    // The next pointer is inside the button itself, so a button can be in one list only. b2
    // already belongs to d, and e's request is ignored.
    EXPECT_EQ(object_as<DialogObject>(object("e"))->first_button, nullptr);
    EXPECT_EQ(d->next_id, 303);
    auto* m = object_as<MoviePlayerObject>(object("m"));
    EXPECT_EQ(m->name_count, 2);
    EXPECT_STREQ(script_text(m->names[1]), "b.avi");
    EXPECT_EQ(object_as<SlideshowObject>(object("show"))->name_count, 16);
}

TEST_F(ScriptObjects, ScriptReadCompilesAFileAndRunNests)
{
    testutil::writefile(dir / "inner.cfg", "n.value = n.value + 5;");
    testutil::writefile(dir / "broken.cfg", "n.value = ;");
    // t first takes over the working script of s. If the failed read left that in place, t:run()
    // would add another 5 and n would be 15 instead of 5 + 5 = 10.
    ASSERT_TRUE(run("object number n; object script s, t;\n"
                    "s:read(\"inner.cfg\"); s:run(); s:run();\n"
                    "t.value = s.value; t:read(\"broken.cfg\"); t:run();\n"));
    EXPECT_EQ(number("n"), 10);
    EXPECT_EQ(script_program(object_as<ScriptObject>(object("t"))->value), script_null_program());
}

TEST_F(ScriptObjects, SystemVersionAndSetText)
{
    // A static can be used by a lambda without a capture, which the callback must be. It is set
    // back to 0 because it outlives a single run of the test.
    static int updates;
    updates = 0;
    set_text_control_update([](TextObject*) { ++updates; });
    ASSERT_TRUE(run("object string v; object text t;\n"
                    "v.value = system:version(); t:set_text(\"one\");\n"));
    char os[64];
    int major = -1, minor = -1, build = -1;
    // %63s leaves room for the terminator in 64 bytes and stops at a blank, so the system's name
    // must be one word. A count of 4 means that all the parts were found.
    EXPECT_EQ(std::sscanf(text("v").c_str(), "%63s Version %d.%d Build %d", os, &major, &minor, &build), 4)
        << text("v");
    EXPECT_GE(major, 1);
    EXPECT_GE(build, 0);
    auto* t = object_as<TextObject>(object("t"));
    EXPECT_STREQ(script_text(t->text), "one");
    EXPECT_EQ(updates, 0);   // no label yet
    int label = 0;
    // set_text only calls the update when control is not null, so the address of a local is enough
    // to stand for a label.
    t->control = &label;
    // Objects made by an earlier run stay known to later scripts, so t needs no new declaration.
    ASSERT_TRUE(run("t:set_text(\"two\");"));
    EXPECT_EQ(updates, 1);
    // Cleared before label goes out of scope and before TearDown frees the object, so no dangling
    // pointer is left behind.
    t->control = nullptr;
}

} // namespace
