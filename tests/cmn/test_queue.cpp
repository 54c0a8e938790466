/*
 * Checks a linked queue whose elements carry their own link, so queueing needs no separate nodes
 * and the caller keeps the storage. A key function orders qinsert, while qpush and qbottom ignore
 * keys and work at the ends; find calls leave an element queued and fetch calls unlink it. Most
 * tests share one fixture queue and eight items, and read the order back by walking from the head.
 * The rest cover iteration, lock sharing between queues, use before initialisation and four
 * threads at once.
 */
#include "cmn/queue.h"

#include "platform/msgbox.h"
#include "testutil.h"
#include "win/abort.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// The link has to stay the first member: the tests cast a QLINK pointer straight to an Item.
struct Item {
    QLINK link;
    uint32_t key;
    int id;
};

// The sum is unsigned 32-bit, so it wraps instead of overflowing.
uint32_t itemkey(void* e, intptr_t user)
{
    return static_cast<Item*>(e)->key + (uint32_t)user;
}

struct QueueTest : ::testing::Test {
    testutil::ScopedEnv video{"KESTO_VIDEO", "null"};
    QUEUE q;
    Item items[8];
    void SetUp() override
    {
        // This style runs the death test's child by starting the test program afresh instead of
        // going on from a bare fork, which matters in a program that starts threads.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        qinit(&q, itemkey, 0);
        for (int i = 0; i < 8; i++)
            items[i] = Item{{nullptr}, 0, i};
    }
    void TearDown() override
    {
        // A freed queue has a null lock, so a test that already freed q is not freed a second time
        // here.
        if (q.lock)
            qfree(&q);
    }
    // Ids from head to tail.
    std::vector<int> ids()
    {
        std::vector<int> v;
        for (QLINK* e = q.head; e; e = e->next)
            v.push_back(reinterpret_cast<Item*>(e)->id);
        return v;
    }
    // Item i gets keys[i], so the ids read back later are positions in the key list. There is room
    // for eight keys.
    void insertkeys(std::vector<uint32_t> keys)
    {
        for (size_t i = 0; i < keys.size(); i++) {
            items[i].key = keys[i];
            qinsert(&q, &items[i]);
        }
    }
};

TEST_F(QueueTest, InsertKeepsAscendingKeysWithNewEqualKeysFirst)
{
    // For keys 5, 3, 5, 4: item 1 goes before item 0, item 2 lands ahead of its equal item 0, and
    // item 3 fits between 3 and 5, giving 1, 3, 2, 0.
    struct Case {
        std::vector<uint32_t> keys;
        std::vector<int> order;
    } cases[] = {
        {{5, 3, 5, 4}, {1, 3, 2, 0}},
        {{1, 1, 1}, {2, 1, 0}},
        {{1, 2, 3}, {0, 1, 2}},
        {{3, 2, 1}, {2, 1, 0}},
        {{0xFFFFFFFF, 0, 0x80000000}, {1, 2, 0}},   // unsigned keys
    };
    for (const Case& c : cases) {
        // Starts each case with an empty queue, since the same items are linked again.
        qfree(&q);
        qinit(&q, itemkey, 0);
        insertkeys(c.keys);
        EXPECT_EQ(ids(), c.order);
        EXPECT_EQ(qlength(&q), (int)c.keys.size());
        // The walk in ids() follows next pointers from the head and would not notice a stale tail.
        EXPECT_EQ(q.tail, &items[c.order.back()].link);
    }
    // Reads the last case's queue: the low priority is the head's key and the high one the tail's.
    EXPECT_EQ(qlowpriority(&q), 0u);
    EXPECT_EQ(qhighpriority(&q), 0xFFFFFFFFu);
}

TEST_F(QueueTest, UserValueReachesTheKeyFunction)
{
    // SetUp gave the queue a user value of 0, so it is set up again with 100; key 7 then counts as
    // 107 in lookups too.
    qfree(&q);
    qinit(&q, itemkey, 100);
    insertkeys({7});
    EXPECT_EQ(qlowpriority(&q), 107u);
    EXPECT_EQ(qfindpriority(&q, 107), &items[0]);
}

TEST_F(QueueTest, DefaultKeyKeepsAddressOrder)
{
    qfree(&q);
    qinit(&q, nullptr, 0);
    for (int i : {4, 1, 6, 0, 3})
        qinsert(&q, &items[i]);
    // The items sit in one array, so address order is index order whatever the order of insertion.
    EXPECT_EQ(ids(), (std::vector<int>{0, 1, 3, 4, 6}));
}

