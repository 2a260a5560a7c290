#include "DQNProcess.h"

#include "CanSlaveAppSig.h"
#include "ControllerBlock.h"
#include "EventController.h"
#include "EventSignal.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "ParElemKinds.h"
#include "ProcessTestSupport.h"
#include "TagAccess.h"
#include "TagDataCmdSig.h"
#include "TotabSignal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The simulator form of the connector process (tag at 0, slave group 128) in a block with an event
// controller, up to its INIT phase 2; a recording stand-in of "CanSlaveProxy" takes what it sends, and a
// stand-in of "TagHandler" keeps the fields of the tag or refuses every field command with its refusal.
class DQNProcessSimulatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tagHandlerProcess.onSignal = [this](SigBase* signal) {
            if (auto* command = signalCast<TagDataCmdSig>(signal))
                AnswerFieldCommand(*command);
            else
                signal->free();
        };
        proxyProcess.onSignal = [this](SigBase* signal) {
            if (auto* registration = signalCast<CanSlaveAppRegSig>(signal))
            {
                // The registrant is compared on the test's thread: the block's thread may still be storing
                // the process it made, or end it.
                registrant = registration->getPid();
                toProxy.push_back("register " + std::to_string(registration->getGroup()));
            }
            else if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
            {
                uint8_t data[4] = {};
                const uint8_t length = message->copyData(data, sizeof data);
                std::string text = std::to_string(message->getGroup()) + ":" + std::to_string(message->getCommand());
                for (uint8_t i = 0; i < length; ++i)
                    text += " " + std::to_string(data[i]);
                toProxy.push_back(text);
            }
            signal->free();
        };
        core.runPhases(2);
        // The process registers in its INIT; a test's end must not meet the registration.
        ASSERT_TRUE(proxyProcess.WaitForCount(1));
        EXPECT_EQ(process->GetPid(), registrant.load());
    }
    void TearDown() override
    {
        core.run([&] { process.reset(); });
    }

    // Runs the connector command of token with the arguments (integers and texts, in or out) and answers
    // its reply code, acknowledgement and argument values as "<reply> <ack>: <value>,<value>...".
    std::string Run(int32_t token, const std::vector<std::string>& integers, const std::vector<std::string>& texts)
    {
        std::string answer;
        core.run([&] {
            SigBase* signal = Command(token, integers, texts).release();
            ASSERT_EQ(OSUtil::SYNC_RETURNED,
                      OSUtil::SendSynchronousSignal(signal, process->GetPid(), nullptr, WAIT_UNTIL_BOUND_MS));
            auto* command = signalCast<TotabSignal>(signal);
            ASSERT_NE(nullptr, command);
            answer = std::to_string(command->getReplyCode()) + " " + std::to_string(command->getAck()) + ":";
            for (uint32_t i = 0; command->hasArg(i); ++i)
                answer += (i == 0 ? " " : ",") + std::string(command->getStr(i, 0));
            command->free();
        });
        return answer;
    }

    // A refusal other than 0 answers every field command, else SET stores the field and GET hands it
    // out (613 for a field not held). On the stand-in's thread.
    void AnswerFieldCommand(TagDataCmdSig& command)
    {
        int32_t result = refusal;
        if (result == TagAccess::RESULT_OK && command.getJob() == TagDataCmdSig::JOB_SET)
        {
            uint8_t* data = nullptr;
            int32_t size = 0;
            command.TakeData(data, size);
            fields[command.getFieldName()] = {command.getTypeCode(), std::string(reinterpret_cast<char*>(data), size)};
            std::free(data);
        }
        else if (result == TagAccess::RESULT_OK)
        {
            const auto field = fields.find(command.getFieldName());
            result = field == fields.end() ? TagAccess::RESULT_NO_FIELD : TagAccess::RESULT_OK;
            if (field != fields.end())
            {
                auto* data = static_cast<uint8_t*>(std::malloc(field->second.second.size()));
                std::memcpy(data, field->second.second.data(), field->second.second.size());
                command.setTypeCode(field->second.first);
                command.SetData(data, static_cast<int32_t>(field->second.second.size()));
            }
        }
        command.setResult(result);
        command.ReturnToSender();
    }

    static std::unique_ptr<TotabSignal> Command(int32_t token, const std::vector<std::string>& integers,
                                                const std::vector<std::string>& texts)
    {
        auto command = std::make_unique<TotabSignal>(token);
        std::unique_ptr<ParElem> head;
        ParElem* last = nullptr;
        const auto append = [&](ParElem* element) {
            if (last == nullptr)
                head.reset(element);
            else
                last->setNext(std::unique_ptr<ParElem>(element));
            last = element;
        };
        for (const std::string& each : integers)
            append(new ParElemInt(std::stoi(each), ParElem::DIR_INOUT, false, 1, false));
        for (const std::string& each : texts)
            append(new ParElemStr(each.c_str(), ParElem::DIR_INOUT, false, 1, false));
        command->setArgList(std::move(head));
        return command;
    }

    // Written before a command is sent to the process, read by the stand-in while the command runs.
    int32_t refusal = TagAccess::RESULT_OK;
    // The stand-in's fields by name: type code and bytes. Its thread's only.
    std::map<std::string, std::pair<int32_t, std::string>> fields;
    RecordingProcess tagHandlerProcess;
    ScopedProcess tagHandler{tagHandlerProcess, "DQNSimulatorTestTags"};
    RecordingProcess proxyProcess;
    ScopedProcess proxy{proxyProcess, "DQNSimulatorTestProxy"};
    // Written by the proxy's thread before it counts the signal, read after WaitForCount.
    std::vector<std::string> toProxy;
    std::atomic<int32_t> registrant{-1};
    std::unique_ptr<DQNProcess> process;
    ControllerBlock core{"DQNSimulatorTestCore", [&](InitSignal& init) {
                             init.setPid("CanSlaveProxy", proxy.pid);
                             init.setPid("TagHandler", tagHandler.pid);
                             process = DQNProcess::StartForSimulator(0, 128);
                         }};
};

