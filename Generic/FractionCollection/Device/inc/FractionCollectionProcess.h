#pragma once

#include <cstdint>
#include <memory>

#include "AppProcess.h"

class DeviceFractionCollection;
class FractionCollectionCommands;
class FractionCollectionHWIFSig;

// The generic fraction collection of one block, "FractionCollectionProcess": it owns the block's
// fraction-collection device and its command handler (made at thread start, deleted at thread end), takes
// part in the phased start and stop, registers for run and analysis notifications, defines the
// fraction collection's sequencer lists, and routes every signal it receives to the device or the
// command handler. The hardware side's configuration signals and the remote-service connection signals
// wait in its queue until INIT phase 6. At most one exists per block.
//
// Made and deleted by the module that carries the collector; its handlers run on its own thread, and
// only that thread touches the device (the shell's texts are asked for by signal).
class FractionCollectionProcess : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int32_t TIME_BASE_MS = 20;
    static constexpr int32_t CONDITION_NOT_READY = 232;

    // Panics when the calling block has one already.
    FractionCollectionProcess();
    // Panics when no block has this one.
    ~FractionCollectionProcess() override;
    FractionCollectionProcess(const FractionCollectionProcess&) = delete;
    FractionCollectionProcess& operator=(const FractionCollectionProcess&) = delete;

    // The process of the calling block; none when it has none.
    static FractionCollectionProcess* instance();
    // Its pid; -1 when the calling block has none (for callers on other threads).
    static int32_t pidOfCurrentBlock();

    void onThreadStart() override;
    void onThreadEnd() override;
    void sigHandler(SigBase* signal) override;
    void DefaultAbortHandler(AbortSignal* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // The device while the thread runs; for the tests, which call it on the process's thread.
    DeviceFractionCollection* getDevice() const { return device.get(); }

private:
    bool routeEvent(SigBase* signal);
    bool routeRunTimer(SigBase* signal);
    bool routeCommand(SigBase* signal);
    bool routeRegistration(SigBase* signal);
    bool routeHardware(SigBase* signal);
    bool routeRemote(SigBase* signal);
    bool routeServer(SigBase* signal);
    // The peak detectors' events and the actual flow.
    bool routeServiceEvent(SigBase* signal);
    bool routeLaterFamilies(SigBase* signal);
    void learnHWPid(const SigBase& signal);

    std::unique_ptr<FractionCollectionCommands> commands;
    std::unique_ptr<DeviceFractionCollection> device;
    int32_t remoteClientAdminPid = -1;
    int32_t hwPid = -1;
    int32_t configPartnerPid = -1;
    int32_t notReadyBit = 0;
    int32_t startFilterBit = 0;
};
