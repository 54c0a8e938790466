// Front-end objects: the pool, finding, selecting, taking objects out of
// navigation and back, and what an object's drawing hands the draw kinds
// and the font engine.
#include <cstdarg>

#include "fetest.h"

using namespace fetest;

namespace {

struct Objects : FrontEnd {
    // Objects made from records as the layout reader would give them.
    FeObject* make(const char* name, int type = 0, std::function<void(LayoutObject&)> more = nullptr)
    {
        // The record starts zeroed, so a test names only the fields it depends on. The defaults
        // give full alpha, no text and a known colour id; more runs after them and can override
        // any of them, the type and id included.
        LayoutObject r{};
        r.f.type = (uint8_t)type;
        r.f.id = id(name);
        r.f.alpha = 255;
        r.f.textId = FEOBJ_NOTEXT;
        r.f.textColour = id("wite");
        if (more)
            more(r);
        // On a full pool this gives null, which is passed on to the test unchanged;
        // APoolHoldsItsCapacity relies on that. The pool is linked again after each creation,
        // whether or not it succeeded.
        FeObject* o = FEOBJ_createFromLayout(&r);
        FEOBJ_linkPool();
        return o;
    }
};

TEST_F(Objects, FindingTakesTheFirstOfAnIdAndNeverIdZero)
{
    EXPECT_EQ(FEOBJ_findObject(id("BT01")), nullptr) << "an empty pool";
    FeObject* zero = make("");
    // An ASSERT, because the lookup of id 0 further down proves something only while an object in
    // the pool really holds that id.
    ASSERT_EQ(zero->f.id, 0u);
    FeObject* first = make("BT01");
    // A duplicate whose pointer is dropped on purpose: both lookups must still return the earlier
    // object. Positions count from 0 in order of creation, so that one sits at index 1, behind the
    // object made before it.
    make("BT01");
    EXPECT_EQ(FEOBJ_findObject(0), nullptr) << "even with an object of id 0";
    EXPECT_EQ(FEOBJ_findObject(id("BT01")), first);
    EXPECT_EQ(FEOBJ_find(id("BT01")), first);
    EXPECT_EQ(FEOBJ_index(first), 1);
    EXPECT_EQ(FEOBJ_first(), zero);
    EXPECT_EQ(FEOBJ_next(zero), first);
    FEOBJ_clearPool();
    EXPECT_EQ(FEOBJ_findObject(id("BT01")), nullptr);
    EXPECT_EQ(FEOBJ_pool()->count, 0);
}

TEST_F(Objects, TheTypeDecidesWhetherANewObjectShows)
{
    // Types 1, 5 and 200 start hidden, the others shown. The type itself is kept as given even
    // when it hides the object, as 200 shows.
    struct Case {
        int type;
        bool hidden;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}, {4, false}, {5, true}, {200, true}};
    for (const Case& c : cases) {
        FeObject* o = make("OB01", c.type, [](LayoutObject& r) {
            // 255 is the first value past the limit of 254, so it pins the boundary. The width of
            // 33 must turn up in layoutWidth, the object's own record of what the layout asked
            // for.
            r.f.subtype2 = 255;
            r.f.width = 33;
        });
        EXPECT_EQ((o->flags & FEOBJ_HIDDEN) != 0, c.hidden) << "type " << c.type;
        EXPECT_EQ(o->f.type, c.type);
        EXPECT_EQ(o->f.subtype2, 0) << "a second subtype above 254 becomes 0";
        EXPECT_EQ(o->layoutWidth, 33);
        FEOBJ_clearPool();
    }
}

TEST_F(Objects, APoolHoldsItsCapacity)
{
    // With room for three, the fourth creation returns null and the count stays at 3, so a failed
    // creation takes no place.
    ASSERT_NE(FEOBJ_createPool(3), nullptr);
    for (int i = 0; i < 3; i++)
        EXPECT_NE(make("OB01"), nullptr);
    EXPECT_EQ(make("OB02"), nullptr);
    EXPECT_EQ(FEOBJ_pool()->count, 3);
}

