#include "PanicRecorder.h"
#include "SignalRegistry.h"
#include "SignalType.h"
#include "TelnetCloseSig.h"
#include "TelnetDummySig.h"
#include "TelnetShellSig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(TelnetSignalsTest, RegisteredBeforeMainByNameWithNewNumbersAndNoFactory)
{
    const SignalType* types[] = {&TelnetShellSig::classType(), &TelnetCloseSig::classType(),
                                 &TelnetDummySig::classType()};
    const char* names[] = {"TelnetShellSig", "TelnetCloseSig", "TelnetDummySig"};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(names[i], types[i]->getName());
        EXPECT_GE(types[i]->getClassId(), SignalRegistry::FIRST_NEW_ID);
        EXPECT_EQ(SignalType::KIND_SIGNAL, types[i]->getKind());
        EXPECT_EQ(nullptr, types[i]->getFactory());
        EXPECT_EQ(types[i], SignalRegistry::instance().find(types[i]->getClassId(), SignalRegistry::LIST_SIGNALS));
    }
}

TEST(TelnetSignalsTest, ShellSignalHandsItsBufferOverOnce)
{
    auto* signal = new TelnetShellSig();
    auto* first = new uint8_t[4]{'d', 'r', 'o', 'p'};
    // A second buffer replaces the first, which the signal frees.
    signal->attachBuffer(first, 4);
    auto* second = new uint8_t[3]{'a', 'b', 'c'};
    signal->attachBuffer(second, 3);
    signal->setConnection(0);
    EXPECT_EQ(0, signal->getConnection());
    uint8_t* buffer = nullptr;
    int32_t length = 0;
    signal->detachBuffer(buffer, length);
    EXPECT_EQ(second, buffer);
    EXPECT_EQ(3, length);
    delete[] buffer;
    {
        PanicRecorder panics;
        buffer = reinterpret_cast<uint8_t*>(&length);
        length = 7;
        signal->detachBuffer(buffer, length);
        EXPECT_EQ(std::vector<std::string>{"detachBuffer: no buffer attached"}, panics.Texts());
        EXPECT_EQ(nullptr, buffer);
        EXPECT_EQ(0, length);
    }
    signal->free();
    // A signal destroyed with its buffer frees it.
    auto* holding = new TelnetShellSig();
    holding->attachBuffer(new uint8_t[80], 27);
    holding->free();
}

TEST(TelnetSignalsTest, CloseSignalCarriesSocketConnectionAndError)
{
    auto* closed = new TelnetCloseSig(17, 0, 54);
    EXPECT_EQ(17, closed->getSocket());
    EXPECT_EQ(0, closed->getConnection());
    EXPECT_EQ(54, closed->getError());
    EXPECT_NE(nullptr, signalCast<TelnetCloseSig>(static_cast<SigBase*>(closed)));
    EXPECT_EQ(nullptr, signalCast<TelnetShellSig>(static_cast<SigBase*>(closed)));
    closed->free();
}
