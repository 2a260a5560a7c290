// The external trigger sources in the fraction-collection device: the commands that configure the four
// peak-detector sources and the four remote-line inputs, the dead volumes by source name, the peak
// events and peak states the sources report, and the two proofs of their settings that feed the
// device's ready state.
#include "DeviceFractionCollection.h"

#include <cctype>

#include "Assertion.h"
#include "CAVariant.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "FixedPoint.h"
#include "FractionCollectionExternalTriggerSource.h"
#include "FractionCollectionExternalTriggerSourcesDeadVolume.h"
#include "GPIOParametersComplete.h"
#include "PeakDetectorParamsComplete.h"
#include "RemoteClient.h"
#include "TimePatternSig.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "VersionInfo.h"

namespace
{
// A command for one source hands its value to a numbered parameter set, stops there if the set
// reports no change, and otherwise triggers what depends on the value: sending parameters to the
// peak detector or running a proof again. Two kinds of store work side by side: gpioParams and
// peakDetectorParams hold settings under the numbers 1 to 4, while gpioSources and
// peakDetectorSources hold the known sources and their dead volumes by name. The proofs compare
// these stores and report through EventController triggers. A peak detector event is passed on
// only if its source is known and a parameter set names that source's server.
TraceScope& sourcesScope = DeviceFractionCollection::traceScope();

constexpr int32_t DONE = 0;
constexpr int32_t REFUSED = 502;
// Both parameter maps must hold the keys 1 to 4, because the proofs read them with at(), which
// throws on a missing key. The digit range in isGPIOName has to agree with this count.
constexpr int32_t SOURCE_COUNT = 4;
constexpr int32_t KIND_PEAK_DETECTION = FractionCollectionExternalTriggerSource::KIND_PEAK_DETECTION;
constexpr int32_t KIND_PEAK_DETECTION_2 = FractionCollectionExternalTriggerSource::KIND_PEAK_DETECTION_2;
constexpr int32_t KIND_GPIO = FractionCollectionExternalTriggerSource::KIND_GPIO;
constexpr int32_t TRIGGER_SOURCES_CONFIGURED = 447;
constexpr int32_t TRIGGER_SOURCES_UNCONFIGURED = 448;
constexpr int32_t TRIGGER_DELAYS_CONSISTENT = 503;
constexpr int32_t TRIGGER_DELAYS_CONFLICT = 504;
constexpr char GPIO_PREFIX[] = "QTN_PEAKTRIGGER_";
// The event time of a peak event that knows none.
constexpr uint32_t NO_EVENT_TIME = 0xFFFFFFFFu;

const char* kindText(int32_t kind)
{
    return kind == KIND_GPIO ? "GPIO" : "PeakDet";
}

std::string threeDecimals(double value)
{
    return TraceFormat("%.3f", value);
}

// Text and other variant kinds are refused even if they look like numbers, so a quoted "5" does
// not pass.
bool isNumber(const CAVariant& value)
{
    const VariantKind kind = value.GetKind();
    return kind == VARIANT_INT || kind == VARIANT_UINT || kind == VARIANT_FLOAT;
}

// A remote-line source's name: the prefix and the line 1 to 4, nothing more.
bool isGPIOName(const std::string& name)
{
    // sizeof counts the terminating zero, hence the minus 1: the prefix is 16 characters and a
    // valid name has exactly 17. The size test comes first so that name[prefix] exists when it is
    // read. "QTN_PEAKTRIGGER_3" passes; "QTN_PEAKTRIGGER_5" and "QTN_PEAKTRIGGER_12" do not.
    constexpr size_t prefix = sizeof GPIO_PREFIX - 1;
    return name.size() == prefix + 1 && name.compare(0, prefix, GPIO_PREFIX) == 0 && name[prefix] >= '1' &&
           name[prefix] <= '4';
}

// The members of a dead-volume command's JSON object: a numeric "Type" of a source kind whose "TSrc"
// text is a name of that kind, and with withVolume a numeric "DVol". False for anything else.
bool readDeadVolumeObject(const std::string& text, bool withVolume, int32_t& kind, std::string& name, double& volume)
{
    CAVariant object;
    if (!object.FromJSON(text) || !object.IsObject())
        return false;
    const CAVariant& type = object.Find("Type");
    const CAVariant& source = object.Find("TSrc");
    const CAVariant& deadVolume = object.Find("DVol");
    if (!isNumber(type) || !source.IsString() || (withVolume && !isNumber(deadVolume)))
        return false;
    // The type is compared as a double before any cast, so a fractional value matches no kind and
    // is refused instead of being truncated to one.
    const double typeValue = type.GetDouble();
    // The name and volume outputs are written before the kind and name are checked, so callers
    // must use them only after a true answer.
    name = source.GetString();
    volume = withVolume ? deadVolume.GetDouble() : 0.0;
    if (typeValue == KIND_PEAK_DETECTION || typeValue == KIND_PEAK_DETECTION_2)
        kind = static_cast<int32_t>(typeValue);
    else if (typeValue == KIND_GPIO)
        kind = KIND_GPIO;
    else
        return false;
    // The name rule depends on the kind: a remote line needs its fixed name, a peak detector a
    // valid module id. A line name sent with a peak detector type is therefore judged as a module
    // id.
    return kind == KIND_GPIO ? isGPIOName(name) : VersionInfo::IsValidModuleId(name);
}
}  // namespace

