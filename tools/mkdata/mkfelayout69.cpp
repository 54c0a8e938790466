// SC69, the controller screen: the home team's badge and name on the left
// with its two places below them, the away team's on the right, four rows
// of pads in the middle, the "GO00" button below.
#include "mkfelayout.h"

namespace {

enum : int {
    STR_NOUSER = 88, STR_ONEPAD = 1887, STR_LINKLOST = 344,
    STR_TITLE = 1570, STR_HOMEHINT = 1571, STR_AWAYHINT = 1572, STR_BACKHINT = 1573, STR_ONHINT = 1574,
};

constexpr int ROWY = 112, ROWSTEP = 68;

MkLayObject withslot(MkLayObject o, int slot)
{
    o.overlay = slot;
    return o;
}

MkLayObject anchor(const std::string& name, int x, int y)
{
    return mklayout_object(0, name, x, y, 48, 32);
}

} // namespace

MkLayoutFile mklayout_sc69()
{
    std::vector<MkLayObject> o;
    o.push_back(mklayout_caption("TI01", STR_TITLE, 0, 20, 640, 32));
    o.push_back(withslot(mklayout_caption("HN05", STR_BACKHINT, 0, 56, 640, 22), 5));
    o.push_back(withslot(mklayout_caption("HN07", STR_ONHINT, 0, 56, 640, 22), 7));
    o.push_back(mklayout_caption("HN01", STR_HOMEHINT, 8, 84, 208, 22));
    o.push_back(withslot(mklayout_caption("HN02", STR_AWAYHINT, 424, 84, 208, 22), 6));
    // Below each badge its team's name, then the side's two places with
    // the users of this machine's pads beside them.
    o.push_back(mklayout_caption("TN01", -1, 8, 392, 240, 22));
    o.push_back(mklayout_caption("TN02", -1, 392, 392, 240, 22));
    const int placex[4] = {24, 80, 520, 576};
    for (int p = 0; p < 4; p++)
        o.push_back(anchor(mklayout_two("SF", p), placex[p], 420));
    for (int p = 0; p < 4; p++) {
        MkLayObject u = mklayout_caption(mklayout_two("UR", p + 1), -1, p < 2 ? 136 : 384, p % 2 ? 444 : 418, 120, 20);
        u.textxy = "10, 2, 2";
        o.push_back(u);
    }
    // The rows: panel, middle anchor, marker, pad icon, label.
    for (int r = 0; r < 4; r++) {
        const int y = ROWY + ROWSTEP * r;
        o.push_back(mklayout_picture(mklayout_two("WX", r), "BI02", "BI01", 224, y, 192, 60));
        o.push_back(anchor(mklayout_two("PY", r), 296, y + 6));
        o.push_back(mklayout_picture(mklayout_two("DO", r + 1), "BUAN", "SA00", 236, y + 14, 16, 16));
        o.push_back(mklayout_picture(mklayout_two("PX", r), "IC01", "PAD0", 296, y + 6, 48, 32));
        o.push_back(mklayout_caption(mklayout_two("CL", r), -1, 224, y + 40, 192, 18));
    }
    MkLayObject go = mklayout_picture("GO00", "GO01", "GO00", 272, 414, 96, 40);
    go.type = 4;
    go.subtype = "0";
    o.push_back(go);
    MkLayObject bb = mklayout_object(4, "BB00", 0, 0, 8, 8);
    bb.subtype = "0";
    o.push_back(bb);
    for (const char* name : {"NM01", "wh36", "wh50"})
        o.push_back(mklayout_object(0, name, 0, 0, 8, 8));
    for (const MkLayObject& p : mklayout_userpanel())
        o.push_back(p);
    mklayout_highlightpieces(o, 32);
    return mklayout_screenfile(
        "SC69", mklayout_screen("; SC69: the controller screen (rows of pads; left joins home, right away)", o));
}

std::vector<MkLayoutString> mklayout_sc69strings()
{
    return {
        {STR_NOUSER, "No user", "Kein Spieler"},
        {STR_ONEPAD, "Practice takes exactly one controller.", "Das Training braucht genau einen Controller."},
        {STR_LINKLOST, "The link to the other machine was lost.", "Die Verbindung zum anderen Rechner ist verloren."},
        {STR_TITLE, "Controllers", "Steuerung"},
        {STR_HOMEHINT, "Left: home team", "Links: Heimteam"},
        {STR_AWAYHINT, "Right: away team", "Rechts: Gastteam"},
        {STR_BACKHINT, "Start: continue", "Start: weiter"},
        {STR_ONHINT, "Start: to the line-up", "Start: zur Aufstellung"},
    };
}
