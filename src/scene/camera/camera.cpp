// The match camera: the script, record selection by match events, the
// spring, the opening tour, tracking, the stadium clamp and the manual
// replay view.
#include "scene/camera/camera.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cmn/fvec.h"
#include "match/ball.h"
#include "match/evt.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/rnd.h"
#include "match/team.h"
#include "match/train.h"
#include "platform/debugout.h"
#include "scene/cutscenes/scenecam.h"
#include "scene/pipeline/r3dmath.h"
#include "scene/replay/replay.h"
#include "system/gamefile.h"
#include "system/matchset.h"
#include "system/scenesvc.h"

// Works out where the match camera stands, what it looks at and how wide it sees. A script fills
// camrecords, and match events and replays point camstate.current at one of them or at a private
// copy. CAM_getView has CAM_track set the look-at point and rest position from that record, while
// CAM_update pulls the eye towards the rest position like a damped spring. While tourTimer runs,
// CAM_getView moves the rest position between tour points instead. Loading the script comes first,
// as it resets camstate and hooks the events; CAM_unhookEvents takes them off.
CameraRecord camrecords[CAM_RECORDS];
CameraState camstate;

namespace {

// A key's position here is its record's index, so the order must match the CAM_ record constants.
// The colon is part of the key.
const char* const KEYS[CAM_RECORDS] = {
    "INPLAY1:",  "INPLAY2:",  "INPLAY3:",   "INPLAY4:",   "INPLAY5:",   "INPLAY6:",  "INPLAY7:",
    "INPLAY8:",  "INPLAY9:",  "THROW_IN:",  "CORNER:",    "FREEKICK:",  "GOALKICK:", "PENALTY:",
    "REPLAY1:",  "REPLAY2:",  "REPLAY3:",   "REPLAY4:",   "REPLAY5:",   "REPLAY6:",  "REPLAY7:",
    "REPLAY8:",  "REPLAY9:",  "REPLAY10:",  "MANUALREPLAY:", "OUTOFPLAY:", "HALFTIME:",
};

// Hooking and unhooking both walk this list, so they always cover the same events; each id has its
// case in CAM_onEvent.
constexpr int LISTENED[] = {0, 1, 2, 20, 42, 38, 29, 32, 45, 46, 10, 12, 13, 14, 15, 16};

// Session loop states the camera tells apart.
enum : int32_t { SESSION_MANUALREPLAY = 1, SESSION_AUTOREPLAY = 3 };

// A script larger than this is read no further.
constexpr uint32_t SCRIPT_MAX = 1 << 20;
// Retries of a tilt that keep overshooting give up there.
constexpr int TILT_TRIES = 20000;

int32_t sessionstate()
{
    // Without a session the match is played live.
    return sceneservices.SessionLoopState ? sceneservices.SessionLoopState() : 0;
}

void set3(float* v, float x, float y, float z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

void copy3(float* to, const float* from) { set3(to, from[0], from[1], from[2]); }

float length3(const float* v) { return R3D_sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// v as a row vector times a 3 x 3 matrix.
void rowtimes(float* v, const float* m)
{
    const float x = v[0], y = v[1], z = v[2];
    v[0] = x * m[0] + y * m[3] + z * m[6];
    v[1] = x * m[1] + y * m[4] + z * m[7];
    v[2] = x * m[2] + y * m[5] + z * m[8];
}

void turnY(float* v, float turns)
{
    float m[9];
    yrotmatrix(m, turns);
    rowtimes(v, m);
}

// Keeps the direction: an offset 2500 long scaled to 2000 has each part multiplied by 0.8.
void scaleto(float* v, float length)
{
    const float l = length3(v);
    // A zero offset has no direction to scale along.
    if (l == 0.0f)
        return;
    for (int i = 0; i < 3; ++i)
        v[i] = v[i] * (length / l);
}

// ---- the script ----

bool separator(char c) { return c == '\n' || c == '\t' || c == '\r' || c == ',' || c == ' '; }

// Does not own the text, which must outlive it. A run of separators counts as one, so "a,,b" is
// two tokens and a field cannot be left empty. A zero byte ends the text early.
struct Tokens {
    const char* p;
    const char* end;

    // The next token into `out`; false at the end of the text.
    bool next(std::string& out)
    {
        while (p < end && *p && separator(*p))
            ++p;
        if (p >= end || !*p)
            return false;
        const char* start = p;
        while (p < end && *p && !separator(*p))
            ++p;
        out.assign(start, size_t(p - start));
        return true;
    }
};

// Optionally signed decimal digits up to the first other character.
int32_t parseint(const std::string& t)
{
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        negative = t[i++] == '-';
    int64_t v = 0;
    // Once v exceeds INT32_MAX further digits are passed over but not added, so the 64-bit value
    // cannot overflow and the last line clamps it. "12x" gives 12 and "x" gives 0.
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
        if (v <= INT32_MAX)
            v = v * 10 + (t[i] - '0');
    if (negative)
        v = -v;
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

// A decimal number at the start of the token: sign, digits, a point,
// digits, an exponent.  Nothing else (no names of infinities).
float parsefloat(const std::string& t)
{
    size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        ++i;
    size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i, ++digits;
    }
    if (!digits)
        return 0.0f;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '-' || t[j] == '+'))
            ++j;
        if (j < t.size() && t[j] >= '0' && t[j] <= '9') {
            while (j < t.size() && t[j] >= '0' && t[j] <= '9')
                ++j;
            i = j;
        }
    }
    const double d = strtod(t.substr(0, i).c_str(), nullptr);
    // Clamped because converting a double beyond the range of float is undefined: "1e60" becomes
    // FLT_MAX.
    return d > FLT_MAX ? FLT_MAX : d < -FLT_MAX ? -FLT_MAX : float(d);
}