TEST_F(Objects, SelectingGO00MarksItChangedButNeverSelected)
{
    FeObject* go = make("GO00");
    FeObject* bt = make("BT01");
    // Selecting returns the object and marks it changed as for a button, but leaves the selected
    // flag off for this one id. BT01 below is the ordinary case to compare with.
    EXPECT_EQ(FEOBJ_select(id("GO00")), go);
    EXPECT_EQ(go->flags & FEOBJ_SELECTED, 0u);
    EXPECT_EQ(go->changed, 1u);
    FEOBJ_select(id("BT01"));
    // Set by hand so that unselecting has two flags to clear, not just the selected one.
    bt->flags |= FEOBJ_PRESSED;
    EXPECT_NE(bt->flags & FEOBJ_SELECTED, 0u);
    // Cleared first, otherwise a mark left by the selection would satisfy the check after the
    // unselect.
    bt->changed = 0;
    EXPECT_EQ(FEOBJ_unselect(id("BT01")), bt);
    EXPECT_EQ(bt->flags & (FEOBJ_SELECTED | FEOBJ_PRESSED), 0u);
    EXPECT_EQ(bt->changed, 1u);
    EXPECT_EQ(FEOBJ_select(id("NONE")), nullptr);
}

TEST_F(Objects, DisablingAndBypassingComeBackWithEnableAll)
{
    // Builds the override for make. The names are captured as pointers, which is fine for the
    // string literals passed here.
    auto links = [](const char* up, const char* down) {
        return [up, down](LayoutObject& r) {
            r.f.up = id(up);
            r.f.down = id(down);
        };
    };
    // The three buttons form a ring, down from BT01 to BT02 to BT03 and back to BT01, so BT02 has
    // one neighbour pointing at it from each side.
    FeObject* a = make("BT01", 4, links("BT03", "BT02"));
    FeObject* b = make("BT02", 4, links("BT01", "BT03"));
    FeObject* c = make("BT03", 4, links("BT02", "BT01"));
    // Disabling cuts the neighbours' links to the object to 0 and changes its type. Both are
    // undone by FEOBJ_enableAll, which must therefore remember the old links.
    FEOBJ_disable(id("BT02"));
    EXPECT_EQ(a->f.down, 0u);
    EXPECT_EQ(c->f.up, 0u);
    EXPECT_EQ(b->f.type, FEOBJ_DISABLED);
    FEOBJ_enableAll();
    EXPECT_EQ(a->f.down, id("BT02"));
    EXPECT_EQ(c->f.up, id("BT02"));
    EXPECT_EQ(b->f.type, FEOBJ_SELECTABLE);
    // Bypassing joins the neighbours instead of cutting them: BT01's down takes BT02's own down,
    // BT03, and BT03's up takes BT02's own up, BT01. It starts from the restored ring, so the
    // enableAll before it matters.
    FEOBJ_bypass(id("BT02"));
    EXPECT_EQ(a->f.down, id("BT03")) << "around it, by its own link that way";
    EXPECT_EQ(c->f.up, id("BT01"));
    EXPECT_EQ(b->f.type, FEOBJ_DISABLED);
    FEOBJ_enableAll();
    EXPECT_EQ(b->f.type, FEOBJ_SELECTABLE);
}

TEST_F(Objects, TextIdsAndLiteralTexts)
{
    FeObject* o = make("TX01", 0, [](LayoutObject& r) { r.f.textId = 12; });
    EXPECT_EQ(FEOBJ_textId(id("TX01"), 0), 12) << "0 asks only";
    // Any other id is stored and returned. An object that isn't found gives FEOBJ_NOTEXT, whatever
    // id was passed.
    EXPECT_EQ(FEOBJ_textId(id("TX01"), 40), 40);
    EXPECT_EQ(FEOBJ_textId(id("NONE"), 40), FEOBJ_NOTEXT);
    // Static, since the object keeps this very pointer and not a copy; the checks compare
    // addresses, not characters. Passing null, as first done below, only asks and gives null while
    // no text is set.
    static const char text[] = "hello";
    EXPECT_EQ(FEOBJ_textPointer(id("TX01"), nullptr), nullptr);
    EXPECT_EQ(FEOBJ_textPointer(id("TX01"), text), text);
    EXPECT_EQ(o->literalText, text);
    EXPECT_EQ(o->changed, 1u);
}

