// The cut-scene files and their table: writers and our own scenes.
#include "mkscene.h"

#include <algorithm>
#include <cstring>

namespace {

void put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void putname(std::vector<uint8_t>& b, const std::string& s, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        b.push_back(i < s.size() && i + 1 < width ? uint8_t(s[i]) : 0);
}

std::vector<MkSceneEvent> inframeorder(std::vector<MkSceneEvent> events)
{
    std::stable_sort(events.begin(), events.end(),
                     [](const MkSceneEvent& x, const MkSceneEvent& y) { return x.frame < y.frame; });
    return events;
}

void putevents(std::vector<uint8_t>& b, const std::vector<MkSceneEvent>& events)
{
    for (const MkSceneEvent& e : inframeorder(events)) {
        put16(b, uint16_t(e.a));
        put16(b, uint16_t(e.b));
        put16(b, uint16_t(e.c));
        put16(b, 0);
        put16(b, uint16_t(e.frame));
        put16(b, uint16_t(e.duration));
        put16(b, e.kind);
        put16(b, 0);
    }
}

void puttrack(std::vector<uint8_t>& b, const MkSceneTrack& t)
{
    put16(b, uint16_t(t.events.size()));
    put16(b, uint16_t(t.player));
    put32(b, 0);
    put32(b, 0);
}

// Kinds of the events the scenes use.
enum : uint16_t {
    MOTION = 1,
    TURN = 2,
    SPEED = 3,
    HEADTO = 4,     // with a duration; a camera's eye at once
    EYEMOVE = 5,
    FIXEDPOINT = 9,
    FOV = 12,
    CUE = 19,
    PLAYERTARGET = 27,
    POINTTARGET = 28,
    OFFSET = 30,
    PLACEBALL = 4
};

// A scene being written: motions are named and numbered as they are used.
struct Maker {
    MkScene s;
    int m(const char* name)
    {
        for (size_t i = 0; i < s.motions.size(); ++i)
            if (s.motions[i] == name)
                return int(i);
        s.motions.push_back(name);
        return int(s.motions.size() - 1);
    }
    MkSceneEvent play(int frame, const char* name, int degrees, int blend = 4, int parameter = 6)
    {
        return mkscene_motion(frame, m(name), degrees, blend, parameter);
    }
};

// A camera that opens on `eye`, looks at `fixed` and follows player 1 of
// the block `block` (1 or 2), raised to the chest.
MkSceneTrack camera(int ex, int ey, int ez, int fx, int fz, int fov, int block, int laterx, int latery, int laterz,
                    int laterframe)
{
    MkSceneTrack t;
    t.events = {mkscene_point(HEADTO, 0, ex, ey, ez), mkscene_point(FIXEDPOINT, 0, fx, 0, fz),
                mkscene_value(FOV, 0, fov), mkscene_point(PLAYERTARGET, 0, block, 1, 0),
                mkscene_point(OFFSET, 0, 0, 48, 0), mkscene_point(EYEMOVE, laterframe, laterx, latery, laterz, 10)};
    return t;
}

MkScene goal(uint32_t category)
{
    Maker k;
    MkScene& s = k.s;
    s.id = 32;
    s.flags = category;
    s.lastFrame = 48;
    s.director = {mkscene_value(CUE, 0, 1), mkscene_value(CUE, 6, category == 0x10000 ? 10 : 9),
                  mkscene_value(CUE, 30, 26)};
    s.cameras.push_back(camera(700, 220, 1500, 1200, 2100, 38, 1, 900, 180, 1750, 24));
    s.cameras.push_back(camera(-500, 320, 2350, 900, 1900, 44, 1, -200, 260, 2000, 30));
    // The scorer's side: the goalkeeper applauds at his goal, the scorer runs
    // to the corner flag, celebrates and walks back.
    const char* celebration = category == 0x10000   ? "FISTPUMP"
                              : category == 0x20000 ? "CELSLIDE"
                              : category == 0x40000 ? "CLAP"
                                                    : "WAVE";
    MkSceneBlock scorers{3, {}};
    scorers.tracks.push_back({0, {k.play(0, "CLAP", 0), k.play(24, "STAND1", 0)}});
    scorers.tracks.push_back({1,
                              {k.play(0, "CELRUN", 45), mkscene_value(SPEED, 0, 0x10000),
                               mkscene_point(HEADTO, 0, 1300, 0, 2150, 20), k.play(20, celebration, 180),
                               mkscene_value(TURN, 28, 2), k.play(36, "WALK1", 200),
                               mkscene_point(HEADTO, 36, 600, 0, 1400, 12)}});
    s.blocks.push_back(scorers);
    // The other side: heads in hands in goal, a defender shrugs and walks
    // back towards the halfway line.
    MkSceneBlock losers{4, {}};
    losers.tracks.push_back({0, {k.play(0, "HANDSHEAD", 180), k.play(30, "STAND1", 180)}});
    losers.tracks.push_back({1,
                             {k.play(0, "SHRUG", 180), k.play(10, "WALK1", 180),
                              mkscene_point(HEADTO, 10, -300, 0, 600, 30)}});
    s.blocks.push_back(losers);
    s.referee.events = {k.play(0, "REFRUN", 180), mkscene_point(HEADTO, 0, 0, 0, 0, 40),
                        k.play(40, "REFWHISTL", 0)};
    s.ball.events = {mkscene_point(PLACEBALL, 44, 0, 0, 0)};
    return s;
}

MkScene opening()
{
    Maker k;
    MkScene& s = k.s;
    s.id = 16;
    s.lastFrame = 40;
    s.director = {mkscene_value(CUE, 0, 2), mkscene_value(CUE, 20, 11)};
    MkSceneTrack cam;
    cam.events = {mkscene_point(HEADTO, 0, 1200, 500, 0), mkscene_point(FIXEDPOINT, 0, 0, 0, 0),
                  mkscene_value(FOV, 0, 45), mkscene_point(POINTTARGET, 0, 0, 0, 0),
                  mkscene_point(EYEMOVE, 20, 800, 300, -600, 12)};
    s.cameras.push_back(cam);
    MkSceneBlock kickoff{5, {}};
    kickoff.tracks.push_back({0, {k.play(0, "WAVE", 0), k.play(16, "STAND1", 0)}});
    kickoff.tracks.push_back({1, {k.play(0, "CLAP", 90), k.play(20, "STANDLOOK", 90)}});
    s.blocks.push_back(kickoff);
    MkSceneBlock other{6, {}};
    other.tracks.push_back({0, {k.play(0, "WAVE", 180), k.play(16, "STAND1", 180)}});
    other.tracks.push_back({1, {k.play(0, "CLAP", 270), k.play(20, "STANDLOOK", 270)}});
    s.blocks.push_back(other);
    s.referee.events = {k.play(0, "REFRUN", 0), mkscene_point(HEADTO, 0, 0, 0, 0, 24),
                        k.play(28, "REFWHISTL", 0)};
    s.ball.events = {mkscene_point(PLACEBALL, 2, 0, 0, 0)};
    return s;
}

MkScene periodend(uint32_t code, bool level)
{
    Maker k;
    MkScene& s = k.s;
    s.id = code;
    s.flags = level ? 0x80 : 0x40;
    s.lastFrame = 40;
    s.director = {mkscene_value(CUE, 0, code == 80 ? 3 : 4), mkscene_value(CUE, 20, level ? 21 : 22)};
    s.cameras.push_back(camera(1400, 420, 0, 0, 0, 50, 1, 1100, 360, -400, 20));
    // Block 0: the winners (or the home side when level), block 1 the others.
    MkSceneBlock first{5, {}};
    MkSceneBlock second{6, {}};
    if (level) {
        first.tracks.push_back({0, {k.play(0, "CLAP", 90), k.play(20, "STAND1", 90)}});
        first.tracks.push_back({1, {k.play(0, "SHRUG", 90), k.play(16, "WALK1", 0),
                                    mkscene_point(HEADTO, 16, 200, 0, 0, 20)}});
        second.tracks.push_back({0, {k.play(0, "CLAP", 270), k.play(20, "STAND1", 270)}});
        second.tracks.push_back({1, {k.play(0, "SHRUG", 270), k.play(16, "WALK1", 180),
                                     mkscene_point(HEADTO, 16, -200, 0, 0, 20)}});
    } else {
        first.tracks.push_back({0, {k.play(0, "CLAP", 90), k.play(20, "FISTPUMP", 90)}});
        first.tracks.push_back({1, {k.play(0, "WAVE", 90), k.play(16, "JOG1", 0),
                                    mkscene_point(HEADTO, 16, 300, 0, 0, 20)}});
        second.tracks.push_back({0, {k.play(0, "HANDSHEAD", 270), k.play(24, "STAND1", 270)}});
        second.tracks.push_back({1, {k.play(0, "SHRUG", 270), k.play(16, "WALK1", 180),
                                     mkscene_point(HEADTO, 16, -300, 0, 0, 20)}});
    }
    s.blocks.push_back(first);
    s.blocks.push_back(second);
    s.referee.events = {k.play(0, "REFWHISTL", 0), k.play(12, "REFRUN", 0), mkscene_point(HEADTO, 12, 0, 0, 0, 20)};
    s.ball.events = {mkscene_point(PLACEBALL, 4, 0, 0, 0)};
    return s;
}

// Fouls play around the foul spot: the fouled player's team attacks +z and
// the spot lies at x >= 0 (the player mirrors the rest).
MkScene foul(uint32_t code)
{
    Maker k;
    MkScene& s = k.s;
    s.id = code;
    s.lastFrame = 36;
    s.director = {mkscene_value(CUE, 2, 30)};
    if (code != 208)
        s.director.push_back(mkscene_value(CUE, 12, 18));
    MkSceneTrack cam = camera(420, 160, -520, 0, 0, 40, 1, 300, 140, -440, 18);
    cam.events.push_back(mkscene_point(PLAYERTARGET, 18, 2, 1, 0));
    s.cameras.push_back(cam);
    MkSceneBlock fouled{9, {}};
    fouled.tracks.push_back({0, {k.play(0, "STANDLOOK", 0)}});
    fouled.tracks.push_back({1,
                             {k.play(0, "GETUPF", 0), k.play(10, "APPEAL", 200), k.play(20, "WALK1", 0),
                              mkscene_point(HEADTO, 20, 0, 0, 120, 14)}});
    s.blocks.push_back(fouled);
    MkSceneBlock offenders{8, {}};
    offenders.tracks.push_back({0, {k.play(0, "STANDLOOK", 180)}});
    offenders.tracks.push_back({1,
                                {k.play(0, "ARGUE", 180), k.play(14, "SHRUG", 180), k.play(22, "WALK1", 200),
                                 mkscene_point(HEADTO, 22, -160, 0, -360, 12)}});
    s.blocks.push_back(offenders);
    s.referee.events = {k.play(0, "REFRUN", 0), mkscene_point(HEADTO, 0, 96, 0, -96, 10),
                        k.play(12, code == 208 ? "REFPOINT" : "REFCARD", 300)};
    s.ball.events = {mkscene_point(PLACEBALL, 2, 0, 0, 0)};
    return s;
}

MkSceneFile file(const char* name, uint32_t situation, uint32_t detail, const char* tag, MkScene scene)
{
    MkSceneFile f;
    f.entry = {name, situation, detail, MKSCENE_ANYCONTEXT, MKSCENE_ANYEXTRA, tag};
    f.scene = std::move(scene);
    return f;
}

std::vector<MkSceneFile> build()
{
    std::vector<MkSceneFile> v;
    v.push_back(file("goalb.scn", 0x2000, 0x10000, "GOAL", goal(0x10000)));
    v.push_back(file("goalc.scn", 0x2000, 0x20000, "GOAL", goal(0x20000)));
    v.push_back(file("goala.scn", 0x2000, 0x40000, "GOAL", goal(0x40000)));
    v.push_back(file("goalr.scn", 0x2000, 0x80000, "GOAL", goal(0x80000)));
    v.push_back(file("foul0.scn", 0x400, 0x10000, "FOUL", foul(208)));
    v.push_back(file("foul1.scn", 0x400, 0x20000, "FOUL", foul(224)));
    v.push_back(file("foul2.scn", 0x400, 0x40000, "FOUL", foul(240)));
    v.push_back(file("open.scn", 0x3, 0, "OPENING", opening()));
    v.push_back(file("end80l.scn", 0x10, 0x80, "PERIODEND", periodend(80, true)));
    v.push_back(file("end80n.scn", 0x10, 0x40, "PERIODEND", periodend(80, false)));
    v.push_back(file("end96l.scn", 0x08, 0x80, "PERIODEND", periodend(96, true)));
    v.push_back(file("end96n.scn", 0x08, 0x40, "PERIODEND", periodend(96, false)));
    return v;
}

}  // namespace

