#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

#include "Peripheral.h"
#include "RunnableObject.h"
#include "SignalHandle.h"
#include "TavokSig.h"

class IntervalTimer;
class RS232CallbackSignal;
class RS232Driver;

// The serial transport of the command protocol (process "RS232Connection"): owns unit 0 of the serial
// driver "RS232", waits on the line for a controller's connection request (the red card), then reads
// units as a 4-byte head followed by a body and hands each to the dispatcher, and writes the units it
// is given one at a time, each under a time-out. Line errors, failed transfers, write time-outs and the
// command handler's drop request reset the interface; a reset caused by the line ends with the
// controller reported gone, and every reset ends waiting for the next red card. Its units carry source
// RS232 and node 0; written units go back to the dispatcher, confirmed or failed.
//
// A reset aborts the read and the write in progress and finishes only when both have reported back, so
// the driver must complete an aborted transfer (with a status other than 0).
//
// Threads: the driver calls the peripheral handlers in its own context; they only send a callback
// signal to the transport's process, where everything else runs. At most one read and one write are
// outstanding. The stack makes the object and its process, starts, kills and deletes it; only one
// transport may exist at a time.
class RS232ToTavok : public RunnableObject, public Peripheral
{
public:
    static constexpr uint8_t RS232_SOURCE = 2;
    static constexpr uint8_t NODE = 0;
    static constexpr uint32_t UNIT = 0;
    static constexpr uint32_t DRIVER_BUFFER_SIZE = 4096;
    static constexpr uint32_t STACK_SIZE = 8192;
    static constexpr int PRIORITY = 21;
    // The driver's line events.
    enum LineEvent : uint32_t
    {
        DCD_LOW = 100,
        DSR_LOW = 101,
        DSR_HIGH = 102,
        OVERRUN = 103,
    };
    // The Err of a unit that could not be written.
    static constexpr int32_t TRANSMIT_FAILED = 1;

    // The time-out of writing a unit of that many bytes.
    static constexpr uint32_t writeTimeoutMs(uint32_t length) { return 2 * length + 100 > 2000 ? 2 * length + 100 : 2000; }

    // Seam for the tests: makes the driver of the transports made from then on; null for the PC's driver.
    using DriverMaker = std::unique_ptr<RS232Driver> (*)();
    static void SetDriverMaker(DriverMaker maker);

    // With the driver of the driver maker.
    RS232ToTavok();
    explicit RS232ToTavok(std::unique_ptr<RS232Driver> driver);
    // Deletes every unit and buffer it still holds and closes the driver unit.
    ~RS232ToTavok() override;
    RS232ToTavok(const RS232ToTavok&) = delete;
    RS232ToTavok& operator=(const RS232ToTavok&) = delete;

    // Creates the process "RS232Connection" of this object, suspended, that sends to the dispatcher;
    // answers its pid.
    int32_t createProcess(int32_t dispatcherPid);
    void setDispatcher(int32_t pid) { dispatcherPid = pid; }

    // Opens, configures and starts the driver unit, then waits for a red card.
    void onThreadStart() override;
    void sigHandler(SigBase* signal) override;

    int32_t HandleEX(uint32_t event) override;
    int32_t HandleRX(uintptr_t data, uint32_t count, uint32_t status) override;
    int32_t HandleTX(uintptr_t data, uint32_t count, uint32_t status) override;

private:
    enum State : int32_t
    {
        STAT_INIT = 0,
        STAT_CONNECTED = 1,
        STAT_ACTIVE = 2,
        STAT_RESET_BY_RS232 = 3,
        STAT_RESET_BY_TAVOK = 4,
    };
    enum Phase : int32_t
    {
        PHASE_HEADER = 0,
        PHASE_BODY = 1,
    };
    static constexpr uint32_t RED_CARD_SIZE = 6;

    bool connected() const { return state == STAT_CONNECTED || state == STAT_ACTIVE; }
    void returnToDispatcher(TavokSig* unit, int32_t kind, int32_t error) const;
    void reportNode(int32_t event) const;

    // Receiving (RS232ToTavokReceive.cpp).
    void startReading();
    // A new receive buffer of length bytes and a read into it; the driver's result, and on a failure
    // no buffer is left.
    int32_t readInto(uint32_t length);
    void readFailed(const char* text, int32_t result);
    void handleIndication(const RS232CallbackSignal& indication);
    void takeRedCardByte(uint8_t byte);
    void acceptRedCard();
    void takeUnitBytes(const uint8_t* bytes, uint32_t count);

    // Writing (RS232ToTavokTransmit.cpp).
    void queueUnit(TavokSig* unit);
    void startNextWrite();
    void handleConfirmation(const RS232CallbackSignal& confirmation);
    void finishWrite(uint32_t status);
    void handleTimeOver(SigBase* signal);

    void handleLineEvent(uint32_t code);
    void handleDropRequest();
    void resetInterface(int32_t reason);

    std::unique_ptr<RS232Driver> driver;
    std::atomic<int32_t> ownPid{-1};
    int32_t dispatcherPid = -1;
    bool soleInstance = false;

    std::deque<SignalHandle<TavokSig>> transmitQueue;
    SignalHandle<TavokSig> inTransmission;
    std::unique_ptr<uint8_t[]> transmitBuffer;
    uint16_t transmitLength = 0;
    IntervalTimer* transmitTimer = nullptr;

    SignalHandle<TavokSig> inReception;
    std::unique_ptr<uint8_t[]> receiveBuffer;
    uint32_t requested = 0;
    int32_t phase = PHASE_HEADER;

    uint8_t redCardWindow[RED_CARD_SIZE] = {};
    uint32_t windowCount = 0;
    int32_t state = STAT_INIT;
};