int keyindex(const std::string& t)
{
    for (int k = 0; k < CAM_RECORDS; ++k)
        if (t == KEYS[k])
            return k;
    return -1;
}

void badtoken()
{
    plat::debugoutput(CAM_BADTOKEN);
}

// ---- tracking ----

// The highlighted player: the one shown at a foul, an offside or a set
// piece.
PlayerRecord* highlighted()
{
    return matchstate.shownPlayer;
}

// The drawn slot of a player (home 0..10, away 11..21), or -1.
int32_t slotof(const PlayerRecord* p)
{
    if (!p)
        return -1;
    // Players are found by address. With 11 a side, index 3 of the second team is slot 14, which
    // teamof divides back to team 1.
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < TEAM_PLAYERS; ++i)
            if (matchteams[t].players[i] == p)
                return t * TEAM_PLAYERS + i;
    return -1;
}

// The team 0 or 1 a player plays for, or -1.
int teamof(const PlayerRecord* p)
{
    const int32_t slot = slotof(p);
    return slot < 0 ? -1 : slot / TEAM_PLAYERS;
}

PlayerRecord* slotplayer(int32_t slot)
{
    return matchteams[slot / TEAM_PLAYERS].players[slot % TEAM_PLAYERS];
}

struct DrawnScene {
    PitchPoint home[TEAM_PLAYERS];
    PitchPoint away[TEAM_PLAYERS];
    PitchPoint referee;
    PitchPoint ball;

    const PitchPoint& slot(int32_t s) const { return s < TEAM_PLAYERS ? home[s] : away[s - TEAM_PLAYERS]; }
};

void lookat(const PitchPoint& p)
{
    set3(camstate.look, float(p.x), float(p.y), float(p.z));
}

