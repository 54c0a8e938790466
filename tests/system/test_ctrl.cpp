// Controller slots, the input poll, the combined input of a linked game,
// pause detection and the binding of slots to the match engine.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "inputfixture.h"
#include "platform/input_script.h"
#include "system/ctrl.h"
#include "system/inputsvc.h"
#include "system/settings.h"

namespace {

// One call of ctl_assignteam, cut down to the arguments the tests look at. The defaulted
// comparison lets whole lists of calls be compared at once.
struct Assign {
    int record, side, kind, b4, b6, b5;
    bool operator==(const Assign&) const = default;
};

// Stands in for the rest of the game behind inputservices. The service lambdas capture nothing, so
// what they read or record has to be static; as statics outlive a test, the constructor must reset
// them.
struct CtrlTest : inputtest::InputFixture {
    static inline int joysticks = 0;
    static inline int netgame = 0;
    static inline int machine = 0;
    static inline int machines = 1;
    static inline int inmatch = 1;
    static inline int viewside = 1;
    static inline uint32_t options = 0;
    static inline int types[CTRL_RECORDS];
    static inline std::vector<Assign> assigned;
    static inline std::vector<int> links;
    static inline std::vector<InputRecord> sent;
    static inline std::vector<uint8_t> combined;   // what command 23 gives; empty: not yet
    static inline uint32_t present = 1;            // machines in the game (command 13)

    // Member initialisers run before the constructor body, so both values are saved before the
    // body replaces the services.
    InputServices savedsvc = inputservices;
    uint32_t savedmode = gamesettings.gamemode;

