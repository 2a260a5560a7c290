#pragma once

#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilFastSem.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "RunnableObject.h"
#include "VeltoCtrl.h"
#include "VeltoIf.h"
#include "SignalHandle.h"
#include "TimeOverSignal.h"
#include "TimerHook.h"
#include "VeltoTiming.h"
#include "VeltoMessage.h"
#include "VeltoDummySig.h"

#include "FunctionProcess.h"

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

// A bus controller that keeps every message it is given; online unless the test says otherwise, and it
// takes a message unless told to refuse.
class RecordingCtrl : public VeltoCtrl
{
public:
    bool Attach(VeltoIf*) override { return true; }
    int Supervise() override { return state; }
    bool Send(const VeltoMessage& message) override
    {
        std::lock_guard<std::mutex> guard(lock);
        sent.push_back(message);
        return accept;
    }
    std::vector<VeltoMessage> Sent()
    {
        std::lock_guard<std::mutex> guard(lock);
        return sent;
    }
    size_t SentCount()
    {
        std::lock_guard<std::mutex> guard(lock);
        return sent.size();
    }
    // The transfer type (upper nibble of data byte 0) of every message sent, in order.
    std::vector<uint32_t> SentTypes()
    {
        std::vector<uint32_t> types;
        for (const VeltoMessage& message : Sent())
            types.push_back(VeltoMsgType(message));
        return types;
    }

    std::atomic<int> state{VeltoIf::STATE_ONLINE};
    std::atomic<bool> accept{true};

private:
    std::mutex lock;
    std::vector<VeltoMessage> sent;
};

// Runs a process object as a process of the OS model (stack 8192, priority 18) and kills it, waiting,
// when it goes. start false: created stopped.
class BusProcess
{
public:
    BusProcess(RunnableObject& owner, const char* name, bool start = true)
        : pid(OSUtil::CreateProcess(&owner, name, 8192, 18, 0, 0))
    {
        if (start)
            OSUtil::StartProcess(pid);
    }
    ~BusProcess() { (void)OSUtil::KillProcess(pid); }  // another process, no time limit: never false
    BusProcess(const BusProcess&) = delete;
    BusProcess& operator=(const BusProcess&) = delete;
    int32_t pid;
};

// A directed message as a receiver sends it: an answer of the given type from node to destination.
inline VeltoMessage AnswerMessage(uint32_t channel, uint32_t node, uint32_t destination, uint32_t type,
                                  uint32_t byte1 = 0)
{
    VeltoMessage message;
    VeltoMsgBuild(message, channel, true, node, destination);
    VeltoMsgSetHeader(message, type, destination);
    VeltoMsgSetByte1(message, byte1);
    return message;
}

// A process that keeps every signal it receives, for a test to look at.
class CollectorProcess : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override
    {
        if (signal == marker.load())
        {
            SignalHandle<> ended(signal);
            marker = nullptr;
            return;
        }
        std::lock_guard<std::mutex> guard(lock);
        kept.emplace_back(signal);
    }
    // Waits until the collector, running as process pid, has taken every signal sent to it before; the
    // signal that marks the place is not kept.
    bool Flush(int32_t pid)
    {
        auto* sent = new VeltoDummySig;
        marker = sent;
        OSUtil::Send(sent, pid);
        return WaitUntil([&] { return marker.load() == nullptr; }, "a collector's flush");
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return kept.size();
    }
    bool WaitForCount(size_t count)
    {
        return WaitUntil([&] { return Count() >= count; });
    }
    // The signal at index, cast to T (null when it is of another class).
    template <class T>
    T* At(size_t index)
    {
        std::lock_guard<std::mutex> guard(lock);
        return index < kept.size() ? signalCast<T>(kept[index].get()) : nullptr;
    }
    // Every signal of class T taken so far, in order.
    template <class T>
    std::vector<T*> All()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<T*> found;
        for (const SignalHandle<>& signal : kept)
            if (T* each = signalCast<T>(signal.get()))
                found.push_back(each);
        return found;
    }

private:
    std::mutex lock;
    std::vector<SignalHandle<>> kept;
    std::atomic<SigBase*> marker{nullptr};
};

