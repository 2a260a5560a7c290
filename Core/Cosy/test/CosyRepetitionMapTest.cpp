#include "AnalysisRepeater.h"
#include "CosyTestSupport.h"
#include "DeInitSignal.h"
#include "MoccaCommandTable.h"
#include "PanicRecorder.h"
#include "RegisterListing.h"
#include "SyncSignal.h"

#include <algorithm>

namespace
{
// A neighbour of the repeater in its block, by name: it frees what it is sent.
class NeighbourStandIn : public AppProcess
{
public:
    explicit NeighbourStandIn(const char* name) : AppProcess(name, 20, 8000, 0) {}
    ~NeighbourStandIn() override { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

    void sigHandler(SigBase* signal) override
    {
        if (signalCast<InitSignal>(signal) != nullptr || signalCast<DeInitSignal>(signal) != nullptr)
            handleSystemSignal(signal);
        else
            signal->free();
    }
};

// The analysis repeater in a sequencer block, with stand-ins for the run timer and the block's list unit
// and its map command as the run coordination registers it: what the command maps reaches the block's
// sync manager.
class CosyRepetitionMapTest : public CosyCoreTest
{
protected:
    void MakeProcesses() override
    {
        listUnit = std::make_unique<NeighbourStandIn>("ListCuProcess");
        ListCuBlockMap::insert(listUnit->GetPid());
        runTimer = std::make_unique<NeighbourStandIn>("RunTimer");
        repeater = std::make_unique<AnalysisRepeater>();
        listUnit->Start();
        runTimer->Start();
        repeater->Start();
    }
    // The map command is registered once the parser knows the argument types.
    void SetUp() override
    {
        CosyCoreTest::SetUp();
        const SyntaxTableEntry* rows = MoccaCommandTable::rows();
        const SyntaxTableEntry* end = rows + MoccaCommandTable::rowCount();
        const SyntaxTableEntry* map = std::find_if(rows, end, [](const SyntaxTableEntry& row) {
            return std::string(row.syntax).rfind("TARP:MAP ", 0) == 0;
        });
        ASSERT_NE(end, map);
        RunInBlock(block, [&] { Parser::registerSyntaxList(1, map); });
    }
    void EndProcesses() override
    {
        RunInBlock(block, [&] { repeater.reset(); });
        runTimer.reset();
        ListCuBlockMap::remove(listUnit->GetPid());
        listUnit.reset();
    }

    // Raises the repeater's sync in the block, as list -16 does when the repetition timer expired, and
    // answers whether the sync manager then holds target; both are cleared again.
    bool RaisesTarget(int32_t target)
    {
        RunInBlock(block, [&] { (new SyncSignal(true, AnalysisRepeater::SYNC_WAIT_DONE, 0))->Send(0); });
        const bool raised = HasSync(target);
        EXPECT_TRUE(HasSync(AnalysisRepeater::SYNC_WAIT_DONE));
        RunInBlock(block, [&] {
            Cosy::clearSync(AnalysisRepeater::SYNC_WAIT_DONE);
            Cosy::clearSync(target);
        });
        return raised;
    }

    PanicRecorder panics;
    std::unique_ptr<NeighbourStandIn> listUnit;
    std::unique_ptr<NeighbourStandIn> runTimer;
    std::unique_ptr<AnalysisRepeater> repeater;
};

TEST_F(CosyRepetitionMapTest, TheRepeatersSyncIsMappedInTheSyncManagerUntilTheMapIsCleared)
{
    EXPECT_FALSE(RaisesTarget(80005));
    ASSERT_EQ("RA 00000 TARP:MAP 80005", Ask("TARP:MAP 80005"));
    EXPECT_TRUE(RaisesTarget(80005));

    EXPECT_EQ(0u, Ask("TARP:MAP 89999").find("RE 00502"));
    EXPECT_TRUE(RaisesTarget(80005)) << "a refused map leaves the mapping as it was";

    ASSERT_EQ("RA 00000 TARP:MAP 80007", Ask("TARP:MAP 80007"));
    EXPECT_FALSE(RaisesTarget(80005)) << "the new target replaces the old one";
    EXPECT_TRUE(RaisesTarget(80007));

    ASSERT_EQ("RA 00000 TARP:MAP 0", Ask("TARP:MAP 0"));
    EXPECT_FALSE(RaisesTarget(80007));
    EXPECT_EQ(Strings{}, panics.Texts());
}
}  // namespace
