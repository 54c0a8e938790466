// Motion data format and frame decoding.
//
// A motion is one archive entry, used in place (little-endian, unaligned):
//
//   header  0 u16 -, 2 u16 firstFrame, 4 u16 -, 6 u16 frameCount,
//           8 i16 markA, 10 i16 markB (+2), 12 i16 markC, 14 u8 rate,
//           15 u8 coding, 16 u16 valueCount, 28 u32 vecMask, 32 u32 rotMask,
//           35 + k: bit width of frame word k (k = 10..valueCount)
//   frame   word 0 size in bytes, 1 events, 2 facing, 3 gait phase,
//           4-6 root offset, 7-9 contact point (1/16 unit), then the joint
//           values: 3 for each vector joint, 4 for each rotation joint.
//
// Frame 0 is plain; later frames are plain (coding bit 7), or hold words
// 10.. as a delta bit stream or (event bit 13) IMA ADPCM codes against the
// previous frame.
#pragma once
#include <cstdint>
#include <cstring>

#include "match/mo.h"

// Header fields.
enum {
    MOH_FIRSTFRAME = 2,
    MOH_FRAMECOUNT = 6,
    MOH_MARKA = 8,
    MOH_MARKB = 10,
    MOH_MARKC = 12,
    MOH_RATE = 14,
    MOH_CODING = 15,
    MOH_VALUECOUNT = 16,
    MOH_VECMASK = 28,
    MOH_ROTMASK = 32,
    MOH_WIDTHS = 35,      // + k
    MOH_SIZE = 36,        // bytes before the widths of words 1..
};

enum : uint8_t {
    MO_HALFRATE = 0x01,   // rate
    MO_SOMEADPCM = 0x40,  // coding
    MO_ALLPLAIN = 0x80,   // coding
};
constexpr uint16_t MO_EVADPCM = 0x2000;   // frame event bit

// Little-endian readers for the archive, used in place.
inline uint32_t mo_rd16(const uint8_t* p, uint32_t byteoffset)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint16_t v;
    std::memcpy(&v, p + byteoffset, 2);
    return v;
#else
    return uint32_t(p[byteoffset]) | uint32_t(p[byteoffset + 1]) << 8;
#endif
}
inline uint32_t mo_rd32(const uint8_t* p, uint32_t byteoffset)
{
    return mo_rd16(p, byteoffset) | mo_rd16(p, byteoffset + 2) << 16;
}
// Word k of a frame.
inline int32_t mo_word(const uint8_t* frame, int k)
{
    return int16_t(mo_rd16(frame, uint32_t(2 * k)));
}

struct MotionHeaderInfo {
    uint32_t firstFrame;
    int32_t frameCount;
    int32_t markA, markB, markC;
    uint32_t rate, coding;
    int32_t valueCount;
    uint32_t vecMask, rotMask;
};
MotionHeaderInfo MO_headerinfo(const uint8_t* header);

// Why a motion of 'size' bytes cannot be used, or null when it is sound:
// header, widths and every frame inside the entry, each frame large enough
// for its coding.
const char* MO_checkmotion(const uint8_t* header, uint32_t size);

// Frame 0, raw frame n (clamped), n frames on.
const uint8_t* MO_header(const MotionDescriptor* desc);
const uint8_t* MO_framedata(const MotionDescriptor* desc, int32_t n);
const uint8_t* MO_skipframes(const uint8_t* frame, int32_t n);
int32_t MO_duration(const MotionDescriptor* desc);
// Frame index and fraction toward the next frame at a motion time.
int32_t MO_frameindex(const uint8_t* header, int32_t time);
uint32_t MO_framefrac(const uint8_t* header, int32_t time);

// Raw-frame readers (words 0..9 are always plain).
int32_t MO_facingatframe(const MotionDescriptor* desc, int32_t time, int mirror);
void MO_rootat(const MotionDescriptor* desc, int32_t time, int mirror, Fixed out[3]);
void MO_contactat(const MotionDescriptor* desc, int32_t time, int mirror, Fixed out[3]);

void MO_bindcache(FrameCache* cache, const MotionDescriptor* desc);
// Decoded frame n of the bound motion, null when none is bound.
const uint8_t* MO_decodeframe(FrameCache* cache, int32_t n);
// One frame's joint values (words 10..valueCount) against the previous one.
void MO_deltaframe(const uint8_t* header, const uint8_t* raw, const uint8_t* prev, int16_t* out);
void MO_adpcmframe(const uint8_t* header, const uint8_t* raw, const uint8_t* prev, int16_t* out,
                   int16_t* adpcmIndex);

void MO_framepose(Pose* pose, const uint8_t* header, const uint8_t* frame, int mirror, int32_t heading);
void MO_blendframe(Pose* pose, const uint8_t* header, const uint8_t* frame, int mirror, int32_t heading,
                   Fixed weight);
void MO_interpframes(Pose* pose, const uint8_t* header, const uint8_t* frameA, const uint8_t* frameB,
                     int mirror, int32_t heading, uint32_t fraction);
void MO_interpblend(Pose* pose, const uint8_t* header, const uint8_t* frameA, const uint8_t* frameB,
                    int mirror, int32_t heading, uint32_t fraction, Fixed weight);

uint32_t MO_mirrorevents(uint32_t word);
// Negates q when it lies in the other hemisphere from 'reference'.
void MO_samehemisphere(const Fixed reference[4], Fixed q[4]);

extern const int16_t MO_adpcmsteps[89];
extern const int8_t MO_adpcmindexstep[16];