// Heap records lie above 4 GiB on this platform: the keys handed out are
// the ones the priority lookups find.
TEST_F(QueueTest, DefaultKeysAboveFourGiBAreFoundByTheKeysHandedOut)
{
    qfree(&q);
    qinit(&q, nullptr, 0);
    std::vector<std::unique_ptr<Item>> heap;
    for (int i = 0; i < 4; i++) {
        heap.push_back(std::make_unique<Item>(Item{{nullptr}, 0, i}));
        qinsert(&q, heap.back().get());
    }
    // Without this the 32-bit key would equal the whole address and the test would prove nothing
    // about cut keys.
    ASSERT_GT((uintptr_t)q.head, 0xFFFFFFFFull);
    void* head = q.head;
    void* tail = q.tail;
    EXPECT_EQ(qlowpriority(&q), (uint32_t)(uintptr_t)head);
    EXPECT_EQ(qfindpriority(&q, qlowpriority(&q)), head);
    EXPECT_EQ(qfindpriority(&q, qhighpriority(&q)), tail);
    EXPECT_EQ(qposition(&q, tail), 3);
    EXPECT_EQ(qfetchpriority(&q, qhighpriority(&q)), tail);
    EXPECT_EQ(qfetchpriority(&q, qlowpriority(&q)), head);
    // The two fetches took out the tail and the head of the four.
    EXPECT_EQ(qlength(&q), 2);
}

