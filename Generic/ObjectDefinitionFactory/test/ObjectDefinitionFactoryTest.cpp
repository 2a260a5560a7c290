#include "ODF_Device.h"
#include "ODF_Signal_DBDelete.h"
#include "ODF_Signal_DBVolumeRegistration.h"
#include "ODF_Signal_InternalObjDefDone.h"
#include "ODF_Signal_ObjectQuery.h"
#include "ODF_TestSupport.h"
#include "OpSeqDeviceGeneric.h"
#include "OpSeqDeviceProcess.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

// The factory process: which factory a block reaches, its INIT phases with the closing of the
// definition phase, the action route and the commands of controllers through the block's parser.
namespace
{
int32_t queryFrom(FactoryBlock& factory, const char* name)
{
    int32_t reply = -1;
    factory.Request<ODF_Signal_ObjectQuery>(new ODF_Signal_ObjectQuery("", name, nullptr),
                                            [&](ODF_Signal_ObjectQuery& back) { reply = back.getResult(); });
    return reply;
}

// A block without a factory reaches the hosting one; a block with its own reaches that one.
TEST(ObjectDefinitionFactoryTest, ABlockReachesItsOwnFactoryElseTheHostingOne)
{
    FactoryBlock hosting(true);
    FactoryBlock own(false);
    const int32_t plain = OSUtil::CreateBlock("ODFPlainBlock", 0, "", true);
    {
        auto* definition = new ODF_Signal_ObjectDefinition("user", "FromPlain", "sbsplate", PlateText().c_str(), true);
        hosting.Request<ODF_Signal_ObjectDefinition>(
            definition, [](ODF_Signal_ObjectDefinition& back) { EXPECT_EQ(back.getResult(), 0); }, plain);
    }
    EXPECT_EQ(own.Define("user", "FromOwn"), 0);
    const struct
    {
        FactoryBlock* block;
        const char* name;
        int32_t reply;
    } cases[] = {
        {&hosting, "FromPlain", 0},
        {&hosting, "FromOwn", 30522},
        {&own, "FromOwn", 0},
        {&own, "FromPlain", 30522},
    };
    for (const auto& each : cases)
        EXPECT_EQ(queryFrom(*each.block, each.name), each.reply) << each.name;

    PanicRecorder panics;
    // The hosting block has a factory of its own, so it cannot register at "the hosting instance".
    for (FactoryBlock* block : {&hosting, &own})
        RunInBlock(block->block, [] { ObjectDefinitionFactory::RegisterCommandsAtHostingInstance(); });
    EXPECT_EQ(panics.Texts(), (std::vector<std::string>(2, "ODF: associated instance is not hosting instance!")));
    OSUtil::KillBlock(plain);
}

TEST(ObjectDefinitionFactoryTest, AFactoryWhoseCommandsWereNeverRegisteredStopsTheStartInPhase3)
{
    PanicRecorder panics;
    {
        FactoryBlock registered(false, 3);
        EXPECT_TRUE(panics.Texts().empty());
    }
    FactoryBlock unregistered(true, 3, false);
    EXPECT_EQ(panics.Texts(), std::vector<std::string>{"ODF: Instance not registered to a parser"});
}

// A job device of another process that records the actions it is given and finishes them at once. Runs
// on its host's thread; any thread may read what it recorded.
class ContainerDevice : public OpSeqDeviceGeneric
{
public:
    ContainerDevice() : OpSeqDeviceGeneric(false, 1, "ContainerDevice", false, false) {}
    void doAction(uint32_t channel, bool) override
    {
        {
            std::lock_guard<std::mutex> guard(mutex);
            received.push_back(getCurrentAction(channel)->getType().getName());
        }
        finishAction(0, channel);
    }
    std::vector<std::string> Received()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return received;
    }

private:
    std::mutex mutex;
    std::vector<std::string> received;
};

// The host of the container device in the factory's block, with its INIT phase 1 run.
struct ContainerHost
{
    explicit ContainerHost(int32_t block) : block(block)
    {
        RunInBlock(block, [&] {
            init = new InitSignal(block, 0);
            AppProcess::SetInitSignal(init);
            process = std::make_unique<OpSeqDeviceProcess>("ODFContainerHost", true, 20);
            AppProcess::SetInitSignal(nullptr);
            process->addDevice(&device);
            process->Start();
            runInitPhase(1, init);
        });
    }
    ~ContainerHost()
    {
        RunInBlock(block, [&] { process.reset(); });
        init->free();
    }

    int32_t block;
    InitSignal* init = nullptr;
    ContainerDevice device;
    std::unique_ptr<OpSeqDeviceProcess> process;
};

ODF_Signal_InternalObjDefDone* barrier(OpSeqDeviceGeneric* container)
{
    auto* signal = new ODF_Signal_InternalObjDefDone;
    signal->setContainer(container);
    return signal;
}