void DeviceFractionCollection::addRemoteLineSources()
{
    // The line number doubles as the source id, and the names built here are exactly the four that
    // isGPIOName accepts, so dead-volume commands can address them.
    for (int32_t number = 1; number <= SOURCE_COUNT; ++number)
        gpioSources.addSource(-1, static_cast<uint16_t>(number), KIND_GPIO, GPIO_PREFIX + std::to_string(number));
}

ExternalTriggerSources& DeviceFractionCollection::sourcesOfKind(int32_t kind)
{
    // Any kind other than KIND_GPIO lands in the peak detector set; both peak detector kinds share
    // it.
    return kind == KIND_GPIO ? gpioSources : peakDetectorSources;
}

int32_t DeviceFractionCollection::setFractionCollectionExternalSource(int32_t kind, int32_t n, TotabSignal& command)
{
    const std::string server = command.getStr(0, 0);
    if (kind == KIND_GPIO)
    {
        // Remote lines get their names from addRemoteLineSources, so assigning a server to one is
        // a wrong call and not a setting.
        PANIC(("setFractionCollectionExternalSource( #" + std::to_string(n) + " ): " + server).c_str());
        return DONE;
    }
    // The set keeps the server in upper case: a device id written in lower case names the same module.
    std::string upper = server;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // An empty server passes this test and goes on to the parameter set; the proofs treat a set
    // with an empty server as unused. A non-empty id that is invalid leaves the set untouched, yet
    // the reply is still DONE.
    if (!server.empty() && !VersionInfo::IsValidModuleId(upper))
        return DONE;
    PeakDetectorParamsComplete& set = getPeakDetectorParams(n);
    if (!set.setPeakDetector(command))
        return DONE;
    TRACE_STREAM(sourcesScope, 1,
                 "setFractionCollectionExternalSource( #" << n << " ): " << set.getServer() << " Sig_" << set.getSignal());
    // The send must follow setPeakDetector, since the server is read back from the set. The
    // detector sources are given a copy, not the set itself.
    peakDetectorSources.sendParametersToPeakDetector(set.getServer(), PeakDetectorParamsComplete(set));
    // A new server can change both proofs: it decides which sets are compared for equal delays,
    // and whether the named detector is among the known sources.
    proofDelaySettingsPeakDetectorSources();
    proofUnclusteredPeakDetGPIOSources();
    return DONE;
}

int32_t DeviceFractionCollection::setFractionCollectionExternalSourceOnOff(int32_t kind, int32_t n,
                                                                           TimePatternSig& pattern)
{
    // No proof follows, because neither of them looks at the on state.
    const bool changed = kind == KIND_GPIO ? gpioParams.at(n)->setOn(pattern) : getPeakDetectorParams(n).setOn(pattern);
    if (changed)
        TRACE_STREAM(sourcesScope, 1,
                     "DeviceFractionCollection::setFractionCollectionExternalSourceOnOff( " << kindText(kind) << " #"
                                                                                            << n << " )");
    return DONE;
}

int32_t DeviceFractionCollection::setFractionCollectionExternalSourceDelayMode(int32_t kind, int32_t n, int32_t mode)
{
    const bool changed =
        kind == KIND_GPIO ? gpioParams.at(n)->setDelayMode(mode) : getPeakDetectorParams(n).setDelayMode(mode);
    if (!changed)
        return DONE;
    TRACE_STREAM(sourcesScope, 1,
                 "DeviceFractionCollection::setFractionCollectionExternalSourceDelayMode( " << kindText(kind) << " #"
                                                                                            << n << " ): " << mode);
    // Only peak detector sets enter this proof, so after a change to a remote line it just sends
    // its unchanged result again.
    proofDelaySettingsPeakDetectorSources();
    return DONE;
}

