#pragma once

#include "CanSlaveAppSig.h"
#include "FunctionProcess.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "SignalHandle.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// The slave's answer to a request (command, bytes); none: no answer.
using Policy = std::function<std::optional<std::vector<uint8_t>>(uint8_t, const std::vector<uint8_t>&)>;

// A slave board: it records the requests and registrations it gets and answers by its policy.
class ScriptedSlave
{
public:
    ScriptedSlave(uint8_t group, Policy policy)
        : group(group), policy(std::move(policy)), process("ScriptedSlave", [this] { Run(); })
    {
    }
    ~ScriptedSlave() { done = true; }

    int32_t Pid() const { return process.Pid(); }
    std::vector<std::vector<uint8_t>> Requests()
    {
        std::lock_guard<std::mutex> guard(lock);
        return requests;
    }
    int Registrations() const { return registrations; }

private:
    void Run()
    {
        while (!done)
        {
            SignalHandle<> signal(OSUtil::Receive(nullptr, 10));
            if (signalCast<CanSlaveAppRegSig>(signal.get()) != nullptr)
                ++registrations;
            auto* request = signalCast<CanSlaveAppDataSig>(signal.get());
            if (request == nullptr)
                continue;
            std::vector<uint8_t> bytes(request->getDataLength());
            (void)request->copyData(bytes.data(), request->getDataLength());
            {
                std::lock_guard<std::mutex> guard(lock);
                requests.push_back(bytes);
            }
            if (const std::optional<std::vector<uint8_t>> reply = policy(request->getCommand(), bytes))
                Answer(request->getCommand(), *reply, request->getSender());
        }
    }
    void Answer(uint8_t command, const std::vector<uint8_t>& reply, int32_t to)
    {
        auto* data = new uint8_t[reply.size()];
        std::copy(reply.begin(), reply.end(), data);
        OSUtil::Send(new CanSlaveAppDataSig(group, command, data, static_cast<uint8_t>(reply.size())), to);
    }

    uint8_t group;
    Policy policy;
    std::mutex lock;
    std::vector<std::vector<uint8_t>> requests;
    std::atomic<int> registrations{0};
    std::atomic<bool> done{false};
    FunctionProcess process;
};

