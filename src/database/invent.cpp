// Invented sides.
#include "database/invent.h"

#include <cstdio>
#include <cstring>

namespace {

// Position codes by squad place: a 4-4-2 eleven, then the bench.
const uint8_t kPositions[SQUAD_MAX] = {0, 2, 3, 5, 6, 7, 8, 10, 11, 13, 15, 0, 4, 9, 14, 3, 8, 12};
// The squad place with the lowest sprint capacity.
constexpr int kShortOfBreath = 7;
// One surname for each squad place, in alphabetical order, so the initial given by place is also
// the surname's first letter.
const char* const kSurnames[SQUAD_MAX] = {"Aaltonen", "Berg",   "Castell", "Dunmore", "Eskola",  "Falk",
                                          "Grahn",    "Holm",   "Ilves",   "Jarl",    "Kivi",    "Lind",
                                          "Mork",     "Nyberg", "Orre",    "Palo",    "Qvist",   "Rask"};

uint32_t next(uint32_t* s)
{
    *s = *s * 1103515245u + 12345u;
    // Gives 0..65535 from the upper half of the state, as the low bits of such a generator repeat
    // after short cycles. State 1 becomes 1103527590 and returns 16838.
    return *s >> 16;
}

void fillsheet(FormationSheet* f, uint8_t style, const uint16_t* ids)
{
    memset(f, 0, sizeof *f);
    f->style = style;
    const uint8_t counts[5] = {1, 0, 4, 4, 2};
    memcpy(f->counts, counts, sizeof counts);
    for (int i = 0; i < 11; i++) {
        // Places are indexed by position code, not by squad place. The first eleven codes in
        // kPositions differ, so no player overwrites another.
        FormationPlace& p = f->places[kPositions[i]];
        p.used = 1;
        p.playerId = ids[i];
    }
}

}  // namespace

void INVENT_buildside(InventedSide* out, int teamId, uint32_t seed)
{
    memset(out, 0, sizeof *out);
    uint32_t s = seed * 2654435761u + (uint32_t)teamId;
    uint16_t ids[SQUAD_MAX];
    // The ids fit 16 bits up to team 655, whose last player is 65518; team 656 would wrap.
    for (int i = 0; i < SQUAD_MAX; i++)
        ids[i] = (uint16_t)(teamId * 100 + 1 + i);

    TeamView& v = out->view;
    snprintf(v.name, sizeof v.name, "Invented Side %d", teamId);
    snprintf(v.shortCode, sizeof v.shortCode, "IN%d", teamId % 100);
    snprintf(v.shortName, sizeof v.shortName, "Side %d", teamId % 1000);
    v.id = (uint16_t)teamId;
    v.isClub = 1;
    // The side depends on the order of the draws: one added or removed here changes each value
    // drawn after it.
    v.codeZ = (uint8_t)(next(&s) % 3);
    v.codeE = 5;   // 1-0-4-4-2
    v.codeD = (uint8_t)(next(&s) % 5);
    v.squadCount = SQUAD_MAX;
    for (int i = 0; i < SQUAD_MAX; i++) {
        v.squad[i] = ids[i];
        v.shirtNumbers[i] = (uint8_t)(i + 1);
    }

    for (int i = 0; i < SQUAD_MAX; i++) {
        PlayerView& p = out->players[i];
        p.id = ids[i];
        p.codeL = (uint8_t)(next(&s) & 3);
        p.codeQ = (uint8_t)(40 + next(&s) % 50);
        p.position = kPositions[i];
        p.basePosition = kPositions[i];
        int total = 0;
        for (int a = 0; a < 17; a++) {
            // Draws 4..15. The draw is made even where 3 replaces it, so the later values do not
            // shift.
            p.attributes[a] = (uint8_t)(4 + next(&s) % 12);
            // The right midfielder tires soonest: the lowest sprint capacity.
            if (i == kShortOfBreath && a == 6)
                p.attributes[a] = 3;
            total += p.attributes[a];
        }
        // The total leaves out attribute 14, so it covers 16 of the 17.
        p.attributeTotal = (uint16_t)(total - p.attributes[14]);
        p.shirtNumber = (uint8_t)(i + 1);
        snprintf(p.surname, sizeof p.surname, "%s", kSurnames[i]);
        p.initial = (char)('A' + i);

        PlayerStatsView& st = out->stats[i];
        st.id = ids[i];
        st.team = (uint16_t)teamId;
        st.rating = (uint8_t)(48 + next(&s) % 16);   // fitness 48..63
    }

    TeamSheet& sh = out->sheet;
    sh.teamId = (uint16_t)teamId;
    sh.formationSize = 11;
    fillsheet(&sh.sheets[0], v.codeD, ids);
    fillsheet(&sh.sheets[1], 2, ids);
    fillsheet(&sh.sheets[2], 4, ids);
    sh.roles[ROLE_CORNERA] = ids[5];
    sh.roles[ROLE_CORNERB] = ids[8];
    sh.roles[ROLE_FREEKICK] = ids[9];
    sh.roles[ROLE_PENALTY] = ids[10];
    // Shoot-out takers run backwards from squad place 10 to place 6.
    for (int k = 0; k < 5; k++)
        sh.roles[ROLE_SHOOTOUT + k] = ids[10 - k];
}

void INVENT_bindside(int team, InventedSide* side)
{
    if (team < 0 || team > 1)
        return;
    MatchTeamSetup& m = matchteamsetup[team];
    memset(&m, 0, sizeof m);
    // The match gets pointers into the side, not copies, so the side must stay in place while it
    // is bound.
    m.view = &side->view;
    m.sheet = &side->sheet;
    for (int i = 0; i < SQUAD_MAX; i++) {
        m.squad[i] = &side->players[i];
        m.stats[i] = &side->stats[i];
    }
    m.onPitch = 11;
    m.squadSize = SQUAD_MAX;
    m.allComputer = 1;
    m.winThreshold = m.drawThreshold = m.trailThreshold = 0xFFFFFFFFu;
}
