/*
 * Holds the names a script can use and what each stands for: constants, types, objects,
 * properties, routines and methods. register_vocabulary empties the store and fills the symbol
 * tables from the fixed lists here; the add_ functions extend them and the find_ functions look
 * names up. The tables hold plain words, often addresses of rows, texts or programs, so whatever
 * is registered must stay where it is for as long as the tables are in use. Routine rows sit
 * outside the resettable store, so natives bound with bind_native survive a new registration.
 */
#include "launcher/vocab.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <unordered_set>

#include "launcher/symtab.h"

namespace {

// Rows, texts and programs sit in deques because appending to a deque never moves existing
// elements. Their addresses go into the symbol tables and out to callers, and a vector would
// invalidate them when it grew.
struct Vocabulary {
    SymbolTable numbers, strings, scripts, types, objects, properties, routines;
    std::deque<PropertyEntry> property_rows;
    std::deque<ObjectEntry> object_rows;
    // Names of objects and properties, for the disassembler.
    std::deque<std::pair<std::string, const ObjectEntry*>> object_names;
    std::deque<std::pair<std::string, std::pair<int, const PropertyEntry*>>> property_names;
    std::deque<std::string> texts;
    std::deque<ScriptProgram> programs;
    // Addresses handed out by keep_text and keep_program, so a bare word can be recognised without
    // following it as a pointer.
    std::unordered_set<ScriptWord> text_set, program_set;
    std::deque<std::vector<ScriptWord>> default_objects;
};

// Built on first use, so it is ready even for a call made during static initialisation.
Vocabulary& vocab()
{
    static Vocabulary v;
    return v;
}

ObjectFactory g_factory = nullptr;
const ScriptProgram g_null_program{};
// Known by its address as well as its content: is_kept_text compares against this very array.
const char g_empty_text[1] = "";
// One word is enough, since the only OT_SYSTEM property, "install_key", lies at offset 0.
ScriptWord g_system[1] = {0};

constexpr std::int16_t N = VT_NUMBER, S = VT_STRING, V = VT_VOID, SC = VT_SCRIPT;

CallSignature none() { return make_signature({}, SIG_END, 0, false); }
CallSignature exactly(std::initializer_list<std::int16_t> t)
{
    return make_signature(t, SIG_END, static_cast<int>(t.size()), false);
}
// With V as 'first' nothing is required and 'opt' takes the first slot. Otherwise one argument is
// required: optional(S, N) accepts a string alone or a string and a number.
CallSignature optional(std::int16_t first, std::int16_t opt)
{
    if (first == V)
        return make_signature({opt}, SIG_END, 0, true);
    return make_signature({first, opt}, SIG_END, 1, true);
}
CallSignature one_or_more(std::int16_t t) { return make_signature({t}, SIG_REPEAT, 1, true); }

// The rows are mutable because bind_native fills in their last field. Their addresses are
// registered in the symbol table and listed by vocab_routines, so nothing may be added to or
// removed from this vector once it is built. A type code of 0 marks a free routine; any other
// makes the row a method of that type.
std::vector<RoutineEntry>& rows()
{
    static std::vector<RoutineEntry> r = {
        // routines
        {0, "sound", V, optional(S, N), nullptr},
        {0, "exec", V, optional(S, N), nullptr},
        {0, "remove", V, none(), nullptr},
        {0, "play", V, none(), nullptr},
        {0, "exit", V, none(), nullptr},
        {0, "message", V, exactly({S, S}), nullptr},
        {0, "remove_keys", N, one_or_more(S), nullptr},
        {0, "set_dir", N, exactly({S}), nullptr},
        {0, "get_dir", N, exactly({OT_STRING}), nullptr},
        {0, "select_dir", N, exactly({OT_STRING, S}), nullptr},
        {0, "color_depth", N, none(), nullptr},
        {0, "language", N, none(), nullptr},
        {0, "get_win_dir", N, exactly({OT_STRING}), nullptr},
        {0, "add_archives", V, one_or_more(S), nullptr},
        {0, "zov_install", N, none(), nullptr},
        {0, "zov_remove", N, none(), nullptr},
        {0, "ask", N, exactly({S, S}), nullptr},
        {0, "find_file", N, exactly({S, S, OT_STRING}), nullptr},
        {0, "create_link", N, exactly({S, S, S}), nullptr},
        {0, "delete_file", N, exactly({S}), nullptr},
        {0, "exists", N, exactly({S}), nullptr},
        {0, "copy_file", N, exactly({S, S, N}), nullptr},
        // methods
        {OT_DIALOG, "add_buttons", V, one_or_more(OT_BUTTON), nullptr},
        {OT_DIALOG, "add_texts", V, one_or_more(OT_TEXT), nullptr},
        {OT_DIALOG, "display", N, optional(V, N), nullptr},
        {OT_DIALOG, "refresh", N, none(), nullptr},
        {OT_DIALOG, "end", N, exactly({N}), nullptr},
        {OT_DIALOG, "minimize", N, none(), nullptr},
        {OT_DIALOG, "restore", N, none(), nullptr},
        {OT_DIALOG, "show", N, none(), nullptr},
        {OT_DIALOG, "hide", N, none(), nullptr},
        {OT_SYSTEM, "version", S, none(), nullptr},
        {OT_MOVIE_PLAYER, "play", N, optional(V, S), nullptr},
        {OT_MOVIE_PLAYER, "play_all", N, none(), nullptr},
        {OT_MOVIE_PLAYER, "add_movies", V, one_or_more(S), nullptr},
        {OT_SLIDESHOW, "show", N, none(), nullptr},
        {OT_SLIDESHOW, "add_images", V, one_or_more(S), nullptr},
        {OT_STRING, "concat", S, one_or_more(S), nullptr},
        {OT_STRING, "search", N, exactly({S}), nullptr},
        {OT_STRING, "expand", V, one_or_more(S), nullptr},
        {OT_STRING, "get_path", N, exactly({S}), nullptr},
        {OT_SCRIPT, "read", SC, exactly({S}), nullptr},
        {OT_SCRIPT, "run", V, none(), nullptr},
        {OT_FILE, "open", N, exactly({S}), nullptr},
        {OT_FILE, "create", N, exactly({S}), nullptr},
        {OT_FILE, "close", V, none(), nullptr},
        {OT_FILE, "writestr", N, one_or_more(S), nullptr},
        {OT_FILE, "readline", N, exactly({OT_STRING}), nullptr},
        {OT_REGISTRY, "open", N, exactly({S}), nullptr},
        {OT_REGISTRY, "openuser", N, exactly({S}), nullptr},
        {OT_REGISTRY, "create", N, exactly({S}), nullptr},
        {OT_REGISTRY, "close", V, none(), nullptr},
        {OT_REGISTRY, "get_string", N, exactly({S, OT_STRING}), nullptr},
        {OT_REGISTRY, "set_string", N, exactly({S, S}), nullptr},
        {OT_REGISTRY, "get_number", N, exactly({S}), nullptr},
        {OT_REGISTRY, "set_number", N, exactly({S, N}), nullptr},
        {OT_TEXT, "set_text", V, exactly({S}), nullptr},
        {OT_WINDOW, "create", N, none(), nullptr},
        {OT_WINDOW, "kill", N, none(), nullptr},
    };
    return r;
}

// Offsets advance by 4 for each variable whatever the size of a ScriptWord, so default_object
// divides by 4 to get a word index.
struct PropertyRow {
    std::int16_t type_code;
    const char* name;
    std::int16_t value_type;
    std::int32_t offset;
};

const PropertyRow k_properties[] = {
    {OT_SYSTEM, "install_key", S, 0},
    {OT_DIALOG, "timeout", N, 0}, {OT_DIALOG, "layout", N, 4},
    {OT_DIALOG, "backdrop", S, 8}, {OT_DIALOG, "logo", S, 12},
    {OT_DIALOG, "caption", S, 16}, {OT_DIALOG, "startup", SC, 20},
    {OT_DIALOG, "shutdown", SC, 24}, {OT_DIALOG, "expired", SC, 28},
    {OT_DIALOG, "result", N, 32}, {OT_DIALOG, "titlebar", N, 36},
    {OT_BUTTON, "art", S, 4}, {OT_BUTTON, "action", SC, 8},
    {OT_BUTTON, "visible", N, 12}, {OT_BUTTON, "x", N, 16},
    {OT_BUTTON, "y", N, 20}, {OT_BUTTON, "border", N, 24},
    {OT_BUTTON, "cursor", N, 28}, {OT_BUTTON, "id", N, 32},
    {OT_TEXT, "text", S, 4}, {OT_TEXT, "transparent", N, 8},
    {OT_TEXT, "visible", N, 16}, {OT_TEXT, "x", N, 20},
    {OT_TEXT, "y", N, 24}, {OT_TEXT, "w", N, 28},
    {OT_TEXT, "h", N, 32}, {OT_TEXT, "justify", N, 36},
    {OT_TEXT, "color", N, 40}, {OT_TEXT, "delta_size", N, 44},
    {OT_TEXT, "point_size", N, 48}, {OT_TEXT, "use_tip", N, 52},
    {OT_TEXT, "id", N, 56},
    {OT_MOVIE_PLAYER, "fullscreen", N, 72}, {OT_MOVIE_PLAYER, "width", N, 76},
    {OT_MOVIE_PLAYER, "height", N, 80}, {OT_MOVIE_PLAYER, "doubled", N, 84},
    {OT_MOVIE_PLAYER, "looped", N, 88}, {OT_MOVIE_PLAYER, "caption", S, 92},
    {OT_SLIDESHOW, "fullscreen", N, 68}, {OT_SLIDESHOW, "doubled", N, 72},
    {OT_SLIDESHOW, "looped", N, 76}, {OT_SLIDESHOW, "caption", S, 80},
    {OT_SLIDESHOW, "delay", N, 84},
    {OT_WINDOW, "x", N, 0}, {OT_WINDOW, "y", N, 4}, {OT_WINDOW, "w", N, 8},
    {OT_WINDOW, "h", N, 12}, {OT_WINDOW, "fgcolor", N, 16},
    {OT_WINDOW, "bgcolor", N, 20}, {OT_WINDOW, "caption", S, 24},
    {OT_WINDOW, "text", S, 28}, {OT_WINDOW, "anim", N, 32},
    {OT_NUMBER, "value", N, 0}, {OT_STRING, "value", S, 0},
    {OT_SCRIPT, "value", SC, 0},
};

// The casts keep the bit pattern of values above the signed 32-bit range, which therefore read as
// negative numbers in scripts. Names may share a value, as TRUE, LEFT and ABORTED do.
const std::pair<const char*, std::int32_t> k_numbers[] = {
    {"TOP", 0}, {"LEFT", 1}, {"BOTTOM", 2}, {"RIGHT", 3}, {"CENTER", 4},
    {"MANUAL", 5}, {"TRUE", 1}, {"FALSE", 0}, {"ERROR", -1}, {"ABORTED", 1},
    {"FINISHED", 0}, {"MAJOR_VERSION", 2}, {"MINOR_VERSION", 24}, {"CLOSED", 2},
    {"NORM", 0}, {"MAX", 2}, {"MIN", 1}, {"ENGLISH", 9}, {"FRENCH", 12},
    {"GERMAN", 7}, {"SPANISH", 10}, {"JAPANESE", 17}, {"NEUTRAL", 0},
    {"ANIM_FILE", 1}, {"ANIM_FOLDER", 2}, {"ANIM_MACHINE", 3},
    {"CUR_CROSS", static_cast<std::int32_t>(0x80007F03u)},
    {"CUR_NO", static_cast<std::int32_t>(0x80007F88u)}, {"CUR_NONE", 0},
};

// OT_SYSTEM has no entry, so register_vocabulary gives scripts no type name for it;
// unbound_natives supplies "system" by itself.
const std::pair<const char*, int> k_types[] = {
    {"dialog", OT_DIALOG}, {"button", OT_BUTTON}, {"movie_player", OT_MOVIE_PLAYER},
    {"number", OT_NUMBER}, {"string", OT_STRING}, {"script", OT_SCRIPT},
    {"slideshow", OT_SLIDESHOW}, {"registry", OT_REGISTRY}, {"file", OT_FILE},
    {"text", OT_TEXT}, {"window", OT_WINDOW},
};

// Default record: enough words for the type's last variable.
ScriptWord default_object(int type_code)
{
    if (type_code < OT_DIALOG || type_code > OT_WINDOW)
        return 0;
    // Starting at 1 gives a type without property rows a real record with an address of its own.
    // For OT_DIALOG the highest offset is 36, so the record gets 36 / 4 + 1 = 10 words.
    size_t words = 1;
    for (const PropertyRow& p : k_properties)
        if (p.type_code == type_code && static_cast<size_t>(p.offset / 4 + 1) > words)
            words = p.offset / 4 + 1;
    // The record belongs to the vocabulary and lasts until vocab_reset. Its vector is never
    // resized afterwards, so the address returned below holds until then.
    std::vector<ScriptWord>& rec = vocab().default_objects.emplace_back(words, 0);
    for (const PropertyRow& p : k_properties) {
        if (p.type_code != type_code)
            continue;
        // Text and script variables start at the shared empty values, so reading one before it is
        // set gives a usable pointer instead of null. Numbers keep the 0 from the fill.
        if (p.value_type == S)
            rec[p.offset / 4] = text_word(g_empty_text);
        else if (p.value_type == SC)
            rec[p.offset / 4] = program_word(&g_null_program);
    }
    return reinterpret_cast<ScriptWord>(rec.data());
}

} // namespace

