#include "PelkoFracTubing.h"

#include "DiagTestReceiver.h"
#include "EETagHandler.h"
#include "FractionDelaySensorConfigSig.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "OSUtilBlock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "ProcessTestSupport.h"
#include "TagAccess.h"
#include "TagCore.h"
#include "TagEventSig.h"
#include "TriggerRecorder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
using Numbers = std::vector<int32_t>;
using Texts = std::vector<std::string>;

// The tubing in a block of its own with the tag processes, the tag "TUBING" registered there, a stand-in
// controller that records the triggers, a diagnosis receiver and a collection process that keeps the
// delay-sensor configurations it is sent. The tubing's operations run in processes of the block.
class PelkoFracTubingTest : public ::testing::Test
{
protected:
    struct DelaySensorConfig
    {
        double sensorToValve;
        double valveToTip;
        double cancelAdvance;
        int32_t capabilities;
    };

    PelkoFracTubingTest()
    {
        collection.onSignal = [this](SigBase* signal) {
            if (auto* config = signalCast<FractionDelaySensorConfigSig>(signal))
            {
                std::lock_guard<std::mutex> guard(mutex);
                configs.push_back({config->sensorToValve, config->valveToTip, config->cancelAdvance,
                                   config->capabilities});
            }
            signal->free();
        };
        InBlock([this] {
            controller = std::make_unique<TriggerRecorder>();
            controller->Start();
            EETagHandler::Instance()->RegisterTag(PelkoFracTubing::TAG_NAME, 1, 6, true);
            tubing = std::make_unique<PelkoFracTubing>();
            InitSignal* init = new InitSignal(block, 2);
            init->setPid("TagHandler", tags->Pid());
            init->setPid("FractionCollectionProcess", collectionProcess->pid);
            tubing->setup(*init);
            init->free();
        });
    }
    ~PelkoFracTubingTest() override
    {
        InBlock([this] {
            tubing.reset();
            controller.reset();
        });
        collectionProcess.reset();
        tags.reset();
        OSUtil::KillBlock(block);
    }

    void InBlock(const std::function<void()>& body)
    {
        FunctionProcess process("TubingClient", body, block);
        EXPECT_TRUE(WaitUntil([&] { return process.Finished(); }));
    }
    // Activates the tag and writes the fields a tubing's tag holds.
    void WriteTag(const std::string& number, uint16_t outlet, uint16_t inlet, uint32_t distance, uint32_t position)
    {
        InBlock([&] {
            const int32_t pid = tags->Pid();
            ASSERT_EQ(0, TagAccess::Activate(pid, PelkoFracTubing::TAG_NAME));
            ASSERT_EQ(0, TagAccess::WaitForReady(pid, PelkoFracTubing::TAG_NAME, 10000));
            const uint16_t diameters[] = {outlet, inlet};
            const uint32_t sensor[] = {distance, position};
            ASSERT_EQ(0, TagAccess::SetFieldString(pid, PelkoFracTubing::TAG_NAME, "PN", number));
            ASSERT_EQ(0, TagAccess::SetArrayU16(pid, PelkoFracTubing::TAG_NAME, "ID", 2, diameters));
            ASSERT_EQ(0, TagAccess::SetArrayU32(pid, PelkoFracTubing::TAG_NAME, "SD", 2, sensor));
        });
    }
    void TagEvent(const std::string& name, int32_t event)
    {
        InBlock([&] {
            TagEventSig signal(name);
            signal.setEvent(event);
            tubing->handleTagEvent(signal);
        });
    }
    std::vector<DelaySensorConfig> Configs()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return configs;
    }
    // The log's entries after its header.
    Texts Log()
    {
        Texts entries = diagnosis.entries("PTF_TUBING");
        EXPECT_FALSE(entries.empty());
        if (!entries.empty())
        {
            EXPECT_EQ("Time,Field, Reply, Info", entries.front());
            entries.erase(entries.begin());
        }
        return entries;
    }
    bool Valid()
    {
        bool valid = false;
        InBlock([&] { valid = tubing->isValid(); });
        return valid;
    }

    const int32_t block = OSUtil::CreateBlock("TubingBlock", 0, "", true);
    std::unique_ptr<TagCore> tags = std::make_unique<TagCore>(block);
    DiagTestReceiver diagnosis{block};
    RecordingProcess collection;
    std::unique_ptr<ScopedProcess> collectionProcess =
        std::make_unique<ScopedProcess>(collection, "FractionCollectionProcess", block);
    std::unique_ptr<TriggerRecorder> controller;
    std::unique_ptr<PelkoFracTubing> tubing;
    std::mutex mutex;
    std::vector<DelaySensorConfig> configs;
};
}  // namespace

