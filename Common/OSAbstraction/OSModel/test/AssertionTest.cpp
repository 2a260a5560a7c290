#include "Assertion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Call
{
    std::string handler;
    std::string file;
    int line;
};
std::vector<Call> calls;
int answersBeforeSuccess = 0;

int countingHandler(const char* file, int line)
{
    calls.push_back({"counting", file, line});
    return answersBeforeSuccess-- > 0 ? 0 : 1;
}

int replacedHandler(const char* file, int line)
{
    calls.push_back({"replaced", file, line});
    return 1;
}

int replacingHandler(const char* file, int line)
{
    calls.push_back({"replacing", file, line});
    setAssertionHandler(replacedHandler);
    return 0;
}

class AssertionTest : public testing::Test
{
protected:
    void SetUp() override { calls.clear(); }
    void TearDown() override { setAssertionHandler(defaultAssertionHandler); }
};
} // namespace

TEST_F(AssertionTest, HandlerIsCalledUntilItAnswersNonZero)
{
    answersBeforeSuccess = 2;
    setAssertionHandler(countingHandler);
    assertFailed("file.cpp", 42);
    ASSERT_EQ(3u, calls.size());
    for (const Call& call : calls)
    {
        EXPECT_EQ("file.cpp", call.file);
        EXPECT_EQ(42, call.line);
    }
}

TEST_F(AssertionTest, HandlerIsReadAgainAfterAZeroAnswer)
{
    setAssertionHandler(replacingHandler);
    assertFailed("a.cpp", 1);
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ("replacing", calls[0].handler);
    EXPECT_EQ("replaced", calls[1].handler);
}

TEST_F(AssertionTest, DefaultHandlerIsTracked)
{
    EXPECT_TRUE(isDefaultAssertionHandler());
    setAssertionHandler(replacedHandler);
    EXPECT_FALSE(isDefaultAssertionHandler());
    setAssertionHandler(nullptr);
    EXPECT_TRUE(isDefaultAssertionHandler());
}

TEST_F(AssertionTest, DefaultHandlerLetsTheProgramGoOn)
{
    // Without a debugger the breakpoint stop does nothing.
    EXPECT_EQ(1, defaultAssertionHandler("x.cpp", 3));
    assertFailed("x.cpp", 4);
}

TEST_F(AssertionTest, MacroReportsOnlyAFailedCondition)
{
    answersBeforeSuccess = 0;
    setAssertionHandler(countingHandler);
    int evaluations = 0;
    ASSERT((++evaluations, true));
    EXPECT_TRUE(calls.empty());
    const int line = __LINE__ + 1;
    ASSERT((++evaluations, false));
    EXPECT_EQ(2, evaluations);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(__FILE__, calls[0].file);
    EXPECT_EQ(line, calls[0].line);
}