// INIT phase 6 closes the definition phase: waiting barriers come back, containers get theirs executed by
// the device in one composite, and from then on a barrier comes back at once.
TEST(ObjectDefinitionFactoryTest, TheDefinitionPhaseClosesInPhase6AndReleasesTheWaitingBarriers)
{
    FactoryBlock database(false, 5);
    ContainerHost container(database.block);
    Subscriber waiter(database.block);
    OSUtil::Send(barrier(nullptr), waiter.pid);
    OSUtil::Send(barrier(&container.device), waiter.pid);
    OSUtil::Send(barrier(&container.device), waiter.pid);
    // The barriers are at the factory once a transaction sent after them has come back.
    EXPECT_EQ(database.Define("default", "Early"), 0);
    EXPECT_TRUE(waiter.Returned().empty());
    EXPECT_TRUE(container.device.Received().empty());

    database.RunPhases(6);
    EXPECT_TRUE(WaitUntil([&] { return container.device.Received().size() == 2 && waiter.Returned().size() == 1; }));
    EXPECT_EQ(waiter.Returned(), std::vector<std::string>{"ODF_Signal_InternalObjDefDone"});
    EXPECT_EQ(container.device.Received(), std::vector<std::string>(2, "ODF_Signal_InternalObjDefDone"));

    OSUtil::Send(barrier(nullptr), waiter.pid);
    OSUtil::Send(barrier(&container.device), waiter.pid);
    EXPECT_TRUE(WaitUntil([&] { return container.device.Received().size() == 3 && waiter.Returned().size() == 2; }));

    // "default" is locked now, for module code as well; "user" takes definitions and deletes.
    EXPECT_EQ(database.Define("default", "Late"), 30523);
    EXPECT_EQ(database.Define("user", "Late"), 0);
    auto* deletion = new ODF_Signal_DBDelete(ODF_ObjectIdentity("default", "Early"), 0, true);
    database.Request<ODF_Signal_DBDelete>(deletion, [](ODF_Signal_DBDelete& back) { EXPECT_EQ(back.getResult(), 30523); });
}

TEST(ObjectDefinitionFactoryTest, RegistrationsAreRefusedTwiceAndAfterTheDefinitionPhase)
{
    PanicRecorder panics;
    FactoryBlock database(false, 5);
    const auto registerAll = [&] {
        RunInBlock(database.block, [] {
            ObjectDefinitionFactory::SendToHostingDevice(new ODF_Signal_TypeRegistration(&ODFObject_SBSPlate::typeDescriptor));
            ObjectDefinitionFactory::SendToHostingDevice(new ODF_Signal_DBVolumeRegistration({"USER", 1, true, true, false}));
        });
        (void)database.Define("user", "Sync");
    };
    registerAll();
    EXPECT_EQ(panics.Texts(), (std::vector<std::string>{"ODF: type multiple registered", "ODF: volume multiply registered"}));
    database.RunPhases(6);
    registerAll();
    EXPECT_EQ(panics.Texts(), (std::vector<std::string>{"ODF: type multiple registered", "ODF: volume multiply registered",
                                                         "ODF: init phase closed", "ODF: init phase closed"}));
}

// A requester process that executes each action sent to it and keeps "<class>:<reply>:<result>" of
// each that comes back. Its handler runs on its own thread; any thread may read what it kept.
class ActionRequester : public RunnableObject
{
public:
    explicit ActionRequester(int32_t block)
    {
        pid = OSUtil::CreateProcess(this, "ODFActionRequester", 8000, 20, block, 0);
        OSUtil::StartProcess(pid);
    }
    ~ActionRequester() override { (void)OSUtil::KillProcess(pid); }
    void sigHandler(SigBase* signal) override
    {
        auto* action = signalCast<ODF_Action>(signal);
        if (action != nullptr && action->getProgress() == OpSeqAction::PROGRESS_NEW)
        {
            action->execute();
            return;
        }
        SignalHandle<> owned(signal);
        std::lock_guard<std::mutex> guard(mutex);
        if (action != nullptr)
            returned.push_back(std::string(action->getType().getName()) + ":" + std::to_string(action->getReply()) +
                               ":" + std::to_string(action->getResult()));
    }
    std::vector<std::string> Returned()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return returned;
    }

    int32_t pid;

private:
    std::mutex mutex;
    std::vector<std::string> returned;
};

TEST(ObjectDefinitionFactoryTest, TransactionsRunAsActionsComeBackWithTheirReply)
{
    FactoryBlock database(false);
    ActionRequester requester(database.block);
    OSUtil::Send(new ODF_Signal_ObjectDefinition("user", "ByAction", "sbsplate", PlateText().c_str(), false),
                 requester.pid);
    OSUtil::Send(new ODF_Signal_ObjectDefinition("nowhere", "ByAction", "sbsplate", PlateText().c_str(), false),
                 requester.pid);
    OSUtil::Send(new ODF_Signal_DBDelete(ODF_ObjectIdentity("user", "ByAction"), 0, false), requester.pid);
    EXPECT_TRUE(WaitUntil([&] { return requester.Returned().size() == 3; }));
    EXPECT_EQ(requester.Returned(), (std::vector<std::string>{"ODF_Signal_ObjectDefinition:0:0",
                                                              "ODF_Signal_ObjectDefinition:30521:30521",
                                                              "ODF_Signal_DBDelete:0:0"}));
    EXPECT_EQ(queryFrom(database, "ByAction"), 30522);
}
}  // namespace
