// Signal types register themselves during static initialisation in the object file that defines them.
// Nothing in this test program refers to the classes below, so they are in the registry only when every
// framework library is linked whole: a plain static link would drop their object files silently.
#include <gtest/gtest.h>

#include <string>

#include "ServiceSlot.h"
#include "SignalRegistry.h"
#include "StaticCoreMainMaker.h"
#include "StaticCorePlatform.h"

TEST(StaticRegistrationTest, TypesDefinedInAnotherLibraryAreRegisteredAtRunTime)
{
    const std::string listing = SignalRegistry::instance().list(0);
    for (const char* name : {"TelnetDummySig", "TimeServerDebugSig"})
        EXPECT_NE(std::string::npos, listing.find(std::string(" - ") + name + "\n")) << name;
}

// The static core main fills the slots of its services from its own registrar, without a call from
// anywhere; no test fixture is installed here to cover them.
TEST(StaticRegistrationTest, AProviderFillsItsServiceSlotsFromItsOwnRegistrar)
{
    EXPECT_NE(nullptr, ServiceSlot<StaticCoreMainMaker>::Get());
    EXPECT_NE(nullptr, ServiceSlot<StaticCorePlatform>::Get());
}