    CtrlTest()
    {
        joysticks = netgame = machine = 0;
        machines = 1;
        present = 1;
        inmatch = 1;
        viewside = 1;
        options = 0;
        memset(types, 0, sizeof types);
        assigned.clear();
        links.clear();
        sent.clear();
        combined.clear();
        // Starts from empty, so a service not filled in below is null.
        InputServices s = {};
        s.ctl_settype = [](int r, int t) { types[r] = t; };
        s.ctl_gettype = [](int r) { return types[r]; };
        // The fields of Assign follow the order of the arguments, in which b6 comes before b5.
        s.ctl_assignteam = [](int r, int side, int, int kind, int b4, int, int, int b6, int, int b5) {
            assigned.push_back({r, side, kind, b4, b6, b5});
        };
        s.ctl_clearlink = [](int r) { links.push_back(r); };
        s.inmatch = [] { return inmatch; };
        s.CAM_viewSide = [] { return viewside; };
        s.COMM_isnetgame = [] { return netgame; };
        s.COMM_machine = [] { return machine; };
        s.COMM_machinecount = [] { return machines; };
        s.COMM_command = [](int cmd, void* p, int value) {
            if (cmd == 22) {
                InputRecord r;
                memcpy(&r, p, sizeof r);
                sent.push_back(r);
                return 1;
            }
            if (cmd == 23 && !combined.empty()) {
                // Copies the packet at its full size, so the caller's buffer must hold as many
                // bytes as the test put into combined.
                memcpy(p, combined.data(), combined.size());
                return 3;
            }
            if (cmd == 13)   // is machine 'value' in the game
                return value >= 0 && value < 16 ? (int)((present >> value) & 1) : 0;
            return 0;
        };
        s.FE_getJoystickCount = [] { return joysticks; };
        s.matchoptions = [] { return options; };
        inputservices = s;
        // Comes after the services are in place, so that a reset that asks them gets this test's
        // answers.
        CTRL_reset();
    }
    ~CtrlTest() override
    {
        // The saved services go back before the final reset, which then clears the slots for
        // whatever test follows.
        inputservices = savedsvc;
        gamesettings.gamemode = savedmode;
        CTRL_reset();
    }
    // One successful poll, then the record of machine 0. This suits unlinked play; in a linked
    // game the poll sends its input away and leaves the table as it was.
    InputRecord poll()
    {
        EXPECT_EQ(CTRL_pollinput(), 1);
        return CTRL_record(0);
    }
};

TEST_F(CtrlTest, MouseStaysOnTheScreen)
{
    start();
    struct Move {
        int dx, dy, x, y;
    };
    // The moves add up, starting from the centre at 320,240. A move past an edge stops there and
    // the excess is forgotten: after the two jumps of -10000 the pointer is at 0,0, and a step of
    // 7,9 lands exactly on 7,9.
    const Move moves[] = {
        {0, 0, 320, 240}, {5000, 0, 639, 240}, {0, 5000, 639, 479}, {-10000, 0, 0, 479}, {0, -10000, 0, 0}, {7, 9, 7, 9},
    };
    for (const Move& m : moves) {
        in.mousemove(0, 0, m.dx, m.dy);
        const uint32_t w = poll().machine;
        // The machine word holds x in its low 11 bits and y in the 10 bits above them.
        EXPECT_EQ(w & 0x7FF, (uint32_t)m.x) << m.dx << "," << m.dy;
        EXPECT_EQ((w >> 11) & 0x3FF, (uint32_t)m.y) << m.dx << "," << m.dy;
    }
}

TEST_F(CtrlTest, MouseButtonsInTheMachineWord)
{
    start();
    in.mousebutton(0, true);   // left: 8 x 1
    // The buttons are the six bits from 21 up, right behind x and y (11 + 10 = 21).
    EXPECT_EQ((poll().machine >> 21) & 0x3F, 8u);
}

TEST_F(CtrlTest, KeyboardAlonePlaysOnPadZeroWithTheDownMark)
{
    start();
    in.key(PAD_KEYDIRS[0], true);   // only a direction
    const InputRecord r = poll();
    // Without a joystick the keyboard drives pad 0. The down mark is set even though a direction
    // is held and no button.
    EXPECT_EQ(r.pads[0], PAD_UP | PAD_KEYBOARDDOWN);
    EXPECT_EQ(r.pads[3], 0u);
}

TEST_F(CtrlTest, WithOneJoystickTheKeyboardIsPadThreeAndItsEscapePausesTheJoystick)
{
    joystick(0, 10);   // no fallback keys: Escape is button 9's fallback
    start();
    // The device exists already, but it is this count that moves the keyboard from pad 0 to pad 3.
    joysticks = 1;
    in.key(0x01, true);   // Escape in a match
    InputRecord r = poll();
    EXPECT_EQ(r.pads[3] & PAD_PAUSE, PAD_PAUSE);
    EXPECT_EQ(r.pads[3] & PAD_KEYBOARDDOWN, PAD_KEYBOARDDOWN);
    EXPECT_EQ(r.pads[0] & PAD_PAUSE, 0u);   // slot 0 has no team yet
    // Once slot 0 has a team, Escape on the keyboard also pauses for the joystick player; before
    // that, the pause stayed on pad 3.
    CTRL_setteam(0, TEAM_HOME);
    r = poll();
    EXPECT_EQ(r.pads[0] & PAD_PAUSE, PAD_PAUSE);
    // Bits 14 to 21 must stay clear: the pause is passed on without them.
    EXPECT_EQ(r.pads[0] & 0x3FC000u, 0u);
}

TEST_F(CtrlTest, TypeSevenSwapsButtonsEightAndNine)
{
    joystick(0, 10);
    start();
    joysticks = 1;
    types[0] = 7;
    struct Case {
        bool b8, b9;
        uint32_t want;
    };
    // The third case matters most: with both buttons held both must survive, which an exchange
    // done in two careless steps would lose.
    const Case cases[] = {{true, false, PAD_button(9)}, {false, true, PAD_button(8)},
                          {true, true, PAD_button(8) | PAD_button(9)}, {false, false, 0}};
    for (const Case& c : cases) {
        in.joybutton(0, 8, c.b8);
        in.joybutton(0, 9, c.b9);
        EXPECT_EQ(poll().pads[0] & PAD_BUTTONS, c.want) << c.b8 << c.b9;
    }
}

TEST_F(CtrlTest, FreezeKeepsTheTable)
{
    start();
    in.key(PAD_KEYBUTTONS[0], true);
    poll();
    CTRL_setfreeze(1);
    in.key(PAD_KEYBUTTONS[0], false);
    // The key is already up, yet the poll still reports success and the table keeps the press.
    // Once the freeze is lifted, the next poll sees the release.
    EXPECT_NE(poll().pads[0], 0u);
    EXPECT_EQ(CTRL_receiveinput(), 1);
    CTRL_setfreeze(0);
    EXPECT_EQ(poll().pads[0], 0u);
}

TEST_F(CtrlTest, SelectAndGetInput)
{
    start();
    in.key(PAD_KEYBUTTONS[2], true);
    in.mousemove(0, 0, 10, 0);
    poll();
    const uint32_t pad = CTRL_selectinput(0);
    // The returned word still carries the keyboard mark, while currentinput.pad below holds the
    // button alone.
    EXPECT_EQ(pad, PAD_button(2) | PAD_KEYBOARDDOWN);
    EXPECT_EQ(currentinput.pad, PAD_button(2));
    EXPECT_EQ(currentinput.extra, 1u);
    // The start at 320 plus the move of 10.
    EXPECT_EQ(currentinput.machine & 0x7FF, 330u);
    viewside = 3;
    // The packed word has the pad's low 14 bits at the bottom, the view side in bits 14 and 15,
    // and bit 16 on top. An idle slot such as 5 still carries the view side, but a slot outside 0
    // to 15 gives plain 0.
    EXPECT_EQ(CTRL_getinput(0), (PAD_button(2) & 0x3FFF) | 3u << 14 | 1u << 16);
    EXPECT_EQ(CTRL_getinput(5), 3u << 14);
    EXPECT_EQ(CTRL_getinput(16), 0u);
    EXPECT_EQ(CTRL_selectinput(-1), 0u);
}

TEST_F(CtrlTest, LinkedGameSendsAndTakesTheCombinedInput)
{
    start();
    netgame = 1;
    machine = 1;
    machines = 2;
    in.key(PAD_KEYBUTTONS[0], true);
    // When linked, the poll hands this machine's record to command 22 and does not touch the
    // table. The pads in it are numbered from 0, whichever machine sends it.
    EXPECT_EQ(CTRL_pollinput(), 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].pads[0] & PAD_BUTTONS, PAD_button(0));
    EXPECT_EQ(CTRL_record(0).pads[0], 0u);   // the table waits for the combined input
    EXPECT_EQ(CTRL_receiveinput(), 0);       // not arrived yet
    // The combined packet: a 4-byte head, then 24 bytes a machine.
    combined.assign(CTRL_NETPACKET, 0);
    combined[0] = 3 << 3;   // a head that is no input: kind 3 and a frame stamp
    // Had the copy started at the head, these bytes would turn up in machine 0's record, which is
    // checked to be 0 below.
    combined[1] = combined[2] = combined[3] = 0xEE;
    present = 0x3;
    InputRecord m1 = {};
    m1.pads[2] = PAD_PAUSE;
    // Machine n's element lies at 4 + n * 24, so machine 1 starts at byte 28 and machine 2 at byte
    // 52.
    memcpy(combined.data() + 4 + CTRL_NETELEMENT, &m1, sizeof m1);
    m1.pads[0] = 0x55;   // machine 2's element: not in the game, not taken
    memcpy(combined.data() + 4 + 2 * CTRL_NETELEMENT, &m1, sizeof m1);
    EXPECT_EQ(CTRL_receiveinput(), 1);
    EXPECT_EQ(CTRL_record(1).pads[2], PAD_PAUSE);
    EXPECT_EQ(CTRL_record(1).pads[3], 0u);
    EXPECT_EQ(CTRL_record(0).machine, 0u) << "machine 0's element starts behind the head";
    EXPECT_EQ(CTRL_record(2).pads[0], 0u);
    EXPECT_EQ(CTRL_findpause(), CTRL_ESCAPE);
    // A slot is machine * 4 + pad, here 1 * 4 + 2 = 6. By the same rule slot 5 belongs to machine
    // 1, which is this one, and slot 1 to machine 0.
    EXPECT_EQ(CTRL_getpauseslot(), 6);
    EXPECT_EQ(CTRL_getmachine(), 1);
    EXPECT_EQ(CTRL_islocal(5), 1);
    EXPECT_EQ(CTRL_islocal(1), 0);
}