// Two records either side of a 4 GiB line: the one just above it has the
// lower key, so it comes first.  The last two lines lie where the thread
// sanitizer lets a program map at a fixed address (elsewhere it maps the
// pages somewhere else); the first ones where the address sanitizer does.
TEST_F(QueueTest, DefaultKeysOrderByTheirLow32Bits)
{
    const size_t page = 4096;
    uint8_t* map = nullptr;
    for (uintptr_t line : {0x590000000000ull, 0x7a1000000000ull, 0x7e0000000000ull, 0x564000000000ull,
                           0x7ea000000000ull}) {
        void* p = mmap(reinterpret_cast<void*>(line - page), 2 * page, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        // Just the exact address will do, because the two pages must meet at the line. A kernel
        // that does not know the no-replace flag may treat the address as a hint and map
        // elsewhere.
        if (p == reinterpret_cast<void*>(line - page)) {
            map = static_cast<uint8_t*>(p);
            break;
        }
        if (p != MAP_FAILED)
            munmap(p, 2 * page);
    }
    if (!map)
        GTEST_SKIP() << "no free pages across any of the 4 GiB lines tried";
    // The last 64 bytes before the line have low bits 0xFFFFFFC0, which is 0xFFFFFFFF - 63, while
    // the record on the line has key 0.
    Item* below = reinterpret_cast<Item*>(map + page - 64);
    Item* above = reinterpret_cast<Item*>(map + page);
    *below = Item{{nullptr}, 0, 1};
    *above = Item{{nullptr}, 0, 2};
    qfree(&q);
    qinit(&q, nullptr, 0);
    qinsert(&q, below);
    qinsert(&q, above);
    EXPECT_EQ(ids(), (std::vector<int>{2, 1}));
    EXPECT_EQ(qlowpriority(&q), 0u);
    EXPECT_EQ(qhighpriority(&q), 0xFFFFFFFFu - 63);
    EXPECT_EQ(qfindpriority(&q, 0), above);
    EXPECT_EQ(qposition(&q, below), 1);
    // The queue still points into the pages, so it is freed before they are unmapped; TearDown
    // then finds no lock and leaves it alone.
    qfree(&q);
    munmap(map, 2 * page);
}

TEST_F(QueueTest, PushBottomAndPopFromBothEnds)
{
    qpush(&q, &items[0]);
    qpush(&q, &items[1]);
    qbottom(&q, &items[2]);
    // A null element is ignored at either end.
    qpush(&q, nullptr);
    qbottom(&q, nullptr);
    EXPECT_EQ(ids(), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(qpoplast(&q), &items[2]);
    EXPECT_EQ(q.tail, &items[0].link);
    EXPECT_EQ(qpop(&q), &items[1]);
    // A popped element leaves with its link cleared.
    EXPECT_EQ(items[1].link.next, nullptr);
    EXPECT_EQ(qpop(&q), &items[0]);
    EXPECT_EQ(q.head, nullptr);
    EXPECT_EQ(q.tail, nullptr);
    // Popping an empty queue still marks it changed.
    q.flags &= ~Q_CHANGED;
    EXPECT_EQ(qpop(&q), nullptr);
    EXPECT_TRUE(q.flags & Q_CHANGED);
    q.flags &= ~Q_CHANGED;
    EXPECT_EQ(qpoplast(&q), nullptr);
    EXPECT_TRUE(q.flags & Q_CHANGED);
    // An empty queue answers with the greatest key, so this value alone does not tell empty from a
    // real key of 0xFFFFFFFF.
    EXPECT_EQ(qlowpriority(&q), 0xFFFFFFFFu);
    EXPECT_EQ(qhighpriority(&q), 0xFFFFFFFFu);
}

TEST_F(QueueTest, RemoveAndPositions)
{
    insertkeys({10, 20, 30, 40});
    EXPECT_EQ(qposition(&q, &items[2]), 2);
    EXPECT_EQ(qposition(&q, &items[0]), 0);
    // Not queued, with greater keys after where it would be: -1.
    items[5].key = 15;
    // Key 15 would stand between 10 and 20.
    EXPECT_EQ(qposition(&q, &items[5]), -1);
    EXPECT_EQ(qremove(&q, &items[5]), 0);
    EXPECT_EQ(qremove(&q, nullptr), 0);
    EXPECT_EQ(qremove(&q, &items[3]), 1);     // the tail
    EXPECT_EQ(q.tail, &items[2].link);
    EXPECT_EQ(qremove(&q, &items[3]), 0);
    EXPECT_EQ(qremove(&q, &items[0]), 1);     // the head
    EXPECT_EQ(ids(), (std::vector<int>{1, 2}));
    EXPECT_EQ(qlength(&q), 2);
}

// A list filled at its ends (the packet connections' active list) is in
// no key order: every element is still found where it stands.
TEST_F(QueueTest, PositionsInAListFilledAtItsEnds)
{
    qfree(&q);
    qinit(&q, nullptr, 0);  // keyed by address
    qbottom(&q, &items[3]);
    qbottom(&q, &items[1]);
    qpush(&q, &items[6]);
    EXPECT_EQ(qposition(&q, &items[6]), 0);
    // Item 6 has a higher address than item 3 but stands before it, so a search that gave up at
    // the first greater key would miss item 3.
    EXPECT_EQ(qposition(&q, &items[3]), 1);
    EXPECT_EQ(qposition(&q, &items[1]), 2);
    EXPECT_EQ(qposition(&q, &items[2]), -1);
}

// Test callback for the find and fetch calls: nonzero means a match, and arg points to the wanted
// id.
int idis(void* e, void* arg)
{
    return static_cast<Item*>(e)->id == *static_cast<int*>(arg);
}

TEST_F(QueueTest, FindAndFetchByTestIndexKeyAndNeighbour)
{
    insertkeys({10, 20, 20, 30, 40});       // order: 0, 2, 1, 3, 4
    int three = 3, nine = 9;
    EXPECT_EQ(qfind(&q, idis, &three), &items[3]);
    EXPECT_EQ(qfind(&q, idis, &nine), nullptr);
    // With no test function the first element matches.
    EXPECT_EQ(qfind(&q, nullptr, nullptr), &items[0]);
    EXPECT_EQ(qfindindex(&q, 1), &items[2]);
    EXPECT_EQ(qfindindex(&q, 5), nullptr);
    EXPECT_EQ(qfindindex(&q, -1), nullptr);
    // Of two equal keys, the one nearer the head is found.
    EXPECT_EQ(qfindpriority(&q, 20), &items[2]);
    EXPECT_EQ(qfindpriority(&q, 25), nullptr);
    EXPECT_EQ(qfindpriority(&q, 99), nullptr);
    EXPECT_EQ(qlength(&q), 5);

    // The count is how many successors to pass over: from item 0 it passes item 2 and unlinks item
    // 1. The next call, with 0, takes item 2.
    EXPECT_EQ(qfetchnext(&q, &items[0], 1), &items[1]);    // skips one
    EXPECT_EQ(qfetchnext(&q, &items[0], 0), &items[2]);    // the successor
    EXPECT_EQ(qfetchnext(&q, &items[4], 0), nullptr);
    EXPECT_EQ(ids(), (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(qfetch(&q, idis, &three), &items[3]);
    EXPECT_EQ(qfetchpriority(&q, 40), &items[4]);
    EXPECT_EQ(qfetchpriority(&q, 40), nullptr);
    EXPECT_EQ(qfetchindex(&q, 0), &items[0]);
    EXPECT_EQ(qfetchindex(&q, 0), nullptr);
    EXPECT_EQ(qlength(&q), 0);
    EXPECT_EQ(q.tail, nullptr);
}

// Carries the script for one iteration and records the visited ids; the queue and items are there
// so that the callback can alter the list under the iterator.
struct Walk {
    int stopat;     // id on which the callback answers 0 (-1 never)
    int removeat;   // id whose callback unlinks the next element (-1 never)
    QUEUE* q;
    Item* items;
    std::vector<int> seen;
};

int walkstep(void* e, void* arg)
{
    Walk* w = static_cast<Walk*>(arg);
    int id = static_cast<Item*>(e)->id;
    w->seen.push_back(id);
    // Needs item id + 1 to exist and be queued, as the removal is what marks the queue changed.
    if (id == w->removeat)
        qremove(w->q, &w->items[id + 1]);
    return id != w->stopat;
}

TEST_F(QueueTest, IterateStopsOnZeroOrOnAnyChange)
{
    insertkeys({1, 2, 3});
    // The result is -1 after a full walk, otherwise the count of elements visited: stopping on id
    // 1 gives 2. The removing case comes last because it leaves item 1 out of the queue.
    struct Case {
        int stopat, removeat, result;
        std::vector<int> seen;
    } cases[] = {
        {-1, -1, -1, {0, 1, 2}},
        {1, -1, 2, {0, 1}},
        {-1, 0, 1, {0}},        // the callback changed the queue
    };
    for (const Case& c : cases) {
        Walk w{c.stopat, c.removeat, &q, items, {}};
        EXPECT_EQ(qiterate(&q, walkstep, &w), c.result);
        EXPECT_EQ(w.seen, c.seen);
    }
    // The changed bit it found set is put back.
    qbottom(&q, &items[5]);
    Walk w{-1, -1, &q, items, {}};
    // A changed bit set before the walk is not mistaken for a change made during it, so the walk
    // still runs to its end.
    EXPECT_EQ(qiterate(&q, walkstep, &w), -1);
    EXPECT_TRUE(q.flags & Q_CHANGED);
    w.seen.clear();
    EXPECT_EQ(qsafeiterate(&q, walkstep, &w), -1);
    EXPECT_EQ(w.seen, (std::vector<int>{0, 2, 5}));
}

TEST_F(QueueTest, PeerSharesTheLockWithoutOwningIt)
{
    QUEUE peer;
    qinitpeer(&peer, nullptr, 0, &q);
    EXPECT_EQ(peer.lock, q.lock);
    EXPECT_EQ(peer.flags, 0u);
    // Freeing the peer clears its own pointer and must leave the shared lock alive for q.
    qfree(&peer);
    EXPECT_EQ(peer.lock, nullptr);
    // The owner's lock still works.
    qlock(&q);
    // The push runs while this thread already holds the lock and must not block on it.
    qpush(&q, &items[0]);
    qunlock(&q);
    EXPECT_EQ(qlength(&q), 1);
}

TEST_F(QueueTest, UninitialisedQueueStopsTheProgram)
{
    QUEUE blank = {};
    EXPECT_EXIT(qpush(&blank, &items[0]), testing::ExitedWithCode(3), "qpush - UNINITIALIZED QUEUE [0-9a-f]{8,} USED.\n");
    EXPECT_EXIT(qinitpeer(&q, nullptr, 0, &blank), testing::ExitedWithCode(3), "qinitpeer - UNINITIALIZED QUEUE");
    // With the stop cancelled, the call fails quietly.
    aborthook = [](const char*) { return 0; };
    EXPECT_EQ(qpop(&blank), nullptr);
    EXPECT_EQ(qremove(&blank, &items[0]), 0);
    EXPECT_EQ(qposition(&blank, &items[0]), -1);
    aborthook = nullptr;
}

TEST_F(QueueTest, ThreadsPushAndPopWithoutLosingElements)
{
    const int perthread = 2000;
    static std::vector<Item> pool(4 * perthread);
    struct Ctx {
        QUEUE* q;
        Item* base;
        // Set as the thread's last step; the main thread waits for all four before it reads the
        // queue.
        std::atomic<int> done{0};
    };
    std::vector<Ctx> ctx(4);
    std::vector<THREAD> recs(4);
    for (int t = 0; t < 4; t++) {
        ctx[t].q = &q;
        ctx[t].base = &pool[t * perthread];
        ASSERT_EQ(createparamthread(
                      [](void* a) {
                          Ctx* c = static_cast<Ctx*>(a);
                          for (int i = 0; i < perthread; i++) {
                              c->base[i].key = (uint32_t)i;
                              qinsert(c->q, &c->base[i]);
                              // Popping after every second insert removes 1000 elements per
                              // thread. Inserts always outnumber pops, so no pop finds the queue
                              // empty, though it may take another thread's element.
                              if (i % 2)
                                  qpop(c->q);
                          }
                          c->done = 1;
                      },
                      &ctx[t], 0, 0, &recs[t]),
                  1);
    }
    for (Ctx& c : ctx)
        while (!c.done)
            threadsleep(1);
    // 8000 inserted less 4000 popped leaves 4000.
    EXPECT_EQ(qlength(&q), 4 * perthread / 2);
    uint32_t last = 0;
    int n = 0;
    // Counting the links as well as asking for the length shows that the chain itself is whole and
    // still in key order.
    for (QLINK* e = q.head; e; e = e->next, n++) {
        EXPECT_GE(reinterpret_cast<Item*>(e)->key, last);
        last = reinterpret_cast<Item*>(e)->key;
    }
    EXPECT_EQ(n, 4 * perthread / 2);
}

} // namespace
