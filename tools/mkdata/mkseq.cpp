// The sequence table "aiseqs.tbi": 452 entries naming the motions of
// "moai.viv" with their flags, chains, fallbacks, angle offsets and blend
// times, followed by the motion names and the descriptor table.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "mkdata.h"
#include "mkmotion.h"
#include "mkseq.h"
#include "seqroles.h"

namespace {

using namespace seqroles;

constexpr int COUNT = 452;
constexpr int STANDING = 358;

// Sequence flag bits.
constexpr uint32_t RUNCYCLE = 1u << 0, FLAG1 = 1u << 1, TWISTS = 1u << 2, HEADINGFROMBODY = 1u << 3,
                   FLAG4 = 1u << 4, MIRROR = 1u << 15, LOOP = 1u << 17;
constexpr uint32_t LOCOMOTION = RUNCYCLE | FLAG1 | TWISTS | LOOP;

struct Entry {
    std::string motion;
    uint32_t flags = 0;
    int next = STANDING;
    int fallback = STANDING;
    int angleOffset = 0;
    int blend = 4;
    int chainBlend = 6;
};

struct Builder {
    Entry e[COUNT];

    Entry& set(int id, const char* motion, uint32_t flags = 0, int angleOffset = 0)
    {
        e[id].motion = motion;
        e[id].flags = flags;
        e[id].angleOffset = angleOffset;
        return e[id];
    }
    // A pair sharing one motion: the second entry mirrored, its angle
    // offset the other way.
    void pair(int a, int b, const char* motion, uint32_t flags = 0, int angleOffset = 0)
    {
        set(a, motion, flags, angleOffset);
        if (b != a)
            set(b, motion, flags | MIRROR, -angleOffset);
    }
    void cycle(int id, const char* motion, bool mirrored = false)
    {
        Entry& x = set(id, motion, LOCOMOTION | (mirrored ? MIRROR : 0));
        x.next = id;
        x.blend = x.chainBlend = 6;
    }
};

void locomotion(Builder& b)
{
    // Standing cells.
    b.cycle(358, "STAND1");
    b.cycle(7, "STANDLOOK");
    b.cycle(215, "STANDBALL");
    b.cycle(224, "KSTANCE");
    b.cycle(362, "STAND1");
    // Straight cells, by the speeds their columns are chosen for.
    b.cycle(442, "WALK1");
    b.cycle(443, "WALK1");
    b.cycle(235, "JOG1");
    b.cycle(324, "RUN1");
    b.cycle(237, "RUN1");
    b.cycle(357, "SPRINT1");
    b.cycle(309, "REFRUN");
    b.cycle(206, "DRIBWALK");
    b.cycle(200, "DRIBJOG");
    b.cycle(201, "DRIBRUN");
    b.cycle(233, "KSHUFFLE");
    // Backward and sideways classes.
    for (int id : {67, 199, 317, 300})
        b.cycle(id, "BACKPED1");
    for (int id : {236, 308})
        b.cycle(id, "BACKRUN1");
    for (int id : {365, 217, 301})
        b.cycle(id, "SIDESTEP1");
    for (int id : {366, 302})
        b.cycle(id, "SIDESTEP1", true);
    for (int id : {329, 218, 310})
        b.cycle(id, "SIDERUN1");
    for (int id : {330, 311})
        b.cycle(id, "SIDERUN1", true);
    // Turning cells: the right-hand turns mirror the left.
    b.cycle(414, "WALKTL");
    b.cycle(400, "JOGTL");
    b.cycle(406, "RUNTL");
    b.cycle(415, "WALKTL", true);
    b.cycle(401, "JOGTL", true);
    b.cycle(407, "RUNTL", true);

    // Step tables: pulling up, quarter and half turns, side steps.  One
    // motion serves several sectors through the angle offset.
    // Only a player with the ball turns from them: each meets the ball.
    b.set(29, "STOPRUN");
    b.pair(386, 387, "TURN90B", HEADINGFROMBODY);
    b.pair(390, 391, "TURN90B", HEADINGFROMBODY, 64);
    b.pair(394, 395, "TURN180B", HEADINGFROMBODY);
    b.pair(384, 385, "TURN180B", HEADINGFROMBODY, 64);
    b.pair(388, 389, "TURN180B", HEADINGFROMBODY, 128);
    b.pair(392, 393, "TURN180B", HEADINGFROMBODY, 192);
    b.pair(124, 125, "STEPSIDEB", HEADINGFROMBODY);
    b.pair(111, 112, "STEPSIDEB", HEADINGFROMBODY, 64);
    b.pair(118, 119, "STEPBACKB", HEADINGFROMBODY, 128);
    // The computer carrier's skill moves.
    b.pair(109, 110, "DRAGBACK", HEADINGFROMBODY);
    b.pair(126, 127, "DRAGBACK", HEADINGFROMBODY, 64);
    b.pair(106, 107, "STEPOVER", HEADINGFROMBODY);
    b.pair(436, 437, "STEPOVER", HEADINGFROMBODY, 64);
    b.pair(116, 117, "TURNBALL", HEADINGFROMBODY);
    b.set(108, "TURNBALL", HEADINGFROMBODY);
}

void kicks(Builder& b)
{
    const uint32_t K = FLAG4 | HEADINGFROMBODY;
    // Pass class: sectors ahead, across, behind-across and behind.
    b.pair(271, 272, "KPASS0", K);
    b.pair(289, 288, "KSIDE0", K);
    b.pair(291, 290, "KSIDE0", K, 96);
    b.pair(287, 286, "KBACK0", K);
    b.pair(274, 275, "KPASS2", K);
    b.pair(258, 257, "KSIDE2", K);
    b.pair(260, 259, "KSIDE2", K, 96);
    b.pair(256, 255, "KBACK2", K);
    // Drives.
    b.pair(269, 270, "KDRIVE0", K);
    b.pair(283, 282, "KDRIVE0", K, 80);
    b.pair(285, 284, "KSIDE0", K, 160);
    b.pair(253, 254, "KDRIVE1", K);
    b.pair(252, 251, "KSIDE2", K, 160);
    // Chips and crosses.
    b.pair(276, 277, "KCHIP0", K);
    b.pair(297, 296, "KCHIP0", K, 80);
    b.pair(299, 298, "KSIDE0", K, 192);
    b.pair(265, 266, "KCHIP2", K);
    b.pair(262, 261, "KCROSS2", K);
    b.pair(264, 263, "KCROSS2", K, 96);
    // Single ones: goal kick, back-heel turn, near passes and clearances.
    b.set(273, "KGOALKICK", K);
    b.set(239, "KBACK2", K);
    b.pair(247, 245, "KSIDE2", K);
    b.pair(248, 246, "KCHIP2", K);
    b.set(293, "KDRIVE3", K);
    b.pair(295, 294, "KFREEKICK", K);
    b.pair(20, 21, "KVOLLEY", K);
    b.pair(243, 244, "KDRIVE1", K);
    b.set(319, "KHALFVOL", K);
    b.set(337, "PENRUN", K);
    // The rest of the ball actions: called volleys, the keeper's kicks at a
    // restart, lofted side-foot passes, taps and nudges.
    b.pair(279, 280, "KVOLLEY", K);
    b.pair(249, 250, "KGOALKICK", K);
    b.pair(241, 242, "KCHIP2", K);
    b.set(36, "KPASS0", K);
    b.set(128, "KPASS0", K);
    b.set(115, "KPASS2", K);
    b.set(278, "KSIDE0", K);
    // Throws: the keeper's from the hands and the throw-in.
    b.set(183, "KTHROW", K);
    b.set(184, "KROLL", K);
    b.set(185, "KPUNT", K);
    b.set(186, "KROLL", K);
    b.set(187, "KTHROW", K);
    b.set(292, "THROWIN", K);
    // Headers.
    b.set(2, "HEADJUMP", K);
    b.set(240, "HEADSTD", K);
    b.set(34, "HEADSIDE", K);
    b.pair(267, 268, "HEADSIDE", K);
    // The heading state's header when the ball comes down soon after its kick.
    b.set(281, "HEADHOP", K);
    // Ball control.
    b.pair(5, 6, "TRAPCHEST", FLAG4);
    b.set(416, "TRAPFOOT", FLAG4);
    b.set(417, "TRAPTHIGH", FLAG4);
    b.set(418, "TRAPCHEST", FLAG4);
    b.pair(419, 420, "TRAPTURN", FLAG4);
    b.pair(421, 422, "TRAPFOOT", FLAG4, 128);
    b.pair(423, 424, "TRAPTHIGH", FLAG4, 64);
    for (int id : KICKIDS)
        b.e[id].chainBlend = 4;
}

void tackles(Builder& b)
{
    const uint32_t T = FLAG4;
    b.pair(374, 375, "TKSTAND", T);
    b.pair(372, 373, "TKPOKE", T);
    b.pair(53, 54, "TKSLIDE", T);
    b.set(380, "TKSIDE", T);
    b.set(52, "TKBARGE", T);
    b.pair(382, 383, "TKSIDE", T, 64);
    b.pair(8, 9, "TKSLIDE", T, 32);
    b.set(371, "TKPOKE", T);
    b.set(381, "TKBARGE", T);
}

void falls(Builder& b)
{
    const uint32_t F = FLAG4;
    // Serious falls end lying down; the rest stumble and run on.
    const char* hard[] = {"FALLTRIP", "FALLBACK", "FALLSIDE", "FALLFWD"};
    int k = 0;
    for (int id : FALLIDS) {
        bool stumble = id == 11 || id == 32 || id == 33 || id == 50;
        b.set(id, stumble ? "STUMBLE" : hard[k++ % 4], F).next = stumble ? STANDING : 38;
    }
    Entry& lie = b.set(38, "LIEFRONT", F);
    lie.next = 39;
    b.set(39, "GETUPF", F).next = STANDING;
    b.set(37, "LIEFRONT", LOOP).next = 37;
    b.set(451, "INJURY", LOOP).next = 451;
}

void keeper(Builder& b)
{
    const uint32_t S = FLAG4;
    // Follow-ups: getting up, holding the ball.
    for (int id : {136, 137, 138, 139, 140})
        b.set(id, "KGETUP", S).next = STANDING;
    b.set(26, "KHOLD", S).next = STANDING;
    b.set(219, "KBOUNCE", S);
    b.set(220, "KBOUNCE", S);
    // Headed away: a save with the body, and a header straight back the way
    // the ball came.
    b.set(35, "HEADHOP", S);
    b.pair(208, 209, "KGATHER", S);
    b.pair(175, 176, "KSMOTHER", S);
    // The keeper's runs out at a ball through on goal: the block at a low
    // ball, the come-out dive at a rolling one.
    b.set(193, "KSMOTHER", S).next = 136;
    b.set(216, "KGATHER", S).next = 26;
    // The high balls besides the catch above the head (a save as well): the
    // punch, and the jump to catch a cross coming out.
    b.set(177, "KPUNCH2", S).next = STANDING;
    b.set(174, "KCATCHJP", S).next = 26;
    // The measured saves, spread over the goal mouth: dives by height and
    // reach to the sides (the far ones out to the posts), catches, punches
    // and blocks for the moves straight ahead.  A save that holds the ball
    // (kinds 0 and 2) dives at waist height, where a keeper gathers a shot
    // into his body; the saves that push the ball away take the low and the
    // high dives.  With the waist dives only in the pushing saves a shot at
    // the keeper's waist struck with pace was always pushed away, never held.
    const struct {
        int a, b;
        const char* motion;
    } saves[] = {{179, 180, "KDIVEM1"}, {213, 214, "KDIVEL1"},  {210, 211, "KDIVEH1"},  {197, 198, "KDIVET1"},
                 {195, 196, "KDIVEM2"}, {225, 226, "KDIVEL2"},  {190, 191, "KDIVEH2"},  {188, 189, "KDIVET2"},
                 {143, 144, "KDIVEL3"}, {212, 212, "KCATCHCH"}, {182, 182, "KCATCHHI"}, {194, 194, "KCATCHJP"},
                 {178, 178, "KCATCHLO"}, {192, 192, "KCATCHMD"}, {161, 162, "KDIVEM3"},  {171, 172, "KDIVEH3"},
                 {153, 154, "KDIVET3"}, {157, 158, "KPUNCH1"},  {151, 152, "KPUNCH2"},  {163, 164, "KBLOCK"},
                 {227, 228, "KDIVEL1"}, {169, 170, "KDIVEH1"},  {145, 146, "KDIVEM1"},  {159, 160, "KDIVET1"},
                 {165, 166, "KDIVEL2"}, {167, 168, "KDIVET2"},  {155, 156, "KDIVEH2"},  {147, 148, "KDIVEM2"},
                 {149, 150, "KDIVEL3"}, {434, 435, "KDIVEM3"}};
    // A save record's first sequence is its move to the negative-angle side
    // of the keeper's facing (the motions dive to the positive side, to the
    // right), so the first of each pair is the mirrored one.
    for (const auto& p : saves) {
        b.pair(p.b, p.a, p.motion, S);
        b.e[p.a].next = b.e[p.b].next = p.motion[1] == 'D' ? 136 : 26;
    }
    // The save records measured at the start of a match.
    const struct {
        int id;
        const char* motion;
    } records[] = {{427, "KDIVEL2"}, {425, "KDIVEM2"}, {429, "KDIVEH2"}, {439, "KDIVET2"}, {428, "KDIVEL3"},
                   {426, "KDIVEM3"}, {430, "KDIVEH3"}, {438, "KDIVET3"}, {431, "KCATCHCH"}, {432, "KCATCHHI"}};
    for (const auto& r : records)
        b.set(r.id, r.motion, S).next = r.motion[1] == 'D' ? 136 : 26;
    // 429 and 430 are also the two sides of a save (state 558): the first
    // dives to the negative side.
    b.e[429].flags |= MIRROR;
}

void others(Builder& b)
{
    b.cycle(360, "WALLSTAND");
    b.e[360].flags &= ~(RUNCYCLE | FLAG1 | TWISTS);
    b.set(359, "STARTRUN");
    b.set(361, "WALLSTAND").next = 360;
    b.set(234, "WALLJUMP", FLAG4);
    // A wall member's fidget: start, loop and end, back to the wall stance.
    for (int id : {354, 355, 356})
        b.set(id, "WALLSTAND").next = 360;
    // The penalty taker's scripts at his start point, short and on the spot:
    // a step back or aside and a wait (the waits select the styles, so each
    // has a motion of its own); the last style first steps up to the ball.
    b.set(1, "STEPFWD").next = STANDING;
    for (int id : {333, 340, 43})
        b.set(id, "STEPBACK").next = STANDING;
    b.set(334, "STANDLOOK").next = STANDING;
    b.set(341, "FISTPUMP").next = STANDING;
    b.set(42, "POINTFWD").next = STANDING;
    for (int id : {335, 342})
        b.set(id, "STEPSIDE").next = STANDING;
    b.set(62, "APPEAL");
    b.set(63, "ARGUE");
    b.set(15, "HANDSHEAD");
    // Around the step ids: more turns and side steps on the spot, a motion
    // to each side and its sectors through the angle offset.
    const char* const turns[] = {"TURN90", "TURN180", "STEPSIDE", "STEPBACK"};
    std::vector<int> free;
    for (int id = 104; id <= 130; ++id)
        if (b.e[id].motion.empty())
            free.push_back(id);
    for (size_t i = 0; i < free.size(); i += 2) {
        const int k = int(i / 2);
        b.pair(free[i], i + 1 < free.size() ? free[i + 1] : free[i], turns[k % 4], HEADINGFROMBODY, 64 * (k / 4 % 4));
    }
    int k = 0;
    // Every id no table of the match names: a gesture on the spot, the
    // referee's signals and celebrations among them, back to standing.
    // None meets the ball or carries the player anywhere.
    const char* const gestures[] = {"APPEAL", "CLAP",     "FISTPUMP", "HANDSHEAD", "POINTFWD", "WAVE",
                                    "ARGUE",  "SHRUG",    "CELJUMP",  "CELPOINT",  "JUMP",     "REFWHISTL",
                                    "REFPOINT", "REFCARD", "REFADV",   "AXSHTB2"};
    for (int id = 0; id < COUNT; ++id)
        if (b.e[id].motion.empty())
            b.set(id, gestures[k++ % (sizeof gestures / sizeof *gestures)]).next = STANDING;
}

void put16(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    v[at] = uint8_t(x);
    v[at + 1] = uint8_t(x >> 8);
}
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    put16(v, at, x & 0xFFFF);
    put16(v, at + 2, x >> 16);
}

} // namespace