// Holds the eye within 480 units of the pitch's edges. Pulling in a coordinate scales the height
// by the same ratio: with X at 2000, an eye at x 2500 and height 1000 moves to 2000 and 800. The
// least height is applied last because the scaling can take the eye below it.
void clampeye()
{
    float* e = camstate.eye;
    const float X = float(pitchgeom.halfWidth + 480), Z = float(pitchgeom.halfLength + 480);
    if (e[0] > X) {
        e[1] = e[1] * (X / e[0]);
        e[0] = X;
    } else if (e[0] < -X) {
        e[1] = e[1] * (X / -e[0]);
        e[0] = -X;
    }
    if (e[2] > Z) {
        e[1] = e[1] * (Z / e[2]);
        e[2] = Z;
    } else if (e[2] < -Z) {
        e[1] = e[1] * (Z / -e[2]);
        e[2] = -Z;
    }
    if (e[1] < 77.5f)
        e[1] = 77.5f;
}

// The restart taker's look-at point; false stops the frame's tracking.
bool tracktaker(PlayerRecord** tracked)
{
    PlayerRecord* p = nullptr;
    switch (matchstate.phase) {
    case PHASE_THROWIN:
        if (!(matchball.flags & BALL_CONTROLLED))
            return false;
        p = matchstate.setPieceTakerA;
        break;
    case PHASE_CORNER:
        p = matchstate.setPieceTakerA;
        break;
    case PHASE_PENALTY:
        p = matchstate.takerInFocus ? matchstate.takerInFocus : matchball.owner;
        // With no taker and no owner, the camera target is looked at if there is one. The frame
        // goes on with tracked still null, so a turned record uses the first team's first player.
        if (!p) {
            if (matchstate.cameraTarget)
                lookat(*matchstate.cameraTarget);
            return true;
        }
        break;
    default:
        p = matchball.owner;
        break;
    }
    if (!p)
        return false;
    *tracked = p;
    lookat(*loco_pos(&p->steer));
    return true;
}

// Kind 28: the cut scene's camera while a scene plays; false stops the
// frame's tracking.
bool trackscene(float* fovTarget)
{
    const SceneCamera& s = scenecamera;
    if (!(scenestateword & SCENESTATE_PLAYING) || !(s.flags & SCENECAM_ACTIVE))
        return false;
    set3(camstate.eye, float(s.eye.x), float(s.eye.y < 0 ? 3200 : s.eye.y), float(s.eye.z));
    const PitchPoint& t = s.target ? *s.target : s.fixedPoint;
    set3(camstate.look, float(t.x) + float(s.offset.x), float(t.y) + float(s.offset.y),
         float(t.z) + float(s.offset.z));
    set3(camstate.current->offset, float(s.offset.x), float(s.offset.y), float(s.offset.z));
    copy3(camstate.rest, camstate.eye);
    // s.fov counts 65536 to the full circle: 8192 gives 2948940 >> 16 = 44 degrees. The product is
    // unsigned so that overflow is defined; 0 gives -1 and so the wide view.
    const int32_t turns360 = int32_t(uint32_t(360) * uint32_t(s.fov) - 180u) >> 16;
    *fovTarget = turns360 < 0 ? CAM_FOVWIDE : float(turns360) / 360.0f;
    return true;
}

