#pragma once

#include "OSUtilSignal.h"
#include "ProcessTestSupport.h"
#include "RemoteTorvilanCommandSig.h"
#include "RemoteTorvilanEventSig.h"
#include "RequestConnectSig.h"
#include "SignalHandle.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using Texts = std::vector<std::string>;

// A short text of a remote command or event: "<rsid> <command> <hardware> <reply>" or "<rsid> <event> ...".
inline std::string Describe(SigBase* signal)
{
    if (auto* request = signalCast<RequestConnectSig>(signal))
        return std::to_string(request->rsid) + (request->refused != 0 ? " refused" : " accepted");
    if (auto* command = signalCast<RemoteTorvilanCommandSig>(signal))
        return std::to_string(command->rsid) + " " + command->commandName() + " " + command->hardwareName() + " " +
               command->replyName();
    if (auto* event = signalCast<RemoteTorvilanEventSig>(signal))
    {
        std::string text = std::to_string(event->rsid) + " " + event->eventName();
        switch (event->getEvent())
        {
        case RemoteTorvilanEventSig::EV_LEAK:
        case RemoteTorvilanEventSig::EV_FAN_FAILED:
            return text + (event->getError() ? " on" : " off");
        case RemoteTorvilanEventSig::EV_CONFIG:
            return text + " " + RemoteTorvilanCommandSig::hardwareNameOf(event->getHardware()) +
                   (event->getLocked() ? " locked" : " free") + (event->getPresent() ? " present" : " absent");
        case RemoteTorvilanEventSig::EV_LOCK:
            return text + " " + RemoteTorvilanCommandSig::hardwareNameOf(event->getHardware()) +
                   (event->getLocked() ? " locked" : " free");
        default:
            return text;
        }
    }
    return {};
}

// A stand-in process that notes the remote commands and events it is sent and keeps the commands, so that
// the test answers them as the part would.
class PartStandIn
{
public:
    explicit PartStandIn(const char* name) : name(name)
    {
        recorder.onSignal = [this](SigBase* signal) {
            std::lock_guard<std::mutex> lock(mutex);
            const std::string text = Describe(signal);
            if (!text.empty())
                lines.push_back(text);
            if (keep && signalCast<RemoteTorvilanCommandSig>(signal) != nullptr)
                held.push_back(signal);
            else
                signal->free();
        };
        process = std::make_unique<ScopedProcess>(recorder, name);
    }
    ~PartStandIn()
    {
        process.reset();
        for (SigBase* signal : held)
            signal->free();
    }
    int32_t Pid() const { return process->pid; }
    const std::string& Name() const { return name; }
    Texts Lines()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }
    // Waits until the lines since the last call are these.
    bool Next(const Texts& expected)
    {
        const bool arrived = WaitUntil([&] { return Lines().size() >= taken + expected.size(); });
        const Texts all = Lines();
        const Texts got(all.begin() + static_cast<std::ptrdiff_t>(std::min(taken, all.size())), all.end());
        taken = all.size();
        EXPECT_EQ(expected, got);
        return arrived && expected == got;
    }
    // The lines so far count as seen.
    void Skip() { taken = Lines().size(); }
    // The lines since the last Next or Skip.
    Texts Fresh()
    {
        const Texts all = Lines();
        return Texts(all.begin() + static_cast<std::ptrdiff_t>(std::min(taken, all.size())), all.end());
    }
    // The oldest (or the newest) kept command, now the caller's.
    RemoteTorvilanCommandSig* Take(bool newest = false)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (held.empty())
            return nullptr;
        SigBase* taken = newest ? held.back() : held.front();
        if (newest)
            held.pop_back();
        else
            held.pop_front();
        return signalCast<RemoteTorvilanCommandSig>(taken);
    }
    // Keeps the commands it is sent (the parts); frees them otherwise (the broker).
    bool keep = true;

private:
    std::string name;
    RecordingProcess recorder;
    std::mutex mutex;
    Texts lines;
    std::deque<SigBase*> held;
    size_t taken = 0;
    std::unique_ptr<ScopedProcess> process;
};