std::vector<uint8_t> mkseq_table()
{
    Builder b;
    locomotion(b);
    kicks(b);
    tackles(b);
    falls(b);
    keeper(b);
    others(b);

    std::vector<uint8_t> out(8 + COUNT * 20, 0);
    // Motion names, each once, after the entries.
    std::map<std::string, uint32_t> nameAt;
    for (const MkMotionInfo& m : mkmotion_list()) {
        nameAt[m.name] = uint32_t(out.size());
        out.insert(out.end(), m.name.begin(), m.name.end());
        out.push_back(0);
    }
    while (out.size() % 4)
        out.push_back(0);
    for (int id = 0; id < COUNT; ++id) {
        const Entry& e = b.e[id];
        const size_t at = 8 + 20 * size_t(id);
        put16(out, at, uint32_t(id));
        put16(out, at + 2, uint32_t(e.next));
        put16(out, at + 4, uint32_t(e.fallback));
        put16(out, at + 6, uint32_t(uint16_t(int16_t(e.angleOffset))));
        auto n = nameAt.find(e.motion);
        if (n == nameAt.end()) {
            fprintf(stderr, "mkseq: sequence %d names the unknown motion %s\n", id, e.motion.c_str());
            return {};
        }
        put32(out, at + 8, n->second);
        put16(out, at + 12, uint32_t(e.blend));
        put16(out, at + 14, uint32_t(e.chainBlend));
        put32(out, at + 16, e.flags);
    }
    // The descriptor table: every motion of the archive, then an empty name.
    put32(out, 4, uint32_t(out.size()));
    for (const MkMotionInfo& m : mkmotion_list()) {
        std::vector<uint8_t> d(24, 0);
        for (size_t i = 0; i < m.name.size() && i < 10; ++i)
            d[i] = uint8_t(m.name[i]);
        out.insert(out.end(), d.begin(), d.end());
    }
    out.insert(out.end(), 24, 0);
    return out;
}

bool mkseq(const std::string& dir)
{
    std::vector<uint8_t> table = mkseq_table();
    return !table.empty() && mkdata_write(dir + "/dataingame/aiseqs.tbi", table);
}