// Look-at point and tracked player by the record's target kind; false stops
// the frame's tracking.
bool tracktarget(const DrawnScene& d, PlayerRecord** tracked, float* fovTarget)
{
    CameraRecord* r = camstate.current;
    const int32_t kind = r->target;
    if (kind == CAM_BALL) {
        set3(camstate.look, float(d.ball.x), 0.0f, float(d.ball.z));
    } else if (kind >= 1 && kind <= 22) {
        lookat(d.slot(kind - 1));
        *tracked = slotplayer(kind - 1);
    } else if (kind == CAM_REFEREE) {
        // No player: the facing of the home team's first player turns it.
        lookat(d.referee);
    } else if (kind == CAM_TAKER) {
        return tracktaker(tracked);
    } else if (kind == CAM_HIGHLIGHT) {
        PlayerRecord* p = nullptr;
        // At a kick-off the shown player counts only during an automatic replay; otherwise the
        // ball's owner is followed, or its previous owner when nobody has it.
        if (matchstate.phase != PHASE_KICKOFF || sessionstate() == SESSION_AUTOREPLAY)
            p = highlighted();
        if (!p)
            p = matchball.owner ? matchball.owner : matchball.prevOwner;
        const int32_t slot = slotof(p);
        if (slot < 0) {
            set3(camstate.look, 0.0f, 0.0f, 0.0f);
        } else {
            lookat(d.slot(slot));
            *tracked = p;
        }
    } else if (kind == CAM_ATTACKEDGOAL) {
        // The goal the highlighted player's team attacks.
        PlayerRecord* p = highlighted();
        const int team = teamof(p);
        if (team < 0) {
            set3(camstate.look, 0.0f, 0.0f, 0.0f);
        } else {
            const float z = float(pitchgeom.halfLength);
            set3(camstate.look, 0.0f, 0.0f, matchteams[team].end > 0 ? -z : z);
            *tracked = p;
        }
    } else if (kind == CAM_KEEPER) {
        PlayerRecord* p = highlighted();
        const int team = teamof(p);
        if (team < 0)
            set3(camstate.look, 0.0f, 0.0f, 0.0f);
        else
            *tracked = matchteams[1 - team].players[0];
    } else if (kind == CAM_SCENE) {
        return trackscene(fovTarget);
    } else if (kind == CAM_BEHINDGOAL) {
        // The half the ball is in picks the goal, and the record's z offset is mirrored to match.
        // The eye is placed directly here, not left to the spring.
        const bool far = d.ball.z > 0;
        const float z = float(pitchgeom.length) * 0.5f + float(pitchgeom.spotDistance);
        set3(camstate.look, 0.0f, 0.0f, far ? z : -z);
        set3(camstate.eye, r->offset[0], r->offset[1], far ? r->offset[2] : -r->offset[2]);
    }
    return true;
}

// Sets the point the spring in CAM_update pulls the eye to. An offset mode without a case leaves
// the former rest position in force.
void restposition(const PlayerRecord* tracked)
{
    CameraRecord* r = camstate.current;
    float* rest = camstate.rest;
    switch (r->offsetMode) {
    case CAM_OFFSET:
        for (int i = 0; i < 3; ++i)
            rest[i] = camstate.look[i] + r->offset[i];
        break;
    case CAM_TURNED: {
        const PlayerRecord* p = tracked ? tracked : matchteams[0].players[0];
        int32_t a = p ? p->steer.facing : 0;
        // Facing is counted 1024 to the circle, so a throw-in turns the offset back by a quarter
        // and a corner by an eighth. The record is recognised by its address, so a copy of it
        // would not get this turn.
        if (r == &camrecords[CAM_THROWIN])
            a -= 256;
        else if (r == &camrecords[CAM_CORNER])
            a -= 128;
        float o[3];
        copy3(o, r->offset);
        turnY(o, float(a) / 1024.0f);
        for (int i = 0; i < 3; ++i)
            rest[i] = camstate.look[i] + o[i];
        break;
    }
    case CAM_FIXED:
        copy3(rest, r->offset);
        break;
    default:
        break;
    }
}

// Throw-ins and free kicks also set camstate.snap, so the next tracked frame cuts to them; the
// others glide there on the spring unless their record is a snapping one.
CameraRecord* byphase(int32_t phase)
{
    switch (phase) {
    case PHASE_KICKOFF:
        return &camrecords[CAM_INPLAY1];
    case PHASE_THROWIN:
        camstate.snap = 1;
        return &camrecords[CAM_THROWIN];
    case PHASE_CORNER:
        return &camrecords[CAM_CORNER];
    case PHASE_GOALKICK:
        return &camrecords[CAM_GOALKICK];
    case PHASE_PENALTY:
    case PHASE_SHOOTOUT:
        return &camrecords[CAM_PENALTY];
    case PHASE_FREEKICK:
        camstate.snap = 1;
        return &camrecords[CAM_FREEKICK];
    case PHASE_SPECIAL:
        return &camrecords[CAM_OUTOFPLAY];
    default:
        return CAM_inplay();
    }
}

