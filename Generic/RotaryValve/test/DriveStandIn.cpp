#include "DriveStandIn.h"

#include "CanSlaveAppSig.h"
#include "OSUtilSignal.h"
#include "WaitUntil.h"

#include <cstdio>

namespace
{
constexpr uint8_t QUERY = 4;
}  // namespace

DriveStandIn::DriveStandIn(const char* name)
{
    recorder.onSignal = [this](SigBase* signal) { onSignal(signal); };
    process = std::make_unique<ScopedProcess>(recorder, name);
}

DriveStandIn::~DriveStandIn() = default;

void DriveStandIn::onSignal(SigBase* signal)
{
    auto* request = signalCast<CanSlaveAppDataSig>(signal);
    if (request == nullptr)
    {
        signal->free();
        return;
    }
    uint8_t data[253] = {};
    const uint8_t length = request->copyData(data, sizeof data);
    std::string text = std::to_string(request->getCommand()) + ":";
    for (uint8_t i = 0; i < length; ++i)
    {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", data[i]);
        text += hex;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(text);
    }
    const uint8_t command = request->getCommand();
    const int32_t sender = request->getSender();
    const uint8_t group = request->getGroup();
    request->free();
    if (holding)
    {
        if (command == 0 || command == 1)
        {
            std::lock_guard<std::mutex> lock(mutex);
            held.push_back({sender, group, command, data[0], data[1]});
        }
        return;
    }
    if (command == QUERY && !silent)
        OSUtil::Send(new CanSlaveAppDataSig(group, QUERY, new uint8_t[1]{1}, 1), sender);
    else if (command == 0 || command == 1)
        OSUtil::Send(new CanSlaveAppDataSig(group, command, new uint8_t[8]{data[0], data[1], 0, 10, 0, 0, 0, error.load()}, 8),
                     sender);
}

bool DriveStandIn::WaitForCount(size_t count)
{
    return WaitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return requests.size() >= count;
    });
}

std::vector<std::string> DriveStandIn::Requests()
{
    std::lock_guard<std::mutex> lock(mutex);
    return requests;
}

void DriveStandIn::ReleaseHeld()
{
    std::vector<Held> answers;
    {
        std::lock_guard<std::mutex> lock(mutex);
        answers.swap(held);
    }
    for (const Held& answer : answers)
        OSUtil::Send(new CanSlaveAppDataSig(answer.group, answer.command,
                                            new uint8_t[8]{answer.high, answer.low, 0, 10, 0, 0, 0, 0}, 8),
                     answer.to);
}
