// Pages from the system: reserved address space committed piece by piece.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/pages.h"

namespace {

TEST(Pages, AReservationIsCommittedWhereItIsUsed)
{
    size_t size = 12 * 1024 * 1024 + 1;
    auto* base = static_cast<uint8_t*>(plat::pagereserve(&size));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(size % plat::pagesize(), 0u);
    EXPECT_GE(size, 12u * 1024 * 1024 + 1);
    // A range across a page boundary, then one at the far end.
    uint8_t* mid = base + plat::pagesize() - 10;
    ASSERT_TRUE(plat::pagecommit(mid, 100));
    memset(mid, 0xA5, 100);
    EXPECT_EQ(mid[99], 0xA5);
    uint8_t* top = base + size - 64;
    ASSERT_TRUE(plat::pagecommit(top, 64));
    top[63] = 7;
    // Committing again keeps what is there.
    ASSERT_TRUE(plat::pagecommit(mid, 20));
    EXPECT_EQ(mid[0], 0xA5);
    EXPECT_TRUE(plat::pagecommit(base, 0));
    plat::pagerelease(base);
}

TEST(Pages, UncommittedPagesCannotBeTouched)
{
    size_t size = 1 << 20;
    auto* base = static_cast<uint8_t*>(plat::pagereserve(&size));
    ASSERT_NE(base, nullptr);
    EXPECT_DEATH({ base[plat::pagesize() * 3] = 1; }, "");
    plat::pagerelease(base);
}

TEST(Pages, EmptyOrImpossibleReservationsAreRefused)
{
    size_t none = 0;
    EXPECT_EQ(plat::pagereserve(&none), nullptr);
    size_t huge = (size_t)-1;
    EXPECT_EQ(plat::pagereserve(&huge), nullptr);
}

} // namespace
