#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppProcess.h"

class AllocCuSig;
class CloseCuSig;
class CuBase;
class OpenCuSig;
class TavokSig;

// The process of one kind of command unit: it registers the kind with the process "Tavok" at start-up,
// takes or refuses new connections within its limits, creates one unit object per socket, routes the
// protocol units of each socket to its unit and closes the units. The units are kept in two maps by
// socket id, the pending ones (allocated, not yet opened) and the open ones.
//
// A concrete process provides sigHandler (handing the signals it does not know to handleSystemSignal),
// createCu and, where the default does not fit, acceptBufferSizes. The maps and the units belong to the
// process's own thread; other threads only make, start and end the process.
class CuProcess : public AppProcess
{
public:
    // The configuration of a kind of command unit. A limit of 0 means no limit.
    struct Config
    {
        const char* processName;
        std::string cuName;
        uint8_t outBufferCount;
        uint16_t outBufferSize;  // also the largest size granted to a unit
        uint8_t inBufferCount;
        uint16_t inBufferSize;   // also the largest size granted to a unit
        uint8_t maxCus;          // pending and open together
        uint8_t maxCusPerController;
    };

    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;

    explicit CuProcess(const Config& config);
    // Ends the process before the units it still holds are deleted.
    ~CuProcess() override;

    // Routes the control signals and protocol units of the units; anything else to AppProcess.
    void DefaultHandler(SigBase* signal) override;
    // Phase 1: registers the kind with "Tavok".
    void DefaultInitHandler(InitSignal* signal) override;
    // Phase 6: closes and deletes the open units and deletes the pending ones.
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // Whether a unit with the granted sizes may be made; by default only with the registered sizes.
    virtual bool acceptBufferSizes(uint16_t outSize, uint16_t inSize);
    // The unit of a new socket, owned by the process from then on; null refuses the connection.
    virtual CuBase* createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize) = 0;

    // The open unit of the socket, or null.
    CuBase* findCu(uint32_t socketId) const;
    // Every open unit, in socket-id order.
    void collectCus(std::vector<CuBase*>& cus) const;
    // The open units of one controller, in socket-id order.
    void collectCusOfController(int32_t controllerId, std::vector<CuBase*>& cus) const;
    // The number of open units of one controller.
    uint8_t countCusOfController(int32_t controllerId) const;

    const std::string& getCuName() const { return config.cuName; }
    // The pid of "Tavok"; 0 until INIT phase 1.
    int32_t getTavokPid() const { return tavokPid; }

private:
    using CuMap = std::map<uint32_t, std::unique_ptr<CuBase>>;

    void handleAlloc(AllocCuSig* signal);
    void handleOpen(OpenCuSig* signal);
    void handleClose(CloseCuSig* signal);
    void handleUnit(TavokSig* signal);
    // Whether one more unit of the controller fits the limits.
    bool withinLimits(int32_t controllerId) const;
    // Calls onClose of the unit while it is still in its map, then removes and deletes it.
    static void closeAndErase(CuMap& map, CuMap::iterator position);

    Config config;
    int32_t tavokPid = 0;
    CuMap pendingCus;
    CuMap openCus;
};
