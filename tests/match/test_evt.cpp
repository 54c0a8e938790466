// The match event bus.
#include <gtest/gtest.h>

#include <vector>

#include "match/evt.h"
#include "match/match.h"

namespace {

// Drives the event bus through plain function pointers and checks what it calls, in which order
// and for how long. Callbacks carry no context, so what they record sits in globals: listeners
// append to one call log, while pollers take answers from a script and note the elapsed time they
// were given. A test registers callbacks, fires an id, polls it, then compares these records with
// the bus's own tables. The fixture clears clock, bus and records first, so no test depends on
// another.
std::vector<int> calls;

template <int N>
void listener(int id)
{
    // One number tells who ran and for which id: listener<2> on id 7 logs 207.
    calls.push_back(N * 100 + id);
}

// Pollers answering from a script, one answer per call.
struct Script {
    std::vector<int32_t> answers;
    std::vector<int32_t> elapsed;
    size_t next = 0;
    int32_t ask(int32_t e)
    {
        elapsed.push_back(e);
        // A script that has run out answers 0, so an empty Script is a poller that is done at its
        // first call. The call is still counted in elapsed.
        return next < answers.size() ? answers[next++] : 0;
    }
};
Script scripts[2];
int32_t pollerA(int, int32_t e) { return scripts[0].ask(e); }
int32_t pollerB(int, int32_t e) { return scripts[1].ask(e); }

void nested(int id)
{
    calls.push_back(id);
    // Only id 3 fires on, so the nested call for id 4 logs itself and ends the recursion.
    if (id == 3)
        evt_fire(4);
}

class EvtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fire tick is taken from eventTicks, so a clock left running by another test would
        // shift it.
        matchclock = MatchClock{};
        evt_reset();
        calls.clear();
        scripts[0] = Script{};
        scripts[1] = Script{};
    }
};

TEST_F(EvtTest, FiveListenersPerIdInRegistrationOrder)
{
    EXPECT_EQ(evt_addlistener(7, listener<1>), 1);
    EXPECT_EQ(evt_addlistener(7, listener<2>), 1);
    EXPECT_EQ(evt_addlistener(7, listener<3>), 1);
    EXPECT_EQ(evt_addlistener(7, listener<4>), 1);
    EXPECT_EQ(evt_addlistener(7, listener<5>), 1);
    EXPECT_EQ(evt_addlistener(7, listener<6>), 0);   // the sixth
    EXPECT_EQ(evt_haslistener(7, listener<6>), 0);
    evt_fire(7);
    EXPECT_EQ(calls, (std::vector<int>{107, 207, 307, 407, 507}));

    // Removing the first moves the other four down; the freed slot takes
    // the next registration at the end.
    EXPECT_EQ(evt_removelistener(7, listener<1>), 1);
    EXPECT_EQ(evtlisteners[7][0], &listener<2>);
    EXPECT_EQ(evtlisteners[7][4], nullptr);
    EXPECT_EQ(evt_removelistener(7, listener<1>), 0);
    EXPECT_EQ(evt_addlistener(7, listener<6>), 1);
    calls.clear();
    evt_fire(7);
    EXPECT_EQ(calls, (std::vector<int>{207, 307, 407, 507, 607}));
}

