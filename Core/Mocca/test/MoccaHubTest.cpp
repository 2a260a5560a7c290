#include "AnaChannelRouter.h"
#include "MoccaBusFakes.h"
#include "MoccaMessageHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

// The run timer, the handshake and the analysis-channel router of one core together; the bus is a
// collector in the place of the network management, through which the test plays another module.
class MoccaHubTest : public RunTimerFixture
{
protected:
    bool StandInHandshake() const override { return false; }
    void MakeProcesses() override
    {
        nmt = std::make_unique<Collector>("VeltoNmtProcess");
        router = std::make_unique<AnaChannelRouter>();
        messageHandler = std::make_unique<MoccaMessageHandler>(true);
    }
    void StartProcesses() override
    {
        nmt->Start();
        router->Start();
        messageHandler->Start();
    }
    void EndProcesses() override
    {
        messageHandler.reset();
        router.reset();
        nmt.reset();
    }

    void ToRouter(SigBase* signal) { OSUtil::Send(signal, router->GetPid()); }
    bool Logged(const char* buffer, const std::string& line)
    {
        return WaitUntil([&] {
            const Strings entries = diag->entries(buffer);
            return std::find(entries.begin(), entries.end(), line) != entries.end();
        });
    }
    bool NmtSent(const std::string& prefix)
    {
        return WaitUntil([&] {
            for (const std::string& each : nmt->Seen())
                if (each.rfind(prefix, 0) == 0)
                    return true;
            return false;
        });
    }

    std::unique_ptr<Collector> nmt;
    std::unique_ptr<AnaChannelRouter> router;
    std::unique_ptr<MoccaMessageHandler> messageHandler;
};

TEST_F(MoccaHubTest, ARemoteStartFromAnotherModuleStartsAnalysisAndRunAndItsLeavingEndsThem)
{
    ToRouter(NodeEvent(VeltoGenericNetSig::KIND_NEW_NODE, 5));
    EXPECT_TRUE(Logged("CTXTNET", "+ , 5, A---, G7167A, DE123, 0"));
    ToRunTimer(new EventSignal('I', 43, 0, 0, false));

    ToRouter(Transfer(10, 0, 0, 5));
    EXPECT_TRUE(Logged("CANA", "I-C_REM_START (10,0,0),5"));
    EXPECT_TRUE(WaitUntil([&] { return runTimer->analysisIsActive() && runTimer->runIsActive(); }));
    // The handshake hears of it from the run timer and tells the other module.
    EXPECT_TRUE(NmtSent("Data 4,128,4,"));
    EXPECT_TRUE(Logged("MOCA", "CAS,Idle,RAna"));

    ToRouter(NodeEvent(VeltoGenericNetSig::KIND_NODE_GONE, 5));
    EXPECT_TRUE(Logged("MOCA", "CAS,RAna,Idle"));
    EXPECT_TRUE(WaitUntil([&] { return !runTimer->analysisIsActive() && !runTimer->runIsActive(); }));
    // Nobody is left to hear that the module has gone.
    EXPECT_TRUE(Logged("CANA", "X-C_DEVICE_GONE_ABORT (19,0,0),0"));
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<int32_t> triggers = outputs.Triggers();
        return std::find(triggers.begin(), triggers.end(), 35) != triggers.end();
    }));
    EXPECT_TRUE(panics.Texts().empty());
}
}  // namespace