CallSignature make_signature(std::initializer_list<std::int16_t> types, SignatureEnd end,
                             int min_count, bool more_allowed)
{
    CallSignature sig;
    sig.min_count = static_cast<std::int16_t>(min_count);
    sig.more_allowed = more_allowed ? 1 : 0;
    int i = 0;
    std::int16_t last = VT_VOID;
    // Types beyond SIGNATURE_ARGS are dropped. 'last' remembers the final one kept, which
    // SIG_REPEAT copies into the remaining slots; with an empty list it is still VT_VOID.
    for (std::int16_t t : types) {
        if (i == SIGNATURE_ARGS)
            break;
        sig.types[i++] = last = t;
    }
    for (; i < SIGNATURE_ARGS; ++i)
        sig.types[i] = end == SIG_REPEAT ? last : static_cast<std::int16_t>(VT_VOID);
    return sig;
}

// Returns 0 for a match, 1 for more arguments than any signature holds, 2 for a wrong count and 3
// for a wrong type. The first test also keeps the loop inside sig.types. For "message", which
// takes two strings, one string gives 2 and a string with a number gives 3.
int check_signature(const CallSignature& sig, int count, const std::int16_t* types)
{
    if (count > SIGNATURE_ARGS)
        return 1;
    if (count < sig.min_count)
        return 2;
    if (!sig.more_allowed && count != sig.min_count)
        return 2;
    // Where more arguments are allowed, this loop also sets the upper bound. "sound" lists a
    // string and a number, so a third argument meets a VT_VOID slot and gives 3, not 2.
    for (int i = 0; i < count; ++i)
        if (types[i] != sig.types[i])
            return 3;
    return 0;
}

