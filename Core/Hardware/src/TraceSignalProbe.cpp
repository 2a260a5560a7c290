#include "TraceSignalProbe.h"

#include "BlockInstances.h"
#include "FPGADriver.h"
#include "InstructionSignal.h"
#include "ListSignal.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "RawDataSignalService.h"
#include "ServiceSlot.h"
#include "TraceForced.h"
#include "TracePointDouble.h"
#include "TracePointFPGABase.h"
#include "TracePointInt32.h"

#include <algorithm>
#include <iomanip>
#include <limits>
#include <sstream>
#include <utility>

namespace
{
BlockInstances<TraceSignalProbe>& probes()
{
    static auto* theProbes = new BlockInstances<TraceSignalProbe>;
    return *theProbes;
}

constexpr uint32_t ALL_BITS = 0xFFFFFFFF;

std::string fractionText(const Rational& value)
{
    return std::to_string(value.Numerator()) + "/" + std::to_string(value.Denominator());
}

std::string decimalText(const Rational& value)
{
    std::ostringstream text;
    text << value.ToDouble();
    return text.str();
}

void announceAll(const std::vector<RawDataSignalService::Source>& sources, int32_t receiver)
{
    RawDataSignalService* rawData = ServiceSlot<RawDataSignalService>::Get();
    if (rawData == nullptr)
        return;
    for (const RawDataSignalService::Source& source : sources)
        rawData->announce(source, receiver);
}

void sendInstructions(const std::vector<std::string>& lines, int32_t parserPid)
{
    for (const std::string& line : lines)
        InstructionSignal::sendUnanswered(parserPid, line);
}
}  // namespace

TraceSignalProbe* TraceSignalProbe::instance()
{
    return probes().forCurrentBlock([] { return new TraceSignalProbe; });
}

void TraceSignalProbe::destroyInstance()
{
    delete probes().takeForCurrentBlock();
}

TraceSignalProbe::~TraceSignalProbe()
{
    MutexLock lock(mutex);
    for (TracePointBase* point : tracePoints)
        delete point;
}

void TraceSignalProbe::configure(int32_t infoPid, int32_t pointPid, const Rational& tickMs, uint32_t base,
                                 uint32_t size, int32_t firstSignalNumber, int32_t stepValue)
{
    int32_t parser = -1;
    if (!OSUtil::Hunt("Parser", 0, &parser, nullptr) || OSUtil::GetBlockOfPid(parser) != OSUtil::GetCurrentBlock())
        parser = -1;
    FPGADriver* driver = FPGADriver::exists() ? FPGADriver::instance() : nullptr;
    MutexLock lock(mutex);
    parserPid = parser;
    infoReceiver = infoPid;
    pointReceiver = pointPid;
    tick = tickMs;
    fpgaBase = base;
    fpgaSize = size;
    nextSignalNumber = firstSignalNumber;
    step = Rational(stepValue);
    fpga = driver;
}

std::string TraceSignalProbe::intervalText(int32_t ticks) const
{
    return fractionText(tick * ticks) + "ms ";
}

void TraceSignalProbe::defineSignals(int32_t count, int32_t timeMs)
{
    std::vector<RawDataSignalService::Source> sources;
    int32_t receiver = -1;
    {
        MutexLock lock(mutex);
        if (tick.Numerator() <= 0)
            return;
        int32_t ticks = (Rational(timeMs) / tick).Round();
        if (ticks < 1)
            ticks = 1;
        const int32_t stepTicks = step.Numerator() / static_cast<int32_t>(step.Denominator());
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t number = nextSignalNumber++;
            RawDataSignalService::Source source;
            source.number = static_cast<uint16_t>(number);
            source.name = "TP(" + std::to_string(number) + ") " + intervalText(ticks);
            source.timeBase = tick / 1000;
            source.intervalTicks = ticks;
            source.initiallyActive = false;
            sources.push_back(source);
            TraceSignalSlot& slot = signals[static_cast<uint16_t>(number)];
            markIdle(static_cast<uint16_t>(number), slot);
            slot = TraceSignalSlot{ticks, stepTicks, 0, nullptr, sampledTicks};
        }
        receiver = infoReceiver;
    }
    announceAll(sources, receiver);
}

void TraceSignalProbe::addTracePoint(TracePointBase* point)
{
    MutexLock lock(mutex);
    point->setIndex(tracePointCount++);
    tracePoints.push_back(point);
}

