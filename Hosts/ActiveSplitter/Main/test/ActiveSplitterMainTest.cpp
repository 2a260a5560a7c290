/*
 * Checks that the main process panics with "unexpected cookie" when a timer it never set expires.
 */
#include "ActiveSplitterMain.h"

#include "SlaveCoreTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(ActiveSplitterMainTest, AnExpiryOfATimerTheMainDidNotSetIsABrokenInvariant)
{
    EXPECT_EQ(std::vector<std::string>{"unexpected cookie"},
              PanicsOfAnExpiryTheMainDidNotSet<ActiveSplitterMain>("ActiveSplitterMainTestCore"));
}
}  // namespace
