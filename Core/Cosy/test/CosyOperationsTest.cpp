/*
 * Tests the run list that each block keeps for itself, and the abort and reset commands sent to
 * the sequencer manager. The run list is set and read from processes of two blocks, and ending the
 * manager of one shows whose entry goes with it. For the commands, a signal that counts its own
 * destruction is handed over, so the test can tell that the manager freed it.
 */
#include "Cosy.h"
#include "CosyTestSupport.h"
#include "DeInitSignal.h"
#include "OSUtilBlock.h"
#include "ResetCosySignal.h"
#include "SignalType.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{
// A signal that tells when it is gone.
class CarriedSig : public SigBase
{
    TYPED_OBJECT(CarriedSig)

public:
    explicit CarriedSig(std::atomic<int>& gone) : gone(&gone) {}
    CarriedSig() = default;
    ~CarriedSig() override
    {
        // A signal made by the default constructor has no counter to raise.
        if (gone != nullptr)
            ++*gone;
    }

private:
    std::atomic<int>* gone = nullptr;
};
}  // namespace

TYPED_OBJECT_DEFINE(CarriedSig, SigBase, SignalType::KIND_SIGNAL, "CosyOperationsTestCarriedSig")

namespace
{
class CosyOperationsTest : public CosyCoreTest
{
protected:
    std::string RunList(int32_t inBlock)
    {
        std::string name = "no answer";
        RunInBlock(inBlock, [&] { name = Cosy::getRunList(); });
        return name;
    }
    // The sequencer manager's DEINIT phase 6, the end of its block.
    void EndTheManager()
    {
        // Run inside the block because the manager's pid is looked up by the caller's block. The
        // manager is the one process registered, so the phase concerns it alone.
        RunInBlock(block, [&] {
            auto* signal = new DeInitSignal(block, 0);
            signal->registerProcess("Cosy", Cosy::getManagerPid());
            runDeInitPhase(6, signal);
            signal->free();
        });
    }
};

TEST_F(CosyOperationsTest, ARunListBelongsToItsBlockUntilItsManagerEnds)
{
    // This block gets no sequencer processes, which shows that a run list can be set, read and
    // cleared without a manager.
    const int32_t other = OSUtil::CreateBlock("CosyRunListOther", 0, "", true);
    EXPECT_EQ("-4", RunList(block)) << "a block that never set one";
    RunInBlock(block, [] { Cosy::setRunList("12"); });
    EXPECT_EQ("12", RunList(block));
    EXPECT_EQ("-4", RunList(other));
    RunInBlock(other, [] { Cosy::setRunList("-3"); });
    EXPECT_EQ("-3", RunList(other));
    // Ending the manager takes just its own block's entry back to "-4", while the other block
    // keeps "-3".
    EndTheManager();
    EXPECT_EQ("-4", RunList(block));
    EXPECT_EQ("-3", RunList(other));
    RunInBlock(other, [] { Cosy::clearRunList(); });
    EXPECT_EQ("-4", RunList(other));
    // Clearing again, as the manager of a block without a run list does at its end, changes nothing.
    RunInBlock(other, [] { Cosy::clearRunList(); });
    EXPECT_EQ("-4", RunList(other));
    OSUtil::KillBlock(other);
}

TEST_F(CosyOperationsTest, AnAbortAndAResetAreTracedAndTheManagerFreesThemWithTheSignalTheyCarry)
{
    TraceServerFixture server;
    TraceBlockOutput output(block, "CosyOperationsTrace");
    output.Run([] {
        for (const char* scope : {"CosyAbort", "CosyReset"})
            TraceServer::ExecuteCommand(std::string("set ") + scope + " stream");
    });
    // Atomic because the manager's thread raises it while the test reads it. The commands are
    // handled some time after they were sent, hence the wait below.
    std::atomic<int> gone{0};
    const std::vector<std::string> lines = output.RunAndCollect([&] {
        Cosy::abort(new CarriedSig(gone));
        Cosy::reset(new CarriedSig(gone));
        // A reset without a carried signal is still traced, which makes three lines but two
        // destructions.
        Cosy::reset(nullptr);
    });
    EXPECT_EQ((std::vector<std::string>{"COSY- abort ...", "COSY- reset ...", "COSY- reset ..."}), lines);
    EXPECT_TRUE(WaitUntil([&] { return gone.load() == 2; })) << gone.load();
    // The manager takes its next command as before.
    EXPECT_EQ("RA 00000 COSY:STAT 0", Ask("COSY:STAT?"));
    EXPECT_EQ(0, ResetCosySignal().getAbortFlag());
    EXPECT_EQ(1, ResetCosySignal(true).getAbortFlag());
}
}  // namespace
