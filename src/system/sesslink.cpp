// A linked game on the command file's road (sesslink.h).
#include "system/sesslink.h"

#include <cstdio>

#include "system/ctrl.h"
#include "system/dbsvc.h"
#include "system/inputsvc.h"
#include "system/matchset.h"
#include "system/rand.h"
#include "system/session.h"
#include "system/sessionsvc.h"
#include "system/settings.h"
#include "system/trace.h"

namespace {

// Indexed by the settings' multiplayer value, so the order must match the link numbers
// COMM_openroad takes (0 network, 1 modem, 2 serial). SESSION_openlink turns away values above 2
// before it reads an entry.
const char* const LINKNAMES[3] = {"the network", "a modem line", "the serial cable"};

// One line on standard error and in the trace.
void netline(const char* text)
{
    // Callers hand over finished text, so it goes through "%s" and a percent sign in it is not
    // read as a conversion.
    fprintf(stderr, "%s\n", text);
    fflush(stderr);
    TRACE_line("%s", text);
}

} // namespace

int SESSION_openlink()
{
    const GameSettings& g = gamesettings;
    if (!sessionservices.COMM_openroad)
        return SESSION_fail("%s", "the command file asks for a linked game, and the network session is not built in");
    if (g.multiplayer > 2)
        return SESSION_fail("%s", "MULTIPLAYER: names no link (NETWORK, MODEM or SERIAL)");
    // NETWORK: HOST hosts the lobby game and dials the modem; the serial
    // cable's election picks its own host.
    const int host = g.networkrole == 1;
    // Both start zeroed, so they print as empty strings when the call writes nothing into them.
    char names[256] = {}, why[160] = {};
    if (!sessionservices.COMM_openroad((int)g.multiplayer, host, names, (int)sizeof names, why, (int)sizeof why)) {
        char text[256];
        snprintf(text, sizeof text, "no link over %s: %s", LINKNAMES[g.multiplayer], why);
        return SESSION_fail("%s", text);
    }
    printf("Kesto: linked over %s as machine %d of %d (%s)\n", LINKNAMES[g.multiplayer], svc_machine(),
           svc_machinecount(), names);
    fflush(stdout);
    TRACE_line("net linked machine %d of %d", svc_machine(), svc_machinecount());
    return 0;
}

int SESSION_linkedsides(int fallbackhome, int fallbackaway)
{
    const DatabaseServices& db = dbservices;
    const SessionServices& v = sessionservices;
    // Without these two services nothing is prepared, not even the fallback teams, and the sides
    // stay as they are.
    if (!db.TOURN_prepareCommandMatch || !v.teamId)
        return 0;
    const int home = v.teamId(0), away = v.teamId(1);
    // The sides are prepared on one generator state on every machine; the
    // settings the exchange gave stay, but for the fixture's flags (a
    // derby), which the teams decide.
    if (v.COMM_seed)
        RAND_seed(v.COMM_seed());
    const MatchSettings kept = matchsettings;
    char why[128] = {};
    int ok = db.TOURN_prepareCommandMatch(0, home, away, why, (int)sizeof why);
    const uint32_t fixture = matchsettings.fixtureflags;
    if (!ok) {
        fprintf(stderr, "Kesto: the match's teams %d and %d cannot be prepared (%s); the command file's are\n",
                home, away, why);
        // ok keeps the first call's 0, so the caller still learns that the exchanged ids were not
        // used.
        db.TOURN_prepareCommandMatch(0, fallbackhome, fallbackaway, why, (int)sizeof why);
    }
    // The restore overwrites the whole structure, so the fixture's flags have to be saved before
    // it and put back after it.
    matchsettings = kept;
    matchsettings.fixtureflags = fixture;
    return ok;
}

int SESSION_linkedslotside(int slot)
{
    // A slot is machine * CTRL_PADS + pad, so a remainder other than 0 means a pad other than the
    // machine's first.
    if (slot < 0 || slot >= CTRL_SLOTS || slot % CTRL_PADS != 0)
        return TEAM_NONE;
    // Slot 0 is machine 0 and plays home; slot CTRL_PADS is machine 1 and plays away.
    return (slot / CTRL_PADS) % 2 == 0 ? TEAM_HOME : TEAM_AWAY;
}

void SESSION_linkedcontrollers()
{
    // Every slot is written, those without a side as TEAM_NONE, so no earlier assignment survives.
    for (int slot = 0; slot < CTRL_SLOTS; slot++)
        CTRL_setteam(slot, SESSION_linkedslotside(slot));
}

void SESSION_linklost(uint32_t errors)
{
    char text[160];
    snprintf(text, sizeof text, "Kesto: the link was lost (error bits %u); the match goes on on this machine",
             (unsigned)errors);
    netline(text);
}

SessionLag SESSION_lag()
{
    // Zeroed first: without the service the reports show a lag of 0 over 0 samples.
    SessionLag r{};
    if (sessionservices.COMM_inputlag)
        sessionservices.COMM_inputlag(&r.samples, &r.average, &r.p99);
    return r;
}

void SESSION_lagreset()
{
    if (sessionservices.COMM_inputlagreset)
        sessionservices.COMM_inputlagreset();
}

namespace {

void counts(char* text, size_t size)
{
    uint32_t dropped = 0, garbage = 0, resent = 0;
    if (sessionservices.COMM_netcounts)
        sessionservices.COMM_netcounts(&dropped, &garbage, &resent);
    // Three 32-bit counts of ten digits make 55 characters, which fits the callers' 96 bytes.
    snprintf(text, size, "dropped %u garbage %u resent %u", (unsigned)dropped, (unsigned)garbage, (unsigned)resent);
}

void lagtext(char* text, size_t size)
{
    const SessionLag l = SESSION_lag();
    snprintf(text, size, "lag average %.2f p99 %.1f frames over %u", l.average, l.p99, (unsigned)l.samples);
}

} // namespace

void SESSION_netreport(uint32_t steps, uint32_t ms)
{
    char a[96], b[96], text[256];
    counts(a, sizeof a);
    snprintf(text, sizeof text, "net %s", a);
    netline(text);
    lagtext(b, sizeof b);
    // The 1000.0 makes the product a double, so a large step count cannot wrap 32 bits: 900 steps
    // in 30000 ms give 30.0. With ms at 0 the rate is given as 0.0 instead of dividing by it.
    snprintf(text, sizeof text, "net %s; %.1f steps a second", b, ms ? steps * 1000.0 / ms : 0.0);
    netline(text);
}

void SESSION_netprogress(int period, uint32_t steps, uint32_t ms)
{
    char a[96], b[96];
    counts(a, sizeof a);
    lagtext(b, sizeof b);
    // Both texts come from the helpers SESSION_netreport uses, so the figures read alike in either
    // place; steps and ms must cover the same span for the rate to mean anything.
    TRACE_line("net period %d %s %s; %.1f steps a second", period, a, b, ms ? steps * 1000.0 / ms : 0.0);
}