// The sine of the angle above the horizontal: 1 is straight up, and 0.707, the limit in tiltup, is
// about 45 degrees.
float unity(const float* v)
{
    return v[1] / length3(v);
}

// The offset tilted about the horizontal axis across it, by `degrees`
// through the axis rotation with the axis as it is, not normalised.
void tilted(const float* offset, float degrees, float* out)
{
    // This axis is horizontal and at right angles to the offset, since x * z - z * x = 0.
    const float axis[3] = {offset[2], 0.0f, -offset[0]};
    R3DTransform t;
    R3D_axisRotationDeg(&t, axis, degrees);
    R3D_transformPoint(offset, &t, out);
}

void tiltup(float* o, float amount)
{
    if (!(unity(o) < 0.707f))
        return;
    // Tries the full tilt first and, if that passes the limit, backs off towards zero in halving
    // steps. One run of halvings from 0.00125 adds up to no more than 0.0025, so the step starts
    // again when it underflows to zero. The offset is replaced only once a tilt within the limit
    // is found.
    float theta = -0.125f * amount, step = 0.00125f, out[3];
    tilted(o, theta, out);
    for (int tries = 0; unity(out) > 0.707f; ++tries) {
        if (tries == TILT_TRIES)
            return;
        theta += step * amount;
        tilted(o, theta, out);
        step *= 0.5f;
        if (step == 0.0f)
            step = 0.00125f;
    }
    copy3(o, out);
}

void tiltdown(float* o, float amount)
{
    if (!(unity(o) > 0.15f))
        return;
    // The same search the other way, with a larger first step: 0.0625 and its halves add up to
    // almost 0.125, so the first run can take back nearly the whole tilt.
    float theta = 0.125f * amount, step = 0.0625f, out[3];
    tilted(o, theta, out);
    for (int tries = 0; unity(out) < 0.15f; ++tries) {
        if (tries == TILT_TRIES)
            return;
        theta -= step * amount;
        tilted(o, theta, out);
        step *= 0.5f;
        if (step == 0.0f)
            step = 0.00125f;
    }
    copy3(o, out);
}

void resetstate()
{
    set3(camstate.eye, 0.0f, 2000.0f, 600.0f);
    set3(camstate.rest, 3200.0f, 400.0f, 0.0f);
    set3(camstate.look, 0.0f, 0.0f, 0.0f);
    set3(camstate.velocity, 0.0f, 0.0f, 0.0f);
    camstate.stiffness = 0.02f;
    camstate.fovRate = 0.1f;
    camstate.fov = CAM_FOVWIDE;
}

void onevent(int id)
{
    CAM_onEvent(id);
}

} // namespace

// ---- the script ----

int32_t CAM_parseScript(const char* text, uint32_t length)
{
    Tokens tokens{text, text + length};
    std::string t[10];
    int32_t entries = 0;
    int32_t move = CAM_SWEEP;   // an unknown move word keeps the last entry's
    while (tokens.next(t[0])) {
        const int key = keyindex(t[0]);
        // After an unknown key there is no telling where the next entry starts, so reading stops;
        // the entries before it stay in force.
        if (key < 0) {
            badtoken();
            break;
        }
        int n = 1;
        while (n < 10 && tokens.next(t[n]))
            ++n;
        if (n < 10) {
            // An entry cut short: nothing of it is taken.
            badtoken();
            break;
        }
        CameraRecord& r = camrecords[key];
        r.target = parseint(t[1]);
        r.offset[0] = parsefloat(t[2]);
        r.offset[1] = parsefloat(t[3]);
        r.offset[2] = parsefloat(t[4]);
        r.offsetMode = parseint(t[5]);
        r.lookHeight = parseint(t[6]);
        if (t[7] == "SWEEP")
            move = CAM_SWEEP;
        else if (t[7] == "SNAP")
            move = CAM_SNAP;
        r.move = move;
        r.snapPending = 0;
        r.damping = parsefloat(t[8]);
        r.view = 0;
        if (key >= CAM_REPLAY1 && key < CAM_REPLAY1 + 10)
            r.view = t[9] == "BEHIND" ? CAM_BEHIND : t[9] == "FRONT" ? CAM_FRONT : 0;
        ++entries;
    }
    return entries;
}