// Puts the type code in hex before the name: code 26 with "play" gives "1aplay". This lets methods
// share one table with free routines, and lets several types have a property of the same name.
std::string member_key(int type_code, std::string_view name)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(type_code));
    return std::string(hex) + std::string(name);
}

int add_property(int type_code, const char* name, int value_type, int offset)
{
    Vocabulary& v = vocab();
    // The row is stored first because the table needs its final address. If the insert fails the
    // row stays behind unused, and the name is not listed for describe_variable.
    PropertyEntry& p = v.property_rows.emplace_back(
        PropertyEntry{static_cast<std::int16_t>(value_type), offset});
    std::string key = member_key(type_code, name);
    if (!symtab_insert(v.properties, key, reinterpret_cast<ScriptWord>(&p)))
        return 0;
    v.property_names.push_back({name, {type_code, &p}});
    return 1;
}

int add_object(int type_code, std::string_view name, ScriptWord address)
{
    Vocabulary& v = vocab();
    ObjectEntry& o = v.object_rows.emplace_back(
        ObjectEntry{static_cast<std::int16_t>(type_code), address});
    if (!symtab_insert(v.objects, name, reinterpret_cast<ScriptWord>(&o)))
        return 0;
    // Listed only after a successful insert, so the describe functions never report an object that
    // was refused. The name is copied, so the caller's view need not outlive the call.
    v.object_names.push_back({std::string(name), &o});
    return 1;
}

