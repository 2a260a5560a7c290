/*
 * Checks two families of group signals, abort and broadcast: how their types are registered, what
 * they write into a byte stream, and which ways of getting rid of a received signal end in a
 * panic. The ownership tests build a sender and a member process inside the test block and start
 * the sender with an AppTestSig, so the group signal is made and sent on the sender's own thread.
 * The member then misuses or finalises it, and the sender counts or notes what comes back.
 * Processes are destroyed before the configuration, and the recorded panics are compared after
 * that.
 */
#include "AbortSignal.h"
#include "AppTestProcess.h"
#include "BroadcastSignal.h"
#include "CoreConfiguration.h"
#include "CoreTestBlock.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "SignalCodec.h"
#include "SignalHandle.h"
#include "SignalRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using AbortSignalTest = CoreTestBlock;

// Value carried by the trigger. The sender recognises the trigger by its class AppTestSig and does
// not look at this number.
constexpr int32_t PASS_ON = 2000;

// The ownership checks of the block: a static core keeps them on, a dynamic core switches them off
// when it starts, a block without core configuration never has them.
enum class Checks
{
    STATIC_CORE,
    DYNAMIC_CORE,
    NO_CONFIGURATION
};

const char* nameOf(Checks checks)
{
    switch (checks)
    {
    case Checks::STATIC_CORE:
        return "static core";
    case Checks::DYNAMIC_CORE:
        return "dynamic core";
    // Serves NO_CONFIGURATION and gives the function a result on every path.
    default:
        return "no configuration";
    }
}
}  // namespace

// The abort classes can be found under the numbers 9 to 13 and create() gives an object with zero
// fields. The broadcast classes have numbers from FIRST_NEW_ID upwards and their create() gives
// null, so none of them can be made from its number alone.
TEST(AbortSignalTypeTest, AbortFamilyIsMadeByNumberWithEmptyFieldsAndTheBroadcastFamilyIsNot)
{
    const std::vector<std::pair<uint32_t, std::string>> abortFamily = {
        {9, "AbortSignal"}, {10, "AbortRequest"}, {11, "AbortDone"}, {12, "AbortBegin"}, {13, "AbortEnd"}};
    for (const auto& [classId, name] : abortFamily)
    {
        SCOPED_TRACE(name);
        const SignalType* type = SignalRegistry::instance().find(classId, SignalRegistry::LIST_SIGNALS);
        ASSERT_NE(nullptr, type);
        EXPECT_EQ(name, type->getName());
        SignalHandle<> object(signalCast<SigBase>(type->create()));
        auto* signal = signalCast<AbortSignal>(object.get());
        ASSERT_NE(nullptr, signal);
        EXPECT_EQ(0u, signal->getReason());
        EXPECT_EQ(0, signal->getRequester());
        EXPECT_EQ(0, signal->getSentBy());
        EXPECT_EQ(nullptr, signalCast<BroadcastSignal>(object.get()));
    }
    for (const SignalType* type : {&BroadcastSignal::classType(), &BroadcastRequest::classType(),
                                   &BroadcastBegin::classType(), &BroadcastEnd::classType(), &BroadcastDone::classType()})
    {
        SCOPED_TRACE(type->getName());
        EXPECT_GE(type->getClassId(), SignalRegistry::FIRST_NEW_ID);
        EXPECT_EQ(nullptr, type->create());
    }
    BroadcastEnd end(4);
    EXPECT_EQ(4, end.getGroup());
    EXPECT_NE(nullptr, signalCast<BroadcastSignal>(&end));
    // Goes through the base pointer, as a receiver holds it, so the answer depends on the object's
    // real class. The families exclude each other in both directions.
    EXPECT_EQ(nullptr, signalCast<AbortSignal>(static_cast<SigBase*>(&end)));
}

TEST(AbortSignalTypeTest, AbortFamilyStreamsSentByAndReasonAfterTheHeaderAndBroadcastsTheHeaderOnly)
{
    AbortBegin begin;
    begin.setReason(0x01020304);
    begin.setRequester(0x55);
    const uint32_t size = SignalCodec::measureBody(begin);
    ASSERT_EQ(SigBase::HEADER_SIZE + 8, size);
    std::vector<uint8_t> bytes(size);
    ASSERT_TRUE(SignalCodec::writeBody(begin, bytes.data(), size));
    // The first four bytes are sentBy, still 0 because the signal was not sent. The other four are
    // the reason, highest byte first: 0x01020304 gives 1, 2, 3, 4.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0, 1, 2, 3, 4}), std::vector<uint8_t>(bytes.end() - 8, bytes.end()));

    AbortBegin copy;
    ASSERT_TRUE(SignalCodec::readInto(copy, bytes.data(), size, SignalCodec::Origin::Program));
    EXPECT_EQ(0x01020304u, copy.getReason());
    // The requester 0x55 is not part of the stream, so the copy keeps its initial 0.
    EXPECT_EQ(0, copy.getRequester());

    BroadcastBegin broadcast(3);
    // The group number 3 adds no bytes: the body is as long as the header.
    EXPECT_EQ(SigBase::HEADER_SIZE, SignalCodec::measureBody(broadcast));
}

