#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "Peripheral.h"
#include "TagList.h"
#include "VeltoMessage.h"
#include "VeltoCtrl.h"

class DriverBase;

// The bus controller of a board with a CAN controller of the MSCAN kind, reached through a driver and
// one of its units. The supervision starts the hardware (a start configuration and one zero frame with
// identifier 0) and restarts it when a transmission is not acknowledged within two ticks; the unit's
// events arrive as the Peripheral handlers: a received frame, a finished transmission, an error. While
// the bus trace is on it sees every frame; in its exclusive mode the frames go to the trace only, and
// only the messages injected from the shell are written.
//
// Threads: Attach on the bus start-up's thread, Supervise on the router's, Send on the transmit
// process's (it blocks on that process's fast semaphore until the transmission is acknowledged or the
// supervision resets the unit; a kill ends the wait); HandleRX, HandleTX and HandleEX on the driver's
// event thread. The flags are single bytes that one side writes and the other reads; no lock is taken.
class VeltoCanCtrl : public VeltoCtrl, public Peripheral
{
public:
    // The unit's record of a received frame: the identifier word (descriptor without the length code),
    // the data as four 16-bit words (high byte first in the bus order) at a stride of 4 bytes, and the
    // length code in the low 4 bits of a later byte.
    struct Frame
    {
        uint16_t identifier;
        uint16_t reserved0;
        struct
        {
            uint16_t word;
            uint16_t reserved;
        } data[4];
        uint8_t lengthCode;
        uint8_t reserved1[3];
    };

    // Error flags, set by the event handlers and reported by the next supervision.
    static constexpr uint8_t ERROR_RX_QUEUE_FULL = 0x01;
    static constexpr uint8_t ERROR_RX_OVERRUN = 0x02;
    static constexpr uint8_t ERROR_BUS_OFF = 0x04;
    // Event bits of the unit.
    static constexpr uint32_t EVENT_RX_OVERRUN = 0x20;
    static constexpr uint32_t EVENT_BUS_OFF = 0x10;
    // The configuration tag that resets (1) and starts (0) the unit.
    static constexpr uint32_t TAG_RESET = 0x6000;
    // The open word of the unit.
    static constexpr uint32_t OPEN_WORD = 0x6000;

    VeltoCanCtrl(DriverBase* driver, uint32_t unit);
    ~VeltoCanCtrl() override;

    // Initialises the driver, opens the unit with this controller as its peripheral and starts it; true
    // only when all three succeed.
    bool Attach(VeltoIf* owner) override;
    // Starting: start configuration and start frame (offline); offline: online once the start frame has
    // gone; online: resets a transmission that hangs for two ticks, reports the error flags.
    int Supervise() override;
    // Writes the frame and waits for its transmission; false when offline, refused or not acknowledged.
    bool Send(const VeltoMessage& message) override;
    // Send waits for the controller's transmit interrupt.
    bool WaitsInSend() const override { return true; }

    // Receive overrun and bus off are kept for the supervision; other events go to the bus trace.
    int32_t HandleEX(uint32_t event) override;
    // data: the address of a Frame.
    int32_t HandleRX(uintptr_t data, uint32_t count, uint32_t status) override;
    int32_t HandleTX(uintptr_t data, uint32_t count, uint32_t status) override;

    // The message of a received frame: its identifier word with the frame's length code.
    static VeltoMessage MessageOf(const Frame& frame);

private:
    // Writes one frame synchronously; true when the driver took it.
    bool WriteFrame(const VeltoMessage& message);

    std::atomic<uint8_t> transmitDone;
    std::atomic<uint8_t> errorFlags;
    // Other event bits, collected until the next transmit event reports them to the bus trace.
    std::atomic<uint8_t> eventFlags;
    std::atomic<uint8_t> transmitPending;
    std::atomic<uint8_t> pendingCounter;
    // The frame written last, which the transmit event reports to the bus trace; written by the
    // sender, read on the event thread.
    std::mutex lastWrittenLock;
    VeltoMessage lastWritten;
    TagList resetList;
    TagList startList;
    std::atomic<VeltoIf*> owner;
};