// Registers under the plain name without looking at type_code, so methods must go through
// add_method. The table keeps the pointer itself, and the entry must outlive it.
int add_routine(RoutineEntry* e)
{
    return symtab_insert(vocab().routines, e->name, reinterpret_cast<ScriptWord>(e));
}

int add_method(RoutineEntry* e)
{
    return symtab_insert(vocab().routines, member_key(e->type_code, e->name),
                         reinterpret_cast<ScriptWord>(e));
}

int add_numeric_constant(std::string_view name, std::int32_t value)
{
    return symtab_insert(vocab().numbers, name, value);
}

// Only the pointer is stored. Text that is not static should first go through keep_text, whose
// copy lasts until vocab_reset.
int add_string_constant(std::string_view name, const char* text)
{
    return symtab_insert(vocab().strings, name, text_word(text));
}

int add_script_constant(std::string_view name, const ScriptProgram* program)
{
    return symtab_insert(vocab().scripts, name, program_word(program));
}

int add_type(std::string_view name, int type_code)
{
    return symtab_insert(vocab().types, name, type_code);
}

// The type must match exactly, as it is part of the key. Returns null for an unknown name.
const PropertyEntry* find_property(int type_code, std::string_view name)
{
    ScriptWord w;
    if (!symtab_lookup(vocab().properties, member_key(type_code, name), &w))
        return nullptr;
    return reinterpret_cast<const PropertyEntry*>(w);
}

