#pragma once

#include "OpSeqDeviceGeneric.h"
#include "PelkoFracTubing.h"

#include <cstdint>

class DiagBuffer;
class FractionCollectionHWIFSig;

// The hardware side of the fraction collection in the fraction-collector module, one per program and
// hosted by the module main "PelkoFracColMain" (one channel, not lockable). INIT phase 2 registers it as
// the transport's client "FracCol_Automation" for its host. It owns the fraction tubing: sets it up in
// INIT phase 2, activates its tag in phase 5, passes it the tag events and data replies the
// host routes to its devices, and answers "OBFC:TUBING?" (the tubing's production number; 38020 while no
// valid record is known) and "~OBFC:TUBING:IGNORE" (trigger 567: the module no longer waits for the
// tubing). The fraction collection's hardware requests that the host hands it are answered at once with
// reply 3 (failed) and a trace line, as no robot work of them is carried out here yet; each request and
// answer goes into the host's request log. Runs its handlers on the host's thread.
class PelkoFCAutomationDevice : public OpSeqDeviceGeneric
{
public:
    static constexpr const char* NAME = "PelkoFCAutomationDevice";
    static constexpr int32_t TOKEN_TUBING_QUERY = 17201;
    static constexpr int32_t TOKEN_TUBING_IGNORE = 17202;
    static constexpr int32_t REPLY_TUBING_INVALID = 38020;
    static constexpr int32_t TUBING_INVALID_SECONDARY = 38100;
    // The device as a client of the robot's concurrent transport, in the fraction collector's group.
    static constexpr const char* CLIENT_NAME = "FracCol_Automation";
    static constexpr int32_t CLIENT_EC_GROUP = 4;

    // The program's device, made on first use.
    static PelkoFCAutomationDevice& instance();

    PelkoFCAutomationDevice();
    ~PelkoFCAutomationDevice() override;
    PelkoFCAutomationDevice(const PelkoFCAutomationDevice&) = delete;
    PelkoFCAutomationDevice& operator=(const PelkoFCAutomationDevice&) = delete;

    bool handleTotabSignal(TotabSignal* signal) override;
    bool handleListSignal(ListSignal* signal) override;
    void handleTagEventSig(TagEventSig* signal) override;
    void handleTagDataCmdSig(TagDataCmdSig* signal) override;
    void initPhase2(InitSignal* signal) override;
    void initPhase5(InitSignal* signal) override;
    // The device runs no actions of its own yet: one sent to it comes back aborted.
    void doAction(uint32_t channel, bool abortRequested) override;

    // A request of the fraction collection: answered and returned to its sender.
    void sigHandler(FractionCollectionHWIFSig* request);
    // The host's request log "PelkoFC_IF_Sigs" (not owned; null: none).
    void setRequestLog(DiagBuffer* log) { requestLog = log; }
    // A line (sigType, direction, SigId) of the request log.
    void logRequest(const FractionCollectionHWIFSig& signal, const char* direction);

    PelkoFracTubing& getTubing() { return tubing; }

private:
    DiagBuffer* requestLog = nullptr;
    PelkoFracTubing tubing;
};