// A sender process of the test block sends the signal with its own Send to a member, which misuses it
// as the case says; whatever comes back the sender deletes (which it may, having sent it).
TEST_F(AbortSignalTest, OwnershipRulesOfBothFamiliesPerBlockKind)
{
    // What the member does with the received signal in place of calling Finalize().
    enum class Misuse
    {
        SEND_ON,
        RETURN,
        DELETE
    };
    struct Case
    {
        const char* name;
        Checks checks;
        std::function<GroupSignal*()> make;
        Misuse misuse;
        // Panic texts expected in this block kind; an empty list means the misuse is accepted
        // there.
        std::vector<std::string> panics;
    };
    const std::string abortSend = "AbortSignal: Send() not allowed, use method Finalize()";
    const std::string abortReturn = "AbortSignal: ReturnToSender() not allowed, use method Finalize()";
    const std::string abortDelete = "AbortSignal: 'delete' not allowed, use method Finalize()";
    const std::string broadcastSend = "BroadcastSignal: Send() not allowed, use method Finalize()";
    const std::string broadcastReturn = "BroadcastSignal: ReturnToSender() not allowed, use method Finalize()";
    const std::string broadcastDelete = "BroadcastSignal: 'delete' not allowed, use method Finalize()";
    const auto abortBegin = [] { return new AbortBegin(); };
    const auto abortEnd = [] { return new AbortEnd(); };
    const auto abortDone = [] { return new AbortDone(); };
    // The abort family is refused in the static core alone. The broadcast family is refused even
    // with the checks switched off or without a configuration, so its rows leave out the static
    // core.
    const std::vector<Case> cases = {
        {"AbortBegin sent on", Checks::STATIC_CORE, abortBegin, Misuse::SEND_ON, {abortSend}},
        {"AbortBegin sent on", Checks::DYNAMIC_CORE, abortBegin, Misuse::SEND_ON, {}},
        {"AbortBegin sent on", Checks::NO_CONFIGURATION, abortBegin, Misuse::SEND_ON, {}},
        {"AbortEnd returned", Checks::STATIC_CORE, abortEnd, Misuse::RETURN, {abortReturn}},
        {"AbortEnd returned", Checks::DYNAMIC_CORE, abortEnd, Misuse::RETURN, {}},
        {"AbortDone deleted", Checks::STATIC_CORE, abortDone, Misuse::DELETE, {abortDelete}},
        {"AbortDone deleted", Checks::NO_CONFIGURATION, abortDone, Misuse::DELETE, {}},
        {"BroadcastEnd returned", Checks::DYNAMIC_CORE, [] { return new BroadcastEnd(2); }, Misuse::RETURN,
         {broadcastReturn}},
        {"BroadcastEnd returned", Checks::NO_CONFIGURATION, [] { return new BroadcastEnd(2); }, Misuse::RETURN,
         {broadcastReturn}},
        {"BroadcastBegin sent on", Checks::NO_CONFIGURATION, [] { return new BroadcastBegin(2); }, Misuse::SEND_ON,
         {broadcastSend}},
        {"BroadcastDone deleted", Checks::DYNAMIC_CORE, [] { return new BroadcastDone(2); }, Misuse::DELETE,
         {broadcastDelete}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.name) + " in " + nameOf(test.checks));
        PanicRecorder panics;
        std::unique_ptr<CoreConfiguration> configuration;
        std::unique_ptr<AppTestProcess> sender;
        std::unique_ptr<AppTestProcess> member;
        InBlock([&] {
            if (test.checks != Checks::NO_CONFIGURATION)
                configuration = std::make_unique<CoreConfiguration>("Core");
            if (test.checks == Checks::DYNAMIC_CORE)
                configuration->SetAbortChecksOff();
            sender = std::make_unique<AppTestProcess>("Sender");
            member = std::make_unique<AppTestProcess>("Member");
        });
        // Raised on the sender's thread and read on the test's thread, hence atomic.
        std::atomic<int> backAtSender{0};
        sender->onSignal = [&](SigBase* signal) {
            if (auto* trigger = signalCast<AppTestSig>(signal))
            {
                trigger->free();
                // Sent from the sender's handler so that the signal carries this process as its
                // sender; the member's answer and the later free() depend on that.
                test.make()->Send(member->GetPid());
                return true;
            }
            signal->free();
            ++backAtSender;
            return true;
        };
        member->onSignal = [&](SigBase* signal) {
            auto* received = dynamic_cast<GroupSignal*>(signal);
            switch (test.misuse)
            {
            case Misuse::SEND_ON:
                // The target is the original sender, so an accepted send shows up in backAtSender.
                received->Send(received->getSender());
                break;
            case Misuse::RETURN:
                received->ReturnToSender();
                break;
            case Misuse::DELETE:
                // The signal is not touched after this call, also where the delete is refused,
                // which is why the DELETE case is left out of the Finalize() below.
                received->free();
                break;
            }
            // Refused: the member still holds the signal and ends its handling as it should have.
            if (!test.panics.empty() && test.misuse != Misuse::DELETE)
                received->Finalize();
            return true;
        };
        // Both handlers are set before the threads start, because the processes read onSignal
        // without a lock.
        sender->Start();
        member->Start();
        OSUtil::Send(new AppTestSig(PASS_ON), sender->GetPid());
        ASSERT_TRUE(member->WaitForCount(1));
        // A return brings the signal back even when it is refused, since the Finalize() that
        // follows sends an end signal home: AbortEnd in the static core panics once and still
        // gives a count of 1. A refused SEND_ON concerns begin signals, which Finalize() deletes,
        // so the count stays 0.
        const bool comesBack = test.misuse == Misuse::RETURN || (test.misuse == Misuse::SEND_ON && test.panics.empty());
        if (comesBack)
        {
            EXPECT_TRUE(WaitUntil([&] { return backAtSender.load() == 1; }));
        }
        // The configuration goes last so that it outlives both processes. The count and the panics
        // are compared after this, when neither process can add to them.
        InBlock([&] {
            member.reset();
            sender.reset();
            configuration.reset();
        });
        EXPECT_EQ(comesBack ? 1 : 0, backAtSender.load());
        EXPECT_EQ(test.panics, panics.Texts());
    }
}

