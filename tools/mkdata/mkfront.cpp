// The front end's art for the sample database's teams (mkfeart.h).
#include "Frontend/fplayer.h"
#include "mkdata.h"
#include "mkfeart.h"
#include "mkfelayout16.h"
#include "mkteamart.h"

std::vector<MkFeTeam> mkfront_teams(int last)
{
    // The database lists its teams by id from 1.
    const std::vector<MkSpokenName> names = mkfcdb_teamnames();
    const std::vector<mkkit::TeamKits> kits = mkfcdb_kits();
    std::vector<MkFeTeam> teams;
    for (int id = 1; id <= last && id <= (int)names.size() && id <= (int)kits.size(); ++id) {
        const mkkit::TeamKits& k = kits[size_t(id - 1)];
        teams.push_back(MkFeTeam{id, names[size_t(id - 1)].name, mkkit::colourOf(k.homeColours[0]),
                                 mkkit::colourOf(k.awayColours[0])});
    }
    return teams;
}

bool mkfrontart(const std::string& dir)
{
    // Badges for the first division, teams 1-20.
    const std::vector<MkFeFile> art = mkfe_files(mkfront_teams(20));
    for (const MkFeFile& f : art)
        if (!mkdata_write(dir + "/" + f.path, f.bytes))
            return false;
    // The team choice's turning badges and the venue's ground pictures.
    for (const std::vector<MkFeFile>& more : {mkteam_turningbadges(art), mkteam_groundbanks()})
        for (const MkFeFile& f : more)
            if (!mkdata_write(dir + "/" + f.path, f.bytes))
                return false;
    // The team sheet's pitch diagram, jerseys and markers.
    const MkFeFile sheet = mkfe_teamsheetart();
    if (!mkdata_write(dir + "/" + sheet.path, sheet.bytes))
        return false;
    // The portraits' head bank and a kit file for each team of the kit
    // table, and the plain kit for the others.
    const std::vector<mkkit::TeamKits> kits = mkfcdb_kits();
    std::vector<MkFeKitTeam> kitTeams;
    for (int i = 0; i < FPLAYER_KITTABLE; ++i) {
        const int id = FPLAYER_kitTeams[i];
        if (id < 1 || id > (int)kits.size())
            continue;
        const mkkit::TeamKits& k = kits[size_t(id - 1)];
        kitTeams.push_back({i + 1,
                            {mkkit::colourOf(k.homeColours[0]), mkkit::colourOf(k.homeColours[1])},
                            {mkkit::colourOf(k.awayColours[0]), mkkit::colourOf(k.awayColours[1])}});
    }
    kitTeams.push_back({FPLAYER_PLAINKIT, {0xFFF0F0F0, 0xFF808080}, {0xFF404040, 0xFFF0F0F0}});
    std::vector<MkFeFile> portraits = mkfe_playerfiles(kitTeams);
    for (const MkFeFile& f : mkfe_statsfiles())
        portraits.push_back(f);
    for (const MkFeFile& f : portraits)
        if (!mkdata_write(dir + "/" + f.path, f.bytes))
            return false;
    return true;
}
