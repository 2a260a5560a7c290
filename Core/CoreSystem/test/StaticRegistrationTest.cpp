// Signal types register themselves during static initialisation in the object file that defines them.
// Nothing in this test program refers to the classes below, so they are in the registry only when every
// framework library is linked whole: a plain static link would drop their object files silently.
#include <gtest/gtest.h>

#include <string>

#include "SignalRegistry.h"

TEST(StaticRegistrationTest, TypesDefinedInAnotherLibraryAreRegisteredAtRunTime)
{
    const std::string listing = SignalRegistry::instance().list(0);
    for (const char* name : {"TelnetDummySig", "TimeServerDebugSig"})
        EXPECT_NE(std::string::npos, listing.find(std::string(" - ") + name + "\n")) << name;
}
