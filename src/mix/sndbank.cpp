/*
 * Registers sound banks and makes their patches playable inside the caller's memory. Adding a bank
 * checks the image, claims a table entry and resolves its patches, which may create driver 3D
 * buffers and deinterleave stereo data in place. A patch added singly stays in its own memory and
 * is recorded in a side list, which SNDBANK_patch consults before the bank's offsets. Removal runs
 * the other way: channels are stopped, buffers released, flags cleared and table entries zeroed.
 * The caller's memory is used without a copy, so it must stay valid until its bank or patch is
 * removed.
 */
#include "mix/sndbank.h"

#include <cstring>

#include "mix/sndchan.h"
#include "mix/sndcheck.h"
#include "mix/snddrv.h"
#include "mix/sndsys.h"
#include "mix/sndtag.h"
#include "win/abort.h"

namespace {

// Ties a bank and index to patch memory that lies outside the bank's image.
struct ADDEDPATCH {
    uint8_t* patch;   // null: slot free
    int32_t bytes;
    int bank;
    int32_t index;
};
ADDEDPATCH added[SNDBANK_ADDEDPATCHES];
// Driver handles, 0 for a free slot. Sample definitions store the slot number plus one, never the
// handle itself.
intptr_t buffers[SNDBANK_BUFFERS];
// Start addresses of stereo data already deinterleaved; only the first nsplits entries count.
const uint8_t* splits[SNDBANK_SPLITS];
int nsplits;

SNDBANKENTRY* table()
{
    return static_cast<SNDBANKENTRY*>(sndsys.banktable);
}

// The image header has the version in byte 4, the added flag in byte 5 and the patch count, low
// byte first, in bytes 6 and 7.
int version(const SNDBANKENTRY& e)
{
    return e.image[4];
}

int32_t patchcount(const SNDBANKENTRY& e)
{
    return SNDIMG_le16(e.image + 6);
}

// Version 4 has a 20-byte header, so its entry 3 lies at 20 + 12 = 32; otherwise the table starts
// at 12.
int32_t tableat(const SNDBANKENTRY& e, int32_t index)
{
    return (version(e) == 4 ? 20 : 12) + 4 * index;
}

ADDEDPATCH* addedpatch(int bank, int32_t index)
{
    for (ADDEDPATCH& a : added) {
        if (a.patch && a.bank == bank && a.index == index)
            return &a;
    }
    return nullptr;
}

// Installed in sndsys.hooks.banks whenever a bank or patch is added. A bank of -1 passes through
// and removes all of them.
void bankhook(int bank)
{
    SNDbankremove(bank);
}

bool issplit(const uint8_t* data)
{
    for (int i = 0; i < nsplits; ++i) {
        if (splits[i] == data)
            return true;
    }
    return false;
}

// Writes a value into a tag's big-endian value bytes.
void putvalue(uint8_t* at, int32_t len, int32_t value)
{
    // Fills from the last byte back: the value 3 in two bytes becomes 00 03. High bits that do not
    // fit in len are dropped.
    for (int32_t i = len - 1; i >= 0; --i, value >>= 8)
        at[i] = uint8_t(value);
}

// Resolving one sample definition: its format checked, a driver buffer
// made for a mono sample that asks for one, stereo data split once.
void resolvesample(const SNDIMAGE* im, int32_t at)
{
    SNDSAMPLEDEF d;
    SNDSAMPLE_read(im, at, &d);
    if (d.platver > 1)
        SNDFATAL("SNDbankadd(pat) - PLATFORM PATCH VER WAS %i, ONLY 0..1 SUPPORTED.\n", d.platver);
    int rep = SNDSAMPLE_rep(&d);
    // A size that is not positive becomes a request for 0 bytes, so no negative length reaches the
    // range check.
    int64_t perchannel = SNDSAMPLE_channelbytes(rep, d.frames);
    uint8_t* data = SNDIMG_at(im, d.data[0], perchannel > 0 ? perchannel * d.channels : 0);
    bool made = false;
    // Only a buffer made here is one: a file's own field means nothing.
    if (d.method == 3 && d.buflen == 4)
        SNDIMG_putle32(im->base + d.bufat, 0);
    // Method 2 asks for a driver buffer, and method 3 marks a definition that has one.
    if (d.method == 2) {
        if (d.bufat < 0)
            SNDFATAL("SNDbankadd - 3D METHOD SET TO DIRECTSOUND, BUT NO 3D HARDWARE POINTER PRESENT.\n");
        int slot = -1;
        for (int i = 0; i < SNDBANK_BUFFERS && slot < 0; ++i) {
            if (!buffers[i])
                slot = i;
        }
        // If a condition fails or the driver returns 0, the definition keeps method 2 and no
        // buffer is recorded.
        if (d.channels == 1 && slot >= 0 && snddrv.create3dbuf && data && d.buflen == 4) {
            intptr_t h = snddrv.create3dbuf(rep, d.rate, d.frames, d.loopstart, d.loopend, data);
            if (h) {
                buffers[slot] = h;
                // Slot 0 is stored as 1, which leaves 0 to mean no buffer.
                SNDIMG_putle32(im->base + d.bufat, uint32_t(slot + 1));
                putvalue(im->base + d.methodat, d.methodlen, 3);
                made = true;
            }
        }
    }
    // Patches may share sample data, and splitting it a second time would scramble it, so each
    // start address is split once. With the list full, data is left interleaved.
    if (d.platver == 0 && d.channels == 2 && !made && data && !issplit(data) && nsplits < SNDBANK_SPLITS) {
        splits[nsplits++] = data;
        SNDDRV_deinterleave(data, rep, d.frames);
    }
}

// Undoes a driver buffer; split data stays split.
void unresolvesample(const SNDIMAGE* im, int32_t at)
{
    SNDSAMPLEDEF d;
    SNDSAMPLE_read(im, at, &d);
    // Only method 3 is undone, so definitions that never got a buffer are left untouched.
    if (d.method != 3 || d.bufat < 0 || d.buflen != 4)
        return;
    // A stored 0 wraps to 0xFFFFFFFF here and fails the range test below.
    uint32_t slot = SNDIMG_le32(im->base + d.bufat) - 1;
    if (slot < uint32_t(SNDBANK_BUFFERS) && buffers[slot]) {
        if (snddrv.removebuf)
            snddrv.removebuf(buffers[slot]);
        buffers[slot] = 0;
    }
    SNDIMG_putle32(im->base + d.bufat, 0);
    // Going back to method 2 lets a later resolve ask for a buffer again.
    putvalue(im->base + d.methodat, d.methodlen, 2);
}

// Calls fn on every sample definition of a patch's tag list.
template <typename F>
int eachsample(const SNDIMAGE* im, int32_t tagsat, F fn)
{
    SNDTAGS r;
    SNDTAG_start(&r, im->base, im->bytes, tagsat);
    SNDTAG t;
    int n = 0;
    while (SNDTAG_next(&r, &t) > 0) {
        // Counts every tag, not just sample definitions, so 0 means that the list held nothing
        // readable.
        ++n;
        if (t.tag == SNDTAG_OPEN)
            fn(t.at + 1);
    }
    return n;
}

// Returns 8 on success. Resolving rewrites sample definitions and data, so the flag in byte 3 bars
// a second pass until removal clears it.
int resolvepatch(const SNDIMAGE* im, int32_t at)
{
    uint8_t* h = im->base + at;
    if (h[0] != 'P' || h[1] != 'T')
        SNDFATAL("SNDBANKI_resolvepatch - PATCH ID INCORRECT.\n");
    if (h[2] != 0)
        SNDFATAL("SNDBANKI_resolvepatch - PATCH NOT FOR THIS PLATFORM.\n");
    if (h[3] & SNDPATCH_RESOLVED)
        SNDFATAL("SNDBANKI_resolvepatch - PATCH IS ALREADY IN A RESOLVED STATE - DO NOT ADD TWICE WITHOUT REMOVING.\n");
    int tags = eachsample(im, SNDBANK_tagsat(im, at), [&](int32_t def) { resolvesample(im, def); });
    // Leaves the patch unflagged when it has no tags.
    if (tags == 0)
        return SND_ERR_GENERIC;
    h[3] |= SNDPATCH_RESOLVED;
    return 8;
}

// Needs the bank's table entry filled in first. Returns 8 if at least one entry names a patch and
// 7 if the bank is empty.
int download(int bank)
{
    SNDBANKENTRY& e = table()[bank];
    if (version(e) != 2 && version(e) != 4)
        SNDFATAL("SNDBANKI_download - BANK VERSION %i UNSUPPORTED.\n", version(e));
    SNDBANK_resetsplits();
    SNDIMAGE im{e.image, e.bytes};
    int any = 0;
    for (int32_t i = 0; i < patchcount(e); ++i) {
        int32_t pos = tableat(e, i);
        // Offsets count from the entry itself, not from the image start: 100 stored in the entry
        // at 20 means a patch at 120. Zero marks an empty entry.
        int32_t rel = int32_t(SNDIMG_le32(e.image + pos));
        if (rel == 0)
            continue;
        any = 1;
        resolvepatch(&im, pos + rel);
    }
    return any ? 8 : 7;
}

// Only logs the reason; unlike SNDFATAL it lets the caller go on and return an error.
void refused(const char* who, const SNDCHECK& c)
{
    logprintf(nullptr, 0, "%s - REFUSED: %s.\n", who, c.why);
}

} // namespace

