// Play: a pass received (and the cross into the box), a player bringing
// the ball under control (passes, interceptions, the goalkeeper's
// throws), the owner's dribbling, and the host calling the owner's name.
#pragma once

struct PlayerRecord;

// The player AI, when a team-mate receives the ball in open play.
void AEV_passreceived(PlayerRecord* player);
// The player AI, when a player brings the ball under control.
void AEV_controlcomment(PlayerRecord* player);
// Each tick for the same owner.
void AEV_dribblecomment(PlayerRecord* player);
// Each tick for the owner, new or not: names him through the host.
void AEV_namecalling(PlayerRecord* player);

// The engine core's owner hooks.
void AEV_ownernew(PlayerRecord* player);
void AEV_ownersame(PlayerRecord* player);
void AEV_ownerloose(PlayerRecord* last);

// A cross: a pass between team-mates from the last owner, kicked in
// attack from wider than the penalty area, to a receiver in attack inside
// a penalty area within the goal area's width.
bool AEV_iscross(const PlayerRecord* kicker, const PlayerRecord* receiver);
// The host's speech-name id of the player (0 without one).
int AEV_speechid(const PlayerRecord* player);
