// Composing popups: the texts each kind shows for a message, the language
// strings it formats, numbers, placement and the shoot-out's kick marks.
#include "popfixture.h"

using namespace poptest;

namespace {

// Opaque ARGB values expected in the middle of a scored and a missed kick mark.
constexpr uint32_t GREEN = 0xFF2CA040, RED = 0xFFC82828;

// Builds the message that the tests vary. Its values decide the expected texts: team 1 is Vale
// Rovers, and 1350 seconds are 22.5 minutes, which show as 22 MIN because the rest is dropped.
IgPopupMessage message(int32_t type)
{
    IgPopupMessage msg{};
    msg.type = type;
    snprintf(msg.name, sizeof msg.name, "Abel09");
    msg.team = 1;
    msg.time = 1350;
    msg.goalsInMatch = 2;
    return msg;
}

// The texts must be listed in the order texts() returns them, since the whole vectors are
// compared.
struct KindCase {
    int32_t kind;
    std::vector<std::string> texts;
};

// The match data is set before any compose because the summary kinds read it rather than the
// message. Possession is each side's share of the ticks: 1200 of 1200 + 400 gives 75%, and 400
// gives 25%.
TEST_F(PopupTest, EveryKindComposesItsTextsFromTheMessage)
{
    matchlog.score[0] = 3;
    matchlog.score[1] = 1;
    matchlog.teams[0].stats.corners = 7;
    matchlog.teams[1].stats.corners = 2;
    matchlog.teams[0].stats.shots = 5;
    matchlog.teams[1].stats.shots = 11;
    stat_ratings(0, 1)->possessionTicks = 1200;
    stat_ratings(1, 1)->possessionTicks = 400;
    const KindCase cases[] = {
        {0, {"ABEL09", "VALE ROVERS", "SUBSTITUTED", "22 MIN"}},
        {1, {"ABEL09", "VALE ROVERS", "COMES ON", "22 MIN"}},
        {3, {"ABEL09", "VALE ROVERS", "SENT OFF", "22 MIN"}},
        {4, {"ABEL09", "VALE ROVERS", "GOAL"}},
        {6, {"ABEL09", "VALE ROVERS", "HAT-TRICK HERO"}},
        {11, {"3", "HARBOUR ATHLETIC", "1", "VALE ROVERS", "SHOOT-OUT"}},
        {12, {"7", "HARBOUR ATHLETIC", "2", "VALE ROVERS", "CORNERS WON"}},
        {14, {"ABEL09", "VALE ROVERS", "PLAYER OF THE MATCH"}},
        {16, {"75%", "HARBOUR ATHLETIC", "25%", "VALE ROVERS", "POSSESSION"}},
        {17, {"5", "HARBOUR ATHLETIC", "11", "VALE ROVERS", "SHOTS ON TARGET"}},
        {18, {"ABEL09", "VALE ROVERS", "CLEAN SHEET"}},
        {19, {"3", "HARBOUR ATHLETIC", "1", "VALE ROVERS", "MATCH FORFEITED"}},
    };
    // The message takes its type from the popup itself, so the table needs only kinds.
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        Popup* p = popup(c.kind);
        EXPECT_TRUE(p->compose(m->image->window, message(p->type())));
        EXPECT_EQ(texts(c.kind), c.texts);
    }
    // The second pass covers the kinds the table leaves out. It also checks that kind to type and
    // back is a round trip, and that each popup made as many elements as its style lists.
    for (int32_t k = 0; k < POPUP_KINDS; ++k) {
        SCOPED_TRACE(k);
        Popup* p = popup(k);
        EXPECT_EQ(p->kind(), k);
        EXPECT_EQ(POPKIND_ofType(p->type()), k);
        EXPECT_EQ(p->elementCount, popupstyles[p->style].count);
        EXPECT_TRUE(p->compose(m->image->window, message(p->type())));
        // Or-ing in the alpha bits changes nothing only when alpha is already 0xFF, so this checks
        // opacity without fixing the colour.
        EXPECT_EQ(pixel(3, 3), pixel(3, 3) | 0xFF000000u);   // the background, opaque
    }
}

