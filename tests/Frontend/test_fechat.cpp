// The chat window: opened and closed by its keys or a waiting message,
// the typed line sent as "name: text", wide texts wrapped in two, the
// three lines scrolling, and the bounds of blocks and lines.
#include <unistd.h>

#include <cstring>
#include <deque>

#include "Frontend/feaddr.h"
#include "Frontend/fechat.h"
#include "Frontend/fefont.h"
#include "system/ctrl.h"
#include "keyboard.h"
#include "sampledata.h"

using namespace fetest;

namespace {

struct Chat : KeyboardScreen {
    static inline std::deque<std::string> waiting;
    static inline std::vector<std::string> sent;
    static inline bool refuse;                  // the session takes no block
    ChatWindow c{};
    std::string home;

    static int command(int n, void* pointer, int value)
    {
        if (n == 27) {
            if (refuse)
                return 0;
            sent.emplace_back(static_cast<const char*>(pointer), (size_t)value);
            return 1;
        }
        if (n == 28 && !waiting.empty()) {
            memset(pointer, 0, (size_t)value);
            memcpy(pointer, waiting.front().data(), std::min(waiting.front().size(), (size_t)value));
            waiting.pop_front();
            return 1;
        }
        return 0;
    }
    void SetUp() override
    {
        KeyboardScreen::SetUp();
        char* cwd = getcwd(nullptr, 0);
        home = cwd;
        free(cwd);
        ASSERT_EQ(chdir(testutil::sampledata().c_str()), 0);
        ASSERT_EQ(FE_openFont(), 1);
        waiting.clear();
        sent.clear();
        refuse = false;
        inputservices.COMM_command = command;
        inputservices.COMM_machinecount = [] { return 2; };
        snprintf(FE_machineName, sizeof FE_machineName, "MACHINE");
        area(200);
        each = [this] { FE_chatStep(&c); };
    }
    void TearDown() override
    {
        inputservices.COMM_command = nullptr;
        inputservices.COMM_machinecount = nullptr;
        FE_closeFont();
        ASSERT_EQ(chdir(home.c_str()), 0);
        KeyboardScreen::TearDown();
    }
    void area(int width) { object("TAT1")->f.width = (uint16_t)width; }
    void key(uint32_t code)
    {
        keys.push_back(code);
        step();
        step();
    }
};

TEST_F(Chat, ItsKeysOpenAndCloseItAndReturnSendsTheLine)
{
    key(FE_CHATKEY1);
    EXPECT_EQ(c.state, 2u);
    EXPECT_TRUE(FE_isControllerEnabled(FE_CHATSLOT));
    EXPECT_FALSE(FE_getKeyNavigation());
    EXPECT_EQ(object("DOG4")->literalText, c.input);
    EXPECT_EQ(object("DOG1")->literalText, c.lines[0]);
    type("Hi 5%");                                 // '%' is not typed
    EXPECT_STREQ(c.input, "Hi 5");
    key('\b');
    key('\r');
    EXPECT_EQ(sent, std::vector<std::string>{std::string("MACHINE: Hi \n", 14)});
    EXPECT_STREQ(c.input, "");
    EXPECT_EQ(c.lineCount, 0u) << "the own line comes back through the session";
    key('\r');
    EXPECT_EQ(sent.size(), 1u) << "an empty line is not sent";
    key(FE_CHATKEY2);
    EXPECT_EQ(c.state, 0u);
    EXPECT_FALSE(FE_isControllerEnabled(FE_CHATSLOT));
    EXPECT_TRUE(FE_getKeyNavigation());
}

// A screen change closes the window (the screen manager's entry): an open
// window gives the keys back, or the next screen would take this machine's
// keys as text, off the shared pad; a closed one leaves them to their owner
// (a name entry).
// A line the session refuses (a link too busy to queue it) stays typed
// for the next Return instead of being lost.
TEST_F(Chat, ALineTheSessionRefusesStaysForTheNextReturn)
{
    key(FE_CHATKEY1);
    type("Hi");
    refuse = true;
    key('\r');
    EXPECT_TRUE(sent.empty());
    EXPECT_STREQ(c.input, "Hi");
    refuse = false;
    key('\r');
    EXPECT_EQ(sent, std::vector<std::string>{std::string("MACHINE: Hi\n", 13)});
    EXPECT_STREQ(c.input, "");
}

TEST_F(Chat, ClosedWithItsScreenAnOpenWindowGivesTheKeysBack)
{
    key(FE_CHATKEY1);
    ASSERT_EQ(c.state, 2u);
    ASSERT_FALSE(FE_getKeyNavigation());
    ASSERT_EQ(CTRL_keystext.load(), 1u);
    FE_closeChat(&c);
    EXPECT_EQ(c.state, 0u);
    EXPECT_FALSE(FE_isControllerEnabled(FE_CHATSLOT));
    EXPECT_TRUE(FE_getKeyNavigation());
    EXPECT_EQ(CTRL_keystext.load(), 0u) << "the keys reach the pad again";
    FE_setKeyNavigation(0);
    FE_closeChat(&c);
    EXPECT_FALSE(FE_getKeyNavigation()) << "a closed window never took them";
    FE_setKeyNavigation(1);
}

TEST_F(Chat, AWaitingMessageOpensItAndLinesScroll)
{
    waiting.push_back("one");
    step();
    EXPECT_EQ(c.state, 1u);
    EXPECT_STREQ(c.lines[1], "one");
    step();
    EXPECT_EQ(c.state, 2u);
    struct {
        const char* text;
        const char* lines[3];
    } cases[] = {{"two", {"", "one", "two"}}, {"three", {"one", "two", "three"}}, {"four", {"two", "three", "four"}}};
    for (const auto& k : cases) {
        waiting.push_back(k.text);
        step();
        for (int i = 0; i < 3; i++)
            EXPECT_STREQ(c.lines[i], k.lines[i]) << k.text << " line " << i;
    }
    // Nothing opens while only one machine is linked.
    ChatWindow other{};
    inputservices.COMM_machinecount = [] { return 1; };
    waiting.push_back("five");
    FE_chatStep(&other);
    EXPECT_EQ(other.state, 0u);
}

// Linked machines share one pad record and must read it alike, frame by
// frame, whether or not a chat window is open on one of them.
TEST_F(Chat, AnOpenWindowLeavesTheMenusOnTheSharedPad)
{
    inputservices.COMM_isnetgame = [] { return 1; };
    const uint32_t pads[] = {0, 0, PAD_DOWN, 0, PAD_DOWN, PAD_DOWN, 0, PADA, 0, PAD_UP, 0, PADB, 0};
    // Each frame's record word and the messages the screen's handler saw.
    auto play = [&](const char* what) {
        c = ChatWindow{};
        FE_resetControls();
        FE_controlCommand(0, nullptr, 0);
        FE_resetPads();
        FE_enterScreen("SC13");
        seen.clear();
        std::vector<uint32_t> words;
        for (size_t f = 0; f < std::size(pads); f++) {
            if (f == 1 && !strcmp(what, "line"))
                waiting.push_back("SOUTH: hi\n");
            if (f == 1 && !strcmp(what, "key"))
                keys.push_back(FE_CHATKEY1);
            if (f == 4 && !strcmp(what, "key"))
                keys.push_back('q');
            step(pads[f]);
            uint32_t rec[FE_INPUTWORDS];
            FE_controlCommand(4, rec, 0);
            words.push_back(rec[3]);
        }
        return std::make_pair(words, messages());
    };
    const auto closed = play("none");
    ASSERT_NE(closed.first, std::vector<uint32_t>(std::size(pads), 0u));
    for (const char* what : {"line", "key"}) {
        SCOPED_TRACE(what);
        const auto open = play(what);
        EXPECT_EQ(c.state, 2u) << "the window stays open";
        EXPECT_FALSE(FE_getKeyNavigation());
        EXPECT_EQ(open.first, closed.first);
        EXPECT_EQ(open.second, closed.second);
    }
    EXPECT_STREQ(c.input, "q");
}

TEST_F(Chat, AWideMessageWrapsWithNoCharacterLost)
{
    const std::string text = "MACHINE: the quick brown fox jumps over the lazy dog and runs on\n";
    for (int width : {60, 120, 200, 2000}) {
        SCOPED_TRACE(width);
        area(width);
        ChatWindow w{};
        FE_addChatText(&w, text.c_str());
        const bool wraps = FE_chatTextWidth(text.c_str()) > width;
        EXPECT_EQ(w.lineCount, wraps ? 2u : 1u);
        if (wraps) {
            EXPECT_EQ(std::string(w.lines[1]) + w.lines[2], text);
            EXPECT_LE(FE_chatTextWidth(w.lines[1]), width);
            const std::string longer = std::string(w.lines[1]) + w.lines[2][0];
            EXPECT_GT(FE_chatTextWidth(longer.c_str()), width) << "the longest beginning that fits";
        } else {
            EXPECT_EQ(w.lines[1], text);
        }
    }
}

TEST_F(Chat, BlocksAndLinesStayWithinTheirBounds)
{
    // A block without a NUL is used to its 255th character.
    waiting.push_back(std::string(300, 'w'));
    area(60000);
    step();
    EXPECT_EQ(strlen(c.lines[1]), 255u);
    // A line over 255 characters is cut.
    const std::string longline(400, 'L');
    FE_addChatLine(&c, longline.c_str());
    EXPECT_EQ(strlen(c.lines[2]), 255u);
    // The sent line with a long name and text is cut, not overrun.
    memset(FE_machineName, 'N', sizeof FE_machineName - 1);
    memset(c.input, 'T', 255);
    c.input[255] = 0;
    c.state = 2;
    key('\r');
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 256u);
    EXPECT_EQ(sent[0].back(), '\0');
    // At most 64 characters are typed.
    for (int i = 0; i < 70; i++)
        key('a');
    EXPECT_EQ(strlen(c.input), (size_t)FE_CHATINPUT);
}

} // namespace
