#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "CallSite.h"
#include "CommandHandler.h"
#include "ControlCode.h"
#include "ControllerRecord.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "ProcessTestSupport.h"
#include "RunnableObject.h"
#include "ShellSig.h"
#include "SignalHandle.h"
#include "StringTokenizer.h"
#include "TavokSig.h"
#include "TraceFunction.h"
#include "TraceRegistry.h"
#include "WaitUntil.h"

using Bytes = std::vector<uint8_t>;

// A process that keeps every signal it is given, for the test to look at. Its handler runs on its own
// process's thread; the test's thread takes the signals.
class SignalCollector : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override
    {
        std::lock_guard<std::mutex> guard(lock);
        signals.emplace_back(signal);
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return signals.size();
    }
    bool WaitForCount(size_t count, CallSite where = CallSite::current())
    {
        return WaitUntil([&] { return Count() >= count; }, std::to_string(count) + " signals", where);
    }
    // The signals received so far, taken out of the collector.
    std::vector<SignalHandle<>> Take()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<SignalHandle<>> taken;
        taken.swap(signals);
        return taken;
    }
    // Waits for one signal and takes it: it must be of class T.
    template <class T>
    SignalHandle<T> TakeOne(CallSite where = CallSite::current())
    {
        if (!WaitForCount(1, where))
            return nullptr;
        std::lock_guard<std::mutex> guard(lock);
        SignalHandle<> first = std::move(signals.front());
        signals.erase(signals.begin());
        T* typed = signalCast<T>(first.get());
        EXPECT_NE(nullptr, typed) << "at line " << where.line();
        if (typed == nullptr)
            return nullptr;
        first.release();
        return SignalHandle<T>(typed);
    }

private:
    std::mutex lock;
    std::vector<SignalHandle<>> signals;
};

inline uint32_t MakeSid(uint8_t source, uint8_t node, uint16_t socket)
{
    return static_cast<uint32_t>(source) | static_cast<uint32_t>(node) << 8 | static_cast<uint32_t>(socket) << 16;
}

inline TavokSig* MakeUnit(const Bytes& data, uint32_t sid, int32_t kind = TavokSig::KIND_DATA)
{
    auto* unit = new TavokSig();
    uint8_t* array = data.empty() ? nullptr : new uint8_t[data.size()];
    if (array != nullptr)
        std::memcpy(array, data.data(), data.size());
    unit->setData(array, static_cast<uint16_t>(data.size()), true);
    unit->setSid(sid);
    unit->setKind(kind);
    return unit;
}

inline Bytes DataOf(const TavokSig& unit)
{
    return Bytes(unit.getData(), unit.getData() + unit.getLength());
}

// Runs the debug-shell function whose usage text begins with the name; its result, or -1 when there is
// no such function.
inline int CallShellFunction(const std::string& name)
{
    for (TraceFunction* function : TraceRegistry::instance().getFunctions())
    {
        if (std::string(function->getUsage()).rfind(name, 0) == 0)
        {
            StringTokenizer none("");
            return function->call(none);
        }
    }
    return -1;
}

// The command handler in a process "TavokHandler" of the test's block, with a fake dispatcher and fake
// transports around it: one for the bus (source 0) and one for the controllers' transports (LAN, serial
// and the second bus transport). Controllers are entered before the handler starts; the test's own
// process stands for the senders of units, which get their consumed requests back.
class CommandHandlerFixture : public testing::Test
{
protected:
    CommandHandlerFixture()
    {
        handler.setDispatcher(dispatcherProcess.pid);
        handler.setTransports(busProcess.pid, controllerProcess.pid, controllerProcess.pid, controllerProcess.pid, -1);
    }
    // The units that came back to the test's process and were not looked at are dropped.
    ~CommandHandlerFixture() override
    {
        const int any[] = {0};
        while (SignalHandle<> left{OSUtil::Receive(any, OSUtil::RECEIVE_NO_WAIT)})
        {
        }
    }

    // The next unit that came back to the test's process.
    static SignalHandle<TavokSig> Returned() { return ReceiveSignal<TavokSig>(WAIT_UNTIL_BOUND_MS); }

    // A controller with its control sockets (config, event, open) and further sockets.
    ControllerRecord* AddController(int32_t cid, uint8_t source, uint8_t node, std::initializer_list<uint16_t> sockets)
    {
        auto* record = new ControllerRecord(cid, source, node);
        for (uint16_t socket : sockets)
            record->addSocket(socket);
        handler.getRegistry().addController(record);
        return record;
    }

    void Start() { OSUtil::StartProcess(handlerProcess.pid); }

    // What the handler sent the dispatcher, after every signal sent before has been handled: a
    // VERSION request on a controller's socket is answered behind them.
    std::vector<SignalHandle<>> DispatcherAfterSync(uint8_t source, uint8_t node)
    {
        Send(MakeUnit({ControlCode::VERSION}, MakeSid(source, node, 0xF800)));
        EXPECT_TRUE(Returned());
        std::vector<SignalHandle<>> sent;
        EXPECT_TRUE(WaitUntil([&] {
            for (SignalHandle<>& signal : dispatcher.Take())
                sent.push_back(std::move(signal));
            const auto* last = sent.empty() ? nullptr : signalCast<TavokSig>(sent.back().get());
            return last != nullptr && last->getLength() > 0 && last->getData()[0] == ControlCode::VERSION;
        }));
        sent.pop_back();
        return sent;
    }

    // What a transport was given up to now: a marker sent to it now comes behind everything that the
    // handler sent it before its last answer. What the handler sent after the marker (a slow handler's
    // last signal) is taken along with the rest.
    static std::vector<SignalHandle<>> TakeFrom(SignalCollector& transport, int32_t pid)
    {
        OSUtil::Send(new ShellSig(), pid);
        std::vector<SignalHandle<>> taken;
        const auto isMarker = [](const SignalHandle<>& signal) { return signalCast<ShellSig>(signal.get()) != nullptr; };
        EXPECT_TRUE(WaitUntil([&] {
            for (SignalHandle<>& signal : transport.Take())
                taken.push_back(std::move(signal));
            return std::any_of(taken.begin(), taken.end(), isMarker);
        }));
        taken.erase(std::remove_if(taken.begin(), taken.end(), isMarker), taken.end());
        return taken;
    }
    void Send(SigBase* signal) { OSUtil::Send(signal, handlerProcess.pid); }
    int32_t Self() const { return OSUtil::GetCurrentPid(); }

    SignalCollector dispatcher;
    SignalCollector busTransport;
    SignalCollector controllerTransport;
    ScopedProcess dispatcherProcess{dispatcher, "FakeDispatcher"};
    ScopedProcess busProcess{busTransport, "FakeBusTransport"};
    ScopedProcess controllerProcess{controllerTransport, "FakeTransport"};
    CommandHandler handler;
    ScopedProcess handlerProcess{handler, "TavokHandler", 0, false};
};
