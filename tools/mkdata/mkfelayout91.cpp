// The custom teams' screens and the credits.
#include "mkfelayout91.h"

#include <cstdio>

namespace {

const char* const FESCREENS = "artingame/fescreens/";

std::string two(const char* prefix, int n)
{
    char id[16];
    snprintf(id, sizeof id, "%.2s%02d", prefix, n % 100);
    return id;
}

// SC77: seventeen plain text objects the screen places itself, one a line.
MkLayoutFile credits()
{
    std::vector<MkLayObject> o;
    for (int n = 0; n < 17; ++n) {
        MkLayObject t = mklayout_object(0, two("TX", n), 0, n * 32, 640, 32);
        t.colour = "wite";
        t.textxy = "0, 0, 0";
        o.push_back(t);
    }
    return {std::string(FESCREENS) + "SC77.lay", mklayout_screen("; SC77: the credits", o)};
}

// Role, then the people; a heading starting with two backslashes and "u" is
// upper-cased by the screen.
struct CreditBlock {
    const char* role;
    std::vector<const char*> names;
};

const CreditBlock CREDITS[] = {
    {"KESTO", {"The KU Veltane League"}},
    {"\\\\uproduced by", {"Maren Holtby"}},
    {"GAME DESIGN", {"Ilkka Sarvela", "Dora Pentreath"}},
    {"\\\\uprogramming", {"Tobias Wrenfield", "Anja Kettunen", "Ravi Mellander", "Cosmo Delacroix"}},
    {"MATCH ENGINE", {"Petra Lindqvist", "Oskar Brennagh"}},
    {"FRONT END", {"Juno Takamori", "Elsa Morrow"}},
    {"\\\\uartwork", {"Felix Ashdown", "Nadia Orsolya", "Brynn Calloway"}},
    {"ANIMATION", {"Lucan Ferrers", "Mirja Halonen"}},
    {"\\\\umusic and sound", {"Gideon Vale", "Sanna Roukala"}},
    {"COMMENTARY", {"Ambrose Tully", "Kit McAllister"}},
    {"QUALITY ASSURANCE", {"Hester Quill", "Viktor Salm", "Ines Barroso", "Otto Weyland"}},
    {"DATABASE RESEARCH", {"Rosalind Achterberg"}},
    {"WITH THANKS TO", {"Everyone at the Veltane clubs", "and you, for playing"}},
};

} // namespace

std::string mkcredits_text()
{
    std::string s;
    for (int i = 0; i < 8; ++i)
        s += "\r\n";
    for (const CreditBlock& b : CREDITS) {
        s += std::string(b.role) + "\r\n";
        for (const char* n : b.names)
            s += std::string(n) + "\r\n";
        s += "\r\n";
    }
    // Room at the end: the last names reach the middle before it ends.
    for (int i = 0; i < 8; ++i)
        s += "\r\n";
    return s;
}

std::vector<MkLayoutFile> mklayout_customfiles()
{
    return {credits()};
}

std::vector<MkLayoutString> mklayout_customstrings()
{
    return {};
}
