#pragma once

#include <cstdint>
#include <string>

#include "CuProcess.h"

class CanSlaveAppDataSig;
class IntervalTimer;
class TotabSignal;
class TraceScope;

// The main process "Resident" of a core that runs a resident firmware (core types 3 and 5). It serves
// the event unit "EV": a controller that opens it is told at once that the module is in its resident
// firmware ("EC 00004"), and that it is ready ("EC 00010") once INIT phase 6 has run. Its commands answer
// the panic text, write, read and delete files at the top of the USB drive and start the identify
// blinking; in a hosted slave core (type 5) it fetches the slave's panic text through "CanSlaveProxy".
//
// Its state belongs to its own thread.
class ResidentProc : public CuProcess
{
public:
    static constexpr int32_t TOKEN_PANIC = 13100;
    static constexpr int32_t TOKEN_USB_WRITE = 13101;
    static constexpr int32_t TOKEN_USB_READ = 13102;
    static constexpr int32_t TOKEN_USB_DELETE = 13103;
    static constexpr int32_t TOKEN_IDENTIFY = 13104;
    // The reply code of a failed file command.
    static constexpr int32_t ERROR_FILE = 250;
    static constexpr uint8_t IDENTIFY_TICKS = 30;
    static constexpr size_t READ_LIMIT = 256;

    // The trace scope "ResidentTrace" of the process and its event unit, shared by their source files (a
    // scope name stands for one scope only).
    static TraceScope& traceScope();

    explicit ResidentProc(int32_t coreType);
    ~ResidentProc() override;

    void sigHandler(SigBase* signal) override;
    // Phase 2: the commands, and the blink tick (type 3) or the proxy (type 5); phase 6: ready.
    void DefaultInitHandler(InitSignal* signal) override;
    // A unit whose granted input buffer is larger than 32 bytes.
    bool acceptBufferSizes(uint16_t outSize, uint16_t inSize) override;
    CuBase* createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize) override;

    // Tells a newly opened unit the firmware state.
    void greet(CuBase& unit) const;
    const std::string& getPanicText() const { return panicText; }
    uint8_t getIdentifyCount() const { return identifyCount; }

private:
    void handleCommand(TotabSignal* command);
    bool writeUsbFile(TotabSignal& command);
    bool readUsbFile(TotabSignal& command);
    bool deleteUsbFile(TotabSignal& command);
    void blink();
    void takePanicText(CanSlaveAppDataSig* answer);

    int32_t coreType;
    IntervalTimer* timer = nullptr;
    uint8_t blinkCounter = 0;
    uint8_t identifyCount = 0;
    bool ready = false;
    std::string panicText = "not available";
    int32_t proxyPid = -1;
};
