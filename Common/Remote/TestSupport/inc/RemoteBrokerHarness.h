#pragma once

#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "ProcessTestSupport.h"
#include "RemoteHandler.h"
#include "RemoteMessage.h"
#include "SignalHandle.h"
#include "VeltoGenericDataSig.h"
#include "VeltoGenericNetSig.h"
#include "VeltoGenericRegSig.h"
#include "WaitUntil.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Test processes around the brokers of the broker tests. Each records on its own process's thread; the
// test's thread reads.

// A process that keeps every signal it is given, in order.
class KeepingPeer
{
public:
    explicit KeepingPeer(const char* name)
    {
        process.onSignal = [this](SigBase* signal) {
            // The drain's mark is counted, not kept.
            if (signalCast<ProbeSig>(signal) != nullptr && static_cast<ProbeSig*>(signal)->value == DRAIN_MARK)
            {
                signal->free();
                ++marks;
                return;
            }
            std::lock_guard<std::mutex> guard(lock);
            kept.emplace_back(signal);
        };
        scoped = std::make_unique<ScopedProcess>(process, name);
    }
    ~KeepingPeer() { scoped.reset(); }

    int32_t pid() const { return scoped->pid; }

    // Waits until the process has kept every signal sent to it before the call: the queue is first in,
    // first out, so once a mark sent now is taken, so is everything before it.
    bool drain()
    {
        const int before = marks.load();
        OSUtil::Send(new ProbeSig(DRAIN_MARK), pid());
        return WaitUntil([&] { return marks.load() > before; });
    }

    // The signals of class T kept so far.
    template <class T>
    std::vector<T*> all()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<T*> found;
        for (const SignalHandle<>& signal : kept)
        {
            if (T* typed = signalCast<T>(signal.get()))
                found.push_back(typed);
        }
        return found;
    }
    // Waits for the signal number index (from 0) of class T; null when it does not come.
    template <class T>
    T* waitFor(size_t index = 0)
    {
        T* found = nullptr;
        WaitUntil([&] {
            const std::vector<T*> signals = all<T>();
            found = signals.size() > index ? signals[index] : nullptr;
            return found != nullptr;
        });
        return found;
    }
    // Takes the kept signal back, for sending it on: it is no longer among the kept ones.
    SigBase* take(SigBase* signal)
    {
        std::lock_guard<std::mutex> guard(lock);
        for (auto held = kept.begin(); held != kept.end(); ++held)
        {
            if (held->get() == signal)
            {
                SigBase* taken = held->release();
                kept.erase(held);
                return taken;
            }
        }
        return nullptr;
    }

private:
    static constexpr int32_t DRAIN_MARK = -0x4B50;

    RecordingProcess process;
    std::atomic<int> marks{0};
    std::mutex lock;
    std::vector<SignalHandle<>> kept;
    std::unique_ptr<ScopedProcess> scoped;
};

// What a broker sent on the bus.
struct SentMessage
{
    uint32_t destination;
    RemoteMessage::Bytes bytes;
};

// The bus of one node: records what its broker sends and, once linked, carries it to the broker of the
// other node as coming from this node (a message for every node too).
class BusStandIn
{
public:
    BusStandIn(const char* name, uint16_t node) : node(node)
    {
        process.onSignal = [this](SigBase* received) {
            SignalHandle<> signal(received);
            if (auto* registration = signalCast<VeltoGenericRegSig>(received))
                channel = registration->channel;
            auto* data = signalCast<VeltoGenericDataSig>(received);
            if (data == nullptr)
                return;
            uint8_t* raw = nullptr;
            uint16_t length = 0;
            data->TakeData(raw, length);
            const std::unique_ptr<uint8_t[]> bytes(raw);
            SentMessage message{data->destination, RemoteMessage::Bytes(bytes.get(), bytes.get() + length)};
            {
                std::lock_guard<std::mutex> guard(lock);
                sent.push_back(message);
            }
            const int32_t far = farBroker.load();
            if (far != 0 && (message.destination == farNode.load() || message.destination == RemoteMessage::EVERY_NODE))
                Deliver(far, this->node, message.bytes);
        };
        scoped = std::make_unique<ScopedProcess>(process, name);
    }
    ~BusStandIn() { scoped.reset(); }

    int32_t pid() const { return scoped->pid; }
    void link(int32_t broker, uint16_t brokerNode)
    {
        farNode = brokerNode;
        farBroker = broker;
    }
    std::vector<SentMessage> Sent()
    {
        std::lock_guard<std::mutex> guard(lock);
        return sent;
    }
    // Waits for the message number index (from 0) of the kind rmid.
    bool WaitForKind(uint16_t rmid, SentMessage& found, size_t index = 0)
    {
        return WaitUntil([&] {
            size_t seen = 0;
            for (const SentMessage& message : Sent())
            {
                if (message.bytes.size() >= 2 && RemoteMessage::word(message.bytes.data(), 0) == rmid && seen++ == index)
                {
                    found = message;
                    return true;
                }
            }
            return false;
        });
    }
    size_t CountKind(uint16_t rmid)
    {
        const std::vector<SentMessage> messages = Sent();
        return static_cast<size_t>(std::count_if(messages.begin(), messages.end(), [&](const SentMessage& m) {
            return m.bytes.size() >= 2 && RemoteMessage::word(m.bytes.data(), 0) == rmid;
        }));
    }

    // A message from node to the broker, as the bus delivers it.
    static void Deliver(int32_t broker, uint16_t from, const RemoteMessage::Bytes& bytes)
    {
        auto* data = new VeltoGenericDataSig();
        data->channel = RemoteMessage::CHANNEL;
        data->node = from;
        // Exactly the message's bytes, so that a read past its end is seen.
        auto* copy = new uint8_t[bytes.empty() ? 1 : bytes.size()];
        std::copy(bytes.begin(), bytes.end(), copy);
        data->SetData(copy, static_cast<uint16_t>(bytes.size()));
        OSUtil::Send(data, broker);
    }

    std::atomic<uint32_t> channel{0};

private:
    uint16_t node;
    std::atomic<int32_t> farBroker{0};
    std::atomic<uint32_t> farNode{0};
    RecordingProcess process;
    std::mutex lock;
    std::vector<SentMessage> sent;
    std::unique_ptr<ScopedProcess> scoped;
};

// A broker on its stand-in bus, started and stopped with the object.
class BrokerNode
{
public:
    BrokerNode(const char* busName, uint16_t node, const std::string& moduleId,
               RemoteHandler::ServicesChanged changed = nullptr, RemoteHandler::ServiceListChanged listed = nullptr)
        : bus(busName, node), handler(std::make_unique<RemoteHandler>(moduleId)), node(node), moduleId(moduleId)
    {
        handler->Start(bus.pid(), changed, listed);
    }
    ~BrokerNode() { handler->Stop(); }

    int32_t pid() const { return handler->GetPid(); }
    // A node event of the network management.
    void NodeEvent(uint32_t kind, uint16_t eventNode, const std::string& type, const std::string& serial,
                   uint32_t attributes = RemoteHandler::BROKER_ATTRIBUTE)
    {
        OSUtil::Send(new VeltoGenericNetSig(kind, eventNode, attributes, type, serial, 0), pid());
    }

    BusStandIn bus;
    std::unique_ptr<RemoteHandler> handler;
    uint16_t node;
    std::string moduleId;
};
