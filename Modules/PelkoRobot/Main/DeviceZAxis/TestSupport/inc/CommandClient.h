#pragma once

#include "OSUtil.h"
#include "ParElemKinds.h"
#include "RunnableObject.h"
#include "TotabSignal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

// An instrument command as the parser hands it to the command's owner: decimal arguments (fixed point,
// three places) first, then int arguments, all given.
inline TotabSignal* CommandWithNumbers(int32_t token, const std::vector<double>& decimals,
                                       const std::vector<int32_t>& ints = {})
{
    auto* command = new TotabSignal(token);
    std::unique_ptr<ParElem> chain;
    ParElem* last = nullptr;
    auto append = [&](std::unique_ptr<ParElem> element) {
        element->setGiven(true);
        ParElem* added = element.get();
        if (last == nullptr)
            chain = std::move(element);
        else
            last->setNext(std::move(element));
        last = added;
    };
    for (double decimal : decimals)
        append(std::make_unique<ParElemFixed>(static_cast<float>(decimal), ParElem::DIR_INOUT, false, 0, false, 3));
    for (int32_t argument : ints)
        append(std::make_unique<ParElemInt>(argument, ParElem::DIR_INOUT, false, 0, false));
    command->setArgList(std::move(chain));
    return command;
}

inline TotabSignal* CommandWithInts(int32_t token, const std::vector<int32_t>& arguments)
{
    return CommandWithNumbers(token, {}, arguments);
}

// The issuer of instrument commands: it sends a command to the owner's process from its own process
// and reads the answer when the command comes back. Its handler runs on its own thread; the test's
// thread waits for it.
class CommandClient : public RunnableObject
{
public:
    explicit CommandClient(int32_t block)
    {
        pid = OSUtil::CreateProcess(this, "CommandClient", 8000, 20, block, 0);
        OSUtil::StartProcess(pid);
    }
    ~CommandClient() override { (void)OSUtil::KillProcess(pid); }

    void sigHandler(SigBase* signal) override
    {
        auto* command = signalCast<TotabSignal>(signal);
        if (command != nullptr && forwarded.erase(command) == 0)
        {
            forwarded.insert(command);
            command->Send(target);
            return;
        }
        if (command != nullptr)
        {
            std::lock_guard<std::mutex> guard(mutex);
            reply = command->getReplyCode();
            ack = command->getAck();
            if (read)
                read(*command);
            ++answered;
        }
        signal->free();
    }
    // Sends the command to targetPid and waits for it; readAnswer reads the returned command.
    void Send(TotabSignal* command, int32_t targetPid, std::function<void(TotabSignal&)> readAnswer = {})
    {
        size_t before = 0;
        {
            std::lock_guard<std::mutex> guard(mutex);
            before = answered;
            read = std::move(readAnswer);
        }
        target = targetPid;
        command->Send(pid);
        EXPECT_TRUE(WaitUntil([&] {
            std::lock_guard<std::mutex> guard(mutex);
            return answered > before;
        })) << "the command did not come back";
    }

    int32_t pid;
    int32_t reply = -1;
    int32_t ack = -1;

private:
    std::mutex mutex;
    size_t answered = 0;
    std::function<void(TotabSignal&)> read;
    std::atomic<int32_t> target{0};
    // The commands on their way to the target; only the handler's thread touches it.
    std::set<SigBase*> forwarded;
};