// Keys typed as text in a linked front end (the chat's letters, its Return) go out as
// no press: the other machines' menus read this machine's pads.  Outside a
// text entry, in a match, or unlinked, the keyboard plays as ever.
TEST_F(CtrlTest, KeysTypedAsTextInALinkedFrontEndAreNoPressForTheOthers)
{
    start();
    machines = 2;
    // Of the four combinations, just the one that is linked, in text entry and outside a match
    // holds the press back.
    struct Case {
        int linked, text, match;
        bool press;
    } cases[] = {{1, 1, 0, false}, {1, 0, 0, true}, {1, 1, 1, true}, {0, 1, 0, true}};
    for (const Case& c : cases) {
        netgame = c.linked;
        inmatch = c.match;
        CTRL_keystext = (uint32_t)c.text;
        sent.clear();
        in.key(PAD_KEYBUTTONS[0], true);   // a letter that is a button too
        EXPECT_EQ(CTRL_pollinput(), 1);
        // Linked input is looked for in what was sent, unlinked input in the table. If nothing was
        // sent, an empty record counts as no press.
        const InputRecord r = c.linked ? (sent.empty() ? InputRecord{} : sent[0]) : CTRL_record(0);
        EXPECT_EQ((r.pads[0] & 0x3FFF) != 0, c.press)
            << "linked " << c.linked << " text " << c.text << " match " << c.match;
        // The key must be seen up before the next case. Otherwise the second case would find it
        // still held from the first one's text and ignore it.
        in.key(PAD_KEYBUTTONS[0], false);
        CTRL_pollinput();   // the let-go seen
    }
    // The key that ends the text is still down when the keys come back: no
    // press until it is let go and pressed again.
    netgame = 1;
    inmatch = 0;
    const uint32_t key = PAD_KEYBUTTONS[1];
    // Polls once and tells whether a button or direction went out in this poll; clearing sent
    // first keeps an older record from answering.
    const auto pressed = [&] {
        sent.clear();
        EXPECT_EQ(CTRL_pollinput(), 1);
        return !sent.empty() && (sent[0].pads[0] & 0x3FFF) != 0;
    };
    CTRL_keystext = 1;
    in.key(key, true);
    EXPECT_FALSE(pressed());
    CTRL_keystext = 0;
    EXPECT_FALSE(pressed()) << "still held from the text";
    in.key(key, false);
    EXPECT_FALSE(pressed());
    in.key(key, true);
    EXPECT_TRUE(pressed()) << "a new press";
    in.key(key, false);
    CTRL_keystext = 0;
}