int32_t DeviceFractionCollection::setFractionCollectionExternalSourceDelay(int32_t kind, int32_t n, double delay)
{
    const bool changed = kind == KIND_GPIO ? gpioParams.at(n)->setDelay(delay) : getPeakDetectorParams(n).setDelay(delay);
    if (!changed)
        return DONE;
    TRACE_STREAM(sourcesScope, 1,
                 "setFractionCollectionExternalSourceDelay( " << kindText(kind) << " #" << n
                                                              << " ): " << threeDecimals(delay));
    proofDelaySettingsPeakDetectorSources();
    return DONE;
}

int32_t DeviceFractionCollection::setFractionCollectionExternalSourceDeadVolume(int32_t n, double volume)
{
    // The command's volume counts from the valve, the stored one from the sensor. With 12.5 from
    // sensor to valve, a volume of 70 is stored as 82.5. Zero stays zero and does not become 12.5,
    // so it remains distinguishable from a real volume.
    const double stored = volume != 0.0 ? deadVolumeSensorToValve + volume : 0.0;
    if (!getPeakDetectorParams(n).setDeadVolume(stored))
        return DONE;
    TRACE_STREAM(sourcesScope, 1,
                 "setFractionCollectionExternalSourceDeadVolume( PeakDet #" << n << " ): " << threeDecimals(stored));
    proofDelaySettingsPeakDetectorSources();
    return DONE;
}

int32_t DeviceFractionCollection::setFractionCollectionPDMP(int32_t n, TimePatternSig& pattern)
{
    PeakDetectorParamsComplete& set = getPeakDetectorParams(n);
    if (!set.setPeakDetectionParameters(pattern))
        return DONE;
    TRACE_STREAM(sourcesScope, 1, "DeviceFractionCollection::setFractionCollectionPDMP( #" << n << " )");
    // The detection parameters matter to the detector itself, so they are sent at once. Delays are
    // not touched here, which is why only the proof of known sources runs.
    peakDetectorSources.sendParametersToPeakDetector(set.getServer(), PeakDetectorParamsComplete(set));
    proofUnclusteredPeakDetGPIOSources();
    return DONE;
}

void DeviceFractionCollection::setInternalDeadVolumes(int64_t sensorToValveThousandths, int64_t valveToTipThousandths)
{
    // The values arrive as whole thousandths: 12500 becomes 12.5. Set them before any dead-volume
    // command, because that command adds the sensor-to-valve part once, when it stores the volume,
    // and nothing here recalculates volumes already stored.
    deadVolumeSensorToValve = static_cast<double>(sensorToValveThousandths) / 1000.0;
    deadVolumeValveToTip = static_cast<double>(valveToTipThousandths) / 1000.0;
}

int32_t DeviceFractionCollection::getExternalSourceOn(int32_t kind, int32_t n) const
{
    // A number that is not in the map makes at() throw; no default state is returned.
    return kind == KIND_GPIO ? gpioParams.at(n)->getOn() : peakDetectorParams.at(n)->getOn();
}

int32_t DeviceFractionCollection::addFractionCollectionExternalSourceDeadVolume(TotabSignal& command)
{
    int32_t kind = 0;
    std::string name;
    double volume = 0.0;
    if (!readDeadVolumeObject(command.getStr(0, 0), true, kind, name, volume))
        return REFUSED;
    // Same rule as for the numbered sets: the sensor-to-valve part is added only to a non-zero
    // volume, so a zero is stored as zero.
    if (volume != 0.0)
        volume += deadVolumeSensorToValve;
    const int32_t reply = sourcesOfKind(kind).setDeadVolume(kind, name, volume);
    if (reply == DONE)
        TRACE_STREAM(sourcesScope, 1,
                     "addFractionCollectionExternalSourceDeadVolume( " << kind << " " << name
                                                                       << " ): " << threeDecimals(volume) << "ul");
    return reply;
}

