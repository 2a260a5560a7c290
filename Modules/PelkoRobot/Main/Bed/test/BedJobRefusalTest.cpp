#include "BedConfigMgrAct_Cmd.h"
#include "BedConfigMgrAction.h"
#include "BedManagerCell.h"
#include "FunctionProcess.h"
#include "ListSignal.h"
#include "ODF_LocationAddress.h"
#include "OSUtilReceive.h"
#include "OpSeqAction.h"
#include "OpSeqCookie.h"
#include "ParElemKinds.h"
#include "TotabSignal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A request of a controller that reaches the bed configuration manager as a job always gets its answer,
// also when the job is refused before it runs or goes without running.
namespace
{
constexpr int32_t TOKEN_WASHPORT_QUERY = 17608;

// What came back to the requester: nothing, or the command with its reply or the list with its lines.
struct Answer
{
    bool answered = false;
    int32_t reply = -1;
    int32_t ack = -1;
    std::vector<std::string> lines;
};

// Runs send in a requester process of its own and waits (bounded) for the one signal that comes back.
Answer Request(const std::function<void()>& send)
{
    Answer answer;
    {
        FunctionProcess requester("BedRequester", [&] {
            send();
            SigBase* back = OSUtil::Receive(nullptr, 10000);
            if (auto* command = signalCast<TotabSignal>(back))
            {
                answer.answered = true;
                answer.reply = command->getReplyCode();
                answer.ack = command->getAck();
            }
            else if (auto* list = signalCast<ListSignal>(back))
            {
                answer.answered = true;
                for (uint32_t index = 0; index < list->lineCount(); ++index)
                    answer.lines.push_back(list->line(index));
            }
            if (back != nullptr)
                back->free();
        });
        EXPECT_TRUE(WaitUntil([&] { return requester.Finished(); }));
    }
    return answer;
}

// The wash port's query as the parser makes it: one text output.
TotabSignal* WashPortQuery()
{
    auto* command = new TotabSignal(TOKEN_WASHPORT_QUERY);
    command->setArgList(std::make_unique<ParElemStr>("", ParElem::DIR_OUT, false, 0, false));
    return command;
}

ListSignal* LocationList(int32_t producer)
{
    auto* list = new ListSignal();
    list->addJob(producer, "BED_LOCATIONS", "");
    list->nextJob();
    return list;
}

struct Case
{
    const char* name;
    bool isList;
    std::function<void(int32_t host)> send;
};

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"command", false, [](int32_t host) { WashPortQuery()->Send(host); }},
        {"list", true, [](int32_t host) { LocationList(host)->Send(host); }},
    };
    return cases;
}

// A manager locked by another sequence refuses every job with RE_DEVICE_LOCKED: the command comes back
// failed with that result's reply code, the list without lines. Unlocked, both are answered in full.
TEST(BedJobRefusalTest, AJobRefusedOnALockedManagerAnswersItsCommandOrListWithTheRefusal)
{
    BedManagerCell bed;
    DeviceBedConfigMgr& manager = *DeviceBedConfigMgr::getInstance();
    const int32_t host = bed.cell.host->GetPid();
    const OpSeqCookie owner;
    std::vector<Answer> refused;
    bed.cell.InHost([&] { ASSERT_EQ(0, manager.Lock(owner, 0)); });
    for (const Case& c : Cases())
        refused.push_back(Request([&] { c.send(host); }));
    bed.cell.InHost([&] { manager.Unlock(owner, 0); });

    for (size_t index = 0; index < Cases().size(); ++index)
    {
        const Case& c = Cases()[index];
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(refused[index].answered);
        const Answer accepted = Request([&] { c.send(host); });
        ASSERT_TRUE(accepted.answered);
        if (c.isList)
        {
            EXPECT_TRUE(refused[index].lines.empty());
            ASSERT_FALSE(accepted.lines.empty());
            EXPECT_EQ("BED_LOCATIONS", accepted.lines.front());
            continue;
        }
        EXPECT_EQ(BedConfigMgrAction::replyCode(OpSeqAction::RE_DEVICE_LOCKED), refused[index].reply);
        EXPECT_EQ(BedConfigMgrAction::REPLY_OTHER, refused[index].reply);
        EXPECT_EQ(0, refused[index].ack);
        EXPECT_EQ(0, accepted.reply);
        EXPECT_EQ(1, accepted.ack);
    }
}

// A job that goes without having run, wherever it is dropped, answers what it holds: the command with
// RE_ABORTED's reply code, the list without lines.
TEST(BedJobRefusalTest, AJobDroppedUnrunAnswersItsCommandAndItsList)
{
    Answer command;
    Answer list;
    {
        FunctionProcess requester("BedRequester", [&] {
            // The command comes to this process first, as the parser's would: its sender is the one answered.
            WashPortQuery()->Send(OSUtil::GetCurrentPid());
            auto* held = signalCast<TotabSignal>(OSUtil::Receive(nullptr, 10000));
            if (held == nullptr)
                return;
            auto* job = new BedConfigMgrAct_Cmd(BedConfigMgrAction::JOB_CMD_QUERY_WASHPORT, ODF_LocationAddress(), "");
            job->holdCommand(held);
            job->holdList(LocationList(OSUtil::GetCurrentPid()));
            job->free();
            for (int32_t count = 0; count < 2; ++count)
            {
                SigBase* back = OSUtil::Receive(nullptr, 10000);
                if (auto* answered = signalCast<TotabSignal>(back))
                    command = {true, answered->getReplyCode(), answered->getAck(), {}};
                else if (auto* returned = signalCast<ListSignal>(back))
                    list = {true, -1, -1, std::vector<std::string>(returned->lineCount())};
                if (back != nullptr)
                    back->free();
            }
        });
        EXPECT_TRUE(WaitUntil([&] { return requester.Finished(); }));
    }
    ASSERT_TRUE(command.answered);
    EXPECT_EQ(BedConfigMgrAction::replyCode(OpSeqAction::RE_ABORTED), command.reply);
    EXPECT_EQ(0, command.ack);
    ASSERT_TRUE(list.answered);
    EXPECT_TRUE(list.lines.empty());
}
} // namespace
