#pragma once

#include "CanSlaveAppSig.h"
#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "DriveStandIn.h"
#include "FileSystemTestRoot.h"
#include "InstructionSignal.h"
#include "NVRAMHandler.h"
#include "NVRAMHandlerProcess.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ParkadeSignal.h"
#include "ParElemKinds.h"
#include "ProcessTestSupport.h"
#include "RotaryValve.h"
#include "RotaryValveTokens.h"
#include "SignalHandle.h"
#include "SystemStm.h"
#include "TotabSignal.h"
#include "ValveTagSignal.h"
#include "VersionInfo.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using Texts = std::vector<std::string>;

// A process that notes the instructions it is sent (the parser's part) and frees every signal.
class InstructionRecorder
{
public:
    explicit InstructionRecorder(const char* name) : name(name)
    {
        recorder.onSignal = [this](SigBase* signal) {
            if (auto* line = signalCast<InstructionSignal>(signal))
            {
                std::lock_guard<std::mutex> lock(mutex);
                lines.push_back(line->getInstruction());
            }
            else if (describe)
            {
                const std::string text = describe(signal);
                std::lock_guard<std::mutex> lock(mutex);
                if (!text.empty())
                    lines.push_back(text);
            }
            signal->free();
        };
        process = std::make_unique<ScopedProcess>(recorder, name);
    }
    int32_t Pid() const { return process->pid; }
    const std::string& Name() const { return name; }
    // Notes a text of each other signal, before the process runs; an empty text notes nothing.
    std::function<std::string(SigBase*)> describe;
    Texts Lines()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }

private:
    std::string name;
    RecordingProcess recorder;
    std::mutex mutex;
    Texts lines;
    std::unique_ptr<ScopedProcess> process;
};

// The tag of a 6-position valve of 7 ports, positions every 60 degrees from -30 degrees.
inline ValveTagSignal* Tag(bool valid)
{
    auto* tag = new ValveTagSignal(valid ? 1 : 0);
    tag->setValveData("4710-4120", 7, 6, 600, -600, 400);
    tag->setBpAngle(-300);
    return tag;
}

// The valve of a one-valve host in a core of type 7 with its event controller and non-volatile memory;
// stand-ins are the drive (in place of the CAN-slave proxy), the parser, the valve tag handler and the
// broker. The INIT phases have run.
class ValveBlock
{
public:
    // describeRemote: what the broker stand-in notes of the signals it is sent; broker: a real broker
    // in its place, -1 for none, and moduleId the module's id at that broker (type ":" serial number).
    explicit ValveBlock(std::function<std::string(SigBase*)> describeRemote = {}, int32_t broker = -1,
                        const std::string& moduleId = {})
        : broker(broker),
          moduleId(moduleId)
    {
        remote.describe = std::move(describeRemote);
        parkade.describe = [](SigBase* signal) {
            auto* parking = signalCast<ParkadeSignal>(signal);
            return parking == nullptr ? std::string()
                                      : std::to_string(parking->getDeck()) + "," +
                                            std::to_string(int(parking->isDeregistration())) + "," +
                                            std::to_string(int(parking->wantsPosition())) + "," +
                                            std::to_string(parking->getDeckPositions());
        };
        core.runPhases(6);
    }
    ~ValveBlock()
    {
        core.run([&] {
            // An owner ends the process before it deletes it.
            EXPECT_TRUE(OSUtil::KillProcess(valve->GetPid(), OSUtil::WAIT_INFINITE));
            delete valve;
            NVRAMHandler::destroy();
            VersionInfo::Deinit();
            configuration.reset();
        });
        EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
    }

    void Send(SigBase* signal) { core.run([&] { OSUtil::Send(signal, valve->GetPid()); }); }

