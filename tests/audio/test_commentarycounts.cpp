// What the commentator says against what happened: the sample data's
// match.cmd played headless in fast pace on five seeds with the
// commentary's log raised (KESTO_AUDIO_LOG=2).  The seeds were picked on
// the course of the match so that their matches hold goals in normal time
// (own goals and a scorer's name line among them) and a shoot-out; pick
// them again when the course changes.  The log names every line
// started ("speech ev=E var=V") and, at each goal and each goalkeeper's
// action, the match's own figures as the comment found them ("goal ...
// goals=G score=A-B shootout=C-D", "keeper team=T ... saves=N").  Every
// line whose words state a count (the scorer's goals, the keeper's saves,
// a score, a hat-trick, a level score) is read from the speech event
// table's texts and checked against those figures; every goal in normal
// time and in the shoot-out gets a call that names its scorer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "aevlog.h"
#include "charset.h"
#include "matchseeds.h"
#include "sampledata.h"
#include "system/regopts.h"
#include "testutil.h"

namespace {

constexpr int kSeeds[] = {1, 6, 8, 9, 11};
// The matches' frames are drawn for no one: a frame of 100 game
// milliseconds draws a third as many as the default's 33, and the match,
// its events and figures stay the same (no choice of the match hangs on a
// drawn frame), so each seed's course, goals and keepers' saves are the
// ones the seeds were picked on.
constexpr int kFrameMs = 100;

// The speech event table: each event's clip kind and its variants' texts.
struct SpeechRow {
    int kind = 0;
    std::vector<std::string> texts;
};

std::vector<SpeechRow> speechtable()
{
    std::vector<SpeechRow> rows;
    std::istringstream in(testutil::readfile(std::string(KESTO_TEST_DATA) + "/../../src/audio/speechevents.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::istringstream cols(line);
        for (std::string c; std::getline(cols, c, '\t');)
            f.push_back(c);
        if (f.size() < 6)
            continue;
        SpeechRow r;
        r.kind = std::atoi(f[4].c_str());
        for (size_t at = 0;;) {
            const size_t bar = f[5].find(" | ", at);
            r.texts.push_back(f[5].substr(at, bar == std::string::npos ? std::string::npos : bar - at));
            if (bar == std::string::npos)
                break;
            at = bar + 3;
        }
        rows.push_back(r);
    }
    return rows;
}

using aevlog::field;
using aevlog::starts;
using LogLine = aevlog::Line;

// The numbers "A-B" at 'at' of 'text', each one digit or more.
bool numberpair(const std::string& text, size_t at, std::array<int, 2>* out)
{
    const size_t dash = text.find('-', at);
    if (dash == std::string::npos)
        return false;
    const size_t end = std::min(text.find_first_not_of("0123456789", dash + 1), text.size());
    if (!charset::allof(std::string_view(text).substr(at, dash - at), "0123456789") || end == dash + 1)
        return false;
    *out = {std::stoi(text.substr(at, dash - at)), std::stoi(text.substr(dash + 1, end - dash - 1))};
    return true;
}

// A pair "A-B" of a log line.
std::array<int, 2> pairfield(const std::string& text, const std::string& name)
{
    std::array<int, 2> pair{-1, -1};
    aevlog::eachvalue(text, name, [&](size_t from) { return numberpair(text, from, &pair); });
    return pair;
}

int numberword(const std::string& w)
{
    static const char* const words[] = {"nil", "one", "two", "three", "four", "five", "six"};
    for (int i = 0; i < 7; i++)
        if (w == words[i])
            return i;
    return -1;
}

int ordinal(const std::string& w)
{
    static const char* const words[] = {"first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth",
                                        "ninth", "tenth", "eleventh", "twelfth", "thirteenth", "fourteenth",
                                        "fifteenth", "sixteenth"};
    for (int i = 0; i < 16; i++)
        if (w == words[i])
            return i + 1;
    return -1;
}

// What a line's words state.
struct Stated {
    int goals = -1;                 // the scorer's goal of the game
    int saves = -1;                 // the keeper's save today
    std::array<int, 2> score{-1, -1};   // a score, higher first
    bool shootout = false;          // ... of the shoot-out
    bool level = false;             // "level", "all square"
    bool hattrick = false;
};

// The word of letters just before the first "<word> 'phrase'" of 'text'
// (empty when there is none).
std::string wordbefore(const std::string& text, const std::string& phrase)
{
    for (size_t at = text.find(" " + phrase); at != std::string::npos; at = text.find(" " + phrase, at + 1)) {
        size_t from = at;
        while (from > 0 && text[from - 1] >= 'a' && text[from - 1] <= 'z')
            from--;
        if (from < at)
            return text.substr(from, at - from);
    }
    return "";
}

// The first score in words of 'text' ("two one", "three all"): two whole
// words one space apart.
bool wordscore(const std::string& text, std::array<int, 2>* out)
{
    const auto wordchar = [&](size_t i) { return i < text.size() && (std::isalnum((unsigned char)text[i]) || text[i] == '_'); };
    for (size_t i = 0; i < text.size(); i++) {
        if (!wordchar(i) || (i > 0 && wordchar(i - 1)))
            continue;
        size_t end = i;
        while (wordchar(end))
            end++;
        size_t next = end + 1, nextend = next;
        while (wordchar(nextend))
            nextend++;
        if (end >= text.size() || text[end] != ' ' || nextend == next)
            continue;
        const int h = numberword(text.substr(i, end - i));
        const std::string second = text.substr(next, nextend - next);
        if (h >= 0 && (second == "all" || numberword(second) >= 0)) {
            *out = {h, second == "all" ? h : numberword(second)};
            return true;
        }
    }
    return false;
}

Stated stated(std::string text)
{
    for (char& c : text)
        c = char(std::tolower((unsigned char)c));
    Stated s;
    s.goals = ordinal(wordbefore(text, "goal of the game"));
    s.saves = ordinal(wordbefore(text, "save today"));
    if (wordscore(text, &s.score))
        s.shootout = text.find("shoot out") != std::string::npos;
    s.level = text.find("level") != std::string::npos || text.find("all square") != std::string::npos;
    s.hattrick = text.find("hat-trick") != std::string::npos;
    return s;
}

std::array<int, 2> sorted(std::array<int, 2> s) { return s[0] >= s[1] ? s : std::array<int, 2>{s[1], s[0]}; }

// One seed's match: its log checked line by line; the failures as text.
struct Checked {
    int countLines = 0, goals = 0, calls = 0;
    std::vector<std::string> faults;
};

Checked check(const std::vector<LogLine>& log, const std::vector<SpeechRow>& table)
{
    Checked c;
    std::array<int, 2> score{0, 0}, shootout{0, 0};
    int scorerGoals = -1, keeperSaves = -1;
    auto fault = [&c](uint32_t t, const std::string& what) { c.faults.push_back("t=" + std::to_string(t) + " " + what); };
    for (size_t i = 0; i < log.size(); i++) {
        const LogLine& l = log[i];
        if (starts(l.text, "goal ")) {
            score = pairfield(l.text, "score");
            shootout = pairfield(l.text, "shootout");
            scorerGoals = int(field(l.text, "goals"));
            const long period = field(l.text, "period"), pid = field(l.text, "pid");
            // A call that names the scorer, at once: in normal time and in
            // the shoot-out until it is decided.  (A goal in extra time
            // only sets the emphasis.)
            if (period == 2 || period == 3 || field(l.text, "decided") == 1)
                continue;
            c.goals++;
            bool called = false;
            for (size_t j = i + 1; j < log.size() && log[j].t == l.t && !called; j++) {
                const std::string& n = log[j].text;
                if (starts(n, "slot10 ") && field(n, "pid") == pid && field(n, "mode") == 2 && field(n, "took") == 1)
                    called = j + 1 < log.size() && starts(log[j + 1].text, "speech ev=");
                const long ev = field(n, "ev");
                if (starts(n, "speech ev=") && ev >= 0 && size_t(ev) < table.size() && table[ev].kind == 2)
                    for (size_t k = j + 1; k < log.size() && log[k].t == l.t; k++)
                        called |= starts(log[k].text, "slot13 ") && field(log[k].text, "ev") == ev &&
                                  field(log[k].text, "pid") == pid;
            }
            c.calls += called;
            if (!called)
                fault(l.t, "no call naming the scorer: " + l.text);
            continue;
        }
        if (starts(l.text, "keeper ")) {
            keeperSaves = int(field(l.text, "saves"));
            continue;
        }
        if (starts(l.text, "period end ")) {
            for (size_t at = l.text.find("score "); at != std::string::npos; at = l.text.find("score ", at + 1))
                if (numberpair(l.text, at + 6, &score))
                    break;
            continue;
        }
        if (!starts(l.text, "speech ev="))
            continue;
        const long ev = field(l.text, "ev"), var = field(l.text, "var");
        if (ev < 0 || size_t(ev) >= table.size() || var < 0 || size_t(var) >= table[ev].texts.size()) {
            fault(l.t, "a line outside the table: " + l.text);
            continue;
        }
        const std::string& text = table[ev].texts[var];
        const Stated s = stated(text);
        const std::string what = "\"" + text + "\" (" + l.text + ")";
        if (s.goals > 0) {
            c.countLines++;
            if (s.goals == 6 ? scorerGoals < 6 : s.goals != scorerGoals)
                fault(l.t, what + " but the scorer has " + std::to_string(scorerGoals));
        }
        if (s.hattrick) {
            c.countLines++;
            if (scorerGoals != 3)
                fault(l.t, what + " but the scorer has " + std::to_string(scorerGoals));
        }
        if (s.saves > 0) {
            c.countLines++;
            if (s.saves == 16 ? keeperSaves < 16 : s.saves != keeperSaves)
                fault(l.t, what + " but the keeper's team has " + std::to_string(keeperSaves) + " saves");
        }
        if (s.score[0] >= 0) {
            c.countLines++;
            const std::array<int, 2> now = sorted(s.shootout ? shootout : score);
            if (s.score != now)
                fault(l.t, what + " but it stands " + std::to_string(now[0]) + "-" + std::to_string(now[1]));
        }
        if (s.level) {
            c.countLines++;
            if (score[0] != score[1])
                fault(l.t, what + " but it stands " + std::to_string(score[0]) + "-" + std::to_string(score[1]));
        }
    }
    return c;
}

} // namespace

TEST(CommentaryCounts, EveryCountSaidAgreesWithTheMatchAndEveryGoalIsCalled)
{
#if !KESTO_MATCH_ENGINE
    GTEST_SKIP() << "this build's Kesto cannot link the match engine";
#endif
    const std::vector<SpeechRow> table = speechtable();
    ASSERT_EQ(table.size(), 1097u);
    ASSERT_FALSE(testutil::sampledata().empty());
    testutil::TempDir dir;
    ASSERT_EQ(matchseeds::play(dir.path, kSeeds, false, "", kFrameMs), 0);
    int countLines = 0, goals = 0;
    for (int seed : kSeeds) {
        const std::string own = matchseeds::folder(dir.path, seed);
        const std::string out = testutil::readfile(own + "/out");
        ASSERT_EQ(std::atoi(testutil::readfile(own + "/status").c_str()), 0) << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
        const Checked c = check(aevlog::read(out), table);
        std::printf("seed %d: %d lines that state a count, %d goals in normal time, %d called\n", seed,
                    c.countLines, c.goals, c.calls);
        for (const std::string& f : c.faults)
            ADD_FAILURE() << "seed " << seed << ": " << f;
        countLines += c.countLines;
        goals += c.goals;
    }
    // The half-time and full-time scores at the least.
    EXPECT_GE(countLines, 2 * int(std::size(kSeeds)));
    std::printf("%d goals to call over %zu seeds\n", goals, std::size(kSeeds));
    EXPECT_GT(goals, 0);
}

// The reading of the table's words the check above relies on.
TEST(CommentaryCounts, TheWordsOfALineStateItsCounts)
{
    EXPECT_EQ(stated("That's his second goal of the game.").goals, 2);
    EXPECT_EQ(stated("That's the keeper's twelfth save today.").saves, 12);
    EXPECT_EQ(stated("They've pulled one back, it's three two.").score, (std::array<int, 2>{3, 2}));
    EXPECT_EQ(stated("One all at the break.").score, (std::array<int, 2>{1, 1}));
    Stated s = stated("In the shoot out, it's four all.");
    EXPECT_TRUE(s.shootout);
    EXPECT_EQ(s.score, (std::array<int, 2>{4, 4}));
    EXPECT_TRUE(stated("It finishes level.").level);
    EXPECT_TRUE(stated("completes his hat-trick! Goal!").hattrick);
    const Stated none = stated("What a stop that is!");
    EXPECT_EQ(none.goals + none.saves + none.score[0], -3);
}
