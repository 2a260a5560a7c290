#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "DynamicCoreBase.h"

class DynamicCoreGroup;

// The core object of a dynamic core that carries a whole module or a simulated slave host (core types
// 4, 6, 7 and 8). Besides the base's equipment it creates, in INIT phase 1 and in a fixed order, the
// event controller, the command units, the parameter handler and time table, the sequencer, the run
// coordination, the remote services, method data, instrument settings, result storage and raw data,
// the non-volatile memory handler, the LED handler and its housekeeping process "DynamicMiscMain".
//
// Made, driven and destroyed on the thread of the core's manager, in the core's block.
class DynamicCoreMain : public DynamicCoreBase
{
public:
    DynamicCoreMain(const std::string& coreName, int32_t coreType, const std::string& model, const char* serial);
    // Deletes the groups and holders (sequencer, raw data, remote handler, run coordination, event
    // controller, non-volatile memory), then the base ends the processes.
    ~DynamicCoreMain() override;

    void init(InitSignal* initSignal) override;
    // DEINIT phase 6 of a type-6 core deletes its fan handler; the base's handler runs last.
    void deinit(DeInitSignal* deinitSignal) override;

    // Claims the CompactFlash drive for this core; a second claim in the program is an assertion and
    // stands. releaseOnEnd is kept for the drive's release when the core ends.
    void useCompactFlash(bool releaseOnEnd);
    bool usesCompactFlash() const { return compactFlashUser; }
    // True only in the first core main constructed in the program.
    bool isFirstDynamicCore() const { return firstDynamicCore; }

    // The remote handler's report of a service that a remote module announced (added) or withdrew:
    // one line "add"/"rem", first, second into the calling block's "PRS" buffer; nothing without one.
    static void remoteServiceChanged(const std::string& first, const std::string& second, bool added);

private:
    void initPhase1(InitSignal* initSignal);
    // Makes the group installed under name; null when none is.
    std::unique_ptr<DynamicCoreGroup> makeGroup(const char* name, InitSignal* initSignal);

    std::unique_ptr<DynamicCoreGroup> eventControllerInstance;
    std::unique_ptr<DynamicCoreGroup> sequencerGroup;
    std::unique_ptr<DynamicCoreGroup> runCoordinationGroup;
    std::unique_ptr<DynamicCoreGroup> remoteHandlerHolder;
    std::unique_ptr<DynamicCoreGroup> rawDataGroup;
    std::unique_ptr<DynamicCoreGroup> nvramHandler;
    std::unique_ptr<DynamicCoreGroup> fanHandler;
    bool compactFlashUser = false;
    bool compactFlashRelease = false;
    bool firstDynamicCore = false;
};
