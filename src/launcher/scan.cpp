/*
 * Turns script text into the tokens the grammar reads. scan_start points a Scanner at the text,
 * and each scan_token call clears the value and hands over to normal_token, which skips blanks,
 * line ends and comments until a pattern matches. The position moves only through take, which also
 * records the matched text. A double quote leads into string_token, which gathers the contents in
 * a buffer and leaves each slash to escape. Values travel back in v.word, and lookup errors are
 * counted in the caller's counter.
 */
#include "launcher/scan.h"

#include <cstring>

#include "launcher/compile.h"
#include "launcher/vocab.h"

namespace {

bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_name_char(int c) { return is_letter(c) || is_digit(c); }
int lower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Gives 0 to 15, or -1 for anything else. The -1 that at returns past the end also gives -1, so
// callers may look ahead without checking the size.
int hex_value(int c)
{
    if (is_digit(c))
        return c - '0';
    c = lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

int at(const Scanner& s, std::size_t i)
{
    // The cast keeps bytes from 128 up positive; as a plain char they could turn negative and be
    // mistaken for the end mark -1.
    return i < s.size ? static_cast<unsigned char>(s.text[i]) : -1;
}

// Takes [pos, end) as the matched text.
std::string_view take(Scanner& s, std::size_t end)
{
    // The view points into the script text, not into token_text, so it stays good after the next
    // match replaces token_text.
    std::string_view m(s.text + s.pos, end - s.pos);
    s.token_text.assign(m);
    s.pos = end;
    return m;
}

// Gives i itself when no name character stands there. Digits are accepted from the start, so
// callers check the first character for a letter.
std::size_t name_end(const Scanner& s, std::size_t i)
{
    while (is_name_char(at(s, i)))
        ++i;
    return i;
}

// Only the script's side is lowered, so the keyword must be given in lower case.
bool same_word(std::string_view text, const char* keyword)
{
    if (text.size() != std::strlen(keyword))
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (lower(static_cast<unsigned char>(text[i])) != keyword[i])
            return false;
    return true;
}

// A line end: keep the next line's text for messages.
void new_line(Scanner& s)
{
    take(s, s.pos + 1);
    s.line++;
    std::size_t e = s.pos;
    while (e < s.size && s.text[e] != '\n')
        ++e;
    // Leaves the '\n' out and cuts the kept text at SCAN_LINE_KEPT characters. The cut affects
    // this copy only, not what is scanned.
    std::size_t n = e - s.pos;
    s.line_text.assign(s.text + s.pos, n < SCAN_LINE_KEPT ? n : SCAN_LINE_KEPT);
}

void error(int& errors, const char* message)
{
    log_error(message);
    ++errors;
}

// Looks up a name behind '#', '$' or '%'. The caller has checked that a letter follows the sign,
// so the name is not empty. An unknown '$' or '%' name counts an error but still yields a token
// with a stand-by value, so scanning can go on and find further errors.
int constant_token(Scanner& s, ParseValue& v, int sigil, int& errors)
{
    std::size_t e = name_end(s, s.pos + 1);
    std::string name(take(s, e).substr(1));
    if (sigil == '#') {
        std::int32_t n = 0;
        find_numeric_constant(name, &n);   // unknown reads 0
        v.word = number_word(n);
        return tok::NUMBER;
    }
    if (sigil == '$') {
        const char* t = find_string_constant(name);
        if (!t) {
            error(errors, "Undefined string");
            t = script_empty_text();
        }
        v.word = text_word(t);
        return tok::QSTRING;
    }
    const ScriptProgram* p = find_script_constant(name);
    if (!p) {
        error(errors, "Undefined script");
        p = script_null_program();
    }
    v.word = program_word(p);
    return tok::CONSTSCRIPT;
}

// [0-9]*\.?[0-9]+ ; the value is the leading digits, wrapping at 32 bits.
bool number_token(Scanner& s, ParseValue& v)
{
    // Works on a copy of the position, so a failed match leaves the scanner where it was. "12.5"
    // gives 12, ".5" gives 0, and "7." gives 7 with the dot left for the next token. 4294967297
    // wraps to 1.
    std::size_t i = s.pos;
    std::uint32_t n = 0;
    while (is_digit(at(s, i)))
        n = n * 10 + static_cast<std::uint32_t>(at(s, i++) - '0');
    bool had_digits = i > s.pos;
    if (at(s, i) == '.' && is_digit(at(s, i + 1))) {
        i += 1;
        while (is_digit(at(s, i)))
            ++i;
    } else if (!had_digits) {
        return false;
    }
    take(s, i);
    v.word = number_word(static_cast<std::int32_t>(n));
    return true;
}

int string_token(Scanner& s, ParseValue& v);

// Tries the patterns in order and returns at the first that yields a token; the blank, line end
// and comment branches go round the loop instead.
int normal_token(Scanner& s, ParseValue& v, int& errors)
{
    for (;;) {
        int c = at(s, s.pos);
        if (c < 0) {
            s.token_text.clear();
            return tok::END;
        }
        int d = at(s, s.pos + 1);
        if (c == '\n') {
            new_line(s);
        } else if (c == ' ' || c == '\t' || c == '\r') {
            std::size_t e = s.pos;
            while (at(s, e) == ' ' || at(s, e) == '\t' || at(s, e) == '\r')
                ++e;
            take(s, e);
        } else if (c == '/' && d == '/') {
            // Stops before the '\n', so the next round still counts the line through new_line.
            std::size_t e = s.pos;
            while (e < s.size && s.text[e] != '\n')
                ++e;
            take(s, e);
        } else if (c == '"') {
            take(s, s.pos + 1);
            return string_token(s, v);
        } else if ((c == '&' && d == '&') || (c == '|' && d == '|') || (c == '!' && d == '=') ||
                   (c == '=' && d == '=')) {
            take(s, s.pos + 2);
            return c == '&' ? tok::LOG_AND : c == '|' ? tok::LOG_OR : c == '!' ? tok::NOT_EQ : tok::EQ;
        } else if (is_letter(c)) {
            std::string_view w = take(s, name_end(s, s.pos));
            // Keywords match in any letter case, while other names keep the case they were written
            // in.
            static const std::pair<const char*, int> keywords[] = {
                {"object", tok::OBJECT_KEYWORD}, {"define", tok::DEFINE_KEYWORD},
                {"if", tok::IF_KEYWORD}, {"else", tok::ELSE_KEYWORD},
                {"while", tok::WHILE_KEYWORD}};
            for (const auto& k : keywords)
                if (same_word(w, k.first))
                    return k.second;
            // A deque does not move its strings when another is added, so c_str() pointers taken
            // earlier stay valid. They end when scan_start resets the scanner.
            v.word = text_word(s.names.emplace_back(w).c_str());
            return tok::IDSTRING;
        } else if ((c == '#' || c == '$' || c == '%') && is_letter(d)) {
            return constant_token(s, v, c, errors);
        } else if (number_token(s, v)) {
            return tok::NUMBER;
        } else {
            // Any other byte is its own token number. Bytes end at 255 and the named tokens start
            // at 258, so the two cannot clash.
            take(s, s.pos + 1);
            return c;
        }
    }
}

// One escape after '/': appends its byte; false when '/' ends the input.
bool escape(Scanner& s, std::string& buf)
{
    int d = at(s, s.pos + 1);
    if (d < 0) {
        take(s, s.pos + 1);
        return false;
    }
    if (d == '\n') {   // a slash before a line end drops both
        take(s, s.pos + 2);
        s.line++;
        return true;
    }
    // Takes one or two hex digits: "/x41" appends byte 65, and "/x4G" appends byte 4 and leaves
    // the G in the string. Without a hex digit the x falls through and stands for itself.
    if (lower(d) == 'x' && hex_value(at(s, s.pos + 2)) >= 0) {
        int n = hex_value(at(s, s.pos + 2));
        std::size_t e = s.pos + 3;
        if (hex_value(at(s, e)) >= 0)
            n = n * 16 + hex_value(at(s, e++));
        take(s, e);
        buf += static_cast<char>(n);
        return true;
    }
    static const char letters[] = "ntrbf";
    static const char bytes[] = {10, 9, 13, 8, 12};
    // (d may be a NUL byte, which strchr would find as the terminator)
    const char* l = d ? std::strchr(letters, lower(d)) : nullptr;
    // The two arrays run in parallel, so a letter's place picks its byte. Other characters stand
    // for themselves, which is how a string can hold a quote or a slash.
    buf += l ? bytes[l - letters] : static_cast<char>(d);
    take(s, s.pos + 2);
    return true;
}

int string_token(Scanner& s, ParseValue& v)
{
    std::string buf;
    bool warned_long = false;
    for (;;) {
        // Checked before the closing quote is looked at, so the kept text never exceeds the limit.
        // A run of 300 characters is cut to 255 on the next round, and the warning comes once per
        // string.
        if (buf.size() > SCAN_STRING_MAX) {
            buf.resize(SCAN_STRING_MAX);
            if (!warned_long)
                log_warning("Character string too long");
            warned_long = true;
        }
        int c = at(s, s.pos);
        if (c < 0) {   // the unfinished string is dropped
            s.ended = true;
            s.token_text.clear();
            return tok::END;
        }
        if (c == '"' || c == '\n') {
            take(s, s.pos + 1);
            if (c == '\n') {
                log_warning("Unterminated character string");
                s.line++;
                // The match here was the line end; a quote is recorded instead, as if the string
                // had been closed.
                s.token_text = "\"";
            }
            v.word = text_word(keep_text(buf));
            return tok::QSTRING;
        }
        if (c == '/') {
            if (!escape(s, buf)) {
                s.ended = true;
                return tok::END;
            }
            continue;
        }
        // The character at s.pos is none of the three stops, so the run holds at least one
        // character and the loop moves on.
        std::size_t e = s.pos;
        while (e < s.size && s.text[e] != '"' && s.text[e] != '/' && s.text[e] != '\n')
            ++e;
        buf.append(take(s, e));
    }
}

} // namespace

void scan_start(Scanner& s, const char* text, std::size_t size)
{
    s = Scanner{};
    s.text = text;
    s.size = size;
}

int scan_token(Scanner& s, ParseValue& v, int& errors)
{
    v = ParseValue{};
    // After a string ran into the end of the text, later calls keep answering END.
    if (s.ended) {
        s.token_text.clear();
        return tok::END;
    }
    return normal_token(s, v, errors);
}
