// The match scene in Kesto's own match: the sample data's teams in their
// kits at the kick-off, a goal's celebration and popup, and the pause page,
// the replay controls and the wipe that closes them, read from the frames
// the program dumps headless in fast pace.  Each run stops once the frame
// its test needs is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../../../tools/mkdata/mkkits.h"
#include "kestorun.h"

namespace {

using kestorun::count;
using pngread::Frame;

// The sample data's match.cmd, with its half length.
std::string matchcmd(int halfMinutes)
{
    return "[QRM_COMMAND_FILE]\nGAMEMODE: GAME\nDISPLAY: SOFTTRI\nHOME_TEAM_ID: 9\nAWAY_TEAM_ID: 1\nHALF_MINUTES: " +
           std::to_string(halfMinutes) + "\n[/QRM_COMMAND_FILE]\n";
}

// make run-match's script: Return, then B, every five seconds (it confirms the
// match's panels).
std::string makerunscript()
{
    return testutil::readfile(testutil::sampledata() + "/input/match.txt");
}

// The first home colour of a generated team (the database generator's rule);
// both sides of the default match wear their home kits.
uint32_t homeShirt(int team)
{
    return mkkit::colourOf(team % 12 * 2 % 23) & 0xFFFFFF;
}

// The frame dump keeps 5-6-5 pixels: a colour comes back within 7.
constexpr int NEAR = 8;

// Frames of the opening looked at: the kick-off falls well inside them.
constexpr int OPENING = 1001;

TEST(InMatch, TheKickOffShowsBothSidesInTheirShirtsAndTwoRunsDrawItAlike)
{
    kestorun::Data d(matchcmd(1), makerunscript());
    ASSERT_TRUE(d.ready);
    const int every = 20;
    kestorun::Run a = kestorun::start(d, "first", 5, every), b = kestorun::start(d, "second", 5, every);
    kestorun::finish({&a, &b}, OPENING, 150);
    ASSERT_TRUE(a.stopped) << kestorun::output(a);
    ASSERT_TRUE(b.stopped) << kestorun::output(b);
    // The people were hidden behind the last frames' depths before, all
    // but the first few frames of the match: now, once both sides' shirts
    // show, nearly every frame (a close-up may not) shows a hundred pixels
    // or more of one side's.
    int kickoff = -1, frames = 0, since = 0;
    std::vector<int> empty;
    for (int n : kestorun::frames(a, 1, every, OPENING)) {
        Frame fa, fb;
        ASSERT_TRUE(kestorun::frame(a, n, fa)) << n;
        ASSERT_TRUE(kestorun::frame(b, n, fb)) << n;
        EXPECT_EQ(plat::frame_checksum(fa), plat::frame_checksum(fb)) << "frame " << n;
        ++frames;
        const int home = count(fa, homeShirt(9), NEAR, 0, 30), away = count(fa, homeShirt(1), NEAR, 0, 30);
        if (kickoff < 0 && home > 150 && away > 60)
            kickoff = n;
        if (kickoff > 0 && std::max(home, away) < 100)
            empty.push_back(n);
        since += kickoff > 0;
    }
    EXPECT_EQ(frames, OPENING / every + 1);
    EXPECT_GT(kickoff, 0) << "no frame shows both sides' shirts";
    EXPECT_LT(empty.size() * 5, (size_t)since) << empty.size() << " of " << since
                                                << " frames without shirts, the first " << empty[0];
}

// The score boxes' white figures (home, away), and whether the boxes show.
struct Score {
    std::vector<int> home, away;
    bool shown = false;
};

Score score(const Frame& f)
{
    Score s;
    // Both boxes' light blue (0x63A6CE as dumped) at their lower left.
    s.shown = count(f, 0x63A6CE, 4, 207, 24, 208, 25) == 1 && count(f, 0x63A6CE, 4, 239, 24, 240, 25) == 1;
    for (int y = 8; y < 26; ++y)
        for (int x = 0; x < 17; ++x) {
            const uint8_t* h = kestorun::pixel(f, 207 + x, y);
            const uint8_t* a = kestorun::pixel(f, 239 + x, y);
            s.home.push_back(std::min({h[0], h[1], h[2]}) > 200);
            s.away.push_back(std::min({a[0], a[1], a[2]}) > 200);
        }
    return s;
}

int differing(const std::vector<int>& a, const std::vector<int>& b)
{
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

// The celebration's letters: solid near-white blocks (a pixel whose 7 by 7
// square is all near-white) in the upper half, where the letters stand
// above the pitch; pitch lines that wide are only near the camera, low on
// the screen, and the stars and stands are thinner.
bool celebrating(const Frame& f)
{
    const int side = 7, half = f.height / 2;
    std::vector<int> run((size_t)f.width, 0);
    int solid = 0;
    for (int y = 0; y < half; ++y) {
        int across = 0;
        for (int x = 0; x < f.width; ++x) {
            across = count(f, 0xF0F0F0, 16, x, y, x + 1, y + 1) ? across + 1 : 0;
            run[(size_t)x] = across >= side ? run[(size_t)x] + 1 : 0;
            solid += run[(size_t)x] >= side;
        }
    }
    return solid >= 100;
}

// A popup at the bottom left: its dark panel covers a third of the corner.
bool popup(const Frame& f)
{
    return count(f, 0x102042, NEAR, 5, 378, 252, 470) + count(f, 0x103063, NEAR, 5, 378, 252, 470) >
           247 * 92 / 3;
}

TEST(InMatch, AGoalIsCelebratedWithItsLettersAndAnnouncedByAPopup)
{
    // Seed 7 scores in the first half (a celebration from about frame 1460).
    kestorun::Data d(matchcmd(1), makerunscript());
    ASSERT_TRUE(d.ready);
    const int every = 10, last = 1701;
    kestorun::Run r = kestorun::start(d, "goal", 7, every);
    kestorun::finish({&r}, last, 150);
    ASSERT_TRUE(r.stopped) << kestorun::output(r);
    // The first score board shown is the kick-off's 0-0.
    Frame f;
    Score nil;
    int goal = -1;
    bool before = false;
    std::vector<int> after;
    for (int n : kestorun::frames(r, 1, every, last)) {
        ASSERT_TRUE(kestorun::frame(r, n, f)) << n;
        const Score s = score(f);
        if (!nil.shown) {
            nil = s;
            continue;
        }
        if (goal < 0 && s.shown && differing(s.home, nil.home) + differing(s.away, nil.away) > 3)
            goal = n;
        if (goal < 0)
            before |= celebrating(f);
        else
            after.push_back(n);
    }
    ASSERT_GT(goal, 0) << "no goal by frame " << last;
    EXPECT_FALSE(before) << "a celebration before the goal";
    int celebration = 0, popups = 0;
    for (int n : after) {
        ASSERT_TRUE(kestorun::frame(r, n, f));
        celebration += celebrating(f);
        popups += popup(f);
    }
    // The celebration lights at least one of the frames dumped after the
    // goal, and none before it; the goal's popup shows for seconds.
    EXPECT_GE(celebration, 1) << "goal at frame " << goal;
    EXPECT_GE(popups, 5) << "goal at frame " << goal;
}

// The pause page's "PAUSED" label.
constexpr uint32_t LABEL = 0xF0D020;

// Yellow pixels, blended or not: the page's label, its "GO" star and the
// slider; the match itself has next to none.
int yellowish(const Frame& f)
{
    int n = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const uint8_t* p = kestorun::pixel(f, x, y);
            n += p[0] > 150 && p[1] > 130 && p[2] < 90;
        }
    return n;
}

// The replay controls' slider: its filled part along the top.
int slider(const Frame& f)
{
    return count(f, LABEL, 16, 8, 12, 228, 13);
}

TEST(InMatch, EscapeOpensThePausePageItsReplayRunsAndClosingWipesThePageAway)
{
    // Escape, down to "rply" and confirm with B; Escape back to the pause
    // page and Escape again to play on.  Pausing needs halves longer than
    // a minute.
    const std::string script = "26000 key ESCAPE press\n27500 key DOWN press\n29000 key B press\n"
                               "34000 key ESCAPE press\n36000 key ESCAPE press\n";
    kestorun::Data d(matchcmd(2), script);
    ASSERT_TRUE(d.ready);
    const int every = 5, last = 1196;
    kestorun::Run r = kestorun::start(d, "menus", 5, every);
    kestorun::finish({&r}, last, 150);
    ASSERT_TRUE(r.stopped) << kestorun::output(r);
    enum Seen { LIVE, PAUSED, REPLAY, PAUSEDAGAIN, WIPING, PLAYING };
    Seen seen = LIVE;
    int fullPage = 0, wiped = 0, lastSlider = -1, sliderSteps = 0;
    Frame f;
    for (int n : kestorun::frames(r, 1, every, last)) {
        ASSERT_TRUE(kestorun::frame(r, n, f)) << n;
        const bool label = count(f, LABEL, NEAR, 58, 413, 158, 447) > 1500;
        const int yellow = yellowish(f);
        const int s = slider(f);
        switch (seen) {
        case LIVE:
            if (label)
                seen = PAUSED, fullPage = yellow;
            break;
        case PAUSED:
            if (!label && s > 0)
                seen = REPLAY, lastSlider = s;
            break;
        case REPLAY:
            if (label) {
                seen = PAUSEDAGAIN, fullPage = yellow;
                break;
            }
            sliderSteps += s > lastSlider;
            lastSlider = s;
            break;
        case PAUSEDAGAIN:
        case WIPING:
            // The old picture shrinks away over the match, not gone at once.
            if (!label && yellow > fullPage * 15 / 100 && yellow < fullPage * 9 / 10)
                seen = WIPING, ++wiped;
            else if (!label && yellow < fullPage / 10 && seen == WIPING)
                seen = PLAYING;
            break;
        case PLAYING:
            break;
        }
    }
    EXPECT_GT(fullPage, 4000);
    EXPECT_GE(sliderSteps, 5) << "the slider moves while the replay plays";
    EXPECT_GE(wiped, 3);
    EXPECT_EQ(seen, PLAYING);
}

} // namespace
