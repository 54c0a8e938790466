// The user panel and the on-screen keyboard on the screens that choose a
// user (the controller screen): the panel's backdrop, four action buttons
// "WB00".."WB03" and four user slots "WB04".."WB07" (controller slot 1),
// then the keyboard's dark panel, its 42 keys "TX00".."TX41" on a 24-pixel
// pitch and the cursor "SX01" (controller slot 4).  The keys' captions are
// the screen's own texts.
#include "mkfelayout.h"

namespace {

enum : int {
    STR_NOUSER = 88, STR_SURE = 228, STR_NOINITIALS = 442, STR_TAKEN = 443,
    STR_DELETEUSER = 1610, STR_NEWUSER = 1611, STR_RECORDS = 1612, STR_CHOOSE = 1613,
};

// The panel's place; the keyboard's, before the panel's 30-pixel shift.
constexpr int PANELX = 112, PANELY = 76, PANELW = 416, PANELH = 396;
constexpr int BUTTONY = 124, BUTTONSTEP = 40, BUTTONW = 176, BUTTONH = 34;
constexpr int KEYX = 206, KEYY = 300, KEYPITCH = 24, KEYSIZE = 22;

MkLayObject onslot(MkLayObject o, int slot)
{
    o.overlay = slot;
    return o;
}

MkLayObject panelbutton(int n, int text)
{
    const int x = n < 4 ? PANELX + 24 : PANELX + PANELW - 24 - BUTTONW;
    MkLayObject b = mklayout_picture(mklayout_two("WB", n), "BUTT", "BZ01", x, BUTTONY + BUTTONSTEP * (n % 4), BUTTONW, BUTTONH);
    b.text = text;
    b.colour = "wite";
    b.textxy = "0, 4, 2";
    return onslot(b, 1);
}

} // namespace

std::vector<MkLayObject> mklayout_userpanel()
{
    std::vector<MkLayObject> o;
    o.push_back(onslot(mklayout_picture("UP00", "KB01", "KPAN", PANELX, PANELY, PANELW, PANELH), 1));
    o.push_back(onslot(mklayout_caption("UP01", STR_CHOOSE, PANELX, PANELY + 12, PANELW, 24), 1));
    const int texts[4] = {STR_DELETEUSER, STR_NEWUSER, STR_NOUSER, STR_RECORDS};
    for (int n = 0; n < 4; n++)
        o.push_back(panelbutton(n, texts[n]));
    for (int n = 4; n < 8; n++)
        o.push_back(panelbutton(n, -1));
    o.push_back(onslot(mklayout_picture("KB00", "KB01", "KPAN", KEYX - 10, KEYY - 10, KEYPITCH * 7 + 18,
                                        KEYPITCH * 6 + 18), 4));
    for (int k = 0; k < 42; k++) {
        MkLayObject key = mklayout_picture(mklayout_two("TX", k), "KB01", "KEY0", KEYX + KEYPITCH * (k % 7),
                                           KEYY + KEYPITCH * (k / 7), KEYSIZE, KEYSIZE);
        key.colour = "wite";
        key.textxy = "0, 0, 2";
        o.push_back(onslot(key, 4));
    }
    o.push_back(onslot(mklayout_picture("SX01", "KB01", "KCUR", KEYX - 1, KEYY - 1, KEYPITCH, KEYPITCH), 4));
    return o;
}

std::vector<MkLayoutString> mklayout_userpanelstrings()
{
    (void)STR_SURE;
    return {
        {STR_NOINITIALS, "Please type your initials.", "Bitte die Initialen eingeben."},
        {STR_TAKEN, "Another user has these initials.", "Diese Initialen hat schon ein anderer Spieler."},
        {STR_DELETEUSER, "Delete user", "Spieler loeschen"},
        {STR_NEWUSER, "New user", "Neuer Spieler"},
        {STR_RECORDS, "Records", "Rekorde"},
        {STR_CHOOSE, "Choose a user", "Spieler waehlen"},
    };
}
