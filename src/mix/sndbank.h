// Sound banks: images ("BNKl") holding a table of patches, added in place
// and resolved for playback, or created empty and filled patch by patch.
// Every offset stays an offset into the caller's image; the resolved and
// added flags are written, addresses never.
#pragma once
#include <cstdint>

#include "mix/sndimage.h"
#include "mix/sndsample.h"

struct SNDBANKENTRY {
    uint8_t* image;      // null: free
    uint8_t* copy;
    uint8_t async;       // still being loaded: cannot be played or removed
    int32_t bytes;       // the image's byte count
};

// Patches added one by one (into created banks or empty entries of
// images) live outside their bank's image; the library keeps them here.
constexpr int SNDBANK_ADDEDPATCHES = 64;
// Driver 3D buffers made for resolved samples.
constexpr int SNDBANK_BUFFERS = 64;
// Stereo sample data already split, shared by the patches of a bank.
constexpr int SNDBANK_SPLITS = 256;

enum : uint8_t { SNDPATCH_RESOLVED = 1, SNDPATCH_TAGSAT8 = 2 };

int32_t SNDbankcalcmem(int32_t patches);
int SNDbankcreate(int32_t patches, void* memory);
int SNDbankaddpat(int bank, int32_t* patchindex, void* patch, int32_t bytes);
int SNDbankadd(int* bank, void* image, int32_t bytes);
int SNDbankremove(int bank);
int SNDbankremovepat(int bank, int patch);
int iSNDbankremovepat(int bank, int patch);
int iSNDbankalloc();

// The bank table entry of a handle, or null.
SNDBANKENTRY* SNDBANK_entry(int bank);
// The patch at 'index' of a bank: the image it lies in and its offset
// there; -8 when the bank, index or entry does not name one.
int SNDBANK_patch(int bank, int index, SNDIMAGE* image, int32_t* at);
// The offset of a patch's tag list.
int32_t SNDBANK_tagsat(const SNDIMAGE* image, int32_t patchat);
// The driver buffer a resolved sample definition made (0 none).
intptr_t SNDBANK_buffer(const SNDIMAGE* image, const SNDSAMPLEDEF* def);
// Empties the library's own tables (from SNDSYS_create).
void SNDBANK_init();
// Forgets the split list (a fresh bank image starts its own).
void SNDBANK_resetsplits();