void TraceSignalProbe::addInt32TracePoint(const std::string& prefix, const std::string& name, const int32_t* address,
                                          const Rational& scale, const std::string& unit)
{
    addTracePoint(new TracePointInt32(prefix + name, address, scale, unit));
}

void TraceSignalProbe::addDoubleTracePoint(const std::string& prefix, const std::string& name, const double* address,
                                           const Rational& scale, const std::string& unit)
{
    addTracePoint(new TracePointDouble(prefix + name, address, scale, unit));
}

void TraceSignalProbe::removeTracePoints(const void* address)
{
    MutexLock lock(mutex);
    for (auto point = tracePoints.begin(); point != tracePoints.end();)
    {
        if ((*point)->getAddress() != address)
        {
            ++point;
            continue;
        }
        for (auto& [number, slot] : signals)
        {
            if (slot.tracePoint == *point)
                markIdle(number, slot);
        }
        delete *point;
        point = tracePoints.erase(point);
    }
}

bool TraceSignalProbe::findTracePoint(const std::string& name, FoundPoint& found) const
{
    MutexLock lock(mutex);
    for (const TracePointBase* point : tracePoints)
    {
        if (point->getName() == name)
        {
            found = FoundPoint{point->getName(), point->getIndex(), point->getAddress()};
            return true;
        }
    }
    return false;
}

bool TraceSignalProbe::assign(int32_t signalNumber, int32_t index)
{
    std::vector<RawDataSignalService::Source> announcement;
    int32_t receiver = -1;
    {
        MutexLock lock(mutex);
        const auto slot = signalNumber < 0 || signalNumber > UINT16_MAX ? signals.end()
                                                                        : signals.find(static_cast<uint16_t>(signalNumber));
        TracePointBase* point = nullptr;
        for (TracePointBase* candidate : tracePoints)
        {
            if (candidate->getIndex() == index)
                point = candidate;
        }
        if (slot == signals.end() || point == nullptr)
            return false;
        markAssigned(slot->first, slot->second);
        slot->second.tracePoint = point;
        if (tick.Numerator() > 0)
        {
            RawDataSignalService::Source source;
            source.number = slot->first;
            source.name = "TP-" + std::to_string(slot->first) +
                          (point->getName().empty() ? std::string() : "(" + point->getName() + ")") + " " +
                          intervalText(slot->second.interval);
            source.modifyName = true;
            source.countsPerUnit = point->getScale();
            source.unit = point->getUnit();
            source.timeBase = tick / 1000;
            source.intervalTicks = slot->second.interval;
            source.initiallyActive = false;
            announcement.push_back(source);
        }
        receiver = infoReceiver;
    }
    sendSourceSwitches(true);
    announceAll(announcement, receiver);
    return true;
}

void TraceSignalProbe::clear(int32_t signalNumber)
{
    {
        MutexLock lock(mutex);
        for (auto& [number, slot] : signals)
        {
            if (signalNumber == 0 || number == signalNumber)
                markIdle(number, slot);
        }
    }
    sendSourceSwitches(signalNumber != 0);
}

void TraceSignalProbe::sendSourceSwitches(bool on) const
{
    std::vector<std::string> lines;
    int32_t parser = -1;
    {
        MutexLock lock(mutex);
        if (parserPid == -1)
            return;
        parser = parserPid;
        for (const auto& [number, slot] : signals)
            lines.push_back("RAWD:SIG:~SOURCE " + std::to_string(number) +
                            (on && slot.tracePoint != nullptr ? ",1" : ",0"));
    }
    sendInstructions(lines, parser);
}

void TraceSignalProbe::markAssigned(uint16_t number, TraceSignalSlot& slot)
{
    if (slot.tracePoint != nullptr)
        return;
    // The accumulator as the idle ticks would have left it, kept inside 32 bits: at the interval it is due
    // at the next tick, as it would be at any value beyond (a step that is not positive never makes it
    // due again, at any value below).
    const uint64_t idleTicks =
        std::min<uint64_t>(sampledTicks - slot.idleSince, std::numeric_limits<int32_t>::max());
    const int64_t grown = slot.accumulator + static_cast<int64_t>(idleTicks) * slot.step;
    slot.accumulator =
        static_cast<int32_t>(std::clamp<int64_t>(grown, std::numeric_limits<int32_t>::min(), slot.interval));
    const auto place = std::lower_bound(assignedSlots.begin(), assignedSlots.end(), number,
                                        [](const auto& entry, uint16_t value) { return entry.first < value; });
    assignedSlots.insert(place, {number, &slot});
}

