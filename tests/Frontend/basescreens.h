// A front end of small screens whose handler passes everything to the
// base handler (and the prompt), driven frame by frame with a pad word
// and a stepped library tick; the screens entered and left read back from
// the KESTO_TRACE file.  Shared by the base handler, choice list and
// prompt tests.
#pragma once
#include <sstream>

#include "Frontend/febase.h"
#include "Frontend/fechoice.h"
#include "Frontend/fecm.h"
#include "Frontend/feprompt.h"
#include "cmn/ticks.h"
#include "fetest.h"
#include "system/inputsvc.h"
#include "system/pad.h"
#include "system/trace.h"
#include "testutil.h"

namespace fetest {

struct BaseScreens : FrontEnd {
    static inline uint32_t padword;
    static inline std::vector<int> banks;
    static inline const FeIconTable* table;
    int mouse[2] = {-1, -1};        // mouse codes a frame sets (-1: as read)
    testutil::TempDir dir;
    testutil::ScopedEnv trace{"KESTO_TRACE", nullptr};

    static uint32_t readslot(int slot) { return slot == 0 ? padword : 0; }
    static void playbank(int bank) { banks.push_back(bank); }
    // Every screen: the prompt, then the recorder, then the base handler.
    static int handler(ScreenState* s, int message, uint32_t parameter)
    {
        FE_askYesNo(message, parameter);
        if (message == FEMSG_PRE_ENTER)
            FE_screenInit(s, message, parameter, table);
        const int r = record(s, message, parameter);
        if (r || answers.count(message))
            return r;
        return FE_screenDefault(s, message, parameter);
    }

    void SetUp() override
    {
        FrontEnd::SetUp();
        TRACE_close();
        setenv("KESTO_TRACE", (dir / "trace.txt").c_str(), 1);
        FE_resetBase();
        FE_resetPrompt();
        FE_resetChoice();
        FE_setGameMode(GAMEMODE_FRIENDLY);
        FE_inMatchFlags = 0;
        FE_setSlotReader(readslot);
        FE_controlCommand(0, nullptr, 0);
        FE_setSoundOption(2, reinterpret_cast<intptr_t>(&playbank));
        FE_initSounds();
        banks.clear();
        padword = 0;
        table = nullptr;
        for (int n = 1; n < FE_SCREENS; n++)
            FE_setScreenHandler(n, handler);
        for (const char* n : {"SC08", "SC34", "SC62", "SC35", "SC30", "SC31", "SC42", "SC13"})
            layout(n, {"[object]", "objecttype = 4", "objectname = BT01", "subtype = 1"});
    }
    void TearDown() override
    {
        TRACE_close();
        inputservices.inmatch = nullptr;
        inputservices.COMM_isnetgame = nullptr;
        FE_setSlotReader(nullptr);
        FE_controlCommand(1, nullptr, 0);
        FE_resetBase();
        FE_resetPrompt();
        FE_resetChoice();
        FE_setGameMode(GAMEMODE_FRIENDLY);
        FrontEnd::TearDown();
    }
    // One front-end frame: the library tick moves on, the pad word is read,
    // then the screen's tick and the input translation.
    void frame(uint32_t word, int ticks = 3)
    {
        for (int i = 0; i < ticks; i++)
            advanceticks();
        padword = word;
        FE_controlCommand(2, nullptr, 0);
        FE_controlCommand(3, nullptr, 0);
        for (int i = 0; i < 2; i++)
            if (mouse[i] >= 0)
                FE_setMouseCode(i, mouse[i]);
        FE_readPads();
        FE_tickScreen();
    }
    void press(uint32_t word)
    {
        frame(word);
        frame(0);
    }
    // "SCnn enter" / "SCnn exit" of the trace, in order.
    std::vector<std::string> screens()
    {
        TRACE_close();
        std::istringstream in(testutil::readfile(dir / "trace.txt"));
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find(" screen ");
            if (at != std::string::npos)
                out.push_back(line.substr(at + 8));
        }
        return out;
    }
    std::string traced()
    {
        TRACE_close();
        return testutil::readfile(dir / "trace.txt");
    }
    FeObject* object(const char* name) { return FEOBJ_findObject(id(name)); }
};

constexpr uint32_t PADA = PAD_button(0), PADB = PAD_button(1), PADSTART = PAD_button(9);

} // namespace fetest
