#include "DriveStateInfoSig.h"

#include "SignalRegistry.h"
#include "SignalType.h"

#include <gtest/gtest.h>

#include <string>

TEST(DriveStateInfoSigTest, IsRegisteredAsASignalWithANewNumber)
{
    const SignalType& type = DriveStateInfoSig::classType();
    EXPECT_EQ(std::string(type.getName()), "DriveStateInfoSig");
    EXPECT_EQ(type.getKind(), SignalType::KIND_SIGNAL);
    EXPECT_GE(type.getClassId(), SignalRegistry::FIRST_NEW_ID);
    EXPECT_EQ(type.getFactory(), nullptr);
    EXPECT_EQ(SignalRegistry::instance().find(type.getClassId(), SignalRegistry::LIST_SIGNALS), &type);

    DriveStateInfoSig signal;
    EXPECT_TRUE(signal.isKindOf(DriveStateInfoSig::classId()));
    EXPECT_TRUE(signal.isKindOf(SigBase::classId()));
    SigBase* base = &signal;
    EXPECT_EQ(signalCast<DriveStateInfoSig>(base), &signal);
}
