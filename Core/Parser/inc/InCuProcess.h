#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CuProcess.h"

class DiagBuffer;

// The process of the input command units ("IN"): controllers write instruction lines into these
// sockets, and each unit (an InCu) hands the instructions to the block's "Parser" and writes back one
// answer line. The process keeps the pids that the units need and the three diagnostic logs of
// instructions and answers; each log may be missing. The process holds its logs: they stay while its
// units may write into them.
//
// The answers of the Parser come back to the process, which hands each to the unit that sent its
// instruction.
//
// Runs on its own thread; the process-wide watchdog pid is shared by the input processes of all cores.
class SWWatchdogLink;

class InCuProcess : public CuProcess
{
public:
    InCuProcess(const std::string& coreName, std::shared_ptr<DiagBuffer> instructionLog,
                std::shared_ptr<DiagBuffer> filteredLog, std::shared_ptr<DiagBuffer> rejectionLog);
    ~InCuProcess() override;

    // The answers of the units' instructions go to their units, every other signal to handleSystemSignal.
    void sigHandler(SigBase* signal) override;
    // Phase 1: the pids of "Parser", "DynamicMiscMain" and "ParameterHandler", then the registration.
    void DefaultInitHandler(InitSignal* signal) override;
    // Phase 5: nobody is told of the closes any more.
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // Granted sizes of at least 10 bytes each direction.
    bool acceptBufferSizes(uint16_t outSize, uint16_t inSize) override;
    CuBase* createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize) override;

    // An entry (core name, controller id, text) into the instruction log, and into the filtered log
    // unless the text is actual-value traffic.
    void logInstruction(int32_t controllerId, const std::string& text);
    // An entry into the rejection log.
    void logRejected(int32_t controllerId, const std::string& text);
    // Whether the text's command (the third word of an answer line "RA"/"RE") begins with "ACT:".
    static bool isActualValue(const std::string& text);

    int32_t getParserPid() const { return parserPid; }
    int32_t getDynamicMiscMainPid() const { return dynamicMiscMainPid; }
    int32_t getParameterHandlerPid() const { return parameterHandlerPid; }

    // The link to "SWWatchdog", shared by every input process.
    static SWWatchdogLink& watchdog();

private:
    // Gives the answer to the unit that awaits it; frees it when that unit has been closed.
    void handleAnswer(SigBase* answer);

    std::string coreName;
    std::shared_ptr<DiagBuffer> instructionLog;
    std::shared_ptr<DiagBuffer> filteredLog;
    std::shared_ptr<DiagBuffer> rejectionLog;
    int32_t parserPid = -1;
    int32_t dynamicMiscMainPid = -1;
    int32_t parameterHandlerPid = -1;
};
