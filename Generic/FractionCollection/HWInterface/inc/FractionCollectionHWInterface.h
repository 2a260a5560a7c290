#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class DiagBuffer;
class FractionCollectionHWIFSig;

// The fraction-collection device's queue of hardware requests: at most one request outstanding at the
// hardware side, the others pending in the order of their sequence numbers until the hardware is ready
// and not held; an end whose begin never went out cancels both, an end without an open fraction is
// dropped unless it is to be sent always. Every step is logged into "FC_HWIF_Sigs", every begin and end
// that goes out into "FC_BoF_EoF". A time of 0 given to it means the millisecond clock's time.
//
// Used on the thread of the fraction-collection process of its device only.
class FractionCollectionHWInterface
{
public:
    // The action codes of the rows of "FC_HWIF_Sigs".
    static constexpr int32_t ACTION_QUEUED = 1;
    static constexpr int32_t ACTION_SENT = 2;
    static constexpr int32_t ACTION_REPLY = 3;
    static constexpr int32_t ACTION_DISCARDED = 4;
    // The rows of "FC_BoF_EoF".
    static constexpr int32_t ROW_END = 0;
    static constexpr int32_t ROW_BEGIN = 1;
    static constexpr int32_t ROW_BEGIN_FAILED = 2;

    FractionCollectionHWInterface();
    // Deletes the pending requests (the outstanding one is the hardware side's) and the buffers.
    virtual ~FractionCollectionHWInterface();
    FractionCollectionHWInterface(const FractionCollectionHWInterface&) = delete;
    FractionCollectionHWInterface& operator=(const FractionCollectionHWInterface&) = delete;

    // Takes the request: true when it was queued (and perhaps sent at once), false when it was discarded
    // (and deleted).
    bool enqueueRequest(FractionCollectionHWIFSig* signal, double time);
    // A request came back (the caller keeps it): the hardware is free again, the next request goes out.
    void handleReply(FractionCollectionHWIFSig* signal, double time);
    // Logs a report of the hardware side (the caller keeps it).
    void logReply(FractionCollectionHWIFSig* signal);
    // Logs the ready report and takes its readiness.
    void handleHWReady(FractionCollectionHWIFSig* signal);
    void setHWPid(int32_t pid);
    void setConfigPartnerPid(int32_t pid) { configPartnerPid = pid; }
    void holdRequests() { held = 1; }
    void releaseRequests();

    // Makes (or makes anew) the two buffers, and deletes them.
    void createDiagBuffers();
    void deleteDiagBuffers();

    // Feedback straight to the bed-configuration partner, past the queue; nothing without a partner.
    void sendFillVolumeFeedBack(int32_t tray, int32_t rack, int32_t unit, int32_t row, int32_t col, double fillVolume);
    void sendConfigFeedBack(int32_t messageType, int32_t tray, int32_t rack, int32_t unit, int32_t row, int32_t col);

    int32_t getHWPid() const { return hwPid; }
    int32_t getConfigPartnerPid() const { return configPartnerPid; }
    int32_t getOutstandingSigId() const { return outstandingSigId; }
    bool isFractionOpen() const { return fractionOpen != 0; }
    bool isHeld() const { return held != 0; }
    size_t pendingCount() const { return pending.size(); }

private:
    void dispatchNext(double time);
    void log(const FractionCollectionHWIFSig& signal, double time, int32_t action, int32_t pid,
             const std::string& reply = {});
    void discard(FractionCollectionHWIFSig* signal, double time);
    void sendFeedBack(FractionCollectionHWIFSig* signal);
    static double clockTime(double time);

    int32_t hwPid = -1;
    int32_t configPartnerPid = -1;
    int32_t outstandingSigId = 0;
    int32_t hwReady = 0;
    uint8_t fractionOpen = 0;
    uint8_t held = 0;
    std::unique_ptr<DiagBuffer> bofEofLog;
    std::unique_ptr<DiagBuffer> sigLog;
    std::map<int32_t, FractionCollectionHWIFSig*> pending;
};