TEST_F(PelkoFracTubingTest, ATagEventLogsTheFieldsReadAndReportsTheFixedTubing)
{
    WriteTag("X-1", 3000, 1000, 70000, 7);
    TagEvent(PelkoFracTubing::TAG_NAME, TagEventSig::EVENT_READ);
    ASSERT_TRUE(WaitUntil([&] { return !Configs().empty(); }));
    const DelaySensorConfig config = Configs().back();
    EXPECT_NEAR(-289.6, config.sensorToValve, 0.05);
    EXPECT_EQ(40.0, config.valveToTip);
    EXPECT_EQ(0.8, config.cancelAdvance);
    EXPECT_EQ(1, config.capabilities);
    EXPECT_TRUE(WaitUntil([&] { return controller->Triggers() == Numbers({568, 567}); }));
    EXPECT_TRUE(Valid());
    InBlock([&] { EXPECT_EQ("P5120-60591", tubing->getProductionNumber()); });
    // The tag's own values are logged, a position other than 0 or 1 marked.
    EXPECT_EQ(Texts({"PN, 0, X-1", "ID, 0,  Outlet=3000 Inlet=1000",
                     "SD, 0,  Distance=70000 Pos=7| invalid position"}),
              Log());
}

TEST_F(PelkoFracTubingTest, AReappearedTagWithoutFieldsStillGivesTheFixedTubing)
{
    TagEvent(PelkoFracTubing::TAG_NAME, TagEventSig::EVENT_REAPPEARED);
    ASSERT_TRUE(WaitUntil([&] { return Configs().size() == 1; }));
    EXPECT_NEAR(-289.6, Configs()[0].sensorToValve, 0.05);
    EXPECT_TRUE(Valid());
    // The tag is not active: every read fails and is logged with its reply.
    const Texts log = Log();
    ASSERT_EQ(3u, log.size());
    for (const std::string& entry : log)
        EXPECT_EQ(std::string::npos, entry.find(", 0, ")) << entry;
}

TEST_F(PelkoFracTubingTest, DeactivationForgetsTheRecordAndSetsTubingInvalid)
{
    TagEvent(PelkoFracTubing::TAG_NAME, TagEventSig::EVENT_READ);
    ASSERT_TRUE(Valid());
    InBlock([&] {
        tubing->activateTubingTag();
        tubing->deactivateTubingTag();
    });
    EXPECT_FALSE(Valid());
    InBlock([&] { EXPECT_EQ("", tubing->getProductionNumber()); });
    EXPECT_TRUE(WaitUntil([&] { return controller->Triggers() == Numbers({568, 567, 568}); }));
    const Texts log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("-, 0, activate", log.back());
    // Without a record nothing is reported.
    InBlock([&] { tubing->processTubingData(); });
    EXPECT_EQ(1u, Configs().size());
}

TEST_F(PelkoFracTubingTest, OtherEventsAndOtherTagsLeaveTheRecordAsItIs)
{
    TagEvent(PelkoFracTubing::TAG_NAME, TagEventSig::EVENT_UNKNOWN_REVISION);
    TagEvent("Motor01", TagEventSig::EVENT_READ);
    EXPECT_FALSE(Valid());
    EXPECT_EQ(Texts({"-, 2, unexpected event"}), Log());
    EXPECT_TRUE(Configs().empty());
    EXPECT_EQ(Numbers({568}), controller->Triggers());
}

TEST_F(PelkoFracTubingTest, TheSensorOnTheInletSideGivesAPositiveVolumeOfTheInletDiameter)
{
    WriteTag("P-0", 2500, 1200, 59000, 0);
    InBlock([&] {
        EXPECT_TRUE(tubing->InnerDia());
        EXPECT_TRUE(tubing->Sensor());
        tubing->processTubingData();
    });
    ASSERT_TRUE(WaitUntil([&] { return Configs().size() == 1; }));
    EXPECT_NEAR(66.7, Configs()[0].sensorToValve, 0.05);
    EXPECT_NEAR(66.7, PelkoFracTubing::tubeVolume(59000, 1200), 0.05);
}
