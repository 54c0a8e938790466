// KESTO_TRACE=FILE: a line for every match event and for every change of
// what the match picture shows, for checks of a whole headless run.  The
// trace only reads: the match, its hash and its pictures stay the same.
//
//   step S event E [scene CODE file ID]     an event fired in game step S
//   step S event 38 hash H                  a period is over: the match's
//                                           running hash by then
//   frame F step S state X board B camera C page P
//                                           from drawn frame F on (the frame
//                                           dump's numbering); P the menu page
//                                           open, -1 none (an input
//                                           script may wait for "pageP")
//   step S banner K letters N               the end-of-match banner of kind K
//                                           is made, N letters long
//   frame F step S banner K shown R         from drawn frame F on, the banner
//                                           shows R letters
//   step S banner end                       the banner is freed
//   step S end                              the match's world is deleted
//   match teams H A names HOME / AWAY       the teams the match names (ids
//                                           and the boards' names)
//   step S hash H                           with KESTO_TRACE_HASHEVERY=K: the
//                                           running hash every K steps, to
//                                           find where two linked machines
//                                           part
//
// The front end writes its own "fe ..." lines to the same file
// (system/trace.h).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "match/evt.h"
#include "match/match.h"
#include "platform/input_script.h"
#include "scene/camera/camera.h"
#include "scene/overlay/banner.h"
#include "scene/cutscenes/scene.h"
#include "scene/world/world.h"
#include "system/bind/bindsvc.h"
#include "system/session.h"
#include "system/sessionsvc.h"
#include "system/shellsvc.h"
#include "system/trace.h"

namespace {

FILE* out;
void (*worlddraw)(MatchWorld*);
void (*worlddelete)(MatchWorld*);
MatchBanner* (*bannernew)(int, MatchWorld*);
void (*bannerdraw)(MatchBanner*);
void (*bannerdelete)(MatchBanner*);
void (*teamnames)(int, int);
int32_t bannershown = -1;
void (*camupdate)();
uint32_t hashevery;
uint32_t hashstep = ~0u;
struct Shown {
    int32_t state = -1, board = -1, camera = -2, page = -2;
} shown;

void traceevent(int id)
{
    fprintf(out, "step %u event %d", (unsigned)sessionstate.framecounter, id);
    if (id == EVT_SCENESTART)
        fprintf(out, " scene %u file 0x%x", (unsigned)scene.code,
                scene.file.header ? (unsigned)scene.file.header->id : 0u);
    if (id == EVT_PERIODOVER)
        fprintf(out, " hash %016llx", (unsigned long long)sessionhash.h);
    // A skip over a dead ball runs many of the engine's ticks in one step.
    if (id == EVT_SKIPSTART || id == EVT_SKIPEND)
        fprintf(out, " ticks %u", (unsigned)matchclock.totalTicks);
    fputc('\n', out);
}

// The camera record shown: the manual replay runs on a copy of its record.
int32_t camerashown()
{
    const CameraRecord* c = camstate.current;
    if (c == &camstate.manual)
        return CAM_MANUALREPLAY;
    return c >= camrecords && c < camrecords + CAM_RECORDS ? int32_t(c - camrecords) : -1;
}

void tracedraw(MatchWorld* w)
{
    const Shown now{sessionstate.framestate, w ? w->showScoreboard : -1, camerashown(),
                    matchdata.menus && sessionservices.MENU_current ? sessionservices.MENU_current(matchdata.menus)
                                                                    : -1};
    if (now.state != shown.state || now.board != shown.board || now.camera != shown.camera ||
        now.page != shown.page)
        fprintf(out, "frame %llu step %u state %d board %d camera %d page %d\n", (unsigned long long)TRACE_frame(),
                (unsigned)sessionstate.framecounter, now.state, now.board, now.camera, now.page);
    shown = now;
    worlddraw(w);
}

// An input script's "after page5" lines wait for the menu page, with a
// trace or without one.
void (*unmarkeddraw)(MatchWorld*);
int32_t markedpage = -1;

void markdraw(MatchWorld* w)
{
    const int32_t page =
        matchdata.menus && sessionservices.MENU_current ? sessionservices.MENU_current(matchdata.menus) : -1;
    if (page >= 0 && page != markedpage)
        plat::inputscript_mark("page" + std::to_string(page));
    markedpage = page;
    unmarkeddraw(w);
}

void traceend(MatchWorld* w)
{
    fprintf(out, "step %u end\n", (unsigned)sessionstate.framecounter);
    shown = Shown{};
    worlddelete(w);
}

MatchBanner* tracebannernew(int kind, MatchWorld* w)
{
    MatchBanner* b = bannernew(kind, w);
    fprintf(out, "step %u banner %d letters %d\n", (unsigned)sessionstate.framecounter, kind,
            b ? (int)b->letterCount : -1);
    bannershown = -1;
    return b;
}

// Drawn after the world, so the frame's number is the one the world's
// line gave.
void tracebannerdraw(MatchBanner* b)
{
    if (b && b->revealed != bannershown)
        fprintf(out, "frame %llu step %u banner %d shown %d\n", (unsigned long long)TRACE_frame(),
                (unsigned)sessionstate.framecounter, (int)b->kind, (int)b->revealed);
    bannershown = b ? b->revealed : -1;
    bannerdraw(b);
}

void tracebannerdelete(MatchBanner* b)
{
    fprintf(out, "step %u banner end\n", (unsigned)sessionstate.framecounter);
    bannerdelete(b);
}

// The teams the match names on its boards and banners.
void traceteamnames(int home, int away)
{
    teamnames(home, away);
    fprintf(out, "match teams %d %d names %s / %s\n", home, away, WORLD_homeName(), WORLD_awayName());
}

// Once a step, in every state of the frame loop.
void tracecamupdate()
{
    camupdate();
    const uint32_t step = sessionstate.framecounter;
    if (step % hashevery == 0 && step != hashstep)
        fprintf(out, "step %u hash %016llx\n", (unsigned)step, (unsigned long long)sessionhash.h);
    hashstep = step;
}

} // namespace

