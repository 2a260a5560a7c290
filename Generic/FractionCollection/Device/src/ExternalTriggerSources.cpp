#include "ExternalTriggerSources.h"

#include <algorithm>
#include <cstring>

#include "Assertion.h"
#include "CARegEntry.h"
#include "CARegUpdateJob.h"
#include "CAVariant.h"
#include "EventController.h"
#include "FractionCollectionExternalTriggerSourcesDeadVolume.h"
#include "FractionCollectionGPIO.h"
#include "FractionCollectionPeakDetector.h"
#include "NVRAMHandler.h"
#include "RemoteClient.h"
#include "Trace.h"

namespace
{
TraceScope& sourcesScope = ExternalTriggerSources::traceScope();

constexpr int32_t KIND_GPIO = FractionCollectionExternalTriggerSource::KIND_GPIO;
constexpr int32_t EVENT_PEAK_DETECTOR_TABLE = 4771;
constexpr int32_t EVENT_GPIO_TABLE = 4772;
constexpr int32_t MAX_INDEX = 5;

// The settings-registry entries of the two lists' tables where a core keeps them there.
CARegEntry gpioDeadVolumes(CAVariant(VARIANT_VECTOR), "FracCol", "GpioDeadVol");
CARegEntry peakDetectorDeadVolumes(CAVariant(VARIANT_VECTOR), "FracCol", "PDetDeadVol");

CARegEntry& registryEntry(int32_t kind)
{
    return kind == KIND_GPIO ? gpioDeadVolumes : peakDetectorDeadVolumes;
}

const char* label(int32_t kind)
{
    return kind == KIND_GPIO ? "( GPIO )" : "( PeakDet )";
}

std::string blockName(int32_t kind)
{
    return std::string("DeadVol_") + (kind == KIND_GPIO ? "GPIO" : "PeakDet");
}

std::string threeDecimals(double value)
{
    return TraceFormat("%.3f", value);
}

// The 32-bit float of the slot, little endian.
double readVolume(const uint8_t* bytes)
{
    const uint32_t bits = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                          static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void writeVolume(uint8_t* bytes, double volume)
{
    const float value = static_cast<float>(volume);
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int shift = 0; shift < 32; shift += 8)
        *bytes++ = static_cast<uint8_t>(bits >> shift);
}
}  // namespace

TraceScope& ExternalTriggerSources::traceScope()
{
    static TraceScope scope("FractionCollectionExternalTriggerSource");
    return scope;
}

ExternalTriggerSources::ExternalTriggerSources() = default;

ExternalTriggerSources::~ExternalTriggerSources() = default;

void ExternalTriggerSources::onInitRegistration(int32_t kind, int32_t storageClass, bool registry)
{
    TRACE_STREAM(sourcesScope, 1, "ExternalTriggerSources::onInitRegistration" << label(kind));
    inSettingsRegistry = registry;
    if (inSettingsRegistry || !NVRAMHandler::exists())
        return;
    const uint8_t zeros[BLOCK_SIZE] = {};
    nvramHandle = NVRAMHandler::instanceForCore()->allocate(blockName(kind), BLOCK_SIZE, zeros, storageClass);
}

void ExternalTriggerSources::onInitReady(int32_t kind)
{
    TRACE_STREAM(sourcesScope, 1, "ExternalTriggerSources::onInitReady" << label(kind));
    if (inSettingsRegistry)
        readRegistry(kind);
    else
        readBlock(kind);
}

void ExternalTriggerSources::readRegistry(int32_t kind)
{
    const CAVariant table = registryEntry(kind).Get();
    for (uint32_t index = 0; table.IsVector() && index < table.Size(); ++index)
    {
        // An element that is not such an object (a damaged settings file) is left out.
        const CAVariant& element = table.At(index);
        if (!element.IsObject() || !element.Find("Src").IsString() || !element.Find("DVol").IsConvertibleTo(VARIANT_FLOAT))
            continue;
        const std::string& name = element.Find("Src").GetString();
        auto& record = deadVolumes[name];
        if (record == nullptr)
            record = std::make_unique<FractionCollectionExternalTriggerSourcesDeadVolume>(
                kind, name, element.Find("DVol").GetDouble());
    }
}

