#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "CuBase.h"
#include "SignalHandle.h"

class EventSignal;
class EvCuProcess;
class TavokSig;

// The "EV" socket of one controller: turns each event meant for it into one event line
// ("E%c %05lu, %lu, %ld") sent as one frame. At most maxUnconfirmed frames go out unconfirmed; then up to
// MAX_STORED frames wait, and when even that backlog is full, event EV 67 (events lost) closes it and
// further events are dropped until confirmations bring the backlog below MAX_STORED. The unit never
// blocks.
//
// Threads: runs on the thread of its EvCuProcess.
class EvCu : public CuBase
{
public:
    enum Mode : int32_t
    {
        NORMAL = 0,
        STORE_EVENTS = 1,
        LOOSE_EVENTS = 2,
    };
    static constexpr size_t MAX_STORED = 40;
    // One event line of a number up to 99999 with its terminator.
    static constexpr size_t LINE_BUFFER_SIZE = 34;
    static constexpr int32_t EVENT_OPENED = 3;
    static constexpr int32_t EVENT_STARTUP_DONE = 10;
    static constexpr int32_t EVENT_LOST = 67;

    EvCu(int32_t controllerId, uint32_t socketId, int32_t tavokPid, uint16_t outSize, uint16_t inSize,
         uint32_t maxUnconfirmed, EvCuProcess* process);
    ~EvCu() override;

    // Every frame that comes back for the socket confirms one sent frame.
    void handle(TavokSig* signal) override;
    // Greets the controller with EC 3 and joins the start-up handshake.
    void onOpen() override;
    // Drops the stored frames.
    void onClose() override;

    // Sends, keeps or drops the event's line by mode; the event stays with the caller.
    void sendEvent(const EventSignal& event);
    // The same with the time of now as the line's stamp.
    void sendFreshEvent(char type, int32_t number, int32_t parameter);
    // Sends EC 10, then asks for the state events of this socket.
    void sendStartupDone();
    bool hasSentStartupDone() const { return startupDoneSent; }

    // The event line. A number beyond five digits makes it longer than one line buffer: it is then
    // formed whole in a larger one.
    static std::string formatEventLine(char type, uint32_t number, uint32_t stamp, int32_t parameter);

    Mode getMode() const { return mode; }
    uint32_t getUnconfirmed() const { return unconfirmed; }
    size_t getStoredCount() const { return storedFrames.size(); }

private:
    void sendLine(char type, uint32_t number, uint32_t stamp, int32_t parameter);
    SignalHandle<TavokSig> makeFrame(const std::string& line) const;
    void toTavok(SignalHandle<TavokSig> frame) const;

    std::deque<SignalHandle<TavokSig>> storedFrames;
    uint32_t maxUnconfirmed;
    uint32_t unconfirmed = 0;
    Mode mode = NORMAL;
    EvCuProcess* process;
    bool startupDoneSent = false;
};
