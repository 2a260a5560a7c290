#include "ClientJobCount.h"

#include <gtest/gtest.h>

namespace
{
// Each client has its own few jobs; a job that ends makes room for its own client only, and a job that
// was never counted changes nothing.
TEST(ClientJobCountTest, EachClientKeepsAFewJobsAndAnEndedJobMakesRoomForItsClient)
{
    ClientJobCount count;
    EXPECT_TRUE(count.none());
    int jobs[ClientJobCount::JOBS_PER_CLIENT + 1] = {};
    for (uint32_t job = 0; job < ClientJobCount::JOBS_PER_CLIENT; ++job)
    {
        EXPECT_TRUE(count.mayStart(1)) << job;
        count.started(&jobs[job], 1);
    }
    EXPECT_FALSE(count.mayStart(1));
    EXPECT_TRUE(count.mayStart(2));
    count.started(&jobs[ClientJobCount::JOBS_PER_CLIENT], 2);

    int other = 0;
    EXPECT_FALSE(count.ended(&other));
    EXPECT_FALSE(count.mayStart(1));
    EXPECT_TRUE(count.ended(&jobs[0]));
    EXPECT_FALSE(count.ended(&jobs[0]));
    EXPECT_TRUE(count.mayStart(1));
    for (uint32_t job = 1; job <= ClientJobCount::JOBS_PER_CLIENT; ++job)
        EXPECT_TRUE(count.ended(&jobs[job])) << job;
    EXPECT_TRUE(count.none());
}
}  // namespace