// What the drawing hands on: the picture to its draw kind's function, the
// text to the font engine with the box, case and colour.
struct Drawn {
    std::vector<std::string> pictures;   // id and kind
    std::vector<std::string> texts;      // the text as the font engine would format it
    std::vector<FeTextSetup> setups;
};
// The recorders are free functions with no fixture to reach, so they write here. Drawing::SetUp
// empties it before each test.
Drawn drawn;

// Reads the position during the call, so it shows a controller slot's offset that is gone again
// once the draw returns.
void picture(FeObject* o)
{
    drawn.pictures.push_back(std::string(FE_idToName(o->f.id)) + " " + std::to_string(o->f.drawKind) + " at " +
                             std::to_string(o->f.x) + "," + std::to_string(o->f.y));
}

// Formats the way the font engine would, cutting anything past 127 characters. The setup is
// copied, so the checks don't depend on the caller's structure outliving the call.
void text(const FeTextSetup* setup, const char* format, ...)
{
    char out[128];
    va_list a;
    va_start(a, format);
    vsnprintf(out, sizeof out, format, a);
    va_end(a);
    drawn.texts.push_back(out);
    drawn.setups.push_back(*setup);
}

struct Drawing : Objects {
    void SetUp() override
    {
        Objects::SetUp();
        drawn = Drawn{};
        // Alpha chooses the table and drawKind the entry: alpha 255 goes to the opaque kinds, 100
        // to the translucent ones. Just one entry of each is filled, which leaves translucent kind
        // 0 for the test of a missing function.
        FEOBJ_opaqueKinds[0] = picture;
        FEOBJ_translucentKinds[1] = picture;
        FEOBJ_drawText = text;
    }
    void TearDown() override
    {
        // The tables outlive the fixture, so the entries are emptied again before the front end is
        // torn down.
        FEOBJ_opaqueKinds[0] = nullptr;
        FEOBJ_translucentKinds[1] = nullptr;
        FEOBJ_drawText = nullptr;
        Objects::TearDown();
    }
};

TEST_F(Drawing, PicturesByKindAndAlphaTextsByTheirSource)
{
    static const char literal[] = "literal";
    FeObject* pic = make("PI01", 0, [](LayoutObject& r) {
        r.f.shape = id("SHP1");
        r.f.x = 10;
        r.f.y = 20;
    });
    FeObject* nul = make("PI02", 0, [](LayoutObject& r) {
        r.f.shape = id("null");
        r.f.textId = 7;
        r.f.textColour = id("crdy");
    });
    // With this flag the text id is printed as a number, so 7 comes out as "7" and not as the text
    // with that id.
    nul->flags |= FEOBJ_NUMBER;
    FeObject* lit = make("PI03", 0, [](LayoutObject& r) {
        r.f.shape = id("SHP1");
        r.f.alpha = 100;
        r.f.drawKind = 1;
        r.f.textColour = 0;
    });
    // The text id is still FEOBJ_NOTEXT here, so the literal alone makes this object draw a text.
    lit->literalText = literal;
    FeObject* none = make("PI04", 0, [](LayoutObject& r) {
        r.f.shape = id("SHP1");
        r.f.alpha = 100;   // translucent kind 0: no function
    });
    for (FeObject* o : {pic, nul, lit, none})
        FEOBJ_draw(o);
    EXPECT_EQ(drawn.pictures, (std::vector<std::string>{"PI01 0 at 10,20", "PI03 1 at 0,0"}));
    EXPECT_EQ(drawn.texts, (std::vector<std::string>{"7", "literal"})) << "the null picture still draws its number";
    ASSERT_EQ(drawn.setups.size(), 2u);
    // 128 is a channel's full level: this colour has red and green at full and blue at 0.
    EXPECT_EQ(drawn.setups[0].red, 128);
    EXPECT_EQ(drawn.setups[0].green, 128);
    EXPECT_EQ(drawn.setups[0].blue, 0);
    EXPECT_EQ(drawn.setups[1].keepColour, 1) << "colour id 0 keeps the colour";
}