void BIND_trace()
{
    if (!unmarkeddraw && sessionservices.WORLD_draw) {
        unmarkeddraw = sessionservices.WORLD_draw;
        sessionservices.WORLD_draw = markdraw;
    }
    if (out || !sessionservices.WORLD_draw)
        return;
    out = TRACE_file();
    if (!out)
        return;
    evt_tracehook = traceevent;
    worlddraw = sessionservices.WORLD_draw;
    sessionservices.WORLD_draw = tracedraw;
    if (sessionservices.BANNER_new && sessionservices.BANNER_draw && sessionservices.BANNER_delete) {
        bannernew = sessionservices.BANNER_new;
        bannerdraw = sessionservices.BANNER_draw;
        bannerdelete = sessionservices.BANNER_delete;
        sessionservices.BANNER_new = tracebannernew;
        sessionservices.BANNER_draw = tracebannerdraw;
        sessionservices.BANNER_delete = tracebannerdelete;
    }
    if (sessionservices.WORLD_setTeamNames) {
        teamnames = sessionservices.WORLD_setTeamNames;
        sessionservices.WORLD_setTeamNames = traceteamnames;
    }
    const char* every = std::getenv("KESTO_TRACE_HASHEVERY");
    hashevery = every ? (uint32_t)std::strtoul(every, nullptr, 10) : 0;
    if (hashevery && shellservices.CAM_update) {
        camupdate = shellservices.CAM_update;
        shellservices.CAM_update = tracecamupdate;
    }
    if (sessionservices.WORLD_delete) {
        worlddelete = sessionservices.WORLD_delete;
        sessionservices.WORLD_delete = traceend;
    }
}
