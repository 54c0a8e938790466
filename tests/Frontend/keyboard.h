// A screen with the on-screen keyboard ("TX00".."TX41", "SX01", slot 4)
// and the user panel ("WB00".."WB07", slot 1), the typewriter keyboard
// scripted key by key.  Shared by the keyboard, panel and chat tests.
#pragma once
#include <deque>
#include <memory>

#include "Frontend/fekeyb.h"
#include "Frontend/feuser.h"
#include "basescreens.h"
#include "database/profile.h"
#include "system/dinput.h"
#include "system/settings.h"
#include "win/keys.h"

namespace fetest {

struct KeyboardScreen : BaseScreens {
    static inline std::deque<uint32_t> keys;
    static uint32_t nextkey()
    {
        if (keys.empty())
            return 0;
        const uint32_t k = keys.front();
        keys.pop_front();
        return k;
    }
    static std::vector<std::string> objects()
    {
        std::vector<std::string> l;
        auto add = [&l](const std::string& name, int slot, int x, int y) {
            for (const std::string& s : std::vector<std::string>{
                     "[object]", "objectname = " + name, "overlay = " + std::to_string(slot),
                     "xposition = " + std::to_string(x), "yposition = " + std::to_string(y), "width = 22",
                     "height = 22"})
                l.push_back(s);
        };
        l = {"[object]", "objecttype = 4", "objectname = BT01"};
        for (int n = 0; n < 8; n++)
            add("WB0" + std::to_string(n), 1, n < 4 ? 100 : 300, 100 + 40 * (n % 4));
        for (int k = 0; k < FE_KEYCOUNT; k++)
            add(std::string("TX") + (char)('0' + k / 10) + (char)('0' + k % 10), 4, 200 + 24 * (k % 7),
                300 + 24 * (k / 7));
        add("SX01", 4, 199, 299);
        for (const char* name : {"TAT1", "DOG1", "DOG2", "DOG3", "DOG4"})
            add(name, 16, 20, 20);
        return l;
    }

    // One joystick (slot 0's pad word): the pad works while the keyboard types.
    std::unique_ptr<CDirectInput> input;
    CDirectInput* savedInput = nullptr;

    void SetUp() override
    {
        BaseScreens::SetUp();
        savedInput = gamesettings.input;
        input = std::make_unique<CDirectInput>();
        input->joystickcount = 1;
        gamesettings.input = input.get();
        keys.clear();
        setkeysource(nextkey);
        FE_resetUserPanel();
        for (int i = 0; i < 4; i++)
            *FE_getUserProfile(0, i) = UserProfile{};
        layout("SC13", objects());
        FE_enterScreen("SC13");
        banks.clear();
    }
    void TearDown() override
    {
        setkeysource(nullptr);
        FE_resetUserPanel();
        for (int i = 0; i < 4; i++)
            *FE_getUserProfile(0, i) = UserProfile{};
        gamesettings.input = savedInput;
        BaseScreens::TearDown();
    }
    // A frame, then what the test steps in it.
    std::function<void()> each;
    void step(uint32_t word = 0)
    {
        frame(word);
        if (each)
            each();
    }
    void tap(uint32_t word)
    {
        step(word);
        step(0);
    }
    // Typed keys, one a frame with a quiet frame after each.
    void type(const std::string& text)
    {
        for (char c : text) {
            keys.push_back((uint8_t)c);
            step();
            step();
        }
    }
    bool played(int sound) const { return std::find(banks.begin(), banks.end(), 80 + sound) != banks.end(); }
    FeObject* cursorObject() { return object("SX01"); }
};

} // namespace fetest
