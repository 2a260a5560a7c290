#pragma once

#include "AnaChannelSignal.h"
#include "GPFunctionSignal.h"
#include "MoccaSignals.h"
#include "MoccaTestSupport.h"
#include "VeltoGenericDataSig.h"
#include "VeltoGenericNetSig.h"

#include <cstdio>
#include <string>
#include <vector>

// Bus node events as the network management reports them: with the channel-notification flag (0x20)
// and the A flag, or without any flag.
inline VeltoGenericNetSig* NodeEvent(uint32_t kind, uint32_t node, uint32_t attributes = 0x20)
{
    return new VeltoGenericNetSig(kind, node, attributes, "G7167A", "DE123", 0);
}

// A channel-4 transfer from another node carrying the given bytes.
inline VeltoGenericDataSig* Transfer(const std::vector<uint8_t>& bytes, uint32_t node)
{
    auto* data = new VeltoGenericDataSig;
    auto* copy = new uint8_t[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), copy);
    data->SetData(copy, static_cast<uint16_t>(bytes.size()));
    data->channel = 4;
    data->node = node;
    return data;
}

inline VeltoGenericDataSig* Transfer(uint16_t type, int32_t value, uint16_t extra, uint32_t node)
{
    std::vector<uint8_t> bytes(AnaChannelSignal::PAYLOAD_SIZE);
    AnaChannelSignal(type, value, extra).encode(bytes.data());
    return Transfer(bytes, node);
}

// A collector of what reaches a stand-in, as short texts: "Data ch,dest,t,v,e", "QTN k",
// "Ana t,v,e", "Net kind,node", "Reg ch" or the class name.
inline std::string Describe(SigBase* signal)
{
    char text[96];
    if (auto* data = signalCast<VeltoGenericDataSig>(signal))
    {
        uint8_t* bytes = nullptr;
        uint16_t count = 0;
        data->TakeData(bytes, count);
        AnaChannelSignal message;
        const bool decoded = message.decode(bytes, count);
        delete[] bytes;
        std::snprintf(text, sizeof text, "Data %u,%u,%d,%d,%d%s", static_cast<unsigned>(data->channel),
                      static_cast<unsigned>(data->destination), message.getMessageType(),
                      static_cast<int>(message.getValue()), message.getExtra(), decoded ? "" : " short");
    }
    else if (auto* line = signalCast<QTNCanSignal>(signal))
        std::snprintf(text, sizeof text, "QTN %d", static_cast<int>(line->getKind()));
    else if (auto* message = signalCast<AnaChannelSignal>(signal))
        std::snprintf(text, sizeof text, "Ana %d,%d,%d", message->getMessageType(), static_cast<int>(message->getValue()),
                      message->getExtra());
    else if (auto* clear = signalCast<ClearAnalysisStampSignal>(signal))
        std::snprintf(text, sizeof text, "Clear %d", clear->getReason());
    else if (auto* clock = signalCast<ClockASPSignal>(signal))
        std::snprintf(text, sizeof text, "Clock %s %s", clock->isStart() ? "start" : "stop",
                      clock->getKind() == ClockASPSignal::KIND_ANALYSIS ? "analysis" : "post-run");
    else if (auto* abort = signalCast<MoccaAbortSignal>(signal))
        std::snprintf(text, sizeof text, "Abort %d", abort->isAborting() ? 1 : 0);
    else if (auto* event = signalCast<EventSignal>(signal))
        std::snprintf(text, sizeof text, "Event %c%d", static_cast<char>(event->getEventType()),
                      static_cast<int>(event->getEventId()));
    else if (auto* function = signalCast<GPFunctionSignal>(signal))
        std::snprintf(text, sizeof text, "Function %d,%d", static_cast<int>(function->getFunction()),
                      static_cast<int>(function->getValue()));
    else if (auto* net = signalCast<VeltoGenericNetSig>(signal))
        std::snprintf(text, sizeof text, "Net %u,%u", static_cast<unsigned>(net->GetKind()),
                      static_cast<unsigned>(net->GetNodeNumber()));
    else
        return signal->getType().getName();
    return text;
}

// A stand-in that keeps the descriptions of what it is given, in order; answer, when set, may take a
// signal (and return it) by answering true, else the signal is freed.
class Collector : public AppProcess
{
public:
    explicit Collector(const char* name) : AppProcess(name, 20, 8000, 0) {}
    ~Collector() override { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

    void sigHandler(SigBase* signal) override
    {
        if (signalCast<InitSignal>(signal) != nullptr || signalCast<DeInitSignal>(signal) != nullptr)
        {
            handleSystemSignal(signal);
            return;
        }
        // Once answered the signal belongs to someone else: its description is taken before (a data
        // signal's only by its name: describing it takes its data).
        const std::string name =
            signalCast<VeltoGenericDataSig>(signal) != nullptr ? signal->getType().getName() : Describe(signal);
        if (answer && answer(signal))
        {
            Note(name);
            return;
        }
        Note(Describe(signal));
        signal->free();
    }

    std::vector<std::string> Seen()
    {
        std::lock_guard<std::mutex> guard(lock);
        return seen;
    }
    void Forget()
    {
        std::lock_guard<std::mutex> guard(lock);
        seen.clear();
    }

    std::function<bool(SigBase*)> answer;

private:
    void Note(const std::string& text)
    {
        std::lock_guard<std::mutex> guard(lock);
        seen.push_back(text);
    }

    std::mutex lock;
    std::vector<std::string> seen;
};
