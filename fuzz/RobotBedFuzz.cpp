// Reads arbitrary bytes as what the robot's bed takes from outside when its core starts; the first byte
// chooses the reader. 0: the rest is a JSON object whose members are values of the settings registry's
// "Robot" group by key (the calibration store's slots "RC_D<KB><KD>_ManSvc" and "RC_D<KB><KD>_OTF", the
// plate assignments "BedConfig_<grid>_SBSPlate" and their rotations "BedConfig_<grid>_Rot"), as a
// damaged settings file may hold them (every other entry of the group its default); the store then loads
// its slots and the configuration manager its plate assignments as at INIT phase 3 of a start, and every
// domain and grid is queried. 1: the rest is the tag handler's answers to the field reads of a rack tag
// that has just been read, each a field (0 PN, 1 SN, 2 US, 3 GD, else another name), a type code, a
// result, a length and that many bytes. Nothing may crash, panic, hang or read outside the bytes.
#include "BLDCDeviceCallSig.h"
#include "CARegEntry.h"
#include "CARegistry.h"
#include "CAVariant.h"
#include "CoreConfiguration.h"
#include "DefaultRackDefinitions.h"
#include "DeviceBedConfigMgr.h"
#include "DeviceBedControl.h"
#include "DeviceRobotCalibStore.h"
#include "EventController.h"
#include "InitSignal.h"
#include "OSUtilBlock.h"
#include "OSUtilProcessInfo.h"
#include "ObjectDefinitionFactory.h"
#include "OpSeqDeviceProcess.h"
#include "RackTagHandle.h"
#include "TagDataCmdSig.h"
#include "TagEventSig.h"
#include "UserAccessGrid.h"
#include "support/BlockRunner.h"
#include "support/FuzzRoot.h"
#include "support/Check.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace
{
// A start of the robot's core with the calibration store and the bed configuration manager on the device
// process "PelkoRobot" and the block's object-definition factory, through INIT phases 1 and 2 (phase 3 of
// the devices runs on their host, at each load of the settings). Made on the fuzzer's thread and kept to
// the end of the run.
class RobotCore
{
public:
    RobotCore() : block(OSUtil::CreateBlock("RobotBedFuzz", 0, "", true))
    {
        Run([&] {
            configuration = std::make_unique<CoreConfiguration>("RobotBedFuzzCore");
            init = new InitSignal(block, 0);
            AppProcess::SetInitSignal(init);
            factory = std::make_unique<ObjectDefinitionFactory>(false);
            host = std::make_unique<OpSeqDeviceProcess>("PelkoRobot", true, 25);
            AppProcess::SetInitSignal(nullptr);
            host->addDevice(&store);
            host->addDevice(&manager);
            factory->Start();
            host->Start();
        });
        Run([&] {
            runInitPhase(1, init);
            runInitPhase(2, init);
        });
    }
    RobotCore(const RobotCore&) = delete;
    RobotCore& operator=(const RobotCore&) = delete;

    void Run(const std::function<void()>& body) const { BlockRunner(body, block); }
    // Runs body on the devices' host thread.
    void InHost(const std::function<void()>& body)
    {
        std::string text;
        Check(BLDCDeviceCallSig::call(
                  store,
                  [&](std::string&) {
                      body();
                      return 0;
                  },
                  text) == 0);
    }

    DeviceRobotCalibStore& store = *DeviceRobotCalibStore::instance();
    DeviceBedConfigMgr& manager = *DeviceBedConfigMgr::getInstance();

private:
    const int32_t block;
    InitSignal* init = nullptr;
    std::unique_ptr<CoreConfiguration> configuration;
    std::unique_ptr<ObjectDefinitionFactory> factory;
    std::unique_ptr<OpSeqDeviceProcess> host;
};

// Sets every entry of the "Robot" group for the core: the input's member of its key, else its default.
void StoreSettings(const CAVariant& settings)
{
    for (CARegEntry* entry : CARegistry::Instance().GroupEntries("Robot"))
        entry->SetForCore(settings.HasMember(entry->GetKey()) ? settings.Find(entry->GetKey()) : entry->GetDefault(),
                          CARegistry::CallerCoreName());
}

void LoadSettings(RobotCore& core, const std::string& text)
{
    CAVariant settings;
    if (!settings.FromJSON(text) || !settings.IsObject())
        return;
    core.Run([&] { StoreSettings(settings); });
    core.InHost([&] {
        core.store.initPhase3(nullptr);
        static_cast<OpSeqDeviceGeneric&>(core.manager).initPhase3(nullptr);
        (void)core.store.printState(0, 0);
        for (const auto& [KB, KD] : core.store.domainKeys())
        {
            (void)core.store.printState(KB, KD);
            for (int32_t origin = 0; origin < DeviceRobotCalibStore::SLOT_COUNT; ++origin)
            {
                RCSDDB record;
                (void)core.store.getRCSDDB(KB, KD, origin, record);
            }
        }
        for (int32_t drawer = 1; drawer <= 3; ++drawer)
            for (int32_t container = 1; container <= 3; ++container)
            {
                UserAccessGrid* grid = nullptr;
                if (core.manager.findGrid(drawer, container, grid) == 0 && grid != nullptr)
                    (void)core.manager.locationJson(*grid);
                (void)core.manager.gridText(drawer, container, 0);
            }
    });
}

void AnswerRackTag(RobotCore& core, const uint8_t* data, size_t size)
{
    static const char* const FIELDS[] = {"PN", "SN", "US", "GD", "XX"};
    core.InHost([&] {
        RackTagHandle rack(*DeviceBedControl::instance(), 3);
        rack.startTagDetection();
        TagEventSig event(rack.getTagName());
        event.setEvent(TagEventSig::EVENT_READ);
        rack.handleTagEvent(event);
        for (size_t at = 0; at + 4 <= size;)
        {
            const size_t length = std::min<size_t>(data[at + 3], size - at - 4);
            auto* answer = new TagDataCmdSig(rack.getTagName());
            answer->setFieldName(FIELDS[data[at] % 5]);
            answer->setJob(TagDataCmdSig::JOB_GET);
            answer->setTypeCode(data[at + 1]);
            answer->setResult(data[at + 2]);
            if (length > 0)
            {
                // The signal takes a buffer of the C heap.
                auto* bytes = static_cast<uint8_t*>(std::malloc(length));
                std::memcpy(bytes, data + at + 4, length);
                answer->SetData(bytes, static_cast<int32_t>(length));
            }
            rack.handleTagDataCmd(*answer);
            answer->free();
            at += 4 + length;
        }
        (void)rack.getLatchedBlock().toString();
        rack.clearDrawerPresent();
    });
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)MakeFuzzRoot("RobotBedFuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 8192)
        return 0;
    // Kept to the end of the run: its processes never stop.
    static RobotCore* core = [] {
        auto* started = new RobotCore();
        started->InHost([] {
            // The robot's core sends its bed events to the groups of mask 6; its built-in racks are
            // the default objects, as the program's start gives them.
            EventController::registerGroupSender(OSUtil::GetCurrentBlock(), 6);
            buildDefaultRackDefinitions();
        });
        return started;
    }();
    if (data[0] % 2 == 0)
        LoadSettings(*core, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    else
        AnswerRackTag(*core, data + 1, size - 1);
    return 0;
}
