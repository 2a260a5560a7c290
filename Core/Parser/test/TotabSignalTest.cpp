#include "InstructionSignal.h"
#include "PanicRecorder.h"
#include "ParElemKinds.h"
#include "SignalHandle.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "TraceOS.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using ParamPtr = std::unique_ptr<ParElem>;

// A chain of the given elements in order.
ParamPtr chainOf(std::initializer_list<ParElem*> elements)
{
    ParamPtr head;
    ParElem* last = nullptr;
    for (ParElem* element : elements)
    {
        if (last == nullptr)
            head.reset(element);
        else
            last->setNext(ParamPtr(element));
        last = element;
    }
    return head;
}

ParElemInt* notGivenInt(int32_t direction, bool repeatable = false)
{
    auto* element = new ParElemInt(0, direction, false, 1, repeatable);
    element->setGiven(false);
    return element;
}

TEST(TotabSignalTest, NewSignalIsInternalWithoutArgumentsAndPanicsOnAccess)
{
    PanicRecorder panics;
    SignalHandle<TotabSignal> signal(new TotabSignal(7));
    EXPECT_EQ(7, signal->getToken());
    EXPECT_TRUE(signal->isInternal());
    EXPECT_EQ(0, signal->getReplyCode());
    EXPECT_EQ(0, signal->getAck());
    EXPECT_EQ(0, signal->argCount());
    EXPECT_EQ(0, signal->getInt(0, 0));
    EXPECT_EQ(nullptr, signal->getStr(1, 0));
    EXPECT_EQ((std::vector<std::string>{"TotabSignal: illegal access to argument-list (int)",
                                        "TotabSignal: illegal access to argument-list (str)"}),
              panics.Texts());
    EXPECT_EQ(TotabSignal::CLASS_ID, TotabSignal::classId());
    EXPECT_EQ(33u, SyncSignal::classId());
}

TEST(TotabSignalTest, AnswerTextOfAQueryRepeatsTheMnemonicWithoutQueryMarkAndTheOutputs)
{
    SignalHandle<TotabSignal> signal(new TotabSignal(1));
    signal->setMnemonic("PPMP:DIVO?");
    signal->setArgList(chainOf({notGivenInt(ParElem::DIR_OUT), new ParElemInt(3, ParElem::DIR_IN, false, 1, false)}));
    ASSERT_TRUE(signal->setInt(5, 0, 0));
    std::string text;
    signal->appendReplyText(text);
    EXPECT_EQ("PPMP:DIVO 5", text);

    signal->setRawReply(true);
    signal->setOutStr("raw %d", 9);
    text.clear();
    signal->appendReplyText(text);
    EXPECT_EQ("raw 9", text);
}

TEST(TotabSignalTest, AnswerTextWithArgumentsButNoOutputEndsInOneBlank)
{
    SignalHandle<TotabSignal> signal(new TotabSignal(1));
    signal->setMnemonic("MNEM");
    signal->setArgList(chainOf({new ParElemInt(3, ParElem::DIR_IN, false, 1, false)}));
    std::string text;
    signal->appendReplyText(text);
    EXPECT_EQ("MNEM ", text);
}

TEST(TotabSignalTest, WritingARepetitionBeyondTheLastAppendsOneValue)
{
    SignalHandle<TotabSignal> signal(new TotabSignal(1));
    signal->setArgList(chainOf({notGivenInt(ParElem::DIR_OUT, true)}));
    ASSERT_TRUE(signal->setInt(1, 0, 0));
    ASSERT_TRUE(signal->setInt(2, 0, 2));
    EXPECT_EQ(2, signal->repeatCount(0));
    EXPECT_EQ(2, signal->getInt(0, 1));
    ASSERT_TRUE(signal->setInt(3, 0, 5));
    EXPECT_EQ(3, signal->repeatCount(0));
    EXPECT_EQ(3, signal->argCount());
}

