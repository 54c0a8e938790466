// Squads: who of a side's up to 18 players stands in each of its 11 list
// places, now, after the agreed substitutions and while editing requests;
// substitution requests and their checks, carrying substitutions and
// sendings-off out, the computer's choice of substitute, the sheet's
// position slots and takers, and line-ups to and from the front end.
// Members are named by squad index; 255 is nobody.
#pragma once
#include <cstdint>

struct SquadRecord {
    uint8_t current[11];            // squad index per list place, as on the pitch
    uint8_t committed[11];          // after the agreed substitutions
    uint8_t requested[11];          // as being edited
    uint16_t pending;               // agreed substitutions still to carry out
    uint16_t subsLeft;              // 9999 unlimited
    uint16_t requests;
    uint32_t tacticalDone;          // the computer made a tactical substitution
    // Field by field: a padding byte follows the lists.
    bool operator==(const SquadRecord&) const = default;
};

extern SquadRecord squads[2];

struct TeamSheet;

constexpr uint8_t SQUAD_NONE = 255;
constexpr uint16_t SQUAD_UNLIMITED = 9999;

// Refusal codes of squad_checkchange.
enum : int { SQUADR_BADREQUEST = 1, SQUADR_PENDING = 2, SQUADR_CANNOTPLAY = 3, SQUADR_NOSUBS = 4, SQUADR_BOOKED = 5 };
// Kinds of an allowed change.
enum : int { SQUADK_EDIT = 1, SQUADK_ADD = 2, SQUADK_REMOVE = 3, SQUADK_SWAP = 4, SQUADK_CHECK = 5 };

void squad_convertsheet(int team);
void squad_setsheetslots(int team);
int squad_subsleft(int team);
int squad_indexat(int team, int position);
// A request to put member b where member a is (or back): 1 accepted.
int squad_makechange(int team, int a, int b);
// 0 with the kind when the change may be made, else a refusal code.
int squad_checkchange(int team, int a, int b, int* kind);
int squad_applychanges(int team);
// Takes a sent-off player off the pitch.
void squad_removeplayer(int team, int position);
// A bench member for the player at the list place (kind 1 an attacker, 2 a
// defender, else one of his position), or 255.
int squad_choosesub(int team, int position, int kind);
void squad_setformation(int team, int sheet);
int squad_exportteam(TeamSheet* destination, int team);
int squad_importlineup(const TeamSheet* source, int team);
void squad_validatetakers(int team);
void squad_fitslots(int team, int mode);
void squad_sortlist(int team);

// The first list place, team 0 first, whose player leaves in an agreed
// substitution still to be carried out: 1 with the team and place.
int squad_nextpending(int* team, int* position);
// Carries out the team's next agreed substitution: 1 when one was made.
int squad_subone(int team);
// Builds team 0 or 1's squad from its sheet: which squad member stands in
// each list place and which formation slot each place fills.
void squad_init(int team);
