#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FractionCollectionExternalTriggerSource;
class FractionCollectionExternalTriggerSourcesDeadVolume;
class GPIOParametersComplete;
class PeakDetectorParamsComplete;
class TraceScope;

// One list of the external trigger sources of a fraction-collection device: the remote peak detectors
// (kinds 1 and 2, by the sockets of their connections) or the peak-trigger inputs of the external
// connector (kind 3, by line number 1 to 4). It turns their reports into fraction triggers, sends the
// peak-detection parameters to the detectors, and keeps a table of at most five dead volumes by source
// name in a 110-byte non-volatile block ("DeadVol_PeakDet" or "DeadVol_GPIO"). Used on the thread of its
// device's process.
class ExternalTriggerSources
{
public:
    static constexpr uint32_t BLOCK_SIZE = 110;
    static constexpr uint32_t SLOT_SIZE = 22;
    // A name and its terminator; a name of the table has at most NAME_LENGTH characters.
    static constexpr uint32_t NAME_FIELD = 18;
    static constexpr uint32_t NAME_LENGTH = NAME_FIELD - 1;
    static constexpr size_t TABLE_LIMIT = 5;
    static constexpr int32_t DONE = 0;

    // The trace scope of the lists and their sources (one scope of the name in the program).
    static TraceScope& traceScope();

    ExternalTriggerSources();
    ~ExternalTriggerSources();
    ExternalTriggerSources(const ExternalTriggerSources&) = delete;
    ExternalTriggerSources& operator=(const ExternalTriggerSources&) = delete;

    // INIT phase 2: where the list keeps its table: with inSettingsRegistry the settings-registry entry
    // "FracCol" / "GpioDeadVol" or "PDetDeadVol" (a vector of objects "Src", "DVol"), else a block in the
    // core's non-volatile memory (storage class as the device keeps its lists). INIT phase 6: the table
    // read from there, its records of the given kind.
    void onInitRegistration(int32_t kind, int32_t storageClass, bool inSettingsRegistry);
    void onInitReady(int32_t kind);

    // Kinds 1 and 2 a peak detector, 3 a remote-line input; a key that is taken keeps its source.
    void addSource(int32_t targetPid, uint16_t key, int32_t kind, const std::string& name);
    int32_t removeSource(uint16_t key);
    FractionCollectionExternalTriggerSource* findSource(uint16_t key) const;
    bool hasSource(uint16_t key) const { return findSource(key) != nullptr; }
    // The first source in key order of that name, ignoring ASCII letter case.
    FractionCollectionExternalTriggerSource* findSourceByName(const std::string& name) const;
    bool hasSourceByName(const std::string& name) const { return findSourceByName(name) != nullptr; }
    // The i-th source in key order, 1-based (i within 1 to 5).
    FractionCollectionExternalTriggerSource* getExternalTriggerSource(int32_t i) const;
    size_t sourceCount() const { return sources.size(); }

    // Reports of the sources (run times in milliseconds); a line or socket without a source is dropped.
    void eventFromRemoteGPIO(int32_t runTime, uint16_t line, int32_t state, const GPIOParametersComplete& settings);
    void eventFromRemotePeakDetector(uint16_t key, int32_t signal, int32_t runTime, int32_t event);
    // Begin and end of the last peak of the first peak detector in key order (0, 0 without one).
    void getPeakTimes(int32_t& lastBegin, int32_t& lastEnd) const;
    void resetPeakTimes();
    void sendParametersToPeakDetector(const std::string& name, const PeakDetectorParamsComplete& parameters) const;

    // The dead-volume table; names compare exactly. Each write sends 'V' 4771 (4772 for kind 3).
    int32_t setDeadVolume(int32_t kind, const std::string& name, double value);
    int32_t deleteDeadVolume(int32_t kind, const std::string& name);
    int32_t deleteAllDeadVolumes(int32_t kind);
    // Finding a record counts as using it.
    FractionCollectionExternalTriggerSourcesDeadVolume* findDeadVolume(const std::string& name);
    size_t deadVolumeCount() const { return deadVolumes.size(); }
    // One JSON object per record in name order: "DVol" (the volume less offset, 0 staying 0), "TSrc",
    // "Type".
    std::vector<std::string> listExtTrSrcsDeadVol(int32_t kind, double offset) const;
    // The records' texts in name order.
    std::string deadVolumesText() const;
    // "\n" and each source's text in key order.
    std::string toString() const;

private:
    void updateDeadVolNVRamInfo(int32_t kind);
    void readBlock(int32_t kind);
    void readRegistry(int32_t kind);

    std::map<uint16_t, std::unique_ptr<FractionCollectionExternalTriggerSource>> sources;
    std::map<std::string, std::unique_ptr<FractionCollectionExternalTriggerSourcesDeadVolume>> deadVolumes;
    int32_t nvramHandle = -1;
    bool inSettingsRegistry = false;
};