// Only the last two digits of a score appear, without a leading zero: 123 shows 23, while 200 and
// 1000 both show 0. Texts 0 and 2 are the two scores; the team names stand between them.
TEST_F(PopupTest, AnEmptyNameShowsInvalidPlayerAndGoalsShowModuloAHundred)
{
    IgPopupMessage msg = message(IGPOPUP_TYPE_FIRSTGOAL);
    msg.name[0] = 0;
    popup(4)->compose(m->image->window, msg);
    EXPECT_EQ(texts(4)[0], "INVALID PLAYER");

    const int32_t scores[][3] = {{123, 200, 0}, {99, 100, 0}, {7, 1000, 0}};
    const char* shown[][2] = {{"23", "0"}, {"99", "0"}, {"7", "0"}};
    for (int i = 0; i < 3; ++i) {
        matchlog.score[0] = scores[i][0];
        matchlog.score[1] = scores[i][1];
        popup(POPUP_SHOOTOUT)->compose(m->image->window, message(IGPOPUP_TYPE_SHOOTOUTSCORE));
        EXPECT_EQ(texts(POPUP_SHOOTOUT)[0], shown[i][0]);
        EXPECT_EQ(texts(POPUP_SHOOTOUT)[2], shown[i][1]);
    }
}

// Seconds are divided by 60 and rounded down, then padded to at least two digits: 65 gives 01 and
// 5999 gives 99. Two digits are a minimum, not a limit, so 6000 gives 100. The minutes are the
// fourth text of this popup.
TEST_F(PopupTest, MinutesAreWholeAndTwoDigits)
{
    const int32_t times[] = {0, 65, 1350, 5999, 6000};
    const char* shown[] = {"00 MIN", "01 MIN", "22 MIN", "99 MIN", "100 MIN"};
    for (int i = 0; i < 5; ++i) {
        IgPopupMessage msg = message(IGPOPUP_TYPE_INJURY);
        msg.time = times[i];
        popup(13)->compose(m->image->window, msg);
        EXPECT_EQ(texts(13)[3], shown[i]);
    }
}

// The patterns come from the language strings, so stray percent signs must pass through as plain
// text. Only %s is replaced; %n, %x and %% survive, upper-cased like the rest. The new strings
// take effect at the next compose, with no new init.
TEST_F(PopupTest, TheForfeitPanelPutsTheTeamInPlaceOfTheFirstPercentS)
{
    strings({{1035, "Too few players"}, {1036, "%s %n %x %%"}, {1037, "100% sure"}});
    IgPopupMessage msg = message(IGPOPUP_TYPE_FORFEIT);
    auto* forfeit = static_cast<ForfeitPopup*>(popup(POPUP_FORFEIT));
    EXPECT_TRUE(forfeit->compose(m->image->window, msg));
    // The cast is unchecked, so this may be used only for indexes whose extra element really is a
    // text.
    auto text = [&](int i) { return std::string(static_cast<TextElement*>(forfeit->extras[i])->text); };
    EXPECT_EQ(text(0), "TOO FEW PLAYERS");
    EXPECT_EQ(text(1), "VALE ROVERS %N %X %%");
    EXPECT_EQ(text(2), "100% SURE");
}

// Captions are set by init, so the popup is initialised again after the strings are emptied and
// its texts are read without composing. POPELEM_caption itself keeps the mixed case; the popup's
// own text is upper-cased.
TEST_F(PopupTest, AMissingCaptionShowsInvalidTextId)
{
    strings({{1005, ""}, {1034, ""}});
    EXPECT_TRUE(popup(14)->init(m->font->font, m->banks[1]));
    EXPECT_EQ(texts(14)[2], "INVALID TEXT ID");
    EXPECT_STREQ(POPELEM_caption(27), "Invalid Text Id");
    EXPECT_STREQ(POPELEM_caption(8), "Clean Sheet");
    EXPECT_STREQ(POPELEM_caption(40), "Invalid Text Id");
}