void CAM_loadScriptText(const char* text, uint32_t length)
{
    resetstate();
    CAM_parseScript(text, length);
    for (int id : LISTENED)
        evt_addlistener(id, onevent);
    camstate.row = camstate.column = 1;
    camstate.current = CAM_inplay();
    camstate.saved = nullptr;
    camstate.snap = 0;
}

void CAM_loadScript()
{
    const uint32_t length = FILE_Length(CAM_SCRIPTFILE);
    std::string text(length < SCRIPT_MAX ? length : SCRIPT_MAX, '\0');
    // The parser gets the count of bytes actually read, not the file's length. With nothing read,
    // the state is still reset and the events hooked, and camrecords stays as it was.
    const uint32_t got = text.empty() ? 0 : FILE_ReadAll(CAM_SCRIPTFILE, text.data(), uint32_t(text.size()));
    CAM_loadScriptText(text.data(), got);
}

void CAM_unhookEvents()
{
    for (int id : LISTENED)
        evt_removelistener(id, onevent);
}

void CAM_initPitch(int32_t seconds)
{
    const float qw = float(pitchgeom.halfWidth) * 0.5f, ql = float(pitchgeom.halfLength) * 0.5f;
    // Odd and even points differ only in the sign of z, so the tour runs back and forth along one
    // side of the pitch.
    for (int i = 0; i < 4; ++i)
        set3(camstate.tour[i], qw, 128.0f, i & 1 ? -ql : ql);
    copy3(camstate.eye, camstate.tour[0]);
    copy3(camstate.rest, camstate.tour[0]);
    copy3(camstate.look, camstate.tour[1]);
    camstate.tourIndex = 0;
    // CAM_update takes one off per call, 30 for each second asked for: 10 seconds give 300.
    camstate.tourTimer = int32_t(uint32_t(seconds) * 30u);
    camstate.stiffness = 0.0005f;
    camstate.fov = camstate.fovTarget = CAM_FOVWIDE;
}

void CAM_setOpenPlay(int32_t row, int32_t column)
{
    camstate.row = row;
    camstate.column = column;
}

CameraRecord* CAM_inplay()
{
    // The choice comes from a menu or a settings byte: kept on the grid.
    const int32_t r = camstate.row < 0 ? 0 : camstate.row > 2 ? 2 : camstate.row;
    const int32_t c = camstate.column < 0 ? 0 : camstate.column > 2 ? 2 : camstate.column;
    // The grid is stored row by row: row 2, column 1 is 7 past the first, INPLAY8, and the 1, 1
    // set on loading is INPLAY5.
    return &camrecords[CAM_INPLAY1 + 3 * r + c];
}

// ---- selection ----

CameraRecord* CAM_onEvent(int event)
{
    CameraRecord* r = camstate.current;
    switch (event) {
    case 0:
        if (matchclock.periodKind != PERIOD_SHOOTOUT && trainingstate.drillType != 3)
            r = CAM_inplay();
        break;
    case 1:
    case 10:
        r = CAM_inplay();
        break;
    // These events keep the current record, yet they still reach the end of the function, where a
    // snapping record is armed again.
    case 2:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 32:
        break;
    case 20:
        r = byphase(matchstate.phase);
        break;
    case 46:
        r = byphase(matchstate.restartPhase);
        break;
    case 29:
        r = &camrecords[CAM_PENALTY];
        break;
    case 38:
        // The eye goes above the centre of the pitch at the offset's height, with the rest
        // position equal to it so that the spring has no pull. CAM_turnHalftime then swings the
        // look-at point around it.
        r = &camrecords[CAM_HALFTIME];
        copy3(camstate.look, r->offset);
        set3(camstate.eye, 0.0f, r->offset[1], 0.0f);
        copy3(camstate.rest, camstate.eye);
        break;
    case 42:
        // The mask gives 0 to 7, so REPLAY9 and REPLAY10 are not chosen by this event.
        r = &camrecords[CAM_REPLAY1 + (rnd_match() & 7)];
        break;
    case 45:
        r = &camrecords[CAM_OUTOFPLAY];
        break;
    default:
        r = CAM_inplay();
        break;
    }
    camstate.current = r;
    if (r && r->move == CAM_SNAP)
        r->snapPending = 1;
    return r;
}

