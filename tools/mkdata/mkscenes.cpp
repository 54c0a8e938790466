// Writes the cut-scene table and scene files into the data folder; every
// motion a scene names must be one of the motion archive's.
#include <cstdio>
#include <set>

#include "mkdata.h"
#include "mkmotion.h"
#include "mkscene.h"

bool mkscenes(const std::string& dir)
{
    std::set<std::string> archive;
    for (const MkMotionInfo& m : mkmotion_list())
        archive.insert(m.name);
    std::vector<MkSceneEntry> entries;
    for (const MkSceneFile& f : mkscene_set()) {
        for (const std::string& name : f.scene.motions)
            if (!archive.count(name)) {
                fprintf(stderr, "mkdata: scene %s names the motion %s, which the archive lacks\n",
                        f.entry.name.c_str(), name.c_str());
                return false;
            }
        if (!mkdata_write(dir + "/dataingame/" + f.entry.name, mkscene_file(f.scene)))
            return false;
        entries.push_back(f.entry);
    }
    return mkdata_write(dir + "/dataingame/sctable.sti", mkscene_table(entries));
}
