/*
 * Sets up version information, init signal and NVRAM handler in that order and takes them down in
 * reverse.
 */
#include "NVRAMBlockSetUp.h"

#include "AppProcess.h"
#include "DeInitSignal.h"
#include "InitSignal.h"
#include "NVRAMHandler.h"
#include "VersionInfo.h"

NVRAMBlockSetUp::NVRAMBlockSetUp(int32_t block, const std::string& revision) : block(block)
{
    VersionInfo::Init(VersionInfo::CORE_MAIN);
    VersionInfo::SetRevision(revision);
    VersionInfo::SetBuildNo("0042");
    initSignal = new InitSignal(block, 0);
    // Set only around create(), so that the handler is made under this signal and nothing later is
    // by accident.
    AppProcess::SetInitSignal(initSignal);
    NVRAMHandler::create();
    AppProcess::SetInitSignal(nullptr);
}

NVRAMBlockSetUp::~NVRAMBlockSetUp()
{
    if (NVRAMHandler::exists())
        NVRAMHandler::destroy();
    initSignal->free();
    VersionInfo::Deinit();
}

void NVRAMBlockSetUp::Init(int32_t from, int32_t to)
{
    // Both ends are included; a from greater than to runs no phase.
    for (int32_t phase = from; phase <= to; ++phase)
        runInitPhase(phase, initSignal);
}

void NVRAMBlockSetUp::DeInit(int32_t from, int32_t to)
{
    auto* signal = new DeInitSignal(block, 0);
    signal->copyPids(initSignal);
    for (int32_t phase = from; phase <= to; ++phase)
        runDeInitPhase(phase, signal);
    signal->free();
}