TEST_F(EvtTest, BadIdsAndNullCallbacksDoNothing)
{
    EXPECT_EQ(evt_addlistener(3, nullptr), 0);
    EXPECT_EQ(evt_addpoller(3, nullptr), 0);
    EXPECT_EQ(evt_removelistener(3, nullptr), 0);
    EXPECT_EQ(evt_haslistener(3, nullptr), 0);
    for (int id : {-1, 49, 1000}) {
        EXPECT_EQ(evt_addlistener(id, listener<1>), 0) << id;
        EXPECT_EQ(evt_addpoller(id, pollerA), 0) << id;
        EXPECT_EQ(evt_removelistener(id, listener<1>), 0) << id;
        EXPECT_EQ(evt_haslistener(id, listener<1>), 0) << id;
        evt_fire(id);
        EXPECT_EQ(evt_poll(id), 0) << id;
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(EvtTest, APollerKeepsTheIdActiveUntilItAnswersZero)
{
    scripts[0].answers = {1, 1, 0};
    ASSERT_EQ(evt_addpoller(20, pollerA), 1);
    evt_fire(20);
    EXPECT_EQ(evt_poll(20), 1);
    EXPECT_EQ(evt_poll(20), 1);
    EXPECT_EQ(evt_poll(20), 0);
    EXPECT_EQ(events[20].active, 0);
    // Every slot's mark is back at 1 once the id is quiet, the empty slots included, so the next
    // fire asks all pollers again.
    for (int s = 0; s < EVT_SLOTS; s++)
        EXPECT_EQ(events[20].pollerBusy[s], 1) << s;
    EXPECT_EQ(evt_poll(20), 0);   // inactive: the poller is not asked again
    EXPECT_EQ(scripts[0].elapsed.size(), 3u);
}

TEST_F(EvtTest, APollerThatIsDoneIsNotAskedAgain)
{
    scripts[0].answers = {0};
    scripts[1].answers = {1, 1, 0};
    evt_addpoller(2, pollerA);
    evt_addpoller(2, pollerB);
    evt_fire(2);
    EXPECT_EQ(evt_poll(2), 1);
    EXPECT_EQ(evt_poll(2), 1);
    EXPECT_EQ(evt_poll(2), 0);
    EXPECT_EQ(scripts[0].elapsed.size(), 1u);
    EXPECT_EQ(scripts[1].elapsed.size(), 3u);

    // Firing again while active restarts the count but keeps a finished
    // poller out.
    scripts[0] = Script{};
    // A whole new Script is needed: setting only the answers would leave next at 3, past the end
    // of the new list.
    scripts[1] = Script{};
    scripts[1].answers = {1, 0};
    evt_fire(2);
    EXPECT_EQ(evt_poll(2), 1);   // both asked: A answers 0, B 1
    // B is still busy here, so the id is active and A's finished mark survives this fire.
    evt_fire(2);
    EXPECT_EQ(evt_poll(2), 0);
    EXPECT_EQ(scripts[0].elapsed.size(), 1u);
    EXPECT_EQ(scripts[1].elapsed.size(), 2u);
}

TEST_F(EvtTest, AnIdWithoutPollersIsQuietAtItsFirstPoll)
{
    evt_fire(31);
    EXPECT_EQ(events[31].active, 1);
    EXPECT_EQ(evt_poll(31), 0);
    EXPECT_EQ(events[31].active, 0);
}

TEST_F(EvtTest, PollersSeeTheEventTimeSinceTheFire)
{
    // Elapsed is eventTicks less the tick of the fire: 15 - 10 = 5, 40 - 10 = 30, 41 - 10 = 31.
    // Polling leaves fireTick at 10.
    scripts[0].answers = {1, 1, 0};
    evt_addpoller(36, pollerA);
    matchclock.eventTicks = 10;
    evt_fire(36);
    matchclock.eventTicks = 15;
    evt_poll(36);
    matchclock.eventTicks = 40;   // the event time runs while the match waits
    evt_poll(36);
    matchclock.eventTicks = 41;
    evt_poll(36);
    EXPECT_EQ(scripts[0].elapsed, (std::vector<int32_t>{5, 30, 31}));
    EXPECT_EQ(events[36].fireTick, 10);
}

TEST_F(EvtTest, ListenersMayFireFurtherEvents)
{
    evt_addlistener(3, nested);
    evt_addlistener(3, listener<9>);
    evt_addlistener(4, nested);
    // A nested fire runs at once and is not queued: 4 is logged before id 3 reaches its second
    // listener, which logs 903.
    evt_fire(3);
    EXPECT_EQ(calls, (std::vector<int>{3, 4, 903}));
    EXPECT_EQ(evt_firehook, &evt_fire);
    EXPECT_EQ(evt_pollhook, &evt_poll);
}

TEST_F(EvtTest, ResetEmptiesEverySlot)
{
    matchclock.eventTicks = 123;
    evt_addlistener(1, listener<1>);
    evt_addpoller(1, pollerA);
    evt_fire(1);
    evt_reset();
    EXPECT_EQ(evt_haslistener(1, listener<1>), 0);
    EXPECT_EQ(events[1].pollers[0], nullptr);
    EXPECT_EQ(events[1].active, 0);
    EXPECT_EQ(events[1].fireTick, 123);
}

}  // namespace