// Forgets the buffer handles without calling snddrv.removebuf, so it belongs at a start, when no
// buffers are alive.
void SNDBANK_init()
{
    for (ADDEDPATCH& a : added)
        a = ADDEDPATCH{};
    for (intptr_t& b : buffers)
        b = 0;
    nsplits = 0;
}

void SNDBANK_resetsplits()
{
    nsplits = 0;
}

// Also gives null for a bank number in range whose entry is free.
SNDBANKENTRY* SNDBANK_entry(int bank)
{
    if (!sndsys.initialised || bank < 0 || bank >= sndsys.opts.banks)
        return nullptr;
    SNDBANKENTRY* e = &table()[bank];
    return e->image ? e : nullptr;
}

// The patch header takes 4 bytes, or 8 when the flag is set.
int32_t SNDBANK_tagsat(const SNDIMAGE* im, int32_t patchat)
{
    return patchat + ((im->base[patchat + 3] & SNDPATCH_TAGSAT8) ? 8 : 4);
}

int SNDBANK_patch(int bank, int index, SNDIMAGE* image, int32_t* at)
{
    SNDBANKENTRY* e = SNDBANK_entry(bank);
    if (!e || index < 0 || index >= patchcount(*e))
        return SND_ERR_INVALID;
    // Must come before the offset is read: an added patch's entry holds just the marker 1, which
    // would otherwise be taken for an offset.
    if (ADDEDPATCH* a = addedpatch(bank, index)) {
        *image = SNDIMAGE{a->patch, a->bytes};
        *at = 0;
        return 0;
    }
    int32_t pos = tableat(*e, index);
    // Summed in 64 bits so that a large offset cannot wrap before the range check.
    int64_t patchat = int64_t(pos) + int32_t(SNDIMG_le32(e->image + pos));
    *image = SNDIMAGE{e->image, e->bytes};
    // Equality means a stored offset of 0, an empty entry. Otherwise the 4 header bytes must lie
    // inside the image.
    if (patchat == pos || !SNDIMG_at(image, patchat, 4))
        return SND_ERR_INVALID;
    *at = int32_t(patchat);
    return 0;
}