void TraceSignalProbe::markIdle(uint16_t number, TraceSignalSlot& slot)
{
    if (slot.tracePoint == nullptr)
        return;
    slot.tracePoint = nullptr;
    slot.idleSince = sampledTicks;
    std::erase_if(assignedSlots, [number](const auto& entry) { return entry.first == number; });
}

void TraceSignalProbe::sample()
{
    RawDataSignalService* rawData = ServiceSlot<RawDataSignalService>::Get();
    MutexLock lock(mutex);
    ++sampledTicks;
    for (auto& [number, slot] : assignedSlots)
    {
        slot->accumulator += slot->step;
        if (slot->accumulator < slot->interval)
            continue;
        slot->accumulator = 0;
        if (rawData != nullptr)
            duePoints.push_back(slot->tracePoint->makePoint(*rawData, number));
    }
    if (!duePoints.empty())
        rawData->sendPoints(duePoints, infoReceiver, pointReceiver);
}

void TraceSignalProbe::listTracePoints(ListSignal& list) const
{
    MutexLock lock(mutex);
    for (const TracePointBase* point : tracePoints)
        list.addLine(std::to_string(point->getIndex()) + "," + point->getName());
}

void TraceSignalProbe::listConfig(ListSignal& list) const
{
    MutexLock lock(mutex);
    for (const auto& [number, slot] : signals)
    {
        const std::string head = std::to_string(number) + "," + decimalText(tick * slot.interval) + ",";
        if (slot.tracePoint == nullptr)
            list.addLine(head + "-,-");
        else
            list.addLine(head + std::to_string(slot.tracePoint->getIndex()) + "," + slot.tracePoint->getName());
    }
}

void TraceSignalProbe::traceTracePoints() const
{
    MutexLock lock(mutex);
    TRACE_FORCE_STREAM("Available TracePoints");
    TRACE_FORCE_STREAM("  Id | Name");
    for (const TracePointBase* point : tracePoints)
        TRACE_FORCE_STREAM(std::setw(4) << point->getIndex() << " | " << point->getName());
    TRACE_FORCE_STREAM("----- END -----");
}

void TraceSignalProbe::traceConfig() const
{
    MutexLock lock(mutex);
    TRACE_FORCE_STREAM("Current TracePoint Config");
    TRACE_FORCE_STREAM("SigId | t[ms] |  Id | Name");
    for (const auto& [number, slot] : signals)
    {
        const std::string time = decimalText(tick * slot.interval);
        if (slot.tracePoint == nullptr)
            TRACE_FORCE_STREAM(std::setw(5) << number << " | " << std::setw(5) << time << " | " << std::setw(4) << "-"
                                            << " | -");
        else
            TRACE_FORCE_STREAM(std::setw(5) << number << " | " << std::setw(5) << time << " | " << std::setw(4)
                                            << slot.tracePoint->getIndex() << " | " << slot.tracePoint->getName());
    }
    TRACE_FORCE_STREAM("----- END -----");
}

bool TraceSignalProbe::addFpgaTracePoint(int32_t signalNumber, uint32_t offset, const std::string& offsetText,
                                         uint32_t mask, const std::string& maskText, bool wide, int32_t shift,
                                         const Rational& scale)
{
    TracePointBase* point = nullptr;
    {
        MutexLock lock(mutex);
        const uint64_t width = wide ? 4 : 2;
        if (fpga == nullptr || static_cast<uint64_t>(offset) + width > fpgaSize)
            return false;
        const std::string name = std::string(wide ? "FPGA32 @" : "FPGA16 @") + offsetText +
                                 (mask == ALL_BITS ? std::string() : " | " + maskText);
        if (wide)
            point = new TracePointFPGA32(name, *fpga, fpgaBase + offset, mask, shift, scale);
        else
            point = new TracePointFPGA16(name, *fpga, fpgaBase + offset, mask, shift, scale);
    }
    addTracePoint(point);
    (void)assign(signalNumber, point->getIndex());
    return true;
}
