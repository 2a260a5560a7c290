#pragma once

#include "CanSlaveAppSig.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "RunnableObject.h"
#include "WaitUntil.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The bus master of a hosted slave as the slave core's "CanSlaveProxy" passes it on: it takes the
// registration of group 2, sends the connection notice (unless told not to), and answers the group's
// requests from its own images of the 3780-byte area and the 16384-byte flash, with a fixed panic and
// reset text. The test may hold the answers and release them one by one, and may change an answer
// before it goes. Its handler runs on its own process's thread; the test's thread reads and steers.
class NVRAMSlaveMaster : public RunnableObject
{
public:
    using Bytes = std::vector<uint8_t>;
    struct Request
    {
        uint8_t command;
        uint16_t offset;
        uint8_t length;
        Bytes data;

        bool operator==(const Request&) const = default;
    };
    // Changes the command and payload of an answer; may add payloads of further answers to send first.
    using Tamper = std::function<void(uint8_t& command, Bytes& payload, std::vector<Bytes>& before)>;

    static constexpr const char* PANIC_TEXT = "master keeps a panic";
    static constexpr const char* RESET_TEXT = "master keeps a reset";

    explicit NVRAMSlaveMaster(bool connects = true)
        : pid(OSUtil::CreateProcess(this, "CanSlaveProxy", 8000, 20, 0, 0)), area(3780, 0), flash(16384, 0xFF),
          connects(connects)
    {
        OSUtil::StartProcess(pid);
    }
    ~NVRAMSlaveMaster() override { (void)OSUtil::KillProcess(pid); }  // another process: never false

    void sigHandler(SigBase* signal) override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (auto* registration = signalCast<CanSlaveAppRegSig>(signal))
        {
            client = registration->getPid();
            groups.push_back(registration->getGroup());
            if (connects)
                OSUtil::Send(new CanSlaveAppConSig(), client);
        }
        else if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
        {
            Bytes payload(message->getDataLength());
            (void)message->copyData(payload.data(), message->getDataLength());
            Request request{message->getCommand(), static_cast<uint16_t>(payload[0] << 8 | payload[1]), payload[2],
                            Bytes(payload.begin() + 3, payload.end())};
            requests.push_back(request);
            ++received;
            outstandingMost = std::max(outstandingMost, received - answered);
            if (holding)
                held.push_back(request);
            else
                answer(request);
        }
        signal->free();
    }

    // From now on answers wait for Release.
    void Hold(bool on)
    {
        std::lock_guard<std::mutex> guard(lock);
        holding = on;
    }
    // Sends the oldest held answer; false when none is held.
    bool Release()
    {
        std::lock_guard<std::mutex> guard(lock);
        if (held.empty())
            return false;
        answer(held.front());
        held.pop_front();
        return true;
    }
    size_t Held()
    {
        std::lock_guard<std::mutex> guard(lock);
        return held.size();
    }
    void SetTamper(Tamper change)
    {
        std::lock_guard<std::mutex> guard(lock);
        tamper = std::move(change);
    }
    // Sends an answer nobody asked for.
    void SendStray(uint8_t command, const Bytes& payload)
    {
        std::lock_guard<std::mutex> guard(lock);
        send(command, payload);
    }
    std::vector<Request> Requests()
    {
        std::lock_guard<std::mutex> guard(lock);
        return requests;
    }
    // The most requests that were on the bus at once.
    int OutstandingMost()
    {
        std::lock_guard<std::mutex> guard(lock);
        return outstandingMost;
    }
    std::vector<uint8_t> Groups()
    {
        std::lock_guard<std::mutex> guard(lock);
        return groups;
    }
    Bytes Area(size_t offset, size_t length)
    {
        std::lock_guard<std::mutex> guard(lock);
        return Bytes(area.begin() + offset, area.begin() + offset + length);
    }
    Bytes Flash()
    {
        std::lock_guard<std::mutex> guard(lock);
        return flash;
    }

    const int32_t pid;

private:
    static Bytes Header(const Request& request)
    {
        return {static_cast<uint8_t>(request.offset >> 8), static_cast<uint8_t>(request.offset), request.length};
    }
    static void Text(Bytes& payload, const char* text, size_t length)
    {
        Bytes bytes(length, 0);
        std::memcpy(bytes.data(), text, std::min(length, std::strlen(text)));
        payload.insert(payload.end(), bytes.begin(), bytes.end());
    }

    void answer(const Request& request)
    {
        Bytes payload = Header(request);
        const auto at = static_cast<ptrdiff_t>(request.offset);
        switch (request.command)
        {
        case 0:
            payload.insert(payload.end(), area.begin() + at, area.begin() + at + request.length);
            break;
        case 1:
            std::copy(request.data.begin(), request.data.end(), area.begin() + at);
            break;
        case 2:
            Text(payload, PANIC_TEXT, request.length);
            break;
        case 3:
            Text(payload, RESET_TEXT, request.length);
            break;
        case 4:
            payload.insert(payload.end(), flash.begin() + at, flash.begin() + at + request.length);
            break;
        case 5:
            std::copy(request.data.begin(), request.data.end(), flash.begin() + at);
            break;
        case 6:
            std::fill_n(flash.begin() + at / 1024 * 1024, 1024, 0xFF);
            break;
        default:
            break;
        }
        uint8_t command = request.command;
        std::vector<Bytes> before;
        if (tamper)
            tamper(command, payload, before);
        for (const Bytes& stray : before)
            send(command, stray);
        send(command, payload);
        ++answered;
    }
    void send(uint8_t command, const Bytes& payload) const
    {
        auto* bytes = new uint8_t[payload.size()];
        std::copy(payload.begin(), payload.end(), bytes);
        OSUtil::Send(new CanSlaveAppDataSig(2, command, bytes, static_cast<uint8_t>(payload.size())), client);
    }

    std::mutex lock;
    Bytes area;
    Bytes flash;
    bool connects;
    bool holding = false;
    int32_t client = -1;
    int received = 0;
    int answered = 0;
    int outstandingMost = 0;
    Tamper tamper;
    std::vector<uint8_t> groups;
    std::vector<Request> requests;
    std::deque<Request> held;
};