intptr_t SNDBANK_buffer(const SNDIMAGE* image, const SNDSAMPLEDEF* def)
{
    if (def->bufat < 0 || def->buflen != 4)
        return 0;
    uint32_t slot = SNDIMG_le32(image->base + def->bufat) - 1;
    return slot < uint32_t(SNDBANK_BUFFERS) ? buffers[slot] : 0;
}

int32_t SNDbankcalcmem(int32_t n)
{
    if (n < 1 || n > 65535)
        return SND_ERR_INVALID;
    // The version 4 header plus one offset per patch: 10 patches take 60 bytes.
    return 20 + 4 * n;
}

// Running out of entries is fatal here, while SNDbankcreate does its own search and returns
// SND_ERR_NOFREE.
int iSNDbankalloc()
{
    for (int b = 0; b < sndsys.opts.banks; ++b) {
        if (!table()[b].image)
            return b;
    }
    SNDFATAL("iSNDbankalloc - OUT OF BANK HANDLES.\n");
}

int SNDbankcreate(int32_t n, void* memory)
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    if (n < 1 || n > 65535)
        SNDFATAL("SNDbankcreate - numpatches OF %i OUT OF RANGE.\n", n);
    if (!memory)
        SNDFATAL("SNDbankcreate - pbankmem WAS NULL.\n");
    int bank = -1;
    for (int b = 0; b < sndsys.opts.banks && bank < 0; ++b) {
        if (!table()[b].image)
            bank = b;
    }
    if (bank < 0)
        return SND_ERR_NOFREE;
    auto* m = static_cast<uint8_t*>(memory);
    int32_t bytes = SNDbankcalcmem(n);
    // The memory must hold SNDbankcalcmem(n) bytes. Zeroing it makes every patch entry empty,
    // ready for SNDbankaddpat.
    memset(m, 0, size_t(bytes));
    memcpy(m, "BNKl", 4);
    m[4] = 4;
    // The count is stored low byte first: 300 becomes 2C 01.
    m[6] = uint8_t(n);
    m[7] = uint8_t(n >> 8);
    SNDIMG_putle32(m + 8, uint32_t(bytes));
    table()[bank] = SNDBANKENTRY{m, m, 0, bytes};
    sndsys.hooks.banks = bankhook;
    return bank;
}