void ExternalTriggerSources::readBlock(int32_t kind)
{
    if (nvramHandle < 0 || !NVRAMHandler::exists())
        return;
    uint8_t block[BLOCK_SIZE] = {};
    if (!NVRAMHandler::instanceForCore()->read(nvramHandle, block, BLOCK_SIZE) || block[0] == 0)
        return;
    for (uint32_t offset = 0; offset < BLOCK_SIZE; offset += SLOT_SIZE)
    {
        const auto* slot = reinterpret_cast<const char*>(block + offset);
        // A damaged slot without its terminator gives its first characters.
        const std::string name(slot, std::min<size_t>(strnlen(slot, NAME_FIELD), NAME_LENGTH));
        auto& record = deadVolumes[name];
        if (record == nullptr)
            record = std::make_unique<FractionCollectionExternalTriggerSourcesDeadVolume>(
                kind, name, readVolume(block + offset + NAME_FIELD));
        if (offset + SLOT_SIZE >= BLOCK_SIZE || block[offset + SLOT_SIZE] == 0)
            break;
    }
}

void ExternalTriggerSources::addSource(int32_t targetPid, uint16_t key, int32_t kind, const std::string& name)
{
    if (sources.count(key) != 0)
        return;
    if (kind == FractionCollectionExternalTriggerSource::KIND_PEAK_DETECTION ||
        kind == FractionCollectionExternalTriggerSource::KIND_PEAK_DETECTION_2)
        sources[key] = std::make_unique<FractionCollectionPeakDetector>(targetPid, key, kind, name);
    else if (kind == KIND_GPIO)
        sources[key] = std::make_unique<FractionCollectionGPIO>(targetPid, key, name);
}

int32_t ExternalTriggerSources::removeSource(uint16_t key)
{
    sources.erase(key);
    return DONE;
}

FractionCollectionExternalTriggerSource* ExternalTriggerSources::findSource(uint16_t key) const
{
    auto found = sources.find(key);
    return found != sources.end() ? found->second.get() : nullptr;
}

FractionCollectionExternalTriggerSource* ExternalTriggerSources::findSourceByName(const std::string& name) const
{
    for (const auto& [key, source] : sources)
        if (RemoteClient::sameName(source->getName(), name))
            return source.get();
    return nullptr;
}

FractionCollectionExternalTriggerSource* ExternalTriggerSources::getExternalTriggerSource(int32_t i) const
{
    if (i < 1 || i > MAX_INDEX)
    {
        PANIC(("getExternalTriggerSource( " + std::to_string(i) + " ): out of range!").c_str());
        return nullptr;
    }
    if (static_cast<size_t>(i) > sources.size())
        return nullptr;
    return std::next(sources.begin(), i - 1)->second.get();
}

void ExternalTriggerSources::eventFromRemoteGPIO(int32_t runTime, uint16_t line, int32_t state,
                                                 const GPIOParametersComplete& settings)
{
    if (auto* gpio = signalCast<FractionCollectionGPIO>(findSource(line)))
        gpio->eventFromRemoteGPIO(runTime, state, settings);
}

void ExternalTriggerSources::eventFromRemotePeakDetector(uint16_t key, int32_t signal, int32_t runTime, int32_t event)
{
    if (auto* detector = signalCast<FractionCollectionPeakDetector>(findSource(key)))
        detector->eventFromRemotePeakDetector(signal, runTime, event);
}

void ExternalTriggerSources::getPeakTimes(int32_t& lastBegin, int32_t& lastEnd) const
{
    lastBegin = 0;
    lastEnd = 0;
    for (const auto& [key, source] : sources)
        if (auto* detector = signalCast<FractionCollectionPeakDetector>(source.get()))
        {
            lastBegin = detector->getLastBeginOfPeak();
            lastEnd = detector->getLastEndOfPeak();
            return;
        }
}

void ExternalTriggerSources::resetPeakTimes()
{
    for (const auto& [key, source] : sources)
        if (auto* detector = signalCast<FractionCollectionPeakDetector>(source.get()))
            detector->resetPeakTimes();
}

void ExternalTriggerSources::sendParametersToPeakDetector(const std::string& name,
                                                          const PeakDetectorParamsComplete& parameters) const
{
    if (auto* detector = signalCast<FractionCollectionPeakDetector>(findSourceByName(name)))
        detector->sendParameterToRemotePeakDetector(parameters);
}

