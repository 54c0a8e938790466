// The team sheet editor's rules on whatever a sheet and a squad hold: a
// 396-byte sheet's three formation sheets through the line counts, the
// re-laid places and the diagram; a squad of 0-25 rows with any status
// flags through the line-up's exchanges (outside and inside a match), the
// bench, the offsets and the levels.  Nothing is read or written outside
// its records, the counts stay in range and the row order stays a
// permutation.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Frontend/screens/sc16rules.h"

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    uint8_t byte()
    {
        if (!size)
            return 0;
        size--;
        return *data++;
    }
};

void check(bool ok)
{
    if (!ok)
        abort();
}

void formation(FormationSheet& f, Input& in)
{
    Sc16Marker m[SC16_MARKERS];
    const int n = SC16_diagram(f, (int)(int8_t)in.byte() % 8, m);
    check(n >= 0 && n <= SC16_MARKERS);
    for (int i = 0; i < n; i++)
        check(m[i].place >= -1 && m[i].place < TMNG_PLACES);
    for (int press = 0; press < 4; press++) {
        TmngFormationModel model = SC16_loadModel(f);
        SC16_pressLine(model, in.byte() % 4, SC16_lineLimit(f));
        check(model.defence >= 1 && model.defence <= 5 && model.midfield >= 1 && model.midfield <= 5 &&
              model.attack >= 1 && model.attack <= 5);
        SC16_storeModel(model, in.byte() % 12, f);
        SC16_replacePlayers(f);
        int used = 0;
        for (const FormationPlace& p : f.places)
            used += p.used ? 1 : 0;
        check(used <= 11);
    }
}

void squad(Input& in)
{
    const int count = in.byte() % 26;
    uint16_t flags[TMNG_ROWS];
    int16_t order[TMNG_ROWS];
    for (int i = 0; i < count; i++) {
        flags[i] = (uint16_t)(in.byte() | in.byte() << 8);
        order[i] = (int16_t)i;
    }
    const int sheetRows = count ? in.byte() % (count + 1) : 0;
    const bool inmatch = in.byte() & 1;
    int subs = in.byte() % 5;
    for (int step = 0; step < 16 && count > 0; step++) {
        const int k = in.byte() % count, p = in.byte() % count;
        uint16_t& fk = flags[order[k]];
        uint16_t& fp = flags[order[p]];
        const bool ks = k < sheetRows, ps = p < sheetRows;
        const int refusal = inmatch ? SC16_refuseInMatch(fp, ps, ks, subs) : SC16_refuseOutside(fk, ks, fp, ps);
        if (refusal || k == p)
            continue;
        if (inmatch && ks != ps) {
            const int left = SC16_useSubstitution(ks ? fp : fk, ks ? fk : fp, subs);
            if (left < 0)
                continue;
            subs = std::min(left, 9999);
        }
        SC16_exchangeRoles(fk, fp);
        std::swap(order[k], order[p]);
    }
    bool seen[TMNG_ROWS] = {};
    for (int i = 0; i < count; i++) {
        check(order[i] >= 0 && order[i] < count && !seen[order[i]]);
        seen[order[i]] = true;
    }
    uint16_t rows[SC16_BENCH], roles[SC16_BENCH];
    for (int i = 0; i < SC16_BENCH; i++) {
        rows[i] = in.byte() & 1 ? 65535 : (uint16_t)(in.byte() % TMNG_ROWS);
        roles[i] = in.byte();
    }
    SC16_sortBench(rows, roles);
    char text[4];
    SC16_fitnessText((int)(int8_t)in.byte(), text);
    check(strlen(text) <= 3);
    int8_t x = (int8_t)in.byte(), y = (int8_t)in.byte();
    SC16_stepOffset(x, y, in.byte() % 3 - 1, in.byte() % 3 - 1);
    check(x >= -31 && x <= 31 && y >= -31 && y <= 31);
    SC16_mouseOffset((int8_t)in.byte() * 16, (int8_t)in.byte() * 16, x, y);
    check(x >= -31 && x <= 31 && y >= -31 && y <= 31);
    const int level = SC16_stepLevel(in.byte(), in.byte() & 1 ? 1 : -1);
    check(level >= 0 && level <= 5 && SC16_levelDigit(level) <= 4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TeamSheet sheet{};
    memcpy(&sheet, data, std::min(size, sizeof sheet));
    Input in{data + std::min(size, sizeof sheet), size - std::min(size, sizeof sheet)};
    for (FormationSheet& f : sheet.sheets)
        formation(f, in);
    squad(in);
    return 0;
}
