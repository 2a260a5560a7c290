#include "OwnProcessKill.h"

#include <gtest/gtest.h>

#include <csignal>

TEST(OwnProcessKillDeathTest, EndsByKillSignal)
{
    EXPECT_EXIT(OwnProcessKill::Kill(), testing::KilledBySignal(SIGKILL), "");
}
