// The popups' show: the state machine's timing, the intro rules, the
// strips' corners, drawing, skipping with POPUP_advance, and what happens
// when the popups cannot be made.
#include <filesystem>

#include "../../../tools/mkdata/mksheet.h"
#include "popfixture.h"
#include "win/window.h"

using namespace poptest;

namespace {

using Runs = std::vector<std::pair<int32_t, int>>;

// Opening and closing take 10 steps; the intro stays until 50 steps have
// passed since it opened fully (51 updates), the content until 75 have.
const Runs INTRO = {{1, 10}, {2, 51}, {3, 10}};
// Each pair is a state number and the count of successive updates that ended in it. The intro thus
// takes 10 + 51 + 10 = 71 updates and the content 10 + 76 + 10 = 96.
const Runs CONTENT = {{4, 10}, {5, 76}, {6, 10}};

// An update that finishes a popup, or pops a message that has none, ends in the idle state and
// counts here.
Runs idle(int updates)
{
    return Runs{{POPUP_IDLE, updates}};
}

// Joins two expected sequences. Neighbouring runs of the same state are not merged, so two idle
// updates in a row have to be written idle(2), not idle(1) + idle(1).
Runs operator+(Runs a, const Runs& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The runs until the queue is empty, the final idle update included.
Runs show(PopupTest& t, int32_t first = 0)
{
    // The state is recorded after each update, and the step rises by one each time. The limit of
    // 2000 ends the loop if the queue never empties, so a stuck state machine fails the comparison
    // instead of hanging.
    std::vector<int32_t> states;
    for (int32_t s = first; s < first + 2000 && POPUP_isBusy(t.m); ++s) {
        POPUP_update(t.m, s);
        states.push_back(t.m->image->state);
    }
    return runs(states);
}

// Starting at step 1000 shows that the timing depends on the steps elapsed since a state began,
// not on the step number itself.
TEST_F(PopupTest, APopupShowsItsIntroThenItsContent)
{
    put(IGPOPUP_TYPE_FIRSTGOAL);
    EXPECT_TRUE(POPUP_isBusy(m));
    EXPECT_EQ(show(*this, 1000), INTRO + CONTENT + idle(1));
    EXPECT_EQ(m->shownKind, -1);
    EXPECT_EQ(IGPOPUP_current(), nullptr);
    EXPECT_FALSE(POPUP_isBusy(m));
}

// The intro is left out only when one popup directly follows another. The single idle update
// between them is the one that ends the first popup.
TEST_F(PopupTest, APopupFollowingAnotherSkipsTheIntroAndASummaryBetweenBringsItBack)
{
    put(IGPOPUP_TYPE_FIRSTGOAL);
    put(IGPOPUP_TYPE_CARDYELLOW);
    EXPECT_EQ(show(*this), INTRO + CONTENT + idle(1) + CONTENT + idle(1));

    // The queue ran empty above, so this goal opens with the intro again. The summary has no popup
    // and costs one idle update of its own, which makes two with the one ending the goal, and
    // after it the card gets an intro too.
    put(IGPOPUP_TYPE_FIRSTGOAL);
    put(IGPOPUP_TYPE_SCORESUMMARY);
    put(IGPOPUP_TYPE_CARDYELLOW);
    EXPECT_EQ(show(*this), INTRO + CONTENT + idle(2) + INTRO + CONTENT + idle(1));
}

// The queue is empty before each type is put, which is just when another popup would open with its
// intro.
TEST_F(PopupTest, ShootoutAndForfeitPopupsNeverShowTheIntro)
{
    for (int32_t type : {IGPOPUP_TYPE_SHOOTOUTSCORE, IGPOPUP_TYPE_FORFEIT}) {
        put(type);
        EXPECT_EQ(show(*this), CONTENT + idle(1)) << type;
    }
}

// Each of the seven messages is popped by an update of its own, hence seven idle updates. The
// unchanged upload count shows that no picture was built for them.
TEST_F(PopupTest, MessagesWithoutAPopupArePoppedUnseen)
{
    for (int32_t type : {IGPOPUP_TYPE_LEAGUEDATA, IGPOPUP_TYPE_MATCHDATA, IGPOPUP_TYPE_NORMALGOAL,
                         IGPOPUP_TYPE_MILESTONE, IGPOPUP_TYPE_DELAYOFGAME, IGPOPUP_TYPE_SCORESUMMARY,
                         IGPOPUP_TYPE_TOPSCORER})
        put(type);
    size_t uploads = recorder.uploads.size();
    EXPECT_EQ(show(*this), idle(7));
    EXPECT_EQ(recorder.uploads.size(), uploads);   // nothing composed
}

// ---- The strips' corners ----

struct Corner {
    // Expected screen position and texture coordinates of one vertex.
    float x, y, u, v;
};

// Makes corners from style and state alone. Everything else stays zero, so no window, texture or
// queue is involved, and vertices the geometry leaves alone compare equal between two images.
PopupImage image(int32_t style, int32_t state)
{
    PopupImage im{};
    im.style = style;
    im.state = state;
    POPUP_setGeometry(&im);
    return im;
}

// A strip owns four successive vertices, in the order top left, top right, bottom right, bottom
// left; strip 2 therefore starts at vertex 8.
void expectStrip(const PopupImage& im, int strip, const Corner (&c)[4])
{
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("strip " + std::to_string(strip) + " corner " + std::to_string(k));
        const R3DVertex& v = im.vertices[4 * strip + k];
        EXPECT_FLOAT_EQ(v.x, c[k].x);
        EXPECT_FLOAT_EQ(v.y, c[k].y);
        EXPECT_FLOAT_EQ(v.u, c[k].u);
        EXPECT_FLOAT_EQ(v.v, c[k].v);
    }
}

// Texel centres in a picture 256 wide: 0.5 / 256 and 247.5 / 256, the first and last columns of a
// strip 248 wide.
constexpr float U0 = 0.001953125f, U1 = 0.966796875f;

// The factor is 1/28, so d is about 8.857. A collapsed strip has no height; its top edge is d
// shorter at each end (13.857 to 244.143) and its bottom edge d longer (-3.857 to 261.857), which
// gives the tilt it rolls open from.
TEST_F(PopupTest, StripCornersOfAThreeRowPopup)
{
    const float d = 248 * 0.035714287f;
    // Collapsed intro (state 1): every corner on the centre line.
    PopupImage a = image(0, POPUP_INTROOPENING);
    expectStrip(a, 0, {{5 + d, 394, U0, 0.361328125f}, {253 - d, 394, U1, 0.361328125f},
                       {253 + d, 394, U1, 0.478515625f}, {5 - d, 394, U0, 0.478515625f}});
    expectStrip(a, 2, {{5 + d, 454, U0, 0.595703125f}, {253 - d, 454, U1, 0.595703125f},
                       {253 + d, 454, U1, 0.71875f}, {5 - d, 454, U0, 0.71875f}});
    // Intro fully open (states 2 and 3).
    for (int32_t s : {POPUP_INTROSHOWING, POPUP_INTROCLOSING}) {
        PopupImage b = image(0, s);
        expectStrip(b, 1, {{5, 409, U0, 0.478515625f}, {253, 409, U1, 0.478515625f}, {253, 439, U1, 0.595703125f},
                           {5, 439, U0, 0.595703125f}});
    }
    // Content collapsed (state 4) and full (5, 6).
    PopupImage c = image(0, POPUP_OPENING);
    // The content has the same screen corners as the intro but other texture rows: v starts near 0
    // here and at 0.361 for the intro, because both lie in one picture with the content on top.
    expectStrip(c, 0, {{5 + d, 394, U0, 0.001953125f}, {253 - d, 394, U1, 0.001953125f},
                       {253 + d, 394, U1, 0.119140625f}, {5 - d, 394, U0, 0.119140625f}});
    for (int32_t s : {POPUP_SHOWING, POPUP_CLOSING}) {
        PopupImage e = image(0, s);
        expectStrip(e, 2, {{5, 439, U0, 0.236328125f}, {253, 439, U1, 0.236328125f}, {253, 471, U1, 0.359375f},
                           {5, 471, U0, 0.359375f}});
    }
}

// Strips 0 to 2 are the panel from x = 5 to 247, and strips 3 to 5 the kick column from 247 to
// 331. While collapsed, only the outer ends move by d; the shared edge stays at 247, so the two
// parts never gape or overlap. The column takes the texture rows that hold the intro in other
// styles, which works because this popup shows no intro.
TEST_F(PopupTest, StripCornersOfTheShootoutPopupWithItsColumn)
{
    const float d = 242 * 0.035714287f;
    PopupImage a = image(3, POPUP_OPENING);
    expectStrip(a, 1, {{5 + d, 424, U0, 0.119140625f}, {247, 424, 0.943359375f, 0.119140625f},
                       {247, 424, 0.943359375f, 0.236328125f}, {5 - d, 424, U0, 0.236328125f}});
    expectStrip(a, 4, {{247, 424, U0, 0.478515625f}, {331 - d, 424, 0.326171875f, 0.478515625f},
                       {331 + d, 424, 0.326171875f, 0.595703125f}, {247, 424, U0, 0.595703125f}});
    PopupImage b = image(3, POPUP_SHOWING);
    expectStrip(b, 3, {{247, 379, U0, 0.361328125f}, {331, 379, 0.326171875f, 0.361328125f},
                       {331, 409, 0.326171875f, 0.478515625f}, {247, 409, U0, 0.478515625f}});
}

// Rolls collapsed corners open step by step and compares them with the ones set directly for the
// full state. Twelve calls are made to show that the step count stops at POPUP_STEPS and the
// corners do not overshoot.
TEST_F(PopupTest, TenStepsRollACollapsedStripOpenAndAFullOneShut)
{
    for (int32_t style : {0, 3}) {
        SCOPED_TRACE(style);
        PopupImage open = image(style, POPUP_OPENING);
        for (int i = 0; i < 12; ++i)             // the last two do nothing
            POPUP_animate(&open);
        EXPECT_EQ(open.stepCount, POPUP_STEPS);
        PopupImage full = image(style, POPUP_SHOWING);
        for (int i = 0; i < 24; ++i) {
            EXPECT_NEAR(open.vertices[i].x, full.vertices[i].x, 1e-3) << i;
            // The third row's bottom edge rolls to 469 of 471; the full strip is set after.
            bool thirdBottom = i == 10 || i == 11 || i == 22 || i == 23;
            // Vertices 10 and 11 are the bottom corners of strip 2, and 22 and 23 those of strip
            // 5. Ten steps of 1.5 move them from 454 to 469, two short of the full strip.
            EXPECT_NEAR(open.vertices[i].y, full.vertices[i].y, thirdBottom ? 2.01 : 1e-3) << i;
        }
        // Closing: the strip turns onto its centre line, its top edge now the wider.
        PopupImage shut = image(style, POPUP_CLOSING);
        for (int i = 0; i < 10; ++i)
            POPUP_animate(&shut);
        // The panel is 242 wide beside the kick column and 248 without it. Top and bottom edges
        // each travel 15 pixels, from 379 and 409, and meet at 394.
        const float d = (style == 3 ? 242 : 248) * 0.035714287f;
        EXPECT_NEAR(shut.vertices[0].y, 394, 1e-3);
        EXPECT_NEAR(shut.vertices[3].y, 394, 1e-3);
        EXPECT_NEAR(shut.vertices[0].x, 5 - d, 1e-3);
        EXPECT_NEAR(shut.vertices[3].x, 5 + d, 1e-3);
    }
}

// One update both builds the popup and makes the first opening step, so the corners are already a
// tenth of the way: x has gone from 13.857 to about 12.971 and y from 394 to 392.5.
TEST_F(PopupTest, TheShownPictureFollowsTheStateMachine)
{
    put(IGPOPUP_TYPE_FIRSTGOAL);
    POPUP_update(m, 0);
    // Built and one opening step done.
    EXPECT_EQ(m->image->state, POPUP_INTROOPENING);
    EXPECT_EQ(m->image->stepCount, 1);
    EXPECT_EQ(m->image->vertexCount, 12);
    EXPECT_EQ(m->shownKind, 4);
    const float d = 248 * 0.035714287f;
    EXPECT_NEAR(m->image->vertices[0].x, 5 + d - d / 10, 1e-4);
    EXPECT_NEAR(m->image->vertices[0].y, 394 - 1.5f, 1e-4);
    // Of the ten further updates, nine finish the opening and the last changes the state, which
    // sets the exact full corners.
    run(10, 1);
    EXPECT_EQ(m->image->state, POPUP_INTROSHOWING);
    EXPECT_FLOAT_EQ(m->image->vertices[0].x, 5);
    EXPECT_FLOAT_EQ(m->image->vertices[3].y, 409);
}

// ---- Drawing ----

TEST_F(PopupTest, DrawingGivesOneQuadAStripAndTheForfeitPanelOnlyWhileFullyOpen)
{
    // Before the first update there are no vertices, so drawing must do nothing.
    POPUP_draw(m);
    EXPECT_EQ(recorder.calls("drawquad"), 0);
    struct Case {
        int32_t type, quads;
    } cases[] = {{IGPOPUP_TYPE_FIRSTGOAL, 3}, {IGPOPUP_TYPE_SHOOTOUTSCORE, 6}, {IGPOPUP_TYPE_FORFEIT, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        put(c.type);
        for (int32_t s = 0; POPUP_isBusy(m); ++s) {
            POPUP_update(m, s);
            // The log is emptied before each draw so that the quads counted belong to one frame.
            recorder.log.clear();
            POPUP_draw(m);
            int extra = c.type == IGPOPUP_TYPE_FORFEIT && m->image->state == POPUP_SHOWING;
            // No vertices means the idle state, where even the texture is left unset. Otherwise
            // there is one quad a strip, and the forfeit popup has 3 + 1 = 4 while it is fully
            // open.
            int expected = m->image->vertexCount ? c.quads + extra : 0;
            ASSERT_EQ(recorder.calls("drawquad"), expected) << "state " << m->image->state;
            if (expected) {
                EXPECT_EQ(recorder.log[0], "settexture " + std::to_string(m->image->texture->handle));
            }
        }
    }
}

// The panel never rolls: its corners are already full size after one update, while the popup
// itself is still opening. It is 633 - 385 = 248 pixels wide and spans 0.96875 * 256 = 248 texels,
// so the text is not scaled across.
TEST_F(PopupTest, TheForfeitPanelsStripIsFixed)
{
    put(IGPOPUP_TYPE_FORFEIT);
    POPUP_update(m, 0);
    const R3DVertex* s = popup(POPUP_FORFEIT)->extraStrip();
    ASSERT_NE(s, nullptr);
    const float want[4][4] = {{385, 379, 0, 0.359375f}, {633, 379, 0.96875f, 0.359375f},
                              {633, 472, 0.96875f, 0.72265625f}, {385, 472, 0, 0.72265625f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(s[k].x, want[k][0]);
        EXPECT_FLOAT_EQ(s[k].y, want[k][1]);
        EXPECT_FLOAT_EQ(s[k].u, want[k][2]);
        EXPECT_FLOAT_EQ(s[k].v, want[k][3]);
        EXPECT_EQ(s[k].colour, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(s[k].w, 1.0f);
    }
}

// The first message passes through intro and content and the second through content only, yet each
// uploads once, because state changes move the corners and leave the picture as it is.
TEST_F(PopupTest, ThePictureReachesTheTextureOncePerMessage)
{
    put(IGPOPUP_TYPE_FIRSTGOAL);
    put(IGPOPUP_TYPE_CARDRED);
    size_t before = recorder.uploads.size();
    show(*this);
    EXPECT_EQ(recorder.uploads.size() - before, 2u);
    DTexInfo info;
    ASSERT_TRUE(DTEX_getInfo(m->image->texture, &info));
    EXPECT_EQ(info.sourceFormat, TEXTURE_ARGB_8888);
    EXPECT_EQ(info.shape->width, 256);
}

// ---- Skipping ----

TEST_F(PopupTest, AdvanceRemovesTheShownPopupAndEachFollowingMessageThatHasOne)
{
    POPUP_advance(m);                        // nothing shown: nothing happens
    put(IGPOPUP_TYPE_FIRSTGOAL);
    put(IGPOPUP_TYPE_CARDYELLOW);
    put(IGPOPUP_TYPE_INJURY);
    put(IGPOPUP_TYPE_SCORESUMMARY);
    put(IGPOPUP_TYPE_OFFSIDE);
    // No update has run since the messages were put, so no popup is shown and all five must stay
    // queued.
    POPUP_advance(m);
    EXPECT_EQ(igpopupqueue.count, 5);        // not yet shown
    POPUP_update(m, 0);
    // Now the goal is shown, and it goes together with the card and the injury behind it. The
    // summary has no popup and stops the removal, which protects the offside message after it.
    POPUP_advance(m);
    EXPECT_EQ(types(), (std::vector<int32_t>{IGPOPUP_TYPE_SCORESUMMARY, IGPOPUP_TYPE_OFFSIDE}));
    EXPECT_EQ(m->shownKind, -1);
    EXPECT_EQ(m->image->state, POPUP_IDLE);
    EXPECT_EQ(m->image->vertexCount, 0);
    recorder.log.clear();
    POPUP_draw(m);
    EXPECT_EQ(recorder.calls("drawquad"), 0);
    // The offside popup after the summary opens with its intro.
    POPUP_update(m, 1);
    // The update before this one only pops the summary; this one starts the offside popup.
    POPUP_update(m, 2);
    EXPECT_EQ(m->image->state, POPUP_INTROOPENING);
    EXPECT_EQ(m->shownKind, 15);
}

// ---- Popups off and popups that cannot be made ----

TEST_F(PopupTest, WithPopupsOffNothingIsMadeOrShown)
{
    // The setting has to change before the new object is created. Creation then succeeds without
    // loading anything, and update and draw report success while the message stays queued.
    POPUP_delete(m);
    gamesettings.popups = 0;
    m = POPUP_new();
    EXPECT_TRUE(POPUP_create(m));
    EXPECT_EQ(m->font, nullptr);
    EXPECT_EQ(m->image, nullptr);
    put(IGPOPUP_TYPE_FIRSTGOAL);
    EXPECT_EQ(POPUP_update(m, 0), 1);
    EXPECT_EQ(POPUP_draw(m), 1);
    EXPECT_EQ(igpopupqueue.count, 1);
    EXPECT_EQ(recorder.calls("drawquad"), 0);
}

// Runs the popups on a private copy of the data, so files can be removed or replaced without
// touching the originals.
struct BrokenData : PopupTest {
    testutil::TempDir copy;
    // The sample data without one file, as the current folder.
    void without(const std::string& rel)
    {
        std::filesystem::copy(dataDir(), copy.path, std::filesystem::copy_options::recursive);
        std::filesystem::remove(copy / rel);
        // The loader uses paths relative to the current folder, so changing folder is what points
        // it at the copy. ASSERT_EQ returns without a value, which is why this helper must be
        // void.
        ASSERT_EQ(chdir(copy.path.c_str()), 0);
    }
};

TEST_F(BrokenData, AFailedCreateFreesEverythingNamesTheFileAndLetsTheQueueDrain)
{
    for (const char* file : {"artingame/popups/QRM15.ffn", "artingame/popups/popshp3.fsh"}) {
        SCOPED_TRACE(file);
        // The copy is emptied for each file so that the second case lacks only its own file. The
        // folder is then made afresh, and without() has to enter it again.
        std::filesystem::remove_all(copy.path);
        without(file);
        POPUP_delete(m);
        m = POPUP_new();
        // The capture covers only the create call, whose message must contain the bare name of the
        // file that could not be loaded.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(POPUP_create(m));
        std::string said = testing::internal::GetCapturedStdout();
        std::string name = std::filesystem::path(file).filename();
        EXPECT_NE(said.find(name), std::string::npos) << said;
        EXPECT_EQ(m->font, nullptr);
        EXPECT_EQ(m->banks, nullptr);
        EXPECT_EQ(m->popups, nullptr);
        EXPECT_EQ(m->image, nullptr);
        put(IGPOPUP_TYPE_FIRSTGOAL);
        put(IGPOPUP_TYPE_CARDRED);
        put(IGPOPUP_TYPE_SCORESUMMARY);
        int steps = 0;
        // Every update still pops one message although nothing can be shown, so three messages
        // take three steps. The limit of 10 keeps a queue that does not drain from looping for
        // ever.
        for (; POPUP_isBusy(m) && steps < 10; ++steps) {
            POPUP_update(m, steps);
            POPUP_draw(m);
        }
        EXPECT_EQ(steps, 3);
        EXPECT_EQ(recorder.calls("drawquad"), 0);
        // Nothing is checked afterwards: the call only has to return with no popups or image
        // present.
        POPUP_advance(m);
    }
}

// The generated intro banner has words in each of its three strips,
// between their gold and edge bands: with words only in the middle one,
// the banner that stands before a run of popups (the player of the match
// at full time) read as an empty panel.
TEST_F(PopupTest, TheIntroBannerHasWordsInEveryStrip)
{
    put(IGPOPUP_TYPE_MANOFTHEMATCH);
    POPUP_update(m, 0);
    ASSERT_EQ(m->image->state, POPUP_INTROOPENING);
    const int strips[3][2] = {{94, 118}, {124, 150}, {156, 182}};   // window rows inside each strip's bands
    for (const auto& s : strips) {
        int light = 0;
        for (int y = s[0]; y < s[1]; ++y)
            for (int x = 4; x < 244; ++x) {
                const uint32_t p = pixel(x, y);
                // The comparison is made last, so each pixel adds 1 or 0: it counts as light when
                // its red, green and blue sum to more than 360 of 765.
                light += ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255) > 360;
            }
        EXPECT_GE(light, 150) << "strip at rows " << s[0] << " to " << s[1];
    }
}

// The sheet is rebuilt with the first and third strips only, each in one flat colour, so a single
// pixel tells which strip was drawn where.
TEST_F(BrokenData, MissingIntroStripsAreSkipped)
{
    without("artingame/popups/popshp1.fsh");
    SheetShape pre1{"pre1", 0, 0, 248, 30, 0, {}, 0xFF00FF00};
    SheetShape pre3{"pre3", 0, 60, 248, 32, 0, {}, 0xFF0000FF};
    std::vector<uint8_t> sheet = mksheet({pre1, pre3});
    testutil::writefile(copy / "artingame/popups/popshp1.fsh", std::string(sheet.begin(), sheet.end()));
    POPUP_delete(m);
    m = POPUP_new();
    ASSERT_TRUE(POPUP_create(m));
    setwindow(m->image->window);
    // The window gets a colour that neither strip uses before the update composes into it, so the
    // missing middle strip can be recognised by that colour remaining.
    fillwindow(0xFF123456);
    put(IGPOPUP_TYPE_FIRSTGOAL);
    POPUP_update(m, 0);
    EXPECT_EQ(pixel(10, 100), 0xFF00FF00u);
    EXPECT_EQ(pixel(10, 130), 0xFF123456u);   // no "pre2": left as it was
    EXPECT_EQ(pixel(10, 160), 0xFF0000FFu);
}

TEST_F(PopupTest, APopupWhoseInitFailedShowsAnEmptyPanel)
{
    // The three-row style's bank has no icons: a card popup cannot be made from it.
    Popup* card = popup(2);
    // A failed init leaves no elements and no background, yet the popup object stays usable: the
    // card message still runs through the states.
    EXPECT_FALSE(card->init(m->font->font, m->banks[1]));
    EXPECT_EQ(card->elementCount, 0);
    EXPECT_EQ(card->background, nullptr);
    put(IGPOPUP_TYPE_CARDYELLOW);
    POPUP_update(m, 0);
    EXPECT_EQ(m->image->state, POPUP_INTROOPENING);
    // Samples the content rows above the intro, every seventh row and fifth column. All must be
    // zero, that is fully transparent, with nothing left over from an earlier picture.
    for (int y = 0; y < 92; y += 7)
        for (int x = 0; x < 256; x += 5)
            ASSERT_EQ(pixel(x, y), 0u) << x << "," << y;
    EXPECT_NE(pixel(10, 100), 0u);                 // the intro is still there
}

} // namespace