void CAM_selectRecord(int32_t row, int32_t column)
{
    // While a saved record is waiting, the call only goes back to it; row and column are not
    // looked at.
    if (camstate.saved) {
        camstate.current = camstate.saved;
        camstate.saved = nullptr;
        return;
    }
    if (matchstate.phase != PHASE_OPENPLAY)
        return;
    camstate.row = row;
    camstate.column = column;
    camstate.current = CAM_inplay();
}

void CAM_restoreSaved()
{
    // A copy is shown because CAM_replayControl changes the current record's offset, and the
    // script's own record must stay as loaded. CAM_selectRecord later returns to the saved one.
    camstate.manual = camrecords[CAM_MANUALREPLAY];
    camstate.saved = camstate.current;
    camstate.current = &camstate.manual;
}

void CAM_pickReplayCamera(int32_t pass)
{
    // Pass 1 with v % 3 = 2 gives 5 past the first, REPLAY6. A pass outside 0 to 2 keeps the
    // current camera.
    const uint32_t v = uint32_t(rnd_match());
    if (pass >= 0 && pass <= 2)
        camstate.current = &camrecords[CAM_REPLAY1 + 3 * pass + int32_t(v % 3)];
}

// ---- steps and frames ----

void CAM_update()
{
    // Noted before the countdown, so that the step on which the tour ends, by time or by the skip
    // flag, is seen once and brings in the stiffness and view of normal play.
    const bool touring = camstate.tourTimer != 0;
    if (camstate.tourTimer)
        camstate.tourTimer -= 1;
    if (matchstate.flags & MSF_SKIPBUTTON)
        camstate.tourTimer = 0;
    if (touring && !camstate.tourTimer) {
        camstate.stiffness = 0.02f;
        camstate.fov = camstate.fovTarget = CAM_FOVPLAY;
    }
    if (camstate.current) {
        const float damping = camstate.current->damping;
        for (int i = 0; i < 3; ++i) {
            // With the rest position 100 away, stiffness 0.02 and damping 0.9, a still eye gains a
            // velocity of 2, damped to 1.8, and moves 1.8. Damping must stay below 1 for the eye
            // to settle.
            camstate.velocity[i] += (camstate.rest[i] - camstate.eye[i]) * camstate.stiffness;
            camstate.velocity[i] *= damping;
            camstate.eye[i] += camstate.velocity[i];
        }
    }
    if (matchsettings.matchtype == MATCHTYPE_TRAINING && matchstate.phase == PHASE_OPENPLAY &&
        sessionstate() != SESSION_MANUALREPLAY && matchclock.periodKind != PERIOD_SHOOTOUT &&
        matchstate.restartPhase != PHASE_PENALTY)
        camstate.current = CAM_inplay();
}

void CAM_turnHalftime()
{
    turnY(camstate.look, 0.00025f);
}

