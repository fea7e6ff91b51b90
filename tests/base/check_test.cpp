// QX_ASSERT stays active where NDEBUG turns assert off, and names the broken invariant.
#include <qx/check.h>

#include <gtest/gtest.h>

namespace {

int Checked(int value) {
    QX_ASSERT(value > 0);
    return value;
}

} // namespace

TEST(CheckTest, ABrokenInvariantStopsTheProgramWithItsCondition) {
    EXPECT_EQ(Checked(3), 3);
    EXPECT_DEATH(Checked(-1), "invariant does not hold: value > 0");
}
