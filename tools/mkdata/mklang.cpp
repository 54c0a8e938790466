// The language files: FCLG_STRINGS strings each, back to back, NUL-terminated.
// One table keyed by string id holds our words in both languages; every
// other id is an empty text, which shows nothing.  Later screens add their
// strings to the table.
#include <cstdio>
#include <string>
#include <vector>

#include "database/fclg.h"
#include "mkdata.h"
#include "mkfelayout.h"
#include "mkfelayout08.h"
#include "mkfelayout88.h"

namespace {

struct LangString {
    int id;
    const char* english;
    const char* german;
};

const LangString STRINGS[] = {
    {9, "Friendly", "Freundschaftsspiel"},
    {11, "Options", "Optionen"},
    {19, "Team", "Mannschaft"},
    {25, "Defend", "Abwehr"},
    {26, "Normal", "Normal"},
    {27, "Attack", "Angriff"},
    {32, "Statistics", "Statistik"},
    {33, "Zones", "Zonen"},   // over the page's three territory boxes, 91 pixels wide
    {34, "Shots", "Torschuesse"},
    {35, "On Target", "Aufs Tor"},
    {37, "Fouls", "Fouls"},
    {38, "Cards", "Karten"},
    {39, "Goals", "Tore"},
    {102, "League", "Liga"},
    {103, "National Cup", "Landespokal"},
    {104, "Eight Club Cup", "Achterpokal"},
    {105, "Continental Tournament", "Kontinentalturnier"},
    {106, "Champions Final", "Meisterfinale"},
    {168, "Second Half", "Zweite Halbzeit"},
    {228, "Are you sure?", "Bist du sicher?"},
    {229, "Yes", "Ja"},
    {230, "No", "Nein"},
    {265, "Continue", "Weiter"},
    {267, "Replay", "Wiederholung"},
    {269, "Restart Match", "Spiel neu starten"},
    // The question of the main menu and the Escape key, and the match
    // menu's bar that leaves the match: one text for both.
    {270, "Quit?", "Beenden?"},
    {277, "Change Sides", "Seiten wechseln"},
    // The rounds of the cups, as the fixture screens name them.
    {295, "First Round", "Erste Runde"},
    {296, "Second Round", "Zweite Runde"},
    {297, "Quarter-finals", "Viertelfinale"},
    {298, "Semi-finals", "Halbfinale"},
    {299, "Final", "Finale"},
    {300, "Group Stage", "Gruppenphase"},
    {301, "Preliminary Round", "Vorrunde"},
    {351, "Cancel", "Abbrechen"},
    {452, "The save file could not be written. Try again?", "Der Spielstand konnte nicht gespeichert werden. Nochmal versuchen?"},
    {453, "Retry", "Nochmal"},
    {469, "The save file was damaged and has been reset.", "Der Spielstand war beschaedigt und wurde neu angelegt."},
    {490, "Custom Cup", "Eigener Pokal"},
    // The popups' captions.
    {1000, "Clean Sheet", "Weisse Weste"},
    {1001, "Corners Won", "Ecken"},
    {1002, "Hat-trick Hero", "Hattrick-Held"},
    {1003, "Injury", "Verletzung"},
    {1004, "Golden Goal", "Golden Goal"},
    {1005, "Player of the Match", "Spieler des Spiels"},
    {1006, "Booked", "Verwarnt"},
    {1007, "Substituted", "Geht raus"},
    {1008, "Comes On", "Kommt rein"},
    {1009, "Shots on Target", "Schuesse aufs Tor"},
    {1010, "Own Goal", "Eigentor"},
    {1011, "Goal", "Tor"},
    {1012, "Second Goal", "Zweites Tor"},
    {1013, "Sent Off", "Rote Karte"},
    {1014, "Possession", "Ballbesitz"},
    {1015, "Offside", "Abseits"},
    {1016, "Equaliser", "Ausgleich"},
    {1017, "Scorcher", "Traumtor"},
    {1018, "Shoot-out", "Elfmeter"},
    {1028, "Paused", "Pause"},
    {1029, "Near", "Nah"},
    {1030, "Middle", "Mittel"},
    {1031, "Far", "Fern"},
    {1032, "Statistics", "Statistik"},
    {1033, "Match Menu", "Spielmenue"},
    {1034, "Match Forfeited", "Spielabbruch"},
    {1035, "Too few players", "Zu wenige Spieler"},
    {1036, "%s win", "%s gewinnt"},   // the team's name goes in place of the %s
    {1037, "Awarded 2-0", "Wertung 2:0"},
    {1050, "Low", "Tief"},
    {1051, "Medium", "Mittel"},
    {1052, "High", "Hoch"},
    {1124, "Camera Zoom", "Kamerazoom"},
    {1125, "Camera Height", "Kamerahoehe"},
    {1152, "Added Time", "Nachspielzeit"},
};

constexpr int COUNT = FCLG_STRINGS;

// One id, one table: an id two tables give would show one screen's words
// on another (the later table wins), so it stops the generator.
bool language(bool german, std::vector<uint8_t>& bytes)
{
    std::vector<std::string> text(COUNT);
    std::vector<std::string> english(COUNT);
    std::vector<bool> given(COUNT);
    bool ok = true;
    auto put = [&](int id, const char* en, const char* de) {
        if (given[id]) {
            fprintf(stderr, "mkdata: string %d given twice: \"%s\" and \"%s\"\n", id, english[id].c_str(), en);
            ok = false;
        }
        given[id] = true;
        english[id] = en;
        text[id] = german ? de : en;
    };
    for (const LangString& s : STRINGS)
        put(s.id, s.english, s.german);
    for (const std::vector<MkLayoutString>& table : {mklayout_strings(), mklayout_sc08strings(), mklayout_basestrings(),
                                                      mklayout_competitionstrings(), mklayout_seasonliststrings()})
        for (const MkLayoutString& s : table)
            put(s.id, s.english, s.german);
    for (const std::string& s : text) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
    }
    return ok;
}

} // namespace

bool mklang(const std::string& dir)
{
    std::vector<uint8_t> english, german;
    return language(false, english) && language(true, german) && mkdata_write(dir + "/dataingame/fceng.bin", english) &&
           mkdata_write(dir + "/dataingame/fcger.bin", german);
}