TEST_F(CtrlTest, PauseKeyOfASlot)
{
    start();
    netgame = 1;
    machines = 2;
    present = 0x3;
    combined.assign(CTRL_NETPACKET, 0);
    InputRecord m = {};
    // The pause sits on pad 3 of machine 1, which is slot 1 * 4 + 3 = 7. This machine is 0, so the
    // pause comes from another one.
    m.pads[3] = PAD_PAUSE;
    memcpy(combined.data() + 4 + CTRL_NETELEMENT, &m, sizeof m);
    CTRL_receiveinput();
    EXPECT_EQ(CTRL_pausekey(4), CTRL_ESCAPE);   // pad 3 of its machine
    EXPECT_EQ(CTRL_pausekey(0), 0);
    EXPECT_EQ(CTRL_pausekey(99), 0);
    EXPECT_EQ(CTRL_findpause(), CTRL_ESCAPE);
    EXPECT_EQ(CTRL_getpauseslot(), 7);
}

TEST_F(CtrlTest, SlotTablesIgnoreOutOfRange)
{
    CTRL_setteam(16, TEAM_HOME);
    CTRL_setteam(-1, TEAM_HOME);
    // Still -1, so neither of the two writes outside the table landed in a slot.
    EXPECT_EQ(CTRL_findteam(TEAM_HOME), -1);
    CTRL_setteam(9, TEAM_AWAY);
    CTRL_setteam(12, TEAM_AWAY);
    // Slots 9 and 12 both play for this team; the search returns the lower one.
    EXPECT_EQ(CTRL_findteam(TEAM_AWAY), 9);
    EXPECT_EQ(CTRL_getteam(20), TEAM_NONE);
    CTRL_setpadicon(3, 1);
    CTRL_setpadicon(40, 1);
    EXPECT_EQ(CTRL_getpadicon(3), 1);
    EXPECT_EQ(CTRL_getpadicon(5), 1);   // pad number by default
    CTRL_setlocalside(0, TEAM_AWAY);
    CTRL_setlocalside(1, TEAM_HOME);
    CTRL_setlocalside(2, 3);    // ignored
    CTRL_setlocalside(4, 0);    // ignored
    // Given before the copy, to show that a pad without a chosen side keeps the team its slot
    // already has.
    CTRL_setteam(2, TEAM_HOME);
    CTRL_copylocalsides();
    EXPECT_EQ(CTRL_getteam(0), TEAM_AWAY);
    EXPECT_EQ(CTRL_getteam(1), TEAM_HOME);
    EXPECT_EQ(CTRL_getteam(2), TEAM_HOME);   // side 2 leaves it
    EXPECT_EQ(CTRL_getteam(3), TEAM_NONE);
}

