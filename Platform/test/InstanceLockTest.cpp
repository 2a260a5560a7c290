#include "InstanceLock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

TEST(InstanceLockTest, NameOfMangledProgramPath)
{
    const struct
    {
        std::string path;
        std::string name;
    } cases[] = {
        {"/usr/bin/PelkoHost", "susrsbinsPelkoHost"},
        {"relative/prog", "Relativesprog"},
        {"a", "A"},
        {"", ""},
        {"//x/", "ssxs"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, InstanceLock::NameOf(c.path)) << c.path;
}

// A second lock of the same name is refused while the first is held and free again once it is gone;
// flock locks belong to the open file, so two objects of one process see each other as two instances.
TEST(InstanceLockTest, SecondLockOfSameNameExistsUntilFirstGoes)
{
    const std::string name = "InstanceLockTest_" + std::to_string(getpid()) + ".lock";
    {
        InstanceLock first;
        ASSERT_EQ(InstanceLock::ACQUIRED, first.Acquire(name)) << first.Error();
        InstanceLock second;
        EXPECT_EQ(InstanceLock::ALREADY_EXISTS, second.Acquire(name));
    }
    InstanceLock third;
    EXPECT_EQ(InstanceLock::ACQUIRED, third.Acquire(name));
    std::filesystem::remove(third.Path());
}

TEST(InstanceLockTest, UnopenableLockFileFailsWithReason)
{
    InstanceLock lock;
    EXPECT_EQ(InstanceLock::FAILED, lock.Acquire("no/such/folder/lock"));
    EXPECT_FALSE(lock.Error().empty());
}