// A receive process of a bus interface that keeps the descriptor of every message the interface hands
// out (with reading false it leaves the rings alone). The test initialises the interface with Pid() as
// the receive process, then calls Go.
class RingReader
{
public:
    RingReader(VeltoIf& bus, const char* name, bool reading = true)
        : bus(bus), process(name, [this, reading] {
              OSUtil::SetFastSem(0, OSUtil::GetCurrentPid());
              while (!go)
                  OSUtil::Delay(1);
              while (!quit)
                  if (!reading)
                      OSUtil::Delay(1);
                  else if (const VeltoMessage* message = this->bus.CheckRxQueue())
                  {
                      Keep(message->descriptor);
                      this->bus.ReleaseRxEntry();
                  }
          })
    {
    }
    ~RingReader()
    {
        quit = true;
        go = true;
        bus.WakeReceiver();
    }
    RingReader(const RingReader&) = delete;
    RingReader& operator=(const RingReader&) = delete;

    int32_t Pid() const { return process.Pid(); }
    void Go() { go = true; }
    std::vector<uint16_t> Received()
    {
        std::lock_guard<std::mutex> guard(lock);
        return received;
    }
    // Waits until count messages have come.
    bool WaitForCount(size_t count)
    {
        return WaitUntil([&] { return Received().size() >= count; }, std::to_string(count) + " received messages");
    }

private:
    void Keep(uint16_t descriptor)
    {
        std::lock_guard<std::mutex> guard(lock);
        received.push_back(descriptor);
    }

    VeltoIf& bus;
    std::atomic<bool> go{false};
    std::atomic<bool> quit{false};
    std::mutex lock;
    std::vector<uint16_t> received;
    FunctionProcess process;
};

// While it lives, timers of the OS model are not set: a test drives the ticks of the bus processes
// itself with TimeOverSignals, and the bus times are the given ones.
class ManualTicks : public TimerHook
{
public:
    ManualTicks(uint32_t tickMs, uint32_t windowMs, uint32_t floodMs)
    {
        VeltoTiming::Set(tickMs, windowMs, floodMs);
        OSUtil::SetTimerHook(this);
    }
    ~ManualTicks() override
    {
        OSUtil::SetTimerHook(nullptr);
        VeltoTiming::Reset();
    }
    IntervalTimer* setTimer(uint32_t, uint32_t, int32_t, SigConsumer*) override { return nullptr; }
    void killTimer(IntervalTimer*) override {}
    void stopTimer(IntervalTimer*) override {}
    void resumeTimer(IntervalTimer*) override {}
    // One tick of the process pid.
    static void Tick(int32_t pid) { OSUtil::Send(new TimeOverSignal(0, nullptr, VeltoTiming::Tick(), 0), pid); }
};

// A bus interface on a controller, with a receive process that counts what reaches the ring and a
// transmit process that sends one message on request. start: the interface is started and its state
// read before the receive process looks at the ring (the library controller needs it).
struct ControllerBus
{
    ControllerBus(VeltoCtrl* controller, uint32_t ringSize, const char* receiverName, const char* senderName,
                  bool start)
        : bus(controller, ringSize), receiver(receiverName, [this] {
              OSUtil::SetFastSem(0, OSUtil::GetCurrentPid());
              ++ready;
              while (!initialised)
                  OSUtil::Delay(1);
              while (!quit)
                  if (const VeltoMessage* message = bus.CheckRxQueue())
                  {
                      lastDescriptor = message->descriptor;
                      ++received;
                      bus.ReleaseRxEntry();
                  }
          }),
          sender(senderName, [this] {
              OSUtil::SetFastSem(0, OSUtil::GetCurrentPid());
              ++ready;
              bool running = true;
              while (running && !quit)
              {
                  OSUtil::WaitFastSem(1, &running);
                  if (running && !quit)
                      sendResult = bus.GetController()->Send(toSend) ? 1 : 0;
              }
          })
    {
        bus.Init(receiver.Pid(), sender.Pid(), -1);
        if (start)
        {
            bus.Start();
            bus.GetState();
        }
        initialised = true;
        WaitUntil([this] { return ready.load() == 2; });
    }
    ~ControllerBus()
    {
        quit = true;
        bus.WakeReceiver();
        OSUtil::SignalFastSem(sender.Pid());
    }
    // Sends on the transmit process: 1 sent, 0 refused.
    int SendOnTransmitProcess(const VeltoMessage& message)
    {
        toSend = message;
        sendResult = -1;
        OSUtil::SignalFastSem(sender.Pid());
        WaitUntil([this] { return sendResult.load() >= 0; });
        return sendResult;
    }

    VeltoIf bus;
    std::atomic<bool> quit{false};
    std::atomic<bool> initialised{false};
    std::atomic<int> ready{0};
    std::atomic<int> received{0};
    std::atomic<uint16_t> lastDescriptor{0};
    VeltoMessage toSend;
    std::atomic<int> sendResult{-1};
    FunctionProcess receiver;
    FunctionProcess sender;
};