int SNDbankaddpat(int bank, int32_t* patchindex, void* patch, int32_t bytes)
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    SNDBANKENTRY* e = SNDBANK_entry(bank);
    if (!e)
        return SND_ERR_INVALID;
    if (!patch)
        SNDFATAL("SNDbankaddpat - PATCH POINTER WAS NULL.\n");
    if (version(*e) != 4)
        SNDFATAL("SNDbankaddpat - BANK VERSION %i UNSUPPORTED.\n", version(*e));
    int32_t index = -1;
    for (int32_t i = 0; i < patchcount(*e) && index < 0; ++i) {
        if (SNDIMG_le32(e->image + tableat(*e, i)) == 0)
            index = i;
    }
    ADDEDPATCH* slot = nullptr;
    for (ADDEDPATCH& a : added) {
        if (!a.patch) {
            slot = &a;
            break;
        }
    }
    // Both a free entry in the bank and a free slot in the side list are needed, and this is
    // settled before the patch is changed.
    if (index < 0 || !slot)
        return SND_ERR_NOFREE;
    SNDCHECK c;
    // The check is given the room left in the split list, because this patch shares the list with
    // data split earlier.
    if (SNDCHECK_patch(static_cast<uint8_t*>(patch), bytes, SNDBANK_SPLITS - nsplits, &c) == SNDCHECK_REFUSED) {
        refused("SNDbankaddpat", c);
        return SND_ERR_INVALID;
    }
    SNDIMAGE im{static_cast<uint8_t*>(patch), bytes};
    // Resolved before it is recorded, so a failure leaves the bank entry and the side list as they
    // were.
    int r = resolvepatch(&im, 0);
    if (r < 0)
        return r;
    *slot = ADDEDPATCH{im.base, bytes, bank, index};
    // The entry only marks the patch as there; the library keeps where.
    SNDIMG_putle32(e->image + tableat(*e, index), 1);
    if (patchindex)
        *patchindex = index;
    sndsys.hooks.banks = bankhook;
    return r;
}