const ObjectEntry* find_object(std::string_view name)
{
    ScriptWord w;
    if (!symtab_lookup(vocab().objects, name, &w))
        return nullptr;
    return reinterpret_cast<const ObjectEntry*>(w);
}

RoutineEntry* find_routine(std::string_view name)
{
    ScriptWord w;
    if (!symtab_lookup(vocab().routines, name, &w))
        return nullptr;
    return reinterpret_cast<RoutineEntry*>(w);
}

RoutineEntry* find_method(int type_code, std::string_view name)
{
    return find_routine(member_key(type_code, name));
}

// The result is separate from the value because 0 is a valid constant, FALSE for one. '*value' is
// left alone when the name is unknown.
bool find_numeric_constant(std::string_view name, std::int32_t* value)
{
    ScriptWord w;
    if (!symtab_lookup(vocab().numbers, name, &w))
        return false;
    *value = script_number(w);
    return true;
}

const char* find_string_constant(std::string_view name)
{
    ScriptWord w;
    return symtab_lookup(vocab().strings, name, &w) ? script_text(w) : nullptr;
}

const ScriptProgram* find_script_constant(std::string_view name)
{
    ScriptWord w;
    return symtab_lookup(vocab().scripts, name, &w) ? script_program(w) : nullptr;
}

bool find_type(std::string_view name, int* type_code)
{
    ScriptWord w;
    if (!symtab_lookup(vocab().types, name, &w))
        return false;
    *type_code = static_cast<int>(w);
    return true;
}

// Writes into the row itself, so it works before or after register_vocabulary, and programs that
// already point at the row use the new function from their next call. A null 'fn' unbinds the
// routine. Returns false when no row has both this type and this name.
bool bind_native(int type_code, std::string_view name, NativeFn fn)
{
    for (RoutineEntry& e : rows()) {
        if (e.type_code == type_code && name == e.name) {
            e.native = fn;
            return true;
        }
    }
    return false;
}

// Free routines are listed by name alone, methods as type and name, such as "dialog:display" or
// "system:version". A type with no name in k_types would show as "?".
std::vector<std::string> unbound_natives()
{
    std::vector<std::string> out;
    for (const RoutineEntry& e : rows()) {
        if (e.native)
            continue;
        if (e.type_code == 0) {
            out.push_back(e.name);
        } else {
            const char* tn = e.type_code == OT_SYSTEM ? "system" : "?";
            for (const auto& t : k_types)
                if (t.second == e.type_code)
                    tn = t.first;
            out.push_back(std::string(tn) + ":" + e.name);
        }
    }
    return out;
}

const std::vector<RoutineEntry*>& vocab_routines()
{
    // Built once, on the first call. It holds pointers, not copies, so natives bound later are
    // visible through it.
    static std::vector<RoutineEntry*> list = [] {
        std::vector<RoutineEntry*> l;
        for (RoutineEntry& e : rows())
            l.push_back(&e);
        return l;
    }();
    return list;
}

// Set this before register_vocabulary if "avi_player" should come from the factory, because that
// object is created during registration. Null returns to the default records.
void set_object_factory(ObjectFactory factory) { g_factory = factory; }

