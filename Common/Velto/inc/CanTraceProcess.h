#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "CanTraceFilter.h"
#include "RunnableObject.h"
#include "VeltoMessage.h"

class CanTraceCommandSig;
class CanTraceSig;
class IntervalTimer;
class VeltoCtrl;

// The bus trace: shows and records the messages that pass the node's bus controllers. The single
// process "CanTraceProcess" writes one line per message on the trace scope "CanTrace" (display mode),
// or, in recording mode ("fast"), takes the received CAN frames from a ring that the controller fills
// and writes them once a second, behind a time record, into numbered binary files on the USB drive
// (CanTraceFile), rolling over to the next file by size and age. The debug shell switches it with
// CanTraceCommandSig and injects messages through the injection target, the CAN controller.
//
// Threads: the controllers' threads call the tracing entry points (one writer of the ring); the
// process's own thread handles the commands, the ticks and the lines and empties the ring (one
// reader); the flags, the ring indices, the counts, the limit and the target are atomic; the filter is
// safe on any thread. The file and the file number belong to the process's thread.
class CanTraceProcess : public RunnableObject
{
public:
    static constexpr uint32_t RING_ENTRIES = 7200;
    static constexpr uint32_t FILE_BUFFER_BYTES = 72000;
    // A file that holds more bytes than this is followed by the next one at the next tick.
    static constexpr uint32_t FILE_SIZE_LIMIT = 719999;
    static constexpr uint32_t LAST_FILE_NUMBER = 10000;
    static constexpr uint32_t TICK_MS = 1000;

    struct Statistics
    {
        uint32_t received = 0;
        uint32_t sent = 0;
        uint32_t receivedInLastTick = 0;
        uint32_t sentInLastTick = 0;
        uint32_t maxReceivedInTick = 0;
        uint32_t maxSentInTick = 0;
        uint32_t ticks = 0;
    };

    CanTraceProcess();
    ~CanTraceProcess() override;
    CanTraceProcess(const CanTraceProcess&) = delete;
    CanTraceProcess& operator=(const CanTraceProcess&) = delete;

    // The single instance. When there is none: with fatal the fatal error, else the same text as a
    // forced line (for the shell); both answer null.
    static CanTraceProcess* GetInstance(bool fatal = true);
    // The instance while it is on, else null: the controllers trace only then.
    static CanTraceProcess* Active();

    void SetPid(int32_t pid) { ownPid = pid; }
    int32_t GetPid() const { return ownPid; }

    // ---- controllers ----
    // A CAN frame received; status: the controller's status word of the frame, whose low four bits
    // replace the length code in the recorded entry.
    void CanFrameReceived(const VeltoMessage& frame, uint32_t status);
    void CanFrameSent(const VeltoMessage& frame);
    // A message received or sent on another medium ("PIPE", "DLL", "LAN"); never recorded.
    void MediumMessage(const VeltoMessage& message, const char* medium, bool received);
    // The CAN controller's error-counter bits (CanTraceSig).
    void CanStatus(uint32_t statusBits);
    void SetInjectionTarget(VeltoCtrl* target) { injectionTarget = target; }
    VeltoCtrl* GetInjectionTarget() const { return injectionTarget; }

    bool IsOn() const { return on; }
    bool IsExclusive() const { return exclusive; }
    bool IsRecording() const { return recording; }
    CanTraceFilter& Filter() { return filter; }
    void SetFileAgeLimit(uint32_t seconds) { fileAgeLimit = seconds; }
    Statistics GetStatistics() const;

    // Remembers the pid, opens every filter, starts the 1000-ms tick.
    void onThreadStart() override;
    // Stops the tick and closes the file.
    void onThreadEnd() override;
    void sigHandler(SigBase* signal) override;

private:
    void Command(uint32_t command);
    void Tick();
    void Show(const CanTraceSig& line) const;
    // Moves the ring's entries behind a time record into the file.
    void WriteRing();
    bool OpenNextFile();
    void CloseFile();
    void Store(const VeltoMessage& entry);

    std::atomic<int32_t> ownPid;
    std::atomic<bool> on;
    std::atomic<bool> exclusive;
    std::atomic<bool> recording;
    std::atomic<uint32_t> fileAgeLimit;
    int64_t fileCreated;
    std::atomic<uint32_t> received;
    std::atomic<uint32_t> sent;
    std::atomic<uint32_t> receivedInLastTick;
    std::atomic<uint32_t> sentInLastTick;
    std::atomic<uint32_t> maxReceivedInTick;
    std::atomic<uint32_t> maxSentInTick;
    std::atomic<uint32_t> ticks;
    uint32_t receivedAtTick;
    uint32_t sentAtTick;
    CanTraceFilter filter;
    FILE* file;
    uint16_t nextFileNumber;
    uint32_t fileBytes;
    std::unique_ptr<uint8_t[]> fileBuffer;
    std::unique_ptr<VeltoMessage[]> ring;
    std::atomic<uint16_t> writeIndex;
    std::atomic<uint16_t> readIndex;
    // Frames the full ring could not take since the last tick.
    std::atomic<uint32_t> overruns;
    std::atomic<VeltoCtrl*> injectionTarget;
    IntervalTimer* timer;
};