int SNDbankadd(int* bank, void* image, int32_t bytes)
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    auto* m = static_cast<uint8_t*>(image);
    if (!m || bytes < 4 || memcmp(m, "BNKl", 4) != 0)
        SNDFATAL("SNDbankadd - INVALID BANK ID.\n");
    if (bytes > 5 && m[5])
        SNDFATAL("SNDbankadd - BANK HAS PREVIOUSLY BEEN ADDED.\n");
    SNDCHECK c;
    // Checked before the added flag is set, so a refused image is not marked as added.
    if (SNDCHECK_bank(m, bytes, &c) == SNDCHECK_REFUSED) {
        refused("SNDbankadd", c);
        return SND_ERR_INVALID;
    }
    m[5] = 1;
    int b = iSNDbankalloc();
    // download reads the image through this entry, so it has to be set first.
    table()[b] = SNDBANKENTRY{m, m, 0, bytes};
    sndsys.hooks.banks = bankhook;
    if (bank)
        *bank = b;
    // The handle has been stored by now, so the caller gets it even for an empty bank, which
    // returns 7.
    return download(b);
}

// Does not stop playing channels; removebank and SNDbankremovepat do that before they call it.
int iSNDbankremovepat(int bank, int patch)
{
    SNDIMAGE im;
    int32_t at;
    if (SNDBANK_patch(bank, patch, &im, &at) < 0)
        return SND_ERR_INVALID;
    uint8_t* h = im.base + at;
    if (h[0] != 'P' || h[1] != 'T')
        SNDFATAL("iSNDbankremovepat - PATCH ID INCORRECT.\n");
    // Driver buffers are released while the patch can still be read, before its flag and table
    // entry are cleared.
    eachsample(&im, SNDBANK_tagsat(&im, at), [&](int32_t def) { unresolvesample(&im, def); });
    h[3] &= uint8_t(~SNDPATCH_RESOLVED);
    SNDBANKENTRY& e = table()[bank];
    if (ADDEDPATCH* a = addedpatch(bank, patch))
        *a = ADDEDPATCH{};
    // Zero makes the index free for SNDbankaddpat. For a patch inside the image this also erases
    // its only offset, so it cannot be looked up again.
    SNDIMG_putle32(e.image + tableat(e, patch), 0);
    return 0;
}

// Stops what plays from a bank (every patch: -1).
static void stopbank(int bank, int patch)
{
    SNDCHANNEL* t = SNDCHAN_table();
    for (int c = 0; c < SNDCHAN_count(); ++c) {
        // Skips free channels and those without a handle, since SNDstop works by handle.
        if (t[c].state != SNDCHAN_FREE && t[c].handle >= 0 && t[c].bank == bank && (patch < 0 || t[c].patch == patch))
            SNDstop(t[c].handle);
    }
}

static int removebank(int bank)
{
    SNDBANKENTRY* e = SNDBANK_entry(bank);
    if (!e)
        return SND_ERR_INVALID;
    if (e->async)
        SNDFATAL("SNDbankremove - TRIED TO REMOVE BANK BEING LOADED THROUGH ASYNC. FIRST ALLOW ASYNC LOADING TO "
                 "COMPLETE.\n");
    SNDSYS_enter("SNDbankremove");
    // Channels must stop before the patches go, as removing them releases driver buffers that may
    // be playing.
    stopbank(bank, -1);
    for (int32_t i = 0; i < patchcount(*e); ++i) {
        // Empty entries are skipped. The bank's own entry is cleared after the loop, because each
        // removal looks its patch up through it.
        if (SNDIMG_le32(e->image + tableat(*e, i)) != 0)
            iSNDbankremovepat(bank, i);
    }
    *e = SNDBANKENTRY{};
    SNDSYS_leave();
    return 0;
}

int SNDbankremove(int bank)
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    if (bank != -1)
        return removebank(bank);
    for (int b = 0; b < sndsys.opts.banks; ++b) {
        if (table()[b].image)
            removebank(b);
    }
    return 0;
}

int SNDbankremovepat(int bank, int patch)
{
    if (!sndsys.initialised)
        return SND_ERR_NOTINIT;
    SNDSYS_enter("SNDbankremovepat");
    int r = SND_ERR_INVALID;
    SNDIMAGE im;
    int32_t at;
    // Looked up first, so a bad bank or index stops no channel and returns SND_ERR_INVALID.
    if (SNDBANK_patch(bank, patch, &im, &at) == 0) {
        stopbank(bank, patch);
        r = iSNDbankremovepat(bank, patch);
    }
    SNDSYS_leave();
    return r;
}
