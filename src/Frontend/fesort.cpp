// The front end's quicksort.
#include "Frontend/fesort.h"

#include <cstdint>

namespace {

constexpr int THRESH = 4;   // records in a part left to the insertion pass
constexpr int MTHRESH = 6;  // records from which the median of three is taken

// The sort's parameters, for one call at a time.
FeCompare qcmp;
ptrdiff_t qsz;
ptrdiff_t thresh;
ptrdiff_t mthresh;

void swapbytes(char* a, char* b)
{
    for (ptrdiff_t k = 0; k < qsz; k++) {
        char c = a[k];
        a[k] = b[k];
        b[k] = c;
    }
}

// Sorts the records of [base, max) down to parts of fewer than THRESH.
void qst(char* base, char* max)
{
    ptrdiff_t lo = max - base;   // bytes
    do {
        char* mid = base + qsz * ((lo / qsz) >> 1);
        if (lo >= mthresh) {
            char* first = base;
            char* last = max - qsz;
            char* j = qcmp(first, mid) > 0 ? first : mid;
            if (qcmp(j, last) > 0) {
                j = j == first ? mid : first;
                if (qcmp(j, last) < 0)
                    j = last;
            }
            if (j != mid)
                swapbytes(mid, j);
        }
        char* i = base;
        char* j = max - qsz;
        for (;;) {
            while (i < mid && qcmp(i, mid) <= 0)
                i += qsz;
            char* jj = nullptr;
            char* after = nullptr;   // i after the swap
            bool swapped = false;
            while (j > mid) {
                if (qcmp(mid, j) <= 0) {
                    j -= qsz;
                    continue;
                }
                after = i + qsz;
                if (i == mid) {
                    mid = jj = j;
                } else {
                    jj = j;
                    j -= qsz;
                }
                swapped = true;
                break;
            }
            if (!swapped) {
                if (i == mid)
                    break;
                jj = mid;
                after = mid = i;
                j -= qsz;
            }
            swapbytes(i, jj);
            i = after;
        }
        // Recurse on the smaller part, go on with the larger one.
        char* right = mid + qsz;
        ptrdiff_t left = mid - base;
        ptrdiff_t hi = max - right;
        if (left <= hi) {
            if (left >= thresh)
                qst(base, mid);
            base = right;
            lo = hi;
        } else {
            if (hi >= thresh)
                qst(right, max);
            max = mid;
            lo = left;
        }
    } while (lo >= thresh);
}

} // namespace

void FE_sort(void* basep, int count, int size, FeCompare compare)
{
    if (count < 2 || size < 1 || !basep || !compare)
        return;
    char* base = static_cast<char*>(basep);
    qcmp = compare;
    qsz = size;
    thresh = qsz * THRESH;
    mthresh = qsz * MTHRESH;
    char* max = base + (ptrdiff_t)count * qsz;
    char* hi;
    if (count >= THRESH) {
        qst(base, max);
        hi = base + thresh;
    } else {
        hi = max;
    }
    // The smallest of the first records goes in front as the sentinel of
    // the insertion pass.
    char* j = base;
    for (char* lo = base + qsz; lo < hi; lo += qsz)
        if (qcmp(j, lo) > 0)
            j = lo;
    if (j != base)
        swapbytes(base, j);
    // Offsets in bytes from base, so no pointer ever points before it.
    ptrdiff_t end = (ptrdiff_t)count * qsz;
    for (ptrdiff_t min = qsz; min < end; min += qsz) {
        ptrdiff_t h = min;
        while (h > 0 && qcmp(base + h - qsz, base + min) > 0)
            h -= qsz;
        if (h == min)
            continue;
        // Rotate the record at min down to h, one byte position at a time
        // from the last.
        for (ptrdiff_t lo = min + qsz - 1; lo >= min; lo--) {
            char c = base[lo];
            ptrdiff_t i = lo;
            for (ptrdiff_t k = lo - qsz; k >= h; k -= qsz) {
                base[i] = base[k];
                i = k;
            }
            base[i] = c;
        }
    }
}
