// The program's bindings for one test: every table SETUP_bindservices fills
// goes back as it was, so later matches in this program run unbound.
#pragma once

#include "match/mo.h"
#include "match/msv.h"
#include "scene/overlay/pbar.h"
#include "system/bind/bindsvc.h"
#include "system/cmdfile.h"
#include "system/dbsvc.h"
#include "system/inputsvc.h"
#include "system/scenesvc.h"
#include "system/sessionsvc.h"
#include "system/shellsvc.h"

struct ProgramBindings {
    ShellServices shell = shellservices;
    InputServices input = inputservices;
    MatchServices match = matchservices;
    CmdFileHooks hooks = cmdfilehooks;
    DatabaseServices db = dbservices;
    SessionServices session = sessionservices;
    SceneServices scene = sceneservices;
    PbarQueries bars = pbarqueries;
    ProgramBindings() { SETUP_bindservices(); }
    ~ProgramBindings()
    {
        shellservices = shell;
        inputservices = input;
        matchservices = match;
        cmdfilehooks = hooks;
        dbservices = db;
        sessionservices = session;
        sceneservices = scene;
        pbarqueries = bars;
        MO_setprint(nullptr);   // the program sets the motion library's print hook
    }
};
