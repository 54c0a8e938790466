// The heads-up tests' fixture: the texture fixture with a recording sound
// table (effects option 65) in place of the interface sound calls.
#pragma once
#include <vector>

#include "scene/textures/texfixture.h"
#include "system/shellsvc.h"

namespace hudtest {

using namespace textest;

struct Sounds {
    std::vector<int> played;
    std::vector<int> volumes;
    std::vector<int> options;   // the option numbers asked for
};
inline Sounds* sounds = nullptr;

struct HudFixture : TexFixture {
    Sounds heard;
    ShellServices savedShell{};
    void SetUp() override
    {
        TexFixture::SetUp();
        savedShell = shellservices;
        sounds = &heard;
        shellservices.AUD_getoption = [](int i) {
            sounds->options.push_back(i);
            return i == 0 ? 65 : 20;
        };
        shellservices.AUD_setuivolume = [](int v) { sounds->volumes.push_back(v); };
        shellservices.AUD_playuisound = [](int id) { sounds->played.push_back(id); };
    }
    void TearDown() override
    {
        shellservices = savedShell;
        sounds = nullptr;
        TexFixture::TearDown();
    }
};

} // namespace hudtest