int32_t DeviceFractionCollection::deleteFractionCollectionExternalSourceDeadVolume(TotabSignal& command)
{
    // Without an argument the command means all dead volumes of both sets, and the reply is that
    // of the peak detector set alone.
    if (!command.hasArg(0))
    {
        TRACE_STREAM(sourcesScope, 1, "deleteFractionCollectionExternalSourceDeadVolume( all )");
        (void)gpioSources.deleteAllDeadVolumes(KIND_GPIO);
        return peakDetectorSources.deleteAllDeadVolumes(KIND_PEAK_DETECTION);
    }
    int32_t kind = 0;
    std::string name;
    double unused = 0.0;
    // A name to delete needs no "DVol" member; the volume read back is 0 and not used.
    if (!readDeadVolumeObject(command.getStr(0, 0), false, kind, name, unused))
        return REFUSED;
    TRACE_STREAM(sourcesScope, 1, "deleteFractionCollectionExternalSourceDeadVolume( " << kind << " " << name << " )");
    return sourcesOfKind(kind).deleteDeadVolume(kind, name);
}

std::vector<std::string> DeviceFractionCollection::deadVolumeListLines() const
{
    // The listings receive the sensor-to-valve volume as well, because the add command has put it
    // on top of the non-zero volumes. Peak detectors come first, then the remote lines.
    std::vector<std::string> lines = peakDetectorSources.listExtTrSrcsDeadVol(KIND_PEAK_DETECTION, deadVolumeSensorToValve);
    for (std::string& line : gpioSources.listExtTrSrcsDeadVol(KIND_GPIO, deadVolumeSensorToValve))
        lines.push_back(std::move(line));
    return lines;
}

std::string DeviceFractionCollection::deadVolumeText() const
{
    return identificationText() + "FracCol_DeadVolumes:" + "\n    SensorToValve: " +
           threeDecimals(deadVolumeSensorToValve) + "ul; ValveToTip: " + threeDecimals(deadVolumeValveToTip) +
           "ul\n\n    " + peakDetectorSources.deadVolumesText() + gpioSources.deadVolumesText();
}

void DeviceFractionCollection::eventFromRemotePeakDetector(uint16_t sourceId, int32_t kind, uint32_t eventTime,
                                                           int32_t code, int32_t signal)
{
    // The marker for an unknown time would turn into -1 in the signed type, so it is replaced by 0
    // here.
    const int32_t time = eventTime == NO_EVENT_TIME ? 0 : static_cast<int32_t>(eventTime);
    TRACE_STREAM(sourcesScope, 2,
                 "eventFromRemotePeakDetector(): 0x" << TraceFormat("%x", sourceId) << " EventTime " << time
                                                     << "msec; PeakDetEvent " << code);
    const FractionCollectionExternalTriggerSource* source = peakDetectorSources.findSource(sourceId);
    const std::string server = source != nullptr ? source->getName() : std::string();
    // The row is entered before the source is checked, so an event with an unknown id is recorded
    // too, with an empty name. The two kind texts are padded to the same width.
    if (DiagBuffer* buffer = diagBuffer("FC_RemotePeakDetTrigger"))
        buffer->enter(nullptr, server.c_str(), kind == KIND_PEAK_DETECTION ? "PDet  " : "PDet_2",
                      static_cast<int32_t>(sourceId), code, time, static_cast<int32_t>(getRunTime() * 1000.0));
    if (source == nullptr)
        return;
    // The first set naming the server is enough. Returning there keeps the event from being passed
    // on twice when several sets use different signals of one detector.
    for (const auto& [number, set] : peakDetectorParams)
        if (RemoteClient::sameName(set->getServer(), server))
        {
            peakDetectorSources.eventFromRemotePeakDetector(sourceId, signal, time, code);
            return;
        }
}

int32_t DeviceFractionCollection::receivedFractionCollectionQTN_PEAKTRIGGER(int32_t line, int32_t state)
{
    // Taken once at the start so that the diagnostic row and the event carry the same time. A run
    // time of 2.5 gives 2500.
    const int32_t runTime = static_cast<int32_t>(getRunTime() * 1000.0);
    TRACE_STREAM(sourcesScope, 1, "receivedFractionCollectionQTN_PEAKTRIGGER(): " << line << ", " << state);
    if (DiagBuffer* buffer = diagBuffer("FC_RemoteGPIOTrigger"))
        buffer->enter(nullptr, line, state, runTime);
    // The sources receive a copy of the line's settings. A line outside the map makes at() throw,
    // after the diagnostic row has been entered.
    gpioSources.eventFromRemoteGPIO(runTime, static_cast<uint16_t>(line), state, GPIOParametersComplete(*gpioParams.at(line)));
    return DONE;
}

