/*
 * Checks that panic() calls the installed handler again and again until it answers non-zero and
 * then returns to its caller, whereas the default handler ends the program. The handler is state
 * of the whole program, so the fixture puts the default back after each test.
 */
#include "Assertion.h"

#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> texts;
int zeroAnswers = 0;

int retryingHandler(const char*, int, const char* text)
{
    texts.push_back(text);
    // With zeroAnswers at 2 the calls answer 0, 0 and 1, so texts ends with three entries.
    return zeroAnswers-- > 0 ? 0 : 1;
}

class PanicTest : public testing::Test
{
protected:
    void SetUp() override { texts.clear(); }
    void TearDown() override { setPanicHandler(defaultPanicHandler); }
};
} // namespace

TEST_F(PanicTest, HandlerIsCalledUntilItAnswersNonZero)
{
    zeroAnswers = 2;
    setPanicHandler(retryingHandler);
    panic("file.cpp", 7, "Block not found");
    EXPECT_EQ(std::vector<std::string>(3, "Block not found"), texts);
}

TEST_F(PanicTest, ReturningHandlerLetsTheCallerGoOn)
{
    PanicRecorder recorder;
    // PANIC has to stay on the line right below, because the expected number is this line's plus
    // one.
    const int line = __LINE__ + 1;
    PANIC("Too many blocks");
    ASSERT_EQ(1u, recorder.Reports().size());
    EXPECT_EQ(__FILE__, recorder.Reports()[0].file);
    EXPECT_EQ(line, recorder.Reports()[0].line);
    EXPECT_EQ("Too many blocks", recorder.Reports()[0].text);
}

TEST_F(PanicTest, DefaultHandlerIsTracked)
{
    EXPECT_TRUE(isDefaultPanicHandler());
    setPanicHandler(retryingHandler);
    EXPECT_FALSE(isDefaultPanicHandler());
    setPanicHandler(nullptr);
    EXPECT_TRUE(isDefaultPanicHandler());
}

// The host keeps the low 8 bits of the exit status 0xDEADBEEB.
TEST_F(PanicTest, DefaultHandlerEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(panic("file.cpp", 1, "fatal"), testing::ExitedWithCode(PANIC_EXIT_STATUS & 0xFF), "");
    EXPECT_EXIT(defaultPanicHandler("file.cpp", 1, "fatal"), testing::ExitedWithCode(0xEB), "");
}