TEST_F(PopupTest, TextIsCentredInItsRectangle)
{
    // The name row of a three-row popup: (6, 6, 236, 20) on the background.
    IgPopupMessage msg = message(IGPOPUP_TYPE_MANOFTHEMATCH);
    popup(14)->compose(m->image->window, msg);
    // The bounds start outside the window the wrong way round, so the first text pixel found
    // replaces all four. A pixel counts as text when it differs from row 4 of its column and its
    // blue part is above 0x80.
    int left = 256, right = -1, top = 256, bottom = -1;
    for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 246; ++x)
            if (pixel(x, y) != pixel(x, 4) && (pixel(x, y) & 0xFF) > 0x80) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    // If no text pixel was found, left is still 256 and right -1, and the test stops here instead
    // of measuring nothing.
    ASSERT_LE(left, right);
    // The bounds are inclusive, hence the + 1. The rectangle's middle is 6 + 118 = 124, and two
    // pixels of slack allow for uneven glyph edges.
    EXPECT_NEAR((left + right + 1) / 2.0, 6 + 236 / 2.0, 2.0);
    EXPECT_GE(top, 6);
    EXPECT_LE(bottom, 26);
}

// Marks lie 15 pixels apart from x = 2, with team 0 at y = 100 and team 1 at y = 130, so kick 4
// starts at 2 + 4 * 15 = 62. Adding 6 samples inside the mark. A kick still to come must leave the
// plain column colour.
TEST_F(PopupTest, TheShootoutColumnShowsEachTeamsKicks)
{
    shootoutrecord.marks[0][0] = SHOT_SCORED;
    shootoutrecord.marks[0][1] = SHOT_MISSED;
    shootoutrecord.marks[1][4] = SHOT_SCORED;
    shootoutrecord.marks[1][2] = SHOT_TOCOME;
    popup(POPUP_SHOOTOUT)->compose(m->image->window, message(IGPOPUP_TYPE_SHOOTOUTSCORE));
    const uint32_t column = pixel(70, 115);
    EXPECT_EQ(pixel(2 + 6, 100 + 6), GREEN);
    EXPECT_EQ(pixel(17 + 6, 100 + 6), RED);
    EXPECT_EQ(pixel(32 + 6, 100 + 6), column);
    EXPECT_EQ(pixel(62 + 6, 130 + 6), GREEN);
    EXPECT_EQ(pixel(32 + 6, 130 + 6), column);
}

// Accented letters drop by 0x20 like ASCII ones, so 0xE0 becomes 0xC0, but 0xF7 is the division
// sign in Latin-1 and stays. The space after \xFF also ends the hex escape, which would otherwise
// swallow the digits.
TEST(PopupText, UpperCasingAndSubstitution)
{
    char text[] = "abc xyz \xE0\xF6\xF7\xF8\xFF 09%";
    POPELEM_upper(text);
    EXPECT_STREQ(text, "ABC XYZ \xC0\xD6\xF7\xD8\xDF 09%");

    // Only the first %s is replaced, a lone percent sign at the end is copied, and a null pattern
    // or null value counts as empty text.
    struct Case {
        const char* pattern;
        const char* value;
        const char* expected;
    } cases[] = {
        {"%s win", "Vale", "Vale win"},
        {"%s and %s", "A", "A and %s"},
        {"%d %n %%", "A", "%d %n %%"},
        {"100%", "A", "100%"},
        {"ends %", "A", "ends %"},
        {"", "A", ""},
        {nullptr, "A", ""},
        {"%s", nullptr, ""},
    };
    for (const Case& c : cases) {
        char out[POPELEM_TEXTLEN];
        POPELEM_substitute(c.pattern, c.value, out);
        EXPECT_STREQ(out, c.expected) << (c.pattern ? c.pattern : "(null)");
    }
    // An overlong result is cut to fit the buffer: x and 62 n's are 63 characters, which with the
    // closing zero fill 64 bytes, so the y is lost.
    std::string longName(100, 'n');
    char out[POPELEM_TEXTLEN];
    POPELEM_substitute("x%sy", longName.c_str(), out);
    EXPECT_EQ(std::string(out), "x" + std::string(62, 'n'));
}

} // namespace
