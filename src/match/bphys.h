// The ball's flight step, in single-precision floating point, run only while
// the predicted path is generated.  The step lands with the flight module.
#pragma once
#include <cstdint>

struct BallFlight {
    float pos[3];
    float vel[3];
    float angVel[3];
    float radius;                   // 9.0
    float gravity;                  // -0.185 per tick squared
    float airDrag;                  // 0.00359
    float rollFriction;             // 0.03
    float bounceFactor;             // 1.5
    float orientation[4];           // w, x, y, z
    int32_t rolling;
};

// The markers the step keeps beside the record.
struct BallFlightMarks {
    int32_t carried;
    int32_t ownerSpecial;
    int32_t fastSpin;
    int32_t bounceSpinEnabled;
    float bounceSpinFactor;         // starts at 1.0
    int32_t bounceSpinArmed;
    int32_t bounced;
};

extern BallFlight ballflight;
extern BallFlightMarks ballflightmarks;
