#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "AppProcess.h"

class DiagBuffer;
class ParsedCommand;

// The housekeeping process "StaticMiscMain" of the static core. It keeps the module's long-lived
// diagnostic records; at start-up it moves the crash and reset information that the previous run left
// on the FLASH drive into them, and at the end of start-up it writes the power-on record and compares
// the module's identity with the stored one. It enters the slave event and slave protocol texts that
// reach it as GPInfoSignals (value 0: event), and follows the bus power that the bus switches with
// VeltoPowerSig. Of the commands registered for it, it acknowledges "~WEBS:ENABLE", which has nothing to
// switch on the PC; every command goes back to its sender. One instance per program.
//
// Runs on its own thread; tests read the records through getBuffer from any thread.
class StaticMiscMain : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    // Kinds of "TON" records.
    static constexpr uint32_t TON_TIME_MARK = 0;
    static constexpr uint32_t TON_WATCHDOG_POWER_ON = 1;
    static constexpr uint32_t TON_POWER_ON = 2;
    static constexpr uint32_t TON_RESET_REASON = 4;

    // A second instance panics "second instance" and becomes the instance all the same.
    StaticMiscMain();
    ~StaticMiscMain() override;

    // The instance; without one the panic "no such instance" and null.
    static StaticMiscMain* getInstance();

    void sigHandler(SigBase* signal) override;
    // Phase 2 creates the records, phase 3 reads the start-up files, phase 4 installs the interrupt
    // handlers, phase 6 ends the start-up.
    void DefaultInitHandler(InitSignal* signal) override;
    // Phase 3 removes the interrupt handler, phase 5 deletes the records.
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // Enters (now, 0, 0) into "TON".
    void markTimeOn();
    // The record of that name ("PANIC", "PANICSTACK", "REVS", "TON", "SLAVE", "SLAVEPROT", "TCHG");
    // null before INIT phase 2 and after DEINIT phase 5.
    const DiagBuffer* getBuffer(const std::string& name) const;
    // The bus power as the last VeltoPowerSig set it; the hardware services copy it into the FPGA.
    bool busPowerOn() const { return busPower.load(std::memory_order_acquire); }

private:
    enum Record
    {
        PANIC_RECORD,
        PANIC_STACK,
        REVISIONS,
        TIME_ON,
        SLAVE,
        SLAVE_PROTOCOL,
        TYPE_CHANGE,
        RECORD_COUNT
    };

    // Acknowledges the commands it takes; others stay unacknowledged.
    void answerCommand(ParsedCommand& command);
    // A slave protocol text (through the repetition filter) or a slave event text.
    void enterSlaveText(bool protocol, const std::string& text);
    void createBuffers();
    void readAssertionFile();
    void readStackDump();
    void readResetReasons();
    void endStartUp();

    std::unique_ptr<DiagBuffer> buffers[RECORD_COUNT];
    std::atomic<bool> busPower{false};
};
