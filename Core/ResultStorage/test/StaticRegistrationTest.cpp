// The signal types and trace scopes of the result storage register themselves before main, each in
// the object file that defines it; they are present only when the library is linked whole.
#include <gtest/gtest.h>

#include <string>

#include "SignalRegistry.h"
#include "TraceRegistry.h"

TEST(StaticRegistrationTest, SignalTypesAndTraceScopesAreRegisteredByName)
{
    const std::string listing = SignalRegistry::instance().list(0);
    for (const char* name : {"SigSimStorageProcessStop", "SendResultDataSignal"})
        EXPECT_NE(std::string::npos, listing.find(std::string(" - ") + name + "\n")) << name;
    for (const char* name :
         {"ReStoRingBufferStructuring", "ReStoRingBufferStructuringFinder", "ReStoRingBufferManager",
          "ReStoRingBufferAccess", "ReStoSimStorage", "ResultDataCollection", "ResultDataFatSegment",
          "ReStoSourceInfoManager", "ReStoOpenCuInfoManager", "ReStoOpenCuInformation", "ReStoSourceInformation",
          "ReStoBracketsOperator", "ReStoBracketsInformation", "ReStoSegmentOperator", "ReStoSegmentOperatorReuse",
          "ReStoSegmentOperatorSetReadPos", "ReStoSegmentInfo", "ReStoSegmentSourceInfo", "ReStoSegmentCuInfo",
          "ReStoSegmentCuOperator", "ResultDataTotab", "ResultCuTrace"})
        EXPECT_NE(nullptr, TraceRegistry::instance().findScope(name)) << name;
}