MkSceneEvent mkscene_point(uint16_t kind, int frame, int x, int y, int z, int duration)
{
    MkSceneEvent e;
    e.a = int16_t(x);
    e.b = int16_t(y);
    e.c = int16_t(z);
    e.frame = int16_t(frame);
    e.duration = int16_t(duration);
    e.kind = kind;
    return e;
}

MkSceneEvent mkscene_value(uint16_t kind, int frame, int32_t value, int duration)
{
    MkSceneEvent e;
    e.a = int16_t(uint16_t(uint32_t(value)));
    e.b = int16_t(uint16_t(uint32_t(value) >> 16));
    e.frame = int16_t(frame);
    e.duration = int16_t(duration);
    e.kind = kind;
    return e;
}

MkSceneEvent mkscene_motion(int frame, int index, int degrees, int blend, int parameter)
{
    MkSceneEvent e;
    e.a = int16_t(degrees);
    e.b = int16_t(index);
    e.c = int16_t(uint16_t((blend & 0xFF) | (parameter & 0xFF) << 8));
    e.frame = int16_t(frame);
    e.kind = MOTION;
    return e;
}

std::vector<uint8_t> mkscene_file(const MkScene& s)
{
    size_t actorTracks = 0;
    for (const MkSceneBlock& blk : s.blocks)
        actorTracks += blk.tracks.size();
    size_t events = s.director.size() + s.referee.events.size() + s.ball.events.size();
    for (const MkSceneTrack& t : s.cameras)
        events += t.events.size();
    for (const MkSceneBlock& blk : s.blocks)
        for (const MkSceneTrack& t : blk.tracks)
            events += t.events.size();
    std::vector<uint8_t> b;
    put32(b, s.id);
    put32(b, s.flags);
    put32(b, 0);
    b.push_back(0x44);
    b.push_back(0);
    put16(b, uint16_t(s.lastFrame));
    put16(b, uint16_t(s.director.size()));
    put16(b, uint16_t(events));
    put16(b, uint16_t(actorTracks));
    put16(b, uint16_t(s.cameras.size()));
    put16(b, uint16_t(s.blocks.size()));
    put16(b, uint16_t(s.motions.size()));
    for (int i = 0; i < 7; ++i)
        put32(b, 0);
    for (const std::string& n : s.motions) {
        put32(b, 0);
        put32(b, 0);
        putname(b, n, 12);
    }
    putevents(b, s.director);
    for (const MkSceneTrack& t : s.cameras)
        putevents(b, t.events);
    for (const MkSceneBlock& blk : s.blocks)
        for (const MkSceneTrack& t : blk.tracks)
            putevents(b, t.events);
    putevents(b, s.referee.events);
    putevents(b, s.ball.events);
    for (const MkSceneTrack& t : s.cameras)
        puttrack(b, t);
    for (const MkSceneBlock& blk : s.blocks)
        for (const MkSceneTrack& t : blk.tracks)
            puttrack(b, t);
    for (const MkSceneBlock& blk : s.blocks) {
        b.push_back(blk.rule);
        b.push_back(uint8_t(blk.tracks.size()));
        put16(b, 0);
        put32(b, 0);
    }
    puttrack(b, s.referee);
    puttrack(b, s.ball);
    return b;
}

std::vector<uint8_t> mkscene_table(const std::vector<MkSceneEntry>& entries)
{
    std::vector<uint8_t> b;
    put32(b, uint32_t(entries.size()));
    for (const MkSceneEntry& e : entries) {
        putname(b, e.name, 16);
        put32(b, e.situation);
        put32(b, e.detail);
        put32(b, e.context);
        put32(b, e.extra);
        putname(b, e.tag, 16);
    }
    return b;
}

const std::vector<MkSceneFile>& mkscene_set()
{
    static const std::vector<MkSceneFile> set = build();
    return set;
}
