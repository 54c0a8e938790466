// Everything a launcher script can name: types, properties, objects,
// routines, methods and constants, in seven fixed tables; plus the storage
// that compiled scripts point into (texts, programs, default objects).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/vm.h"

enum ValueType : std::int16_t {
    VT_NUMBER = 0,
    VT_STRING = 1,
    VT_SCRIPT = 2,
    VT_VOID = 3,
};

enum ObjectType : std::int16_t {
    OT_SYSTEM = 100,
    OT_DIALOG = 101,
    OT_BUTTON = 102,
    OT_MOVIE_PLAYER = 103,
    OT_NUMBER = 104,
    OT_STRING = 105,
    OT_SCRIPT = 106,
    OT_SLIDESHOW = 107,
    OT_REGISTRY = 108,
    OT_FILE = 109,
    OT_TEXT = 110,
    OT_WINDOW = 111,
};

constexpr int SIGNATURE_ARGS = 16;

struct CallSignature {
    std::int16_t min_count = 0;
    std::int16_t more_allowed = 0;
    std::int16_t types[SIGNATURE_ARGS] = {};
};

// How a type list ends: the rest void, or the rest repeating the last type.
enum SignatureEnd { SIG_END, SIG_REPEAT };
CallSignature make_signature(std::initializer_list<std::int16_t> types, SignatureEnd end,
                             int min_count, bool more_allowed);
// 0 accepted, 1 too many, 2 wrong count, 3 wrong type.
int check_signature(const CallSignature& sig, int count, const std::int16_t* types);

// A routine (type_code 0) or a method of an object type.  `native` stays
// null until the module that implements it binds it.
struct RoutineEntry {
    std::int16_t type_code;
    const char* name;
    std::int16_t return_type;
    CallSignature signature;
    NativeFn native;
};

struct ObjectEntry {
    std::int16_t type_code;
    ScriptWord address;
};

// `offset` is the variable's byte offset in the object's 32-bit layout; the
// variable lives in word offset/4 of the object's ScriptWord record.
struct PropertyEntry {
    std::int16_t value_type;
    std::int32_t offset;
};
inline ScriptWord word_address(ScriptWord object, std::int32_t offset)
{
    return object + static_cast<ScriptWord>(offset / 4) * static_cast<ScriptWord>(sizeof(ScriptWord));
}
inline ScriptWord property_address(ScriptWord object, const PropertyEntry& p)
{
    return word_address(object, p.offset);
}
// The word of an object's record at a 32-bit-layout byte offset (natives
// read and write their objects' variables this way).
inline ScriptWord& object_word(ScriptWord object, std::int32_t offset)
{
    return *reinterpret_cast<ScriptWord*>(word_address(object, offset));
}

// Creates the seven tables afresh and registers the whole vocabulary.
// Everything earlier (tables, texts, programs, default objects) is freed.
void register_vocabulary();
// Frees all of it (tests and fuzzing; the launcher keeps it to the end).
void vocab_reset();

// Inserts: 1, or 0 when the table is full.
int add_property(int type_code, const char* name, int value_type, int offset);
int add_object(int type_code, std::string_view name, ScriptWord address);
int add_routine(RoutineEntry* entry);
int add_method(RoutineEntry* entry);
int add_numeric_constant(std::string_view name, std::int32_t value);
int add_string_constant(std::string_view name, const char* text);
int add_script_constant(std::string_view name, const ScriptProgram* program);
int add_type(std::string_view name, int type_code);

// Lookups: null / false when the name is not there.
const PropertyEntry* find_property(int type_code, std::string_view name);
const ObjectEntry* find_object(std::string_view name);
RoutineEntry* find_routine(std::string_view name);
RoutineEntry* find_method(int type_code, std::string_view name);
bool find_numeric_constant(std::string_view name, std::int32_t* value);
const char* find_string_constant(std::string_view name);
const ScriptProgram* find_script_constant(std::string_view name);
bool find_type(std::string_view name, int* type_code);
// The key of a property or method: type code in lower-case hex, then name.
std::string member_key(int type_code, std::string_view name);

// Binding natives: the module that implements a routine (type_code 0) or a
// method binds it here, before or after registration.  False when no such
// name is in the vocabulary.  An unbound native returns the empty value of
// its return type (0, "", or the null script).
bool bind_native(int type_code, std::string_view name, NativeFn fn);
// "name" or "type:name" of every routine and method still unbound.
std::vector<std::string> unbound_natives();
// All 59 routine and method rows, in registration order.
const std::vector<RoutineEntry*>& vocab_routines();

// The objects a script declares come from this factory (type codes 101 to
// 111).  Without one, a plain record of zeroed words is made whose string
// variables hold "" and script variables the null script.
using ObjectFactory = ScriptWord (*)(int type_code);
void set_object_factory(ObjectFactory factory);
ScriptWord create_object(int type_code);
// The global `system` object's record (one word: install_key).
ScriptWord system_object();

// Storage that lives until vocab_reset: texts and programs compiled code
// points to.
const char* script_empty_text();
const ScriptProgram* script_null_program();
const char* keep_text(std::string_view text);
ScriptProgram* keep_program();
// Names for the disassembler: the kind of a word, when it is known.
bool is_kept_text(ScriptWord w);
bool is_kept_program(ScriptWord w);
// The object and property a variable address belongs to, or false.
bool describe_variable(ScriptWord address, std::string* text);
// The object name at an address, or false.
bool describe_object(ScriptWord address, std::string* name);