TEST_F(CtrlTest, AssignBindsAtMostFourSlotsWithDeviceKinds)
{
    joystick(0, 2);
    joystick(1, 6);
    joystick(2, 8);
    start();
    gamesettings.gamemode = GAMEMODE_GAME;
    // Sets bits 4, 5 and 6, which come back as b4, b5 and b6 being 1 in each call. The training
    // test leaves the options at 0 and gets zeros.
    options = 0x70;
    // Six slots get a team, alternating between sides 0 and 1, but no more than four may be bound:
    // 4 and 7 are passed over.
    for (int s : {0, 1, 2, 3, 4, 7})
        CTRL_setteam(s, s % 2);
    SESSION_assigncontrollers();
    // Each record is first unbound with TEAM_NONE, and the real bindings follow. That is why the
    // list is CTRL_RECORDS longer than the number of players.
    ASSERT_EQ(assigned.size(), (size_t)CTRL_RECORDS + 4);
    for (int r = 0; r < CTRL_RECORDS; r++)
        EXPECT_EQ(assigned[r], (Assign{r, TEAM_NONE, 0, 1, 1, 1}));
    const std::vector<Assign> bound(assigned.begin() + CTRL_RECORDS, assigned.end());
    // The kind follows the device: two buttons give 3, six give 8, eight give 5, and slot 3, which
    // has no joystick, gives 7.
    const std::vector<Assign> want = {{0, 0, 3, 1, 1, 1}, {1, 1, 8, 1, 1, 1}, {2, 0, 5, 1, 1, 1}, {3, 1, 7, 1, 1, 1}};
    EXPECT_EQ(bound, want);
    EXPECT_EQ(ctrlslots.padtype[0], 2);
    EXPECT_EQ(ctrlslots.padtype[3], -1);
}