void CAM_track()
{
    float fovTarget = CAM_FOVPLAY;
    CameraRecord* r = camstate.current;
    if (!r) {
        camstate.fovTarget = fovTarget;
        return;
    }
    if (r == &camrecords[CAM_HALFTIME]) {
        CAM_turnHalftime();
        camstate.fovTarget = fovTarget;
        return;
    }
    DrawnScene d{};
    REPLAY_getScene(d.home, d.away, &d.referee, &d.ball, nullptr, nullptr, nullptr);
    PlayerRecord* tracked = nullptr;
    // On false the rest position and a pending snap are left alone: the spring goes on towards the
    // last rest position, and the cut waits for a frame that has a target.
    if (!tracktarget(d, &tracked, &fovTarget)) {
        camstate.fovTarget = fovTarget;
        return;
    }
    if (sessionstate() == SESSION_MANUALREPLAY)
        CAM_replayControl(666, 0.0f);
    else
        restposition(tracked);
    // Eye and rest position are set to the same point, so the camera arrives in this frame instead
    // of gliding. Both flags are cleared so that the cut happens once.
    if (r->snapPending || camstate.snap) {
        for (int i = 0; i < 3; ++i)
            camstate.eye[i] = camstate.rest[i] = camstate.look[i] + r->offset[i];
        r->snapPending = 0;
        camstate.snap = 0;
    }
    camstate.fovTarget = fovTarget;
}

void CAM_getView(float* eye, float* look, float* fov)
{
    if (camstate.tourTimer) {
        float d[3];
        for (int i = 0; i < 3; ++i)
            d[i] = camstate.eye[i] - camstate.rest[i];
        // Within 200 units of the rest position the eye counts as arrived and the next tour point
        // becomes the rest position, the index wrapping from 3 to 0. Until then the view is of the
        // pitch's centre.
        if (length3(d) >= 200.0f) {
            set3(camstate.look, 0.0f, 75.0f, 0.0f);
            camstate.fov = CAM_FOVWIDE;
        } else {
            copy3(camstate.rest, camstate.tour[camstate.tourIndex]);
            camstate.tourIndex = (camstate.tourIndex + 1) & 3;
        }
    } else {
        CAM_track();
        clampeye();
    }
    // Eases the view: at a rate of 0.1 each call closes a tenth of the remaining gap.
    camstate.fov += (camstate.fovTarget - camstate.fov) * camstate.fovRate;
    copy3(eye, camstate.eye);
    copy3(look, camstate.look);
    *fov = camstate.fov;
}

void CAM_replayControl(int32_t command, float amount)
{
    PitchPoint ball{};
    REPLAY_getScene(nullptr, nullptr, nullptr, &ball, nullptr, nullptr, nullptr);
    set3(camstate.look, float(ball.x), 72.0f, float(ball.z));
    CameraRecord* r = camstate.current;
    if (!r)
        return;
    // This points into the current record, so what commands 0 to 5 do lasts. They leave the eye
    // alone; it follows when CAM_track next sends 666.
    float* o = r->offset;
    switch (command) {
    case 666:
        set3(camstate.eye, float(ball.x) + o[0], o[1] + 72.0f, float(ball.z) + o[2]);
        return;
    case 0:
        // With amount 1 a distance of 1000 becomes 750. From 400 it would be 300, which the check
        // at the end brings back to 325.
        if (length3(o) <= 325.0f)
            scaleto(o, 325.0f);
        else
            for (int i = 0; i < 3; ++i)
                o[i] *= 1.0f - 0.25f * amount;
        break;
    case 1:
        if (length3(o) >= 2000.0f)
            scaleto(o, 2000.0f);
        else
            for (int i = 0; i < 3; ++i)
                o[i] *= 1.0f + 0.25f * amount;
        break;
    case 2:
        turnY(o, -0.125f * amount);
        break;
    case 3:
        turnY(o, 0.125f * amount);
        break;
    case 4:
        tiltup(o, amount);
        break;
    case 5:
        tiltdown(o, amount);
        break;
    default:
        break;
    }
    const float l = length3(o);
    if (l < 325.0f)
        scaleto(o, 325.0f);
    else if (l > 2000.0f)
        scaleto(o, 2000.0f);
}

int CAM_viewSide()
{
    // Tells which side of the look-at point the eye is on along x; equal values count as 3.
    return camstate.look[0] - camstate.eye[0] >= 0.0f ? 3 : 1;
}
