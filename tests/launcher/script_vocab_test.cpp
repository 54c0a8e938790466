// Symbol tables and the registered vocabulary.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "launcher/symtab.h"
#include "launcher/vocab.h"

namespace {

// Exercises the script language's name tables. The symbol table tests build small tables of a
// given capacity by hand and need no setup. The other tests share a fixture that registers the
// built-in vocabulary before each test and resets it afterwards. They look words up by name and
// type code, then carry what they find further: an entry's signature goes into the argument check,
// and a property's offset is used to read a word out of a created object.
TEST(ScriptSymbols, NewestNameFirstAndAFixedSize)
{
    SymbolTable t = symtab_create(3);
    EXPECT_EQ(symtab_insert(t, "A", 1), 1);
    EXPECT_EQ(symtab_insert(t, "B", 2), 1);
    // The second A takes a slot of its own instead of overwriting the first. That fills the table
    // of three, so C is refused, and the count stays 3 although there are two distinct names.
    EXPECT_EQ(symtab_insert(t, "A", 3), 1);
    EXPECT_EQ(symtab_insert(t, "C", 4), 0);   // full
    ScriptWord v = 0;
    EXPECT_TRUE(symtab_lookup(t, "A", &v));
    EXPECT_EQ(v, 3);
    EXPECT_FALSE(symtab_lookup(t, "a", &v));   // case matters
    EXPECT_FALSE(symtab_lookup(t, "C", &v));
    EXPECT_EQ(symtab_count(t), 3);
}

TEST(ScriptSymbols, OnlyTheFirst32CharactersOfANameCount)
{
    SymbolTable t = symtab_create(2);
    std::string longname(40, 'n');
    EXPECT_EQ(symtab_insert(t, longname, 7), 1);
    // The 40 character name and the 33 character one both shrink to the same 32 letters, so they
    // match, while 31 letters fall short. A null result pointer asks just whether the name exists.
    EXPECT_TRUE(symtab_lookup(t, longname, nullptr));
    EXPECT_TRUE(symtab_lookup(t, std::string(32, 'n'), nullptr));
    EXPECT_TRUE(symtab_lookup(t, std::string(32, 'n') + "x", nullptr));
    EXPECT_FALSE(symtab_lookup(t, std::string(31, 'n'), nullptr));
}

class ScriptVocabulary : public ::testing::Test {
protected:
    void SetUp() override { register_vocabulary(); }
    void TearDown() override { vocab_reset(); }
};

TEST_F(ScriptVocabulary, PropertyAndMethodKeys)
{
    // The type goes in front of the member name, so x of a button and x of a text are separate
    // entries and can have different offsets.
    EXPECT_EQ(member_key(OT_BUTTON, "x"), "66x");
    EXPECT_EQ(member_key(OT_TEXT, "x"), "6ex");
    EXPECT_EQ(find_property(OT_BUTTON, "x")->offset, 16);
    EXPECT_EQ(find_property(OT_TEXT, "x")->offset, 20);
    EXPECT_EQ(find_property(OT_DIALOG, "caption")->value_type, VT_STRING);
    EXPECT_EQ(find_property(OT_MOVIE_PLAYER, "caption")->offset, 92);
    EXPECT_EQ(find_property(OT_BUTTON, "timeout"), nullptr);
    EXPECT_NE(find_method(OT_SYSTEM, "version"), nullptr);
    EXPECT_EQ(find_routine("version"), nullptr);
    EXPECT_EQ(find_method(OT_REGISTRY, "open")->signature.types[0], VT_STRING);
    EXPECT_NE(find_method(OT_FILE, "open"), find_method(OT_REGISTRY, "open"));
}

TEST_F(ScriptVocabulary, EverythingIsRegistered)
{
    EXPECT_EQ(vocab_routines().size(), 59u);
    for (const RoutineEntry* e : vocab_routines()) {
        // A type code of zero marks a free routine, which has a different lookup from a method.
        // Comparing pointers also catches two entries under one key, since the lookup could return
        // just one of them.
        const RoutineEntry* found = e->type_code ? find_method(e->type_code, e->name) : find_routine(e->name);
        EXPECT_EQ(found, e) << e->name;
    }
    std::int32_t n = 0;
    EXPECT_TRUE(find_numeric_constant("CUR_CROSS", &n));
    // The value has its top bit set, so it is negative as a signed 32-bit number and is compared
    // unsigned.
    EXPECT_EQ(static_cast<std::uint32_t>(n), 0x80007F03u);
    EXPECT_TRUE(find_numeric_constant("ERROR", &n));
    EXPECT_EQ(n, -1);
    EXPECT_EQ(find_script_constant("NULL"), script_null_program());
    int type = 0;
    EXPECT_TRUE(find_type("movie_player", &type));
    EXPECT_EQ(type, OT_MOVIE_PLAYER);
    EXPECT_FALSE(find_type("system", &type));   // only the one global system
    EXPECT_EQ(find_object("system")->address, system_object());
    EXPECT_STREQ(script_text(object_word(system_object(), 0)), "");
    EXPECT_EQ(find_object("avi_player")->type_code, OT_MOVIE_PLAYER);
    // Every native is still unbound, and each is named for whoever binds it.
    std::vector<std::string> unbound = unbound_natives();
    EXPECT_EQ(unbound.size(), 59u);
    EXPECT_NE(std::find(unbound.begin(), unbound.end(), "dialog:display"), unbound.end());
    EXPECT_NE(std::find(unbound.begin(), unbound.end(), "exit"), unbound.end());
}

TEST_F(ScriptVocabulary, Signatures)
{
    struct Case {
        const char* routine;
        int count;
        std::int16_t types[3];
        // 0 accepts the call. In these rows 2 is a count that does not fit and 3 a type that does
        // not fit, except that sound gives 3 for one argument too many. Result 1 appears below,
        // with 17 arguments.
        int expected;
    };
    const Case cases[] = {
        {"message", 2, {VT_STRING, VT_STRING}, 0},
        {"message", 1, {VT_STRING}, 2},
        {"message", 2, {VT_STRING, VT_NUMBER}, 3},
        {"sound", 1, {VT_STRING}, 0},
        {"sound", 2, {VT_STRING, VT_NUMBER}, 0},
        {"sound", 3, {VT_STRING, VT_NUMBER, VT_NUMBER}, 3},
        {"sound", 0, {}, 2},
        {"remove_keys", 3, {VT_STRING, VT_STRING, VT_STRING}, 0},
        {"remove_keys", 0, {}, 2},
        {"get_dir", 1, {OT_STRING}, 0},
        {"get_dir", 1, {VT_STRING}, 3},
        {"exit", 0, {}, 0},
        {"exit", 1, {VT_NUMBER}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check_signature(find_routine(c.routine)->signature, c.count, c.types), c.expected)
            << c.routine << " " << c.count;
    std::int16_t many[17] = {};
    for (std::int16_t& t : many)
        t = VT_STRING;
    // Sixteen strings are still accepted and the seventeenth tips the result to 1.
    EXPECT_EQ(check_signature(find_routine("remove_keys")->signature, 16, many), 0);
    EXPECT_EQ(check_signature(find_routine("remove_keys")->signature, 17, many), 1);
}

TEST_F(ScriptVocabulary, DefaultObjectsHoldEmptyValues)
{
    ScriptWord d = create_object(OT_DIALOG);
    // Zero is the failure value, so the word must be checked before anything is read through it.
    ASSERT_NE(d, 0);
    ScriptWord caption = object_word(d, find_property(OT_DIALOG, "caption")->offset);
    ScriptWord startup = object_word(d, 20);
    EXPECT_STREQ(script_text(caption), "");
    EXPECT_EQ(script_program(startup), script_null_program());
    EXPECT_EQ(create_object(OT_SYSTEM), 0);
    EXPECT_EQ(create_object(112), 0);
}

} // namespace