TEST_F(CtrlTest, TrainingBindsOneSlotAndOtherMachinesAreKindSeven)
{
    joystick(0, 4);
    start();
    netgame = 1;
    machine = 1;
    gamesettings.gamemode = GAMEMODE_TRAINING;
    CTRL_setteam(0, TEAM_HOME);
    CTRL_setteam(4, TEAM_AWAY);
    SESSION_assigncontrollers();
    ASSERT_EQ(assigned.size(), (size_t)CTRL_RECORDS + 1);
    // Training binds the first slot with a team and stops. Slot 0 belongs to machine 0 while this
    // is machine 1, so it gets kind 7 although a joystick is attached here.
    EXPECT_EQ(assigned.back(), (Assign{0, 0, 7, 0, 0, 0}));
    assigned.clear();
    gamesettings.gamemode = GAMEMODE_GAME;
    SESSION_assigncontrollers();
    // The record bound is the slot number, 1 * 4 + 0 = 4, and not the position in the order of
    // binding.
    EXPECT_EQ(assigned.back(), (Assign{4, 1, 4, 0, 0, 0}));   // this machine's pad 0: four buttons
}

TEST_F(CtrlTest, ResetControlsFallsBackToLocalPlay)
{
    start();
    netgame = 1;
    machine = 2;
    gamesettings.gamemode = GAMEMODE_GAME;
    CTRL_setteam(0, TEAM_HOME);
    CTRL_setteam(8, TEAM_AWAY);
    CTRL_setpadicon(8, 3);
    CTRL_setteam(13, TEAM_HOME);
    // Machine 2 owns slots 8 to 11, and these become slots 0 to 3. Slot 8 brings its team and icon
    // to slot 0, replacing the team there; slot 9 had none, so slot 1 ends up empty. Slot 13
    // belongs to machine 3 and is dropped.
    SESSION_resetcontrols();
    EXPECT_EQ(CTRL_getteam(0), TEAM_AWAY);
    EXPECT_EQ(CTRL_getpadicon(0), 3);
    EXPECT_EQ(CTRL_getteam(1), TEAM_NONE);
    for (int s = 4; s < CTRL_SLOTS; s++)
        EXPECT_EQ(CTRL_getteam(s), TEAM_NONE) << s;
    EXPECT_EQ(links.size(), (size_t)CTRL_SLOTS);
}

// A headless run's script reaches the pads the way a player's presses would.
TEST_F(CtrlTest, ScriptedPressesReachThePads)
{
    plat::InputScript script;
    std::string err;
    ASSERT_TRUE(plat::inputscript_parse("0 pad 0 connect 10\n"
                                        "100 pad 0 button 3 press 200\n"
                                        "100 pad 0 axis x 0\n"
                                        "150 key B press 100\n"
                                        "400 key RETURN down\n",
                                        script, err))
        << err;
    plat::ScriptPlayer player(script);
    // Plays the connect at time 0 before start, so the joystick is already there when the input
    // begins.
    player.advance(0, in);
    start();
    joysticks = 1;
    inmatch = 0;
    struct Step {
        uint64_t ms;
        uint32_t pad0, pad3;
    };
    // Button 3 is held from 100 to 300 and key B from 150 to 250, so both show at 160 and neither
    // at 320. The axis is not put back and stays left to the end. Return goes down at 400 and is
    // seen in the step at 400, so an event counts from its own time on.
    const Step steps[] = {
        {50, 0, 0},
        {120, PAD_button(3) | PAD_LEFT, 0},
        {160, PAD_button(3) | PAD_LEFT, PAD_button(0) | PAD_KEYBOARDDOWN},
        {320, PAD_LEFT, 0},
        {400, PAD_LEFT, PAD_PAUSE | PAD_KEYBOARDDOWN},
    };
    for (const Step& s : steps) {
        // The time is counted from the start of the script and is not a step length, so the steps
        // must be listed in rising order.
        player.advance(s.ms, in);
        const InputRecord r = poll();
        EXPECT_EQ(r.pads[0], s.pad0) << s.ms;
        EXPECT_EQ(r.pads[3], s.pad3) << s.ms;
    }
}

} // namespace
