#include "TraceRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// This program holds the whole framework, as the host program does: every scope a library defines has
// registered before main. Switching a scope on by name reaches only the scope registered last under that
// name, so a name that two scopes share leaves the other's lines dark.
TEST(TraceScopeNamesTest, EveryScopeNameOfTheFrameworkStandsForOneScope)
{
    EXPECT_EQ(std::vector<std::string>(), TraceRegistry::instance().getRepeatedNames());
}