int32_t ExternalTriggerSources::setDeadVolume(int32_t kind, const std::string& name, double value)
{
    if (FractionCollectionExternalTriggerSourcesDeadVolume* record = findDeadVolume(name))
    {
        if (record->getDeadVolume() != value)
        {
            record->setValue(value);
            updateDeadVolNVRamInfo(kind);
        }
        return DONE;
    }
    while (deadVolumes.size() >= TABLE_LIMIT)
    {
        auto oldest = std::min_element(deadVolumes.begin(), deadVolumes.end(), [](const auto& a, const auto& b) {
            return a.second->getLastAccess() < b.second->getLastAccess();
        });
        deadVolumes.erase(oldest);
    }
    deadVolumes[name] = std::make_unique<FractionCollectionExternalTriggerSourcesDeadVolume>(kind, name, value);
    updateDeadVolNVRamInfo(kind);
    return DONE;
}

int32_t ExternalTriggerSources::deleteDeadVolume(int32_t kind, const std::string& name)
{
    if (deadVolumes.erase(name) != 0)
        updateDeadVolNVRamInfo(kind);
    return DONE;
}

int32_t ExternalTriggerSources::deleteAllDeadVolumes(int32_t kind)
{
    deadVolumes.clear();
    updateDeadVolNVRamInfo(kind);
    return DONE;
}

FractionCollectionExternalTriggerSourcesDeadVolume* ExternalTriggerSources::findDeadVolume(const std::string& name)
{
    auto found = deadVolumes.find(name);
    if (found == deadVolumes.end())
        return nullptr;
    found->second->touch();
    return found->second.get();
}

std::vector<std::string> ExternalTriggerSources::listExtTrSrcsDeadVol(int32_t kind, double offset) const
{
    std::vector<std::string> lines;
    std::string trace;
    for (const auto& [name, record] : deadVolumes)
    {
        CAVariant line(VARIANT_OBJECT);
        const double volume = record->getDeadVolume();
        line["DVol"] = CAVariant(threeDecimals(volume == 0.0 ? 0.0 : volume - offset));
        line["TSrc"] = CAVariant(name);
        line["Type"] = CAVariant(record->getKind());
        std::string json;
        (void)line.ToJSON(json);
        trace += (lines.empty() ? "" : "\n") + std::string("    ") + json;
        lines.push_back(json);
    }
    if (!lines.empty())
        TRACE_STREAM(sourcesScope, 1,
                     "ExternalTriggerSources::listExtTrSrcsDeadVol(): " << (kind == KIND_GPIO ? "G" : "P") << trace);
    return lines;
}

std::string ExternalTriggerSources::deadVolumesText() const
{
    std::string text;
    for (const auto& [name, record] : deadVolumes)
        text += record->toString();
    return text;
}

std::string ExternalTriggerSources::toString() const
{
    std::string text = "\n";
    for (const auto& [key, source] : sources)
        text += source->toString();
    return text;
}

void ExternalTriggerSources::updateDeadVolNVRamInfo(int32_t kind)
{
    std::string trace;
    for (const auto& [name, record] : deadVolumes)
        trace += "\n    " + name + " " + threeDecimals(record->getDeadVolume()) + "ul";
    if (inSettingsRegistry)
    {
        TRACE_STREAM(sourcesScope, 1,
                     "ExternalTriggerSources::updateDeadVolNVRamInfo( " << (kind == KIND_GPIO ? "GPIO, " : "PeakDet, ")
                                                                        << "to flash ):" << trace);
        CAVariant table(VARIANT_VECTOR);
        for (const auto& [name, record] : deadVolumes)
        {
            CAVariant element(VARIANT_OBJECT);
            element["Src"] = CAVariant(name);
            element["DVol"] = CAVariant(record->getDeadVolume());
            table.PushBack(element);
        }
        CARegUpdateJob job;
        job.Set(registryEntry(kind), table);
    }
    else
    {
        TRACE_STREAM(sourcesScope, 1, "ExternalTriggerSources::updateDeadVolNVRamInfo(): " << trace);
        uint8_t block[BLOCK_SIZE] = {};
        uint32_t offset = 0;
        for (const auto& [name, record] : deadVolumes)
        {
            if (offset + SLOT_SIZE > BLOCK_SIZE)
                break;
            std::memcpy(block + offset, name.data(), std::min<size_t>(name.size(), NAME_LENGTH));
            writeVolume(block + offset + NAME_FIELD, record->getDeadVolume());
            offset += SLOT_SIZE;
        }
        if (nvramHandle >= 0 && NVRAMHandler::exists())
            (void)NVRAMHandler::instanceForCore()->write(nvramHandle, block, BLOCK_SIZE);
    }
    EventController::sendEvent('V', kind == KIND_GPIO ? EVENT_GPIO_TABLE : EVENT_PEAK_DETECTOR_TABLE, 0);
}
