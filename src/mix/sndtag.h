// Tag lists: the encoding of patch headers, sample definitions and stream
// headers.  Bytes 0xFC are padding; 0xFF ends the list; 0xFD and 0xFE
// stand alone; every other tag has a length byte (0xFF: a 4-byte
// big-endian length follows) and that many value bytes.
#pragma once
#include <cstdint>

enum : int {
    SNDTAG_PAD = 0xFC,
    SNDTAG_OPEN = 0xFD,    // a patch's timbre opens: its sample definition follows
    SNDTAG_CLOSE = 0xFE,   // the timbre (and its sample definition) closes
    SNDTAG_END = 0xFF,
};

struct SNDTAG {
    int tag;
    int32_t length;   // value bytes
    int32_t at;       // offset of the value bytes (of the tag byte for 0xFD, 0xFE)
    // The value bytes as a big-endian number when there are at most 4
    // (lengths 1 to 3 sign-extended); 0 otherwise.
    int32_t value;
};

// A reader over 'bytes' bytes of data from offset 'pos'.
struct SNDTAGS {
    const uint8_t* data;
    int32_t bytes;
    int32_t pos;
};

void SNDTAG_start(SNDTAGS* r, const uint8_t* data, int32_t bytes, int32_t pos);
// 1: a tag was read; 0: the end of the list; -1: the list runs past its
// bytes (the reader stays where it failed).
int SNDTAG_next(SNDTAGS* r, SNDTAG* t);