// The slave's connector mode is set once the slave reports its connection: GPIO, code 1, as a table
// without devices starts; its supply outputs follow the settings, both off before any value arrives.
TEST_F(DQNProcessSimulatorTest, TheModeGoesToTheSlaveOnceItIsConnected)
{
    EXPECT_TRUE(proxyProcess.WaitForCount(1));
    EXPECT_EQ((std::vector<std::string>{"register 128"}), toProxy);
    core.run([&] { OSUtil::Send(new CanSlaveAppConSig(), process->GetPid()); });
    EXPECT_TRUE(proxyProcess.WaitForCount(4));
    EXPECT_EQ((std::vector<std::string>{"register 128", "128:6 1", "128:4 0 0", "128:4 1 0"}), toProxy);
}

// A hardware error switches both outputs off once, a second error number does not switch again; the
// overcurrent test then switches the 24 V output off.
TEST_F(DQNProcessSimulatorTest, AHardwareErrorSwitchesBothOutputsOffOnce)
{
    core.run([&] { OSUtil::Send(new CanSlaveAppConSig(), process->GetPid()); });
    ASSERT_TRUE(proxyProcess.WaitForCount(4));
    core.run([&] {
        OSUtil::Send(new EventSignal('V', 82, 7, -1, false), process->GetPid());
        OSUtil::Send(new EventSignal('V', 82, 8, -1, false), process->GetPid());
        OSUtil::Send(new EventSignal('V', 0, 1, -1, false), process->GetPid());
    });
    EXPECT_TRUE(proxyProcess.WaitForCount(7));
    EXPECT_EQ((std::vector<std::string>{"register 128", "128:6 1", "128:4 0 0", "128:4 1 0", "128:4 0 0",
                                        "128:4 1 0", "128:4 1 0"}),
              toProxy);
}

constexpr int32_t TAG_WRITE = 16914;
constexpr int32_t TAG_READ = 16916;

// The connector tag's write and read as the tag takes them: a tag that is ready keeps what is written and
// answers its defaults (class 255, empty texts) for the fields it does not hold; a tag that is not active
// (611), not read yet (610) or in error (618) refuses both with its result, and the read then answers the
// defaults.
TEST_F(DQNProcessSimulatorTest, TheConnectorTagAnswersWhatItKeepsAndRefusesWhatTheTagRefuses)
{
    const std::vector<std::string> written{"P5101K", "4711", "cfg"};
    const std::vector<std::string> unread{"", "", ""};
    EXPECT_EQ("0 1: 255,,,", Run(TAG_READ, {"0"}, unread));
    for (const int32_t result : {611, 610, 618})
    {
        SCOPED_TRACE(result);
        refusal = result;
        EXPECT_EQ(std::to_string(result) + " 0: 2,P5101K,4711,cfg", Run(TAG_WRITE, {"2"}, written));
        EXPECT_EQ(std::to_string(result) + " 0: 255,,,", Run(TAG_READ, {"0"}, unread));
    }
    refusal = TagAccess::RESULT_OK;
    EXPECT_EQ("0 1: 2,P5101K,4711", Run(TAG_WRITE, {"2"}, {"P5101K", "4711"}));
    EXPECT_EQ("0 1: 2,P5101K,4711,", Run(TAG_READ, {"0"}, unread));
    EXPECT_EQ("0 1: 2,P5101K,4711,cfg", Run(TAG_WRITE, {"2"}, written));
    EXPECT_EQ("0 1: 2,P5101K,4711,cfg", Run(TAG_READ, {"0"}, unread));
}
}  // namespace