    // Sends the command with integer arguments (and outputs out-arguments) and answers "code/ack".
    std::string Command(int32_t token, const std::vector<int32_t>& inputs, int outputs = 0,
                        std::vector<int32_t>* results = nullptr, const char* text = nullptr,
                        std::string* textResult = nullptr)
    {
        return CommandTo(valve->GetPid(), token, inputs, outputs, results, text, textResult);
    }
    // The same, to another process of the block.
    std::string CommandTo(int32_t pid, int32_t token, const std::vector<int32_t>& inputs, int outputs = 0,
                          std::vector<int32_t>* results = nullptr, const char* text = nullptr,
                          std::string* textResult = nullptr)
    {
        std::string answer = "no answer";
        core.run([&] {
            auto* command = new TotabSignal(token);
            std::unique_ptr<ParElem> head;
            ParElem* last = nullptr;
            auto append = [&](ParElem* element) {
                if (last == nullptr)
                    head.reset(element);
                else
                    last->setNext(std::unique_ptr<ParElem>(element));
                last = element;
            };
            if (text != nullptr)
                append(new ParElemStr(text, ParElem::DIR_INOUT, false, 1, false));
            for (ParElem* element : leading)
                append(element);
            leading.clear();
            for (const int32_t value : inputs)
                append(new ParElemInt(value, ParElem::DIR_INOUT, false, 1, false));
            for (int i = 0; i < outputs; ++i)
            {
                auto* element = textResult != nullptr
                                    ? static_cast<ParElem*>(new ParElemStr("", ParElem::DIR_OUT, false, 1, false))
                                    : new ParElemInt(0, ParElem::DIR_OUT, false, 1, false);
                element->setGiven(false);
                append(element);
            }
            command->setArgList(std::move(head));
            if (fromAnalysis)
                command->setOriginAnalysis();
            OSUtil::Send(command, pid);
            SignalHandle<TotabSignal> reply = ReceiveSignal<TotabSignal>(5000);
            if (reply == nullptr)
                return;
            answer = std::to_string(reply->getReplyCode()) + "/" + std::to_string(reply->getAck());
            for (int i = 0; i < outputs && results != nullptr; ++i)
                results->push_back(reply->getInt(static_cast<uint32_t>(i), 0));
            if (textResult != nullptr && outputs > 0)
                *textResult = reply->getStr(0, 0);
        });
        return answer;
    }

    // Connection and tag, then the drive's answers up to the valve at its first position.
    void StartUp()
    {
        Send(new CanSlaveAppConSig);
        Send(Tag(true));
        ASSERT_TRUE(WaitUntil([&] { return valve->getMode() == RotaryValve::MODE_NORMAL; }));
        // Query, geometry, init, switch to position 1.
        ASSERT_TRUE(drive.WaitForCount(4));
        // The valve answers position 1 once it has taken the drive's answer to that switch, and by then it has
        // sent the cluster the switch's end: whatever reaches the cluster from here comes after it.
        ASSERT_TRUE(WaitUntil([&] {
            std::vector<int32_t> position;
            return Command(RotaryValveTokens::forIndex(0).actPos, {}, 1, &position) == "0/1" &&
                   position == std::vector<int32_t>{1};
        }));
    }

    PanicRecorder panics;
    std::string scratch;
    // The commands come from an analysis.
    bool fromAnalysis = false;
    // Further arguments (before the integers) of the next command, taken by it.
    std::vector<ParElem*> leading;
    FileSystemTestRoot root;
    DriveStandIn drive{"ValveTestDrive"};
    InstructionRecorder parser{"Parser"};
    InstructionRecorder tagHandler{"ValveTagHandler"};
    InstructionRecorder remote{"Remote"};
    InstructionRecorder parkade{"Parkade"};
    // Stand-ins for the processes the system definition sends internal events to.
    std::vector<std::unique_ptr<InstructionRecorder>> receivers = [] {
        std::vector<std::unique_ptr<InstructionRecorder>> all;
        for (const char* name :
             {"QTNProcess", "MoccaMessageHandler", "RunTimer", "MoccaProcess", "ListCuProcess", "DynamicMiscMain",
              "LEDHandler"})
            all.push_back(std::make_unique<InstructionRecorder>(name));
        return all;
    }();
    std::unique_ptr<CoreConfiguration> configuration;
    RotaryValve* valve = nullptr;
    int32_t broker = -1;
    std::string moduleId;
    ControllerBlock core{"RotaryValveTestCore", [&](InitSignal& init) {
                             NVRAMHandlerProcess::resetFirstStartResult();
                             configuration = std::make_unique<CoreConfiguration>("RotaryValveTestCore");
                             configuration->SetType(7);
                             VersionInfo::Init(VersionInfo::CORE_MAIN);
                             VersionInfo::SetRevision("01.00");
                             if (!moduleId.empty())
                             {
                                 EXPECT_TRUE(VersionInfo::SetType(moduleId.substr(0, 6)));
                                 EXPECT_TRUE(VersionInfo::SetSerialNumber(moduleId.substr(7)));
                             }
                             NVRAMHandler::create();
                             init.setPid("Parser", parser.Pid());
                             init.setPid("ValveTagHandler", tagHandler.Pid());
                             init.setPid("Remote", broker != -1 ? broker : remote.Pid());
                             init.setPid("Parkade", parkade.Pid());
                             for (const auto& receiver : receivers)
                                 init.setPid(receiver->Name(), receiver->Pid());
                             defineSystemStm(init.getPid("EventController"));
                             valve = new RotaryValve(0, 0x5dc0, 0x5dc1, 0x5dc2, 0x82, 0, Rational(1, 10), drive.Pid());
                             valve->setEventControlParamsC(13, 0x5a0a, 0x5a0a);
                             valve->setEventControlIds(0x5a17, 0x5a18, 0x5a40, 0x5a41);
                             valve->setPressureLimitClusterParams(11, 15, 24010, 24010);
                             valve->setPositionClusterClientParams(23, 26, 23071, 23071);
                             valve->Start();
                         }};
};