TEST(TotabSignalTest, SettersRefuseInputsMissingParametersAndWrongAppends)
{
    PanicRecorder panics;
    SignalHandle<TotabSignal> signal(new TotabSignal(1));
    EXPECT_FALSE(signal->setInt(1, 0, 0));  // no argument list
    signal->setArgList(chainOf({new ParElemInt(3, ParElem::DIR_IN, false, 1, false), notGivenInt(ParElem::DIR_OUT, true)}));
    EXPECT_FALSE(signal->setInt(1, 0, 0));          // input only
    EXPECT_FALSE(signal->setInt(1, 2, 0));          // no such parameter
    EXPECT_FALSE(signal->setFloat(1.5F, 1, 1));     // a fixed-point value appends only to a fixed-point parameter
    EXPECT_FALSE(signal->setStr("x", 1, 1));
    EXPECT_EQ(3, signal->getInt(0, 0));
    EXPECT_EQ(1, signal->argCount());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(TotabSignalTest, TakeSyncSignalWithoutSyncGivesOneThatVanishesWhenSent)
{
    TraceOS::SetSwitch(true);
    const int32_t before = TraceOS::GetLiveCount(SyncSignal::classId());
    SignalHandle<TotabSignal> signal(new TotabSignal(1));
    SyncSignal* sync = signal->takeSyncSignal();
    ASSERT_NE(nullptr, sync);
    EXPECT_EQ(0, sync->getSyncNumber());
    EXPECT_TRUE(sync->getFlag());
    sync->Send(12345);  // no resolver and number 0: freed
    EXPECT_EQ(before, TraceOS::GetLiveCount(SyncSignal::classId()));
    TraceOS::SetSwitch(false);
    EXPECT_EQ(nullptr, signal->takeSyncSignalIfAny());
}

TEST(TotabSignalTest, SetErrorDiscardsTheSyncAndClearsTheAcknowledge)
{
    SignalHandle<TotabSignal> signal(new TotabSignal(1));
    signal->setSyncSignal(new SyncSignal(true, 4, 2));
    signal->setAck(1);
    signal->setError(502, 77, 0);
    EXPECT_EQ(nullptr, signal->getSyncSignal());
    EXPECT_EQ(0, signal->getAck());
    EXPECT_EQ(502, signal->getReplyCode());
    EXPECT_EQ(77, signal->getErrorEvent());
}

TEST(TotabSignalTest, ASecondParentIsRefusedAndTheFirstKept)
{
    SignalHandle<TotabSignal> parent(new TotabSignal(1));
    SignalHandle<TotabSignal> other(new TotabSignal(2));
    SignalHandle<TotabSignal> signal(new TotabSignal(3));
    EXPECT_FALSE(signal->setParentSignal(parent.get(), 0));
    EXPECT_TRUE(signal->setParentSignal(parent.get(), 11));
    EXPECT_FALSE(signal->setParentSignal(other.get(), 12));
    EXPECT_EQ(parent.get(), signal->getParentSignal());
    EXPECT_FALSE(signal->releaseParentSignal(12));
    EXPECT_TRUE(signal->releaseParentSignal(11));
}

TEST(TotabSignalTest, CloneCarriesTheSerialisedFieldsButNotEventParameterNorInstruction)
{
    SignalHandle<TotabSignal> signal(new TotabSignal(42));
    SignalHandle<TotabSignal> parent(new TotabSignal(1));
    signal->setMnemonic("A:B?");
    signal->setInstruction("A:B? %d", 1);
    signal->setOutStr("out");
    signal->setOriginAnalysis();
    signal->setCuId(9);
    signal->setIssuerContext(0xABCD);
    signal->setSyncSignal(new SyncSignal(false, 81234, 6));
    signal->setError(501, 3, 4);
    signal->setParentSignal(parent.get(), 5);
    signal->setInstructionSignal(new InstructionSignal("A:B? 1"));
    auto* nested = new TotabSignal(8);
    nested->setInstruction("N:X");
    signal->setArgList(chainOf({new ParElemInt(-3, ParElem::DIR_INOUT, true, 1, false),
                                new ParElemStr("txt", ParElem::DIR_OUT, false, 3, false),
                                new ParElemFixed(FixedPoint(std::string("1.25")), ParElem::DIR_IN, false, 2, false, 2),
                                new ParElemInstr(nested, ParElem::DIR_IN, false, 4, false)}));

    SignalHandle<TotabSignal> copy(signalCast<TotabSignal>(signal->clone()));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(42, copy->getToken());
    EXPECT_STREQ("A:B?", copy->getMnemonic());
    EXPECT_EQ("A:B? 1", copy->getInstruction());
    EXPECT_EQ("out", copy->getOutStr());
    EXPECT_TRUE(copy->isFromAnalysis());
    EXPECT_EQ(9, copy->getCuId());
    EXPECT_EQ(0xABCDu, copy->getIssuerContext());
    EXPECT_EQ(501, copy->getReplyCode());
    EXPECT_EQ(3, copy->getErrorEvent());
    EXPECT_EQ(0, copy->getErrorEventParam());
    EXPECT_EQ(nullptr, copy->getSyncSignal());  // setError removed it
    EXPECT_EQ(parent.get(), copy->getParentSignal());
    EXPECT_EQ(nullptr, copy->takeInstructionSignal());
    EXPECT_EQ(-3, copy->getInt(0, 0));
    EXPECT_STREQ("txt", copy->getStr(1, 0));
    EXPECT_EQ(FixedPoint(std::string("1.25")), copy->getFixedPoint(2, 0));
    ASSERT_NE(nullptr, copy->getInstr(3, 0));
    EXPECT_EQ("N:X", copy->getInstr(3, 0)->getInstruction());
    EXPECT_EQ(signal->fixedSize(), copy->fixedSize());

    signal->setSyncSignal(new SyncSignal(false, 81234, 6));
    SignalHandle<TotabSignal> second(signalCast<TotabSignal>(signal->clone()));
    ASSERT_NE(nullptr, second->getSyncSignal());
    EXPECT_EQ(81234, second->getSyncSignal()->getSyncNumber());
    EXPECT_FALSE(second->getSyncSignal()->getFlag());
    EXPECT_EQ(6, second->getSyncSignal()->getAnalysisStamp());
}

TEST(TotabSignalTest, SyncGoesToTheResolvedManagerAndTheHookIsTold)
{
    static int32_t notifiedNumber = 0;
    SyncSignal::setSyncResolver([](SyncSignal&) { return int32_t{0}; });
    SyncSignal::setSyncNotifyHook([](int32_t, int32_t number) { notifiedNumber = number; });
    TraceOS::SetSwitch(true);
    const int32_t before = TraceOS::GetLiveCount(SyncSignal::classId());
    (new SyncSignal(true, 5, 0))->Send(1);  // resolver answers 0: freed, hook not told
    EXPECT_EQ(before, TraceOS::GetLiveCount(SyncSignal::classId()));
    TraceOS::SetSwitch(false);
    EXPECT_EQ(0, notifiedNumber);
    SyncSignal::setSyncResolver(nullptr);
    SyncSignal::setSyncNotifyHook(nullptr);
}
}  // namespace
