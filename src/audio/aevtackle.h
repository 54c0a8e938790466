// Tackles and fouls: the player AI and the referee fill the tackle record
// while a tackle runs; when it is over the tackle comment praises or blames
// the tackler, and a card waits for the foul comment (the match rules'
// foul situation or the scene's cue 30).
#pragma once

struct PlayerRecord;

// Opens the record unless a card has closed it.
void AEV_tacklebegin(PlayerRecord* tackler, PlayerRecord* tackled);
// 0..3 (anything else is ignored); 2 and up count a foul.
void AEV_tackleoutcome(int level);
void AEV_tacklemarka();
void AEV_tacklemarkb();
// 0 the tackler missed the ball, 1 knocked it away, 2 won it.
void AEV_tacklestage(int stage);
// The referee's first call on the offence (the first one stays).
void AEV_refereefirstcall(int level);
// 0 play on, 1 a foul without a card, 2 a caution, 3 a sending-off
// (anything else is ignored); a card closes the record.
void AEV_refereecard(int card);

// The player AI, when a tackle is over.
void AEV_tacklecomment();
// The match rules' foul situation: the foul comment when one is due.
void AEV_foulcommentdue();
// Scene cue 30.
void AEV_foulcomment();
