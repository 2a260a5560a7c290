/*
 * Gives one action object a series of replies and expects a text of its own for 0 and 5 and one
 * shared text for the other codes tried, -1 and large ones included.
 */
#include "InjectionValveAction.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
TEST(InjectionValveActionTest, ResultTexts)
{
    const std::vector<std::pair<int32_t, std::string>> results = {
        {0, "RA_DONE"},   {5, "RE_TIMEOUT"}, {1, "OhhOhh"},      {4, "OhhOhh"},
        {6, "OhhOhh"},    {502, "OhhOhh"},   {33001, "OhhOhh"}, {-1, "OhhOhh"},
    };
    InjectionValveAction action(InjectionValveAction::QUERY_POS, 0);
    for (const auto& [result, text] : results)
    {
        action.setReply(result);
        EXPECT_EQ(text, action.getResultText()) << result;
    }
}
}  // namespace
