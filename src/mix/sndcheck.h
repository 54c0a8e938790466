// The checks a bank, patch or sequence image passes before the library
// uses it in place: every offset, count and size inside the image.  They
// walk the image as adding and playing it will, and say whether it is
// sound, refused (a fault of the data the library turns away with -8), or
// one the library stops the program on.
#pragma once
#include <cstdint>

enum : int {
    SNDCHECK_OK = 0,
    SNDCHECK_REFUSED = 1,   // out of bounds or inconsistent: refused, nothing changed
    SNDCHECK_FATAL = 2,     // adding (or playing, for sequences) stops the program
};

struct SNDCHECK {
    int result;
    // Playing some patch (or note) of an image that passed would stop the
    // program (a format the library has no decoder for, a bad 3D method,
    // a note beyond 127).
    int playstops;
    char why[160];
};

// A bank image before SNDbankadd.
int SNDCHECK_bank(const uint8_t* image, int32_t bytes, SNDCHECK* out);
// A patch before SNDbankaddpat (its sample data offsets count from the
// patch's start); 'splitroom' is how many more stereo samples may be split.
int SNDCHECK_patch(const uint8_t* patch, int32_t bytes, int splitroom, SNDCHECK* out);
// A sequence image before it is played.
int SNDCHECK_sequence(const uint8_t* image, int32_t bytes, SNDCHECK* out);
// A crowd file before SNDcrowdinit: its header and the curves of every
// loop that plays inside the file; fatal for another id or version and for
// a starting event that is no event.
int SNDCHECK_crowd(const uint8_t* file, int32_t bytes, SNDCHECK* out);
// A stream image (chunks) before it is queued on a stream whose chunk
// buffer has 'ring' bytes and a sound system of 'voices' channels: fatal
// where the chunk stream or the stream's service would stop the program
// (a chunk size that cannot be, a header the library has no form for, a
// channel mask that leaves too few channels).  Chunks that do not fit are
// the service's to refuse.
int SNDCHECK_stream(const uint8_t* image, int32_t bytes, int32_t ring, int voices, SNDCHECK* out);
