// The database image writer.
#include "database/fcdbbuild.h"

#include <cstring>

#include "database/fcdb.h"

namespace {

// Builds three byte images in memory from lists of groups, teams and players. Every image has the
// same frame, a tag and three section offsets followed by the sections, and the offsets are filled
// in as each section is appended. The main image takes the packed records, while the other two
// take the team and player texts. Entries keep the order of the input lists, so one index names
// the same group, team or player in every image.
const char TAG[8] = {'K', 'E', 'S', 'T', 'O', 'D', 'B', '1'};

void put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b.push_back((uint8_t)(v >> (8 * i)));
}

// Overwrites four bytes in place, so the buffer must already reach at + 4; it never grows it.
void set32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    fcdb_wr32(b.data() + at, v);
}

// A file of three sections (group, team, player); each body is written by
// the caller's function, which gets the section's start.
std::vector<uint8_t> header()
{
    std::vector<uint8_t> b(TAG, TAG + 8);
    // The zeros reserve the offsets at bytes 8, 12 and 16, one for each section slot, which
    // startsection later fills in.
    for (int i = 0; i < 3; i++)
        put32(b, 0);
    return b;
}

size_t startsection(std::vector<uint8_t>& b, int slot, uint32_t count)
{
    size_t start = b.size();
    set32(b, 8 + 4 * (size_t)slot, (uint32_t)start);
    put32(b, count);
    put32(b, 0);    // not relocated
    return start;
}

// An offset section of NUL-terminated texts (or fixed records).
void textsection(std::vector<uint8_t>& b, int slot, const std::vector<std::vector<uint8_t>>& entries)
{
    size_t start = startsection(b, slot, (uint32_t)entries.size());
    size_t table = b.size();
    b.resize(b.size() + 4 * entries.size());
    for (size_t k = 0; k < entries.size(); k++) {
        // Offsets count from the section's start, not the file's. With two entries the table ends
        // 8 + 8 bytes in, so the first offset is 16. It must be taken before the insert moves the
        // end.
        set32(b, table + 4 * k, (uint32_t)(b.size() - start));
        b.insert(b.end(), entries[k].begin(), entries[k].end());
    }
}

std::vector<uint8_t> cstring(const std::string& s)
{
    std::vector<uint8_t> v(s.begin(), s.end());
    v.push_back(0);
    return v;
}

void field(std::vector<uint8_t>& r, size_t at, size_t size, const std::string& s)
{
    // Copies at most size - 1 bytes and writes no terminator, so the record must be zeroed
    // beforehand. A 6-byte field keeps five characters.
    memcpy(r.data() + at, s.data(), s.size() < size - 1 ? s.size() : size - 1);
}

} // namespace

FcdbBuiltImages FCDB_buildImages(const std::vector<FcdbBuildGroup>& groups, const std::vector<FcdbBuildTeam>& teams,
                                 const std::vector<FcdbBuildPlayer>& players)
{
    FcdbBuiltImages out;

    std::vector<uint8_t>& m = out.main;
    m = header();
    std::vector<std::vector<uint8_t>> records;
    for (const FcdbBuildGroup& g : groups) {
        std::vector<uint8_t> r;
        // The count has only the top six bits of the header word, so items past 63 are dropped to
        // keep count and list in step.
        uint32_t n = (uint32_t)(g.items.size() > 63 ? 63 : g.items.size());
        put32(r, (g.id & 0xFFFu) | (g.word & 0xFFFu) << 12 | (g.subgroups & 1u) << 24 | (g.flag & 1u) << 25 | n << 26);
        for (uint32_t i = 0; i < n; i++) {
            r.push_back((uint8_t)g.items[i]);
            r.push_back((uint8_t)(g.items[i] >> 8));
        }
        records.push_back(r);
    }
    textsection(m, 0, records);
    startsection(m, 1, (uint32_t)teams.size());
    for (const FcdbBuildTeam& t : teams) {
        uint8_t r[FCDB_TEAMSIZE];
        FCDB_packTeamRecord(t.fields, r);
        m.insert(m.end(), r, r + FCDB_TEAMSIZE);
    }
    startsection(m, 2, (uint32_t)players.size());
    for (const FcdbBuildPlayer& p : players) {
        uint8_t r[FCDB_PLAYERSIZE];
        FCDB_packPlayerRecord(p.fields, r);
        m.insert(m.end(), r, r + FCDB_PLAYERSIZE);
    }

    std::vector<uint8_t>& t = out.teamText;
    t = header();
    std::vector<std::vector<uint8_t>> names, texts;
    for (const FcdbBuildGroup& g : groups)
        names.push_back(cstring(g.name));
    for (const FcdbBuildTeam& team : teams) {
        std::vector<uint8_t> r(FCDB_TEAMTEXTSIZE, 0);
        field(r, 0, 6, team.shortCode);
        field(r, 6, 11, team.shortName);
        field(r, 17, 32, team.name);
        texts.push_back(r);
    }
    textsection(t, 0, names);
    textsection(t, 1, texts);
    // An empty section is still written, so each header slot holds a real offset.
    startsection(t, 2, 0);

    std::vector<uint8_t>& p = out.playerText;
    p = header();
    startsection(p, 0, 0);
    startsection(p, 1, 0);
    std::vector<std::vector<uint8_t>> surnames;
    for (const FcdbBuildPlayer& pl : players)
        surnames.push_back(cstring(pl.surname.substr(0, 17)));
    textsection(p, 2, surnames);
    return out;
}
