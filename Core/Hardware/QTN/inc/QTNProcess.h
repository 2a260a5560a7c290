#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "AppProcess.h"

class DiagBuffer;
class EventSignal;
class QTNInterruptSignal;
class QTNLine;
class QTNPin;
class QTNPulse;
class TotabSignal;
class WaitFProcess;

// The process "QTNProcess" of a dynamic core: the owner of the block's remote start/stop lines. It keeps
// one pin object per line, routes the line word, events, commands and bus reports to them, answers the
// "REMO:" line commands and the six line waits ("WRMR" and the others) and takes the parameters "REMD"
// (the pulse length) and "REMO:PEAKTRIGGER:CONFIG" (the peak line's syncs).
//
// Runs on its own thread; the pins are used on it only. The waits poll the line word on their own
// threads through the block's driver.
class QTNProcess : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 0;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int32_t WAIT_COUNT = 6;
    static constexpr int32_t REPLY_BAD_ARGUMENT = 502;

    // One row of the pin table.
    struct PinRow;

    QTNProcess();
    ~QTNProcess() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;
    void DefaultAbortHandler(AbortSignal* signal) override;

    // The pid of the first line process that reached INIT phase 1, -1 before.
    static int32_t firstPid();

    QTNPin* pinByNumber(int32_t pin) const;
    // The line that event number concerns; null for a number no line takes.
    static const char* lineForEvent(int32_t number);
    const DiagBuffer* getBuffer() const { return buffer.get(); }

private:
    void addPin(std::unique_ptr<QTNPin> pin, const PinRow& row);
    void configurePins();
    void createWaits(InitSignal& signal);
    void handleCommand(TotabSignal* command);
    // The answer of a command other than the parameters and the waits; false for a token not handled.
    bool lineCommand(int32_t token, TotabSignal& command);
    bool waitCommand(int32_t token, TotabSignal& command);
    void handleLineWord(QTNInterruptSignal* signal);
    void routeEvent(EventSignal* signal);
    // Passes the signal to the handler of the pin with the line code; without one it is dropped.
    template <typename Signal>
    void routeByCode(int32_t code, Signal* signal, void (QTNPin::*handler)(Signal*));

    std::unique_ptr<DiagBuffer> buffer;
    bool firstReport = true;
    uint16_t previousWord = 0x7F;
    // In the order of the pin table: 2, 3, 8, 9, 7, 4, 5.
    std::vector<std::unique_ptr<QTNPin>> pins;
    std::map<int32_t, QTNPin*> pinsByNumber;
    std::map<uint16_t, QTNPin*> pinsByMask;
    std::map<int32_t, QTNPin*> pinsByEvent;
    std::map<int32_t, QTNPin*> pinsByCode;
    QTNLine* ready = nullptr;
    QTNLine* shutdown = nullptr;
    QTNLine* peakDetected = nullptr;
    bool aborting = false;
    bool driverCreated = false;
    std::array<std::unique_ptr<WaitFProcess>, WAIT_COUNT> waits;
};
