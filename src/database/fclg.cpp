// The language string langindex.
#include "database/fclg.h"

#include <cstring>

#include "system/arena.h"

namespace {

// Keeps a table of pointers into a loaded language image, so that fetching a string is one array
// read. FCLG_reserveIndex comes first, then FCLG_buildIndex, which may run again over another
// image. No text is copied, so the image must outlive the last use of its strings. The image's
// owner frees it; FCLG_freeIndex frees the table alone.
struct Index {
    int count;
    const char** strings;
    const void* image;
};
Index langindex;

const char* const FILENAMES[8] = {"fcdut.bin", "fceng.bin", "fcfre.bin", "fcger.bin",
                                  "fcita.bin", "fcbrp.bin", "fcspa.bin", "fcswe.bin"};

} // namespace

const char* FCLG_getFileName(int language)
{
    return language >= 0 && language < 8 ? FILENAMES[language] : nullptr;
}

int FCLG_reserveIndex(int count, int memoryClass)
{
    if (langindex.strings || count <= 0 || count > 0x1000000)
        return -1;
    void* p = ARENA_reservememadrz("FCLG_LANGSTR", (int32_t)(count * sizeof(const char*)), (uint32_t)memoryClass);
    if (!p)
        return -1;
    langindex.strings = (const char**)p;
    langindex.count = count;
    // Filled with empty strings so that a fetch before the first build gives text, not null.
    for (int i = 0; i < count; i++)
        langindex.strings[i] = "";
    return 0;
}

int FCLG_buildIndex(const void* image, uint32_t size)
{
    langindex.image = image;
    const char* p = (const char*)image;
    const char* end = p ? p + size : p;
    for (int k = 0; k < langindex.count; k++) {
        // The six bytes a, b, c, NUL, d, e give string 0 as abc; the unterminated rest makes
        // string 1 and those after it empty.
        const char* nul = p ? (const char*)memchr(p, 0, (size_t)(end - p)) : nullptr;
        if (!nul) {
            langindex.strings[k] = "";
            p = end;
            continue;
        }
        langindex.strings[k] = p;
        p = nul + 1;
    }
    return 0;
}

const char* FCLG_getString(int number)
{
    if (number < 0 || number >= langindex.count || !langindex.strings)
        return nullptr;
    return langindex.strings[number];
}

int FCLG_freeIndex()
{
    int result = -1;
    if (langindex.image && langindex.strings) {
        ARENA_purgememadr(langindex.strings);
        langindex.strings = nullptr;
        langindex.count = 0;
        result = 0;
    }
    langindex.image = nullptr;
    return result;
}

int FCLG_getCount()
{
    return langindex.strings ? langindex.count : 0;
}
