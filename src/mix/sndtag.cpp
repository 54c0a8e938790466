/*
 * Walks a tag list one entry at a time: SNDTAG_start sets the reader up, and each SNDTAG_next
 * skips padding, decodes one tag and moves the position past it, except on failure.
 */
#include "mix/sndtag.h"

void SNDTAG_start(SNDTAGS* r, const uint8_t* data, int32_t bytes, int32_t pos)
{
    r->data = data;
    r->bytes = bytes < 0 ? 0 : bytes;
    r->pos = pos < 0 ? r->bytes : pos;
}

int SNDTAG_next(SNDTAGS* r, SNDTAG* t)
{
    int32_t p = r->pos;
    while (p < r->bytes && r->data[p] == SNDTAG_PAD)
        ++p;
    if (p >= r->bytes)
        return -1;
    t->tag = r->data[p];
    t->at = p;
    t->length = 0;
    t->value = 0;
    if (t->tag == SNDTAG_END) {
        r->pos = p + 1;
        return 0;
    }
    if (t->tag == SNDTAG_OPEN || t->tag == SNDTAG_CLOSE) {
        r->pos = p + 1;
        return 1;
    }
    if (++p >= r->bytes)
        return -1;
    int64_t len = r->data[p++];
    if (len == 0xFF) {
        if (r->bytes - p < 4)
            return -1;
        len = int64_t(r->data[p]) << 24 | r->data[p + 1] << 16 | r->data[p + 2] << 8 | r->data[p + 3];
        p += 4;
    }
    // The 64-bit length, compared with the bytes left, keeps a 4-byte length such as 0xFFFFFFFF
    // from wrapping negative.
    if (len > r->bytes - p)
        return -1;
    t->length = int32_t(len);
    t->at = p;
    if (len <= 4) {
        uint32_t v = 0;
        for (int i = 0; i < len; ++i)
            v = v << 8 | r->data[p + i];
        // A single byte 0xFE has its top bit set, so the upper 24 bits fill with ones and the
        // value is -2.
        if (len > 0 && len < 4 && (v >> (len * 8 - 1)) & 1)
            v |= ~0u << (len * 8);
        t->value = int32_t(v);
    }
    r->pos = p + int32_t(len);
    return 1;
}
