#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "AppProcess.h"
#include "Rational.h"

class DiagBuffer;
class IntervalTimer;
class PeakAlgorithm;
class PeakDetDataSig;
class RemotePeakDetector;
class RemotePeakDetectorSignal;
class TotabSignal;

// The remote peak detector, "RemotePeakDetectorProcess": the services "PeakDetection" and
// "PeakDetection_2" for fraction collectors on other modules. It runs one peak algorithm per detector
// signal on the analog-input samples, shared by all clients (the parameters last received win), and
// sends their events to every client. A list of synthetic events given by command replaces the
// measured signal and fires on a 100 ms tick by run time. Its commands "PEAKDET...", its diagnostic
// buffer "PD".
//
// All its state lives on its own thread; the analog input, the run timer, the broker and the parser
// reach it only by signals.
class RemotePeakDetectorProcess : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr size_t MAX_DETECTORS = 10;
    static constexpr uint32_t TICK_MS = 100;
    static constexpr int32_t REPLY_NO_SIGNAL = 502;
    static constexpr int32_t REPLY_NO_DETECTOR = 503;
    // The run time in milliseconds of the calling block's run.
    using RunTimeMs = uint32_t (*)();

    // runTime reads the run time for the synthetic events; the block's run timer by default.
    RemotePeakDetectorProcess(const std::vector<int32_t>& signalIds, int32_t primaryId, const Rational& timeBase,
                              RunTimeMs runTime = nullptr);
    ~RemotePeakDetectorProcess() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    struct SyntheticEvent
    {
        int32_t event;
        int32_t signalId;
        bool fired;
    };

    void handleTick();
    void handleParameters(PeakDetDataSig* message);
    void handleSamples(RemotePeakDetectorSignal* samples);
    void handleConnect(SigBase* signal);
    void handleDisconnect(SigBase* signal);
    void handleCommand(TotabSignal* command);
    int32_t addSyntheticEvent(TotabSignal& command);
    int32_t answerParameters(TotabSignal& command, size_t index) const;
    void sendToClients(int32_t signalId, int32_t event, int64_t eventTime) const;
    // One line of the process into the diagnostic buffer.
    void enterLine(const char* name, int32_t signalId, int32_t event, int64_t eventTime) const;

    std::vector<int32_t> signalIds;
    int32_t primaryId;
    Rational timeBase;
    RunTimeMs runTime;
    int32_t remoteHandler = -1;
    std::map<uint16_t, std::unique_ptr<RemotePeakDetector>> clients;
    std::map<int32_t, std::unique_ptr<PeakAlgorithm>> detectors;
    IntervalTimer* timer = nullptr;
    bool runActive = false;
    std::unique_ptr<DiagBuffer> buffer;
    std::map<int32_t, SyntheticEvent> synthetic;
};
