#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "VeltoMain.h"

class CanTraceProcess;
class VeltoBibop;
class VeltoIf;
class VeltoRouterProc;
class VeltoRxProc;
class VeltoTxProc;

// The one bus object of a firmware image: it creates the shared bus processes (transmit, receive,
// router and, with its own bus interface, the bus trace; stack 8192, priority 18, suspended), the boot
// link of bus slaves and the bus interface, wires them together and starts
// them. The static core makes it in its first init phase and registers the router under the name
// "VeltoNetwork".
//
// Threads: made, started and destroyed on the static core's thread; GetInstance from any.
class VeltoNetwork : public VeltoMain
{
public:
    static constexpr uint32_t PIPE_BUFFER_SIZE = 512;

    // The bus interface on the pipe that the command line names, and the bus trace.
    VeltoNetwork();
    // The given bus interface (taken over); no bus trace.
    explicit VeltoNetwork(VeltoIf* bus);
    // Kills the router, transmit, receive and bus-trace processes, then frees the objects and the boot
    // link.
    ~VeltoNetwork() override;
    VeltoNetwork(const VeltoNetwork&) = delete;
    VeltoNetwork& operator=(const VeltoNetwork&) = delete;

    // The one bus object; none (after the fatal error) before it exists.
    static VeltoNetwork* GetInstance();
    // The pipe name of a command line: the word after the first "/PIPE" (any case; not the last word),
    // in upper case; otherwise "\\.\pipe\VirtualCanPipe".
    static std::string PipeNameOf(const std::string& commandLine);

    // Wires the processes and the interface together and starts the processes.
    bool Start();
    bool Init() override { return Start(); }
    int32_t GetRouterPid() const override { return routerPid; }
    void SetSlaveAdminPid(int32_t pid) override;
    void SetPowerPid(int32_t pid) override;
    VeltoIf* GetBusInterface() const { return busInterface.get(); }
    VeltoRouterProc* GetRouter() const { return router.get(); }

private:
    std::unique_ptr<VeltoTxProc> transmit;
    std::unique_ptr<VeltoRxProc> receive;
    std::unique_ptr<VeltoRouterProc> router;
    int32_t transmitPid;
    int32_t receivePid;
    int32_t routerPid;
    std::unique_ptr<VeltoBibop> bibop;
    std::unique_ptr<VeltoIf> busInterface;
    // Freed after the bus interface, whose controllers call it.
    std::unique_ptr<CanTraceProcess> trace;
    int32_t tracePid;
};