PeakDetectorParamsComplete* DeviceFractionCollection::findPeakDetectorParams(const std::string& server, int32_t signal)
{
    // Server and signal must both match, since several sets may name the same detector with
    // different signals. The map keeps ownership of the returned set.
    for (const auto& [number, set] : peakDetectorParams)
        if (RemoteClient::sameName(set->getServer(), server) && set->getSignal() == signal)
            return set.get();
    return nullptr;
}

bool DeviceFractionCollection::setPeakDetectorPeakState(const std::string& server, int32_t signal, int32_t state)
{
    if (PeakDetectorParamsComplete* set = findPeakDetectorParams(server, signal))
    {
        TRACE_STREAM(sourcesScope, 2,
                     "DeviceFractionCollection::setPeakDetectorPeakState( " << server << " sig " << signal
                                                                            << " ): " << state);
        set->setPeakState(state);
        return true;
    }
    // An unmatched detector signal is only traced and answered with false, while setGPIOPeakState
    // panics on an unknown line.
    TRACE_STREAM(sourcesScope, 2,
                 "DeviceFractionCollection::setPeakDetectorPeakState( " << server << " sig " << signal
                                                                        << " ): not found!");
    return false;
}

bool DeviceFractionCollection::setGPIOPeakState(const std::string& name, int32_t state)
{
    for (const auto& [number, settings] : gpioParams)
        if (RemoteClient::sameName(settings->getServer(), name))
        {
            settings->setPeakState(state);
            return true;
        }
    PANIC("not found!");
    return false;
}

void DeviceFractionCollection::proofDelaySettingsPeakDetectorSources()
{
    bool conflict = false;
    // Visits each of the six pairs of sets once and stops at the first conflict.
    for (int32_t a = 1; a <= SOURCE_COUNT && !conflict; ++a)
        for (int32_t b = a + 1; b <= SOURCE_COUNT && !conflict; ++b)
        {
            const PeakDetectorParamsComplete& first = *peakDetectorParams.at(a);
            const PeakDetectorParamsComplete& second = *peakDetectorParams.at(b);
            if (first.getServer().empty() || second.getServer().empty() ||
                !RemoteClient::sameName(first.getServer(), second.getServer()))
                continue;
            // Two sets on one detector must agree on the delay mode, and on the value that mode
            // uses: the delay in mode 1, the dead volume in mode 3. Sets 1 and 3 on one server in
            // mode 1 with delays 2.0 and 2.5 conflict, so 504 is sent; with equal delays it would
            // be 503. Values are compared exactly, without tolerance.
            conflict = first.getDelayMode() != second.getDelayMode() ||
                       (first.getDelayMode() == 1 && first.getDelay() != second.getDelay()) ||
                       (first.getDelayMode() == 3 && first.getDeadVolume() != second.getDeadVolume());
        }
    TRACE_STREAM(sourcesScope, 1,
                 "DeviceFractionCollection::proofDelaySettingsPeakDetectorSources(): " << (conflict ? "NotReady"
                                                                                                    : "Ready"));
    EventController::sendTrigger(conflict ? TRIGGER_DELAYS_CONFLICT : TRIGGER_DELAYS_CONSISTENT);
}

void DeviceFractionCollection::proofUnclusteredPeakDetGPIOSources()
{
    // There is no early exit, so each configured but unknown source gets its own trace line. Empty
    // names are unused sets and count as ready.
    bool ready = true;
    for (int32_t n = 1; n <= SOURCE_COUNT; ++n)
    {
        const std::string& server = peakDetectorParams.at(n)->getServer();
        if (!server.empty() && !peakDetectorSources.hasSourceByName(server))
        {
            TRACE_STREAM(sourcesScope, 1,
                         "DeviceFractionCollection::proofUnclusteredPeakDetGPIOSources(): unconfigured PeakDetector "
                             << server);
            ready = false;
        }
        const std::string& line = gpioParams.at(n)->getServer();
        if (!line.empty() && !gpioSources.hasSourceByName(line))
        {
            TRACE_STREAM(sourcesScope, 1,
                         "DeviceFractionCollection::proofUnclusteredPeakDetGPIOSources(): unconfigured GPIO " << line);
            ready = false;
        }
    }
    TRACE_STREAM(sourcesScope, 1,
                 "DeviceFractionCollection::proofUnclusteredPeakDetGPIOSources(): " << (ready ? "Ready" : "NotReady"));
    // Sent on every run, also when the result has not changed: 447 if all named sources are known,
    // 448 if at least one is missing.
    EventController::sendTrigger(ready ? TRIGGER_SOURCES_CONFIGURED : TRIGGER_SOURCES_UNCONFIGURED);
}
