#pragma once

#include "ColumnTagCore.h"
#include "ColumnTagHandler.h"
#include "ColumnTagSignal.h"
#include "FixedPoint.h"
#include "ListCuProcess.h"
#include "SystemStm.h"
#include "OSUtil.h"
#include "ParElemKinds.h"
#include "SignalHandle.h"
#include "TotabSignal.h"

#include <memory>
#include <string>
#include <vector>

// A column tag handler with the column thermostat's values in a hosted core, with columns at the
// locations given (reappearance wait 5), and columns whose tag is never activated at the untagged ones;
// its INIT phases have run and its tags are read at once.
class ColumnTagHandlerBlock
{
public:
    // One argument of a command: an integer, a text (text set) or a fixed-point value (fixed set).
    struct Arg
    {
        Arg(int32_t number) : number(number) {}
        Arg(const std::string& text) : text(text), isText(true) {}
        int32_t number = 0;
        std::string text;
        bool isText = false;
    };
    struct Reply
    {
        int32_t code = -1;
        int32_t ack = -1;
        std::vector<std::string> outputs;
    };

    explicit ColumnTagHandlerBlock(const std::vector<int32_t>& locations, const std::vector<int32_t>& untagged = {})
        : locations(locations), untagged(untagged)
    {
        tags.Start();
    }
    ~ColumnTagHandlerBlock()
    {
        tags.core.run([&] { EXPECT_TRUE(OSUtil::KillProcess(handler->GetPid(), OSUtil::WAIT_INFINITE)); });
        handler.reset();
        tags.core.run([&] { EXPECT_TRUE(OSUtil::KillProcess(listCu->GetPid(), OSUtil::WAIT_INFINITE)); });
        listCu.reset();
        tags.Stop();
    }

    void Send(SigBase* signal)
    {
        tags.core.run([&] { OSUtil::Send(signal, handler->GetPid()); });
    }
    // Sends the command with the inputs given and outputs of the kinds given ('i' integer, 's' text,
    // 'f' fixed point); the outputs as texts.
    Reply Command(int32_t token, const std::vector<Arg>& inputs, const std::string& outputs)
    {
        Reply answer;
        tags.core.run([&] {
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
            for (const Arg& input : inputs)
                append(input.isText ? static_cast<ParElem*>(
                                          new ParElemStr(input.text.c_str(), ParElem::DIR_INOUT, false, 1, false))
                                    : new ParElemInt(input.number, ParElem::DIR_INOUT, false, 1, false));
            for (const char kind : outputs)
            {
                ParElem* element = kind == 's'   ? static_cast<ParElem*>(new ParElemStr("", ParElem::DIR_OUT, false, 1, false))
                                   : kind == 'f' ? static_cast<ParElem*>(new ParElemFixed(0.0f, ParElem::DIR_OUT, false, 1, false, 3))
                                                 : new ParElemInt(0, ParElem::DIR_OUT, false, 1, false);
                element->setGiven(false);
                append(element);
            }
            command->setArgList(std::move(head));
            OSUtil::Send(command, handler->GetPid());
            SignalHandle<TotabSignal> reply = ReceiveSignal<TotabSignal>(5000);
            if (reply == nullptr)
                return;
            answer.code = reply->getReplyCode();
            answer.ack = reply->getAck();
            for (size_t i = 0; i < outputs.size(); ++i)
            {
                const auto index = static_cast<uint32_t>(inputs.size() + i);
                answer.outputs.push_back(outputs[i] == 's'   ? std::string(reply->getStr(index, 0))
                                         : outputs[i] == 'f' ? std::string(reply->getFixedPoint(index, 0).toShortString())
                                                             : std::to_string(reply->getInt(index, 0)));
            }
        });
        return answer;
    }
    // Waits until the columns at the locations given have read their tags.
    bool WaitForTags(const std::vector<int32_t>& present)
    {
        return WaitUntil([&] {
            const Reply reply = Command(18107, {}, "iiiiiiii");
            for (const int32_t location : present)
                if (reply.outputs.size() != 8 || reply.outputs[static_cast<size_t>(location)] != "1")
                    return false;
            return true;
        });
    }
    std::vector<std::string> TakeEvents()
    {
        tags.core.settle();
        return tags.core.events().Take();
    }

    std::vector<int32_t> locations;
    std::vector<int32_t> untagged;
    // The state the event controller's machine is in.
    std::string StateOf(const std::string& machine)
    {
        tags.core.settle();
        std::string state;
        tags.core.run([&] { state = EventController::queryCurrentStateName(machine); });
        return state;
    }

    std::unique_ptr<ListCuProcess> listCu;
    std::unique_ptr<ColumnTagHandler> handler;
    ColumnTagCore tags{[&](InitSignal& init) {
        defineSystemStm(init.getPid("EventController"));
        listCu = std::make_unique<ListCuProcess>();
        listCu->Start();
        handler = std::make_unique<ColumnTagHandler>();
        for (const int32_t location : locations)
            handler->addColumn(location, 1, 5);
        for (const int32_t location : untagged)
            handler->addColumn(location, 0, 5);
        handler->setEventParameters(32100, 32116, 32117, 32118, 32120, 25, 17, 32122, 32122);
        handler->setRfTagParameters(1, 1, 44);
        handler->Start();
    }};
};
