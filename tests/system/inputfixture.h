// An input-device object over a private platform input state, with the
// clock and the debugger output in the test's hands.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/input.h"
#include "platform/winmsg.h"
#include "system/dinput.h"
#include "system/pad.h"
#include "system/settings.h"

namespace inputtest {

struct InputFixture : ::testing::Test {
    static inline plat::InputState* state = nullptr;
    static inline uint32_t now = 1000;
    static inline std::string debug;

    plat::MsgQueue queue;
    plat::InputState in{queue};
    std::unique_ptr<CDirectInput> di;
    DInputHooks saved = dinputhooks;
    CDirectInput* savedinput = gamesettings.input;

    InputFixture()
    {
        state = &in;
        now = 1000;
        debug.clear();
        dinputhooks = DInputHooks{[] { return state; }, [] { return 1u; }, [] { return now; },
                                  [](const char* t) { debug += t; }};
    }
    ~InputFixture() override
    {
        gamesettings.input = savedinput;
        di.reset();
        dinputhooks = saved;
        state = nullptr;
    }
    // A joystick at platform number n with b buttons.
    void joystick(int n, int buttons, const std::string& name = "Pad")
    {
        plat::JoyInfo info;
        info.name = name;
        info.buttons = buttons;
        in.joyconnect(n, info);
    }
    CDirectInput& create()
    {
        di = std::make_unique<CDirectInput>();
        return *di;
    }
    // The input object made the game's, with its controller maps.
    void start()
    {
        gamesettings.input = &create();
        PAD_initmaps();
    }
};

} // namespace inputtest