ScriptWord create_object(int type_code)
{
    // Codes outside the range give 0 without the factory being asked, so a factory sees only codes
    // from OT_DIALOG to OT_WINDOW.
    if (type_code < OT_DIALOG || type_code > OT_WINDOW)
        return 0;
    return g_factory ? g_factory(type_code) : default_object(type_code);
}

ScriptWord system_object() { return reinterpret_cast<ScriptWord>(g_system); }

const char* script_empty_text() { return g_empty_text; }
const ScriptProgram* script_null_program() { return &g_null_program; }

// Copies the text and returns an address that holds until vocab_reset. Even a short string, which
// may store its characters inside the string object, stays put because the deque does not move it.
// Equal texts are not merged: each call gives a new address.
const char* keep_text(std::string_view text)
{
    Vocabulary& v = vocab();
    const char* p = v.texts.emplace_back(text).c_str();
    v.text_set.insert(text_word(p));
    return p;
}

// Returns an empty program for the caller to fill. Adding instructions may move the code buffer
// but not the ScriptProgram, so its address can be used as an operand before it is complete.
ScriptProgram* keep_program()
{
    Vocabulary& v = vocab();
    ScriptProgram* p = &v.programs.emplace_back();
    v.program_set.insert(program_word(p));
    return p;
}

// Compares addresses only, so it can be asked about any word, even a number. Text that did not
// come from keep_text is not recognised, apart from the shared empty text.
bool is_kept_text(ScriptWord w)
{
    return w == text_word(g_empty_text) || vocab().text_set.count(w) != 0;
}

bool is_kept_program(ScriptWord w)
{
    return w == program_word(&g_null_program) || vocab().program_set.count(w) != 0;
}

// Leaves '*name' unchanged when no object has this address.
bool describe_object(ScriptWord address, std::string* name)
{
    // Newest first, as lookups find them.
    const auto& names = vocab().object_names;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (it->second->address == address) {
            *name = it->first;
            return true;
        }
    }
    return false;
}

// Tries each property of each object's type until one lies at the address, then gives object and
// property joined by a dot, such as "system.install_key". Properties are tried in the order they
// were registered, and the first match wins.
bool describe_variable(ScriptWord address, std::string* text)
{
    const auto& names = vocab().object_names;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const ObjectEntry* o = it->second;
        for (const auto& p : vocab().property_names) {
            if (p.second.first == o->type_code && property_address(o->address, *p.second.second) == address) {
                *text = it->first + "." + p.first;
                return true;
            }
        }
    }
    return false;
}

// Frees every kept text, kept program and default record, so pointers to them must not be used
// afterwards. The routine rows, their natives and the object factory are not touched.
void vocab_reset()
{
    Vocabulary& v = vocab();
    v = Vocabulary{};
    // The system record is static and does not come from default_object, so its string variable
    // gets its empty value here.
    g_system[0] = text_word(g_empty_text);
}

// Must run before names are looked up, since it gives the tables their sizes. Calling it again
// starts over and discards everything added since, including objects and constants a script
// defined.
void register_vocabulary()
{
    vocab_reset();
    Vocabulary& v = vocab();
    v.numbers = symtab_create(127);
    v.strings = symtab_create(127);
    v.scripts = symtab_create(127);
    v.types = symtab_create(15);
    v.objects = symtab_create(127);
    v.properties = symtab_create(63);
    v.routines = symtab_create(63);

    for (const PropertyRow& p : k_properties)
        add_property(p.type_code, p.name, p.value_type, p.offset);
    add_object(OT_SYSTEM, "system", system_object());
    add_object(OT_MOVIE_PLAYER, "avi_player", create_object(OT_MOVIE_PLAYER));
    // Free routines go in under their plain names and methods, in the next loop, under member_key,
    // so the routine "play" and the movie player's "play" do not clash.
    for (RoutineEntry& e : rows()) {
        if (e.type_code == 0)
            add_routine(&e);
    }
    for (RoutineEntry& e : rows()) {
        if (e.type_code != 0)
            add_method(&e);
    }
    for (const auto& n : k_numbers)
        add_numeric_constant(n.first, n.second);
    // NULL is a real program without instructions, so calling it returns at once.
    add_script_constant("NULL", &g_null_program);
    for (const auto& t : k_types)
        add_type(t.first, t.second);
}