TEST_F(AbortSignalTest, FinalizeReturnsOnlyEndSignalsThatWentOutThroughTheirOwnSend)
{
    // Checks on, as in the static core.
    PanicRecorder panics;
    std::unique_ptr<CoreConfiguration> configuration;
    std::unique_ptr<AppTestProcess> sender;
    std::unique_ptr<AppTestProcess> member;
    InBlock([&] {
        configuration = std::make_unique<CoreConfiguration>("StaticCore");
        sender = std::make_unique<AppTestProcess>("Sender");
        member = std::make_unique<AppTestProcess>("Member");
    });
    // Starts at -1 so that the expected 0 proves that an end signal came back and that its sentBy
    // was cleared on the way.
    std::atomic<int32_t> sentByWhenBack{-1};
    sender->onSignal = [&](SigBase* signal) {
        if (auto* trigger = signalCast<AppTestSig>(signal))
        {
            trigger->free();
            // Own Send (returned by Finalize), fast send and plain OS send (both deleted by Finalize).
            (new AbortEnd())->Send(member->GetPid());
            OSUtil::SendFast(new AbortBegin(), member->GetPid());
            OSUtil::Send(new BroadcastEnd(3), member->GetPid());
            (new BroadcastEnd(3))->Send(member->GetPid());
            return true;
        }
        sentByWhenBack = dynamic_cast<GroupSignal*>(signal)->getSentBy();
        signal->free();
        return true;
    };
    member->onSignal = [&](SigBase* signal) {
        dynamic_cast<GroupSignal*>(signal)->Finalize();
        return true;
    };
    sender->Start();
    member->Start();
    OSUtil::Send(new AppTestSig(PASS_ON), sender->GetPid());
    // The member gets all four signals, while the sender sees three: its trigger and the two ends
    // sent with their own Send().
    ASSERT_TRUE(member->WaitForCount(4));
    ASSERT_TRUE(sender->WaitForCount(3));
    // BroadcastEnd appears once although two were sent; the one from OSUtil::Send was deleted by
    // the member's Finalize().
    EXPECT_EQ((std::vector<std::string>{"AppTestSig", "AbortEnd", "BroadcastEnd"}), sender->HandledNames());
    EXPECT_EQ(0, sentByWhenBack.load());
    // A locally made end that was never sent is deleted.
    InBlock([] { (new AbortEnd())->Finalize(); });
    InBlock([&] {
        member.reset();
        sender.reset();
        configuration.reset();
    });
    EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
}
