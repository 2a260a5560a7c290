#include "ModifyInfoEventAgent.h"
#include "MoccaTestSupport.h"

#include <cstring>
#include <limits>

namespace
{
using Strings = std::vector<std::string>;
using Agent = ModifyInfoEventAgent;

constexpr int32_t READER = 21;
constexpr int32_t WRITER = 22;

class ModifyInfoEventAgentTest : public ::testing::Test
{
protected:
    void SetUp() override { block = OSUtil::CreateBlock("AgentTestBlock", 0, "", true); }
    void TearDown() override { OSUtil::KillBlock(block); }

    // Runs body in the block with the block's agent, made before and removed after.
    void WithAgent(const std::function<void(Agent&)>& body)
    {
        RunInBlock(block, [&] {
            Agent::createAgent();
            body(Agent::getAgent());
            Agent::destroyAgent();
        });
    }
    void SetCounter(int32_t value)
    {
        ASSERT_TRUE(nvStore.allocate(Agent::COUNTER_BLOCK, 4, NvBlockStore::POWER_FAIL));
        ASSERT_TRUE(nvStore.write(Agent::COUNTER_BLOCK, &value, 4));
    }

    PanicRecorder panics;
    MoccaOutputs outputs;
    MemoryNvStore nvStore;
    int32_t block = 0;
};

TEST_F(ModifyInfoEventAgentTest, TheCounterCountsSequencerTimeTableAndHomeChangesButNotSystemOnes)
{
    const struct
    {
        Agent::Kind kind;
        int32_t controller;
        int32_t before;
        int32_t after;
    } cases[] = {
        {Agent::HOME_PARAMETERS, WRITER, 4, 5},
        {Agent::TIME_TABLE, WRITER, 4, 5},
        {Agent::SEQUENCER_LISTS, WRITER, 4, 5},
        {Agent::SYSTEM_PARAMETERS, WRITER, 4, 4},
        {Agent::HOME_PARAMETERS, Agent::METHOD_DATA_CONTROLLER, 4, 4},
        {Agent::HOME_PARAMETERS, 0, 4, 4},
        {Agent::HOME_PARAMETERS, WRITER, -1, 1},
        {Agent::HOME_PARAMETERS, WRITER, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()},
    };
    for (const auto& each : cases)
    {
        SetCounter(each.before);
        int32_t after = 0;
        WithAgent([&](Agent& agent) {
            agent.reportChange(each.kind, each.controller);
            after = agent.readCounter();
        });
        EXPECT_EQ(each.after, after) << "kind " << each.kind << ", controller " << each.controller << ", from "
                                     << each.before;
    }
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(ModifyInfoEventAgentTest, TheMethodDataWriteTheCounterAsOneOrZeroAndAskWhetherItIsSet)
{
    SetCounter(-1);
    std::vector<bool> set;
    WithAgent([&](Agent& agent) {
        set.push_back(agent.isCounterSet());  // erased memory counts as modified
        agent.writeCounter(false);
        set.push_back(agent.isCounterSet());
        agent.writeCounter(true);
        set.push_back(agent.isCounterSet());
    });
    int32_t kept = 0;
    EXPECT_TRUE(nvStore.read(Agent::COUNTER_BLOCK, &kept, 4));
    EXPECT_EQ((std::vector<bool>{true, false, true}), set);
    EXPECT_EQ(1, kept);
    EXPECT_EQ(Strings{}, outputs.Events()) << "writing the counter tells no controller";
}

TEST_F(ModifyInfoEventAgentTest, WithoutANonVolatileStoreTheCounterLivesInTheAgent)
{
    NvBlockStore::install(nullptr);
    std::vector<int32_t> values;
    WithAgent([&](Agent& agent) {
        values.push_back(agent.readCounter());
        agent.reportChange(Agent::TIME_TABLE, WRITER);
        values.push_back(agent.readCounter());
        agent.writeCounter(false);
        values.push_back(agent.readCounter());
    });
    NvBlockStore::install(&nvStore);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 0}), values);
}

TEST_F(ModifyInfoEventAgentTest, AMethodDataChangeNotifiesReadersButSubscribesNobody)
{
    WithAgent([&](Agent& agent) {
        agent.subscribe(Agent::HOME_PARAMETERS, READER);
        agent.subscribe(Agent::HOME_PARAMETERS, Agent::METHOD_DATA_CONTROLLER);
        agent.reportChange(Agent::HOME_PARAMETERS, Agent::METHOD_DATA_CONTROLLER);
        agent.reportChange(Agent::HOME_PARAMETERS, WRITER);
        // The writer is known from its change on: it hears the next one.
        agent.reportChange(Agent::HOME_PARAMETERS, READER);
    });
    EXPECT_EQ((Strings{"V200:0:0@21", "V202:0:0@21", "V202:0:0@22"}), outputs.Events());
}

TEST_F(ModifyInfoEventAgentTest, TheModifiedFlagSendsEvent200OnceUntilItIsCleared)
{
    bool set = false;
    WithAgent([&](Agent& agent) {
        agent.subscribe(Agent::TIME_TABLE, READER);
        agent.setModified(true);
        agent.setModified(true);
        set = agent.isModified();
        agent.setModified(false);
        agent.setModified(true);
    });
    EXPECT_TRUE(set);
    EXPECT_EQ((Strings{"V200:0:0@21", "V200:0:0@21"}), outputs.Events());
}

TEST_F(ModifyInfoEventAgentTest, AForgottenControllerHearsNoMoreChanges)
{
    WithAgent([&](Agent& agent) {
        agent.subscribe(Agent::SYSTEM_PARAMETERS, READER);
        agent.forgetController(READER);
        agent.reportChange(Agent::SYSTEM_PARAMETERS, WRITER);
    });
    EXPECT_EQ((Strings{"V201:0:0@22"}), outputs.Events()) << "only the writer, known from its change on";
}

TEST_F(ModifyInfoEventAgentTest, TheAgentOfABlockWithoutOneCannotBeHadOrRemoved)
{
    RunInBlock(block, [] {
        (void)Agent::getAgent();
        Agent::destroyAgent();
    });
    EXPECT_EQ((Strings{"ModifyInfoEventAgent::getAgent() called before -::createAgent()", "Block not found"}),
              panics.Texts());
}
}  // namespace