TEST_F(Drawing, NothingForContainersHiddenObjectsAndDisabledSlots)
{
    // Type 3 isn't hidden when created, so it is the container type itself that keeps this picture
    // from being drawn.
    FeObject* ce = make("ce01", 3, [](LayoutObject& r) { r.f.shape = id("SHP1"); });
    FeObject* hidden = make("HD01", 1, [](LayoutObject& r) { r.f.shape = id("SHP1"); });
    FeObject* slotted = make("SL01", 0, [](LayoutObject& r) {
        r.f.shape = id("SHP1");
        r.f.controllerSlot = 5;
        r.f.x = 100;
        r.f.y = 100;
    });
    // Leaves slot 5 disabled, the one reason the third object draws nothing in the first round.
    FE_clearControllerSlots();
    for (FeObject* o : {ce, hidden, slotted})
        FEOBJ_draw(o);
    EXPECT_TRUE(drawn.pictures.empty());
    // An enabled slot moves its objects by its offset while they draw.
    FE_setControllerEnabled(5, 1);
    // The picture lands at 100 - 30 = 70 and 100 + 12 = 112, while the object's own position reads
    // 100,100 again afterwards.
    FE_setControllerOffset(5, -30, 12);
    FEOBJ_draw(slotted);
    EXPECT_EQ(drawn.pictures, (std::vector<std::string>{"SL01 0 at 70,112"}));
    EXPECT_EQ(slotted->f.x, 100);
    EXPECT_EQ(slotted->f.y, 100);
}

TEST_F(Drawing, TheTextBoxCaseAndAnUnknownColour)
{
    FeObject* o = make("TX01", 0, [](LayoutObject& r) {
        r.f.shape = id("NULL");
        r.f.textId = 3;
        r.f.x = 5;
        r.f.y = 6;
        r.f.width = 70;
        r.f.height = 8;
        r.f.textAlign = 2;
        r.f.textX = 1;
        r.f.textY = 2;
        r.f.textStyle = 4;
        r.f.textCase = FEOBJ_CASELOWER;
        r.f.textColour = id("pink");
    });
    // Lower case comes from the text case and upper case from the options. The two are handed on
    // separately, so both are 1 in the setup.
    o->f.textOptions = FEOBJ_OPTUPPER;
    // The message about the unknown colour goes to standard output, so the capture has to surround
    // the draw.
    testing::internal::CaptureStdout();
    FEOBJ_draw(o);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("GLOW ID pink not found\n"), std::string::npos) << out;
    ASSERT_EQ(drawn.setups.size(), 1u);
    const FeTextSetup& t = drawn.setups[0];
    EXPECT_EQ(t.x, 5);
    EXPECT_EQ(t.y, 6);
    EXPECT_EQ(t.width, 70);
    EXPECT_EQ(t.height, 8);
    EXPECT_EQ(t.alignment, 2u);
    EXPECT_EQ(t.offsetX, 1);
    EXPECT_EQ(t.offsetY, 2);
    EXPECT_EQ(t.style, 4u);
    EXPECT_EQ(t.upper, 1);
    EXPECT_EQ(t.lower, 1);
    EXPECT_EQ(t.red, 128) << "an unknown colour draws white";
    EXPECT_EQ(t.blue, 128);
    int r, g, b;
    EXPECT_EQ(FEOBJ_textColour(id("Dull"), &r, &g, &b), 1);
    EXPECT_EQ(r, 64);
    EXPECT_EQ(FEOBJ_textColour(id("BLAK"), &r, &g, &b), 1);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(FEOBJ_textColour(id("CRDR"), &r, &g, &b), 1);
    // Folds two channels into one check: red 128 and green 0 give 128 * 1000 + 0.
    EXPECT_EQ(r * 1000 + g, 128000);
}

} // namespace
