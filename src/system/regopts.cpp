// Registry key check, 3D options file and CD audio verb.
#include "system/regopts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "platform/registry.h"
#include "system/gamefile.h"
#include "system/settings.h"

const char* const SETUP_REGKEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\VZ Raruvo\\The KU Veltane League Kesto Demo";
const char* const SETUP_CDVERBKEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\AudioCD\\shell";
const char* const SETUP_3DOPTIONSFILE = "setup\\3Doptions.dat";

namespace {

constexpr size_t LINEMAX = 127;

// The numbered lines, each with its label padded to 13 characters.
struct NumberLine {
    const char* label;
    uint32_t GameSettings::*field;
};
const NumberLine numberlines[] = {
    {"3D Card      :", &GameSettings::card3d},   {"Software     :", &GameSettings::software},
    {"SkyDome      :", &GameSettings::skydome},  {"Triple       :", &GameSettings::triple},
    {"LightMaps    :", &GameSettings::lightmaps}, {"Shadows      :", &GameSettings::shadows},
    {"TexDetail    :", &GameSettings::texdetail},
};

// Splits the text into lines of at most LINEMAX characters; the rest of an
// overlong line is dropped so the next line keeps its number.
struct LineReader {
    const char* p;
    const char* end;
    bool next(std::string& line)
    {
        if (p >= end)
            return false;
        const char* nl = (const char*)memchr(p, '\n', end - p);
        const char* stop = nl ? nl : end;
        line.assign(p, std::min<size_t>(stop - p, LINEMAX));
        line = line.c_str();   // text ends at a NUL, as in any text file reader
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        p = nl ? nl + 1 : end;
        return true;
    }
};

// "label : number" as the set-up tool writes it; blanks in the label match
// any run of white space, as a scan format does.
bool scannumber(const std::string& line, const char* label, uint32_t& out)
{
    int n = -1;
    std::string format = std::string(label) + "%n";
    if (sscanf(line.c_str(), format.c_str(), &n) != 0 || n < 0)
        return false;
    const char* s = line.c_str() + n;
    char* endp;
    long long v = strtoll(s, &endp, 10);
    if (endp == s)
        return false;
    out = (uint32_t)v;
    return true;
}

// Text from two characters after the first colon, upper-cased and cut to
// the field; no colon leaves the field empty.
void scanname(const std::string& line, char (&field)[SETTINGS_NAMELEN])
{
    memset(field, 0, sizeof field);
    size_t colon = line.find(':');
    if (colon == std::string::npos)
        return;
    size_t start = std::min(colon + 2, line.size());
    std::string name = line.substr(start, SETTINGS_NAMELEN - 1);
    for (size_t i = 0; i < name.size(); i++)
        field[i] = (char)toupper((unsigned char)name[i]);
}

bool contains(const char* s, const char* what)
{
    return strstr(s, what) != nullptr;
}

void setcardtype(GameSettings& s)
{
    const char* name = s.cardname;
    if (contains(name, "MILLENNIUM") && contains(name, "G100"))
        s.cardtype = CARD_G100;
    else if (contains(name, "RIVA") && contains(name, "128"))
        s.cardtype = CARD_RIVA128;
    else if (contains(name, "RIVA") && contains(name, "TNT") && !contains(name, "TNT2"))
        s.cardtype = CARD_RIVATNT;
    if (contains(s.cardname2, "PERMIDIA2"))
        s.cardtype = CARD_PERMEDIA2;
}

} // namespace

int SETUP_openregistry()
{
    if (!plat::reg_keyexists(SETUP_REGKEY)) {
        plat::messagebox("Error opening the main registry key, please reinstall the game.",
                         "Kesto - Install Release", plat::MB_OK);
        return 0;
    }
    installflags = InstallFlags{1, 1, 1, 1, 1, 1, 1};
    return 1;
}

void SETUP_parse3doptions(const char* text, size_t len)
{
    GameSettings& s = gamesettings;
    LineReader lines{text, text + len};
    std::string line;
    for (const NumberLine& n : numberlines) {
        if (!lines.next(line))
            return;
        scannumber(line, n.label, s.*n.field);
    }
    if (!lines.next(line))
        return;
    scanname(line, s.cardname);
    if (lines.next(line))
        scanname(line, s.cardname2);
    setcardtype(s);
}

void SETUP_read3doptions()
{
    FILE* f = FILE_OpenText(SETUP_3DOPTIONSFILE);
    if (!f)
        return;
    // The set-up tool writes nine short lines; more is not read.
    std::vector<char> text(64 * 1024);
    size_t len = fread(text.data(), 1, text.size(), f);
    fclose(f);
    SETUP_parse3doptions(text.data(), len);
}

void SETUP_restorecdverb()
{
    if (!plat::reg_keyexists(SETUP_CDVERBKEY))
        return;
    plat::reg_setstring(SETUP_CDVERBKEY, "", "play");
}
