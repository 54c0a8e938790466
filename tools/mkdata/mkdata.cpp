// mkdata OUTDIR: writes the sample data set below OUTDIR.
//   OUTDIR/cd/         the CD folder the autoplay launcher runs from: its
//                      script installs the game from the CD's folder game/,
//                      which holds the programs and a copy of the set
//                      (scripts/cdroad.sh puts them there)
//   OUTDIR/artingame/  the game's fonts (the match's game font sheet among them)
//                      and the popups' sheets, in the folders it loads them from
//   OUTDIR/data/       a 1-bit font and a shape bank the game names no file for
//   OUTDIR/setup/3doptions.dat, OUTDIR/match.cmd, OUTDIR/training.cmd and
//                      their input scripts in OUTDIR/input   the shell's start-up files
//   OUTDIR/dataingame/  the football database and the language strings
//   OUTDIR/dataingame/moai.viv   the motion archive
//   OUTDIR/dataingame/aiseqs.tbi the sequence table
//   OUTDIR/dataingame/camera.scr  the match camera's script
//   OUTDIR/dataingame/sctable.sti and *.scn   the cut-scene table and scenes
//   OUTDIR/dataingame/credits.txt  the credits the credits screen scrolls
//   OUTDIR/data/audio/demo/    the sound library's demonstration set
//   OUTDIR/data/audio/crwd/, OUTDIR/data/audio/chants/   the crowd and the chants
//   OUTDIR/data/audio/sfxs/, OUTDIR/data/cmn/audsfx.w   the match's effect banks and parameters
//   OUTDIR/data/video/         the intro, the end-of-match film and the team films
//   OUTDIR/artingame/fescreens/fsh/legalscreen.fsh   the legal screen
//   OUTDIR/artingame/stads/, OUTDIR/artingame/models/   the match world's stadiums and models
#include "mkdata.h"
#include "mkcamera.h"
#include "mkfelayout.h"
#include "mkfelayout91.h"
#include "mkform.h"
#include "mkpcmodel.h"
#include "mkgfont.h"

#include "mkaudio.h"
#include "mkscene.h"
#include "mkhud.h"
#include "mkworld.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

bool mkdata_write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!f.good())
            return false;
    }
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

bool mkdata_write(const std::string& path, const std::string& text)
{
    return mkdata_write(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool mkworld(const std::string& dir)
{
    for (const MkWorldFile& f : mkworld_files())
        if (!mkdata_write(dir + "/" + f.path, f.bytes))
            return false;
    return true;
}

// The match's heads-up pictures (mkhud.h).
static bool mkhud(const std::string& dir)
{
    for (const MkHudFile& f : mkhud_files())
        if (!mkdata_write(dir + "/" + f.path, f.bytes))
            return false;
    return true;
}

// The six player model files below artingame/models.
static bool mkpcmodels(const std::string& dir)
{
    for (int level = 0; level < mkpc::LEVELS; ++level)
        if (!mkdata_write(dir + "/artingame/models/" + mkpc::fileName(level), mkpc::write(mkpc::person(level))))
            return false;
    return true;
}

bool mkkits(const std::string& dir)
{
    for (const mkkit::File& f : mkkit::files(mkfcdb_kits()))
        if (!mkdata_write(dir + "/" + f.path, f.bytes))
            return false;
    return true;
}

bool mkforms(const std::string& dir) { return mkdata_write(dir + "/dataingame/gen4tbls.t", mkform_archive()); }

bool mkfelayouts(const std::string& dir)
{
    for (const MkLayoutFile& f : mklayout_files())
        if (!mkdata_write(dir + "/" + f.path, f.text))
            return false;
    for (const MkLayoutFile& f : mklayout_basefiles())
        if (!mkdata_write(dir + "/" + f.path, f.text))
            return false;
    if (!mkdata_write(dir + "/dataingame/credits.txt", mkcredits_text()))
        return false;
    return mkdata_write(dir + "/input/frontend.txt", mklayout_runscript()) &&
           mkdata_write(dir + "/input/friendly.txt", mklayout_friendlyscript());
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: mkdata OUTDIR\n");
        return 2;
    }
    std::string out = argv[1];
    if (!mkfonts(out) || !mkshapes(out) || !mkpopups(out) || !mkmenus(out) || !mkhud(out) || !mkfrontart(out) ||
        !mkdata_write(out + "/artingame/qrmFONT15.fsh", mkgamefont())) {
        fprintf(stderr, "mkdata: cannot write the fonts or shapes below %s\n", out.c_str());
        return 1;
    }
    std::vector<MkAudioFile> audio = mkaudio_demo();
    for (std::vector<MkAudioFile> more : {mkcrowd_set(), mkchant_set()})
        audio.insert(audio.end(), more.begin(), more.end());
    for (const MkAudioFile& f : audio) {
        if (!mkdata_write(out + "/" + f.path, f.data)) {
            fprintf(stderr, "mkdata: cannot write %s/%s\n", out.c_str(), f.path.c_str());
            return 1;
        }
    }
    if (!mkmusic(out) || !mkcommentary(out)) {
        fprintf(stderr, "mkdata: cannot write the music or the commentary below %s\n", out.c_str());
        return 1;
    }
    if (!mksfx(out)) {
        fprintf(stderr, "mkdata: cannot write the match audio's effects below %s\n", out.c_str());
        return 1;
    }
    if (!mkpcmodels(out)) {
        fprintf(stderr, "mkdata: cannot write the player models below %s\n", out.c_str());
        return 1;
    }
    if (!mkmotions(out) || !mkseq(out)) {
        fprintf(stderr, "mkdata: cannot write the motion archive or the sequence table below %s\n", out.c_str());
        return 1;
    }
    if (!mkvideo(out)) {
        fprintf(stderr, "mkdata: cannot write the movies below %s\n", out.c_str());
        return 1;
    }
    if (!mkdata_write(out + "/dataingame/camera.scr", mkcamera_script())) {
        fprintf(stderr, "mkdata: cannot write the camera script below %s\n", out.c_str());
        return 1;
    }
    if (!mkscenes(out)) {
        fprintf(stderr, "mkdata: cannot write the cut scenes below %s\n", out.c_str());
        return 1;
    }
    if (!mkworld(out)) {
        fprintf(stderr, "mkdata: cannot write the match world's art below %s\n", out.c_str());
        return 1;
    }
    if (!mkforms(out)) {
        fprintf(stderr, "mkdata: cannot write the formation tables below %s\n", out.c_str());
        return 1;
    }
    if (!mkshell(out)) {
        fprintf(stderr, "mkdata: cannot write the start-up files below %s\n", out.c_str());
        return 1;
    }
    if (!mkkits(out)) {
        fprintf(stderr, "mkdata: cannot write the team kits below %s\n", out.c_str());
        return 1;
    }
    if (!mkfelayouts(out)) {
        fprintf(stderr, "mkdata: cannot write the front end's layouts below %s\n", out.c_str());
        return 1;
    }
    if (!mkfcdb(out) || !mklang(out)) {
        fprintf(stderr, "mkdata: cannot write the database below %s\n", out.c_str());
        return 1;
    }
    // Last: the CD holds the game, every file written above.
    if (!mkcd(out)) {
        fprintf(stderr, "mkdata: cannot write %s/cd\n", out.c_str());
        return 1;
    }
    printf("mkdata: sample data written to %s\n", out.c_str());
    return 0;
}
