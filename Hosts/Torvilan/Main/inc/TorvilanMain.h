#pragma once

#include <cstdint>
#include <memory>

#include "AppProcess.h"
#include "HostedRawDataTick.h"

class DiagADC;
class EventSignal;
class LeakSensorProcess;
class ListSignal;
class Parkade;
class PurgePump;
class RotaryValve;
class SolventBottleSlave;
class TorvilanPressureSensor;
class TorvilanRemoteService;
class TorvilanSSV;
class TotabSignal;
class ValveTagHandler;

// The main process "TorvilanMain" of the hosted solvent and valve module: builds, wires and starts the
// module's firmware objects (peak parking, solvent selection valve, purge pump, two rotary valves with
// their tag handlers, remote service, pressure sensor, three solvent bottles, diagnostic converter and
// leak sensor), and in the INIT phases connects the block to its CAN-slave proxy, makes the hardware
// simulator, registers the module's own commands and sends the built-in sequencer program. It keeps the
// module's light, the purge-pump-present flag in non-volatile memory and which bottle the solvent
// selection valve connects, on which it books the pumped volume.
//
// Made and started by the module's core factory on the core's thread; its handlers run on its own thread.
class TorvilanMain : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint8_t LIGHT_GROUP = 132;
    static constexpr int32_t TOKEN_LIGHT = 23100;
    static constexpr int32_t TOKEN_LIGHT_QUERY = 23101;
    static constexpr int32_t TOKEN_PRESENT = 23102;
    static constexpr int32_t TOKEN_PRESENT_QUERY = 23103;
    static constexpr int32_t EVENT_PUMP_LOCKED = 131;
    static constexpr int32_t EVENT_PUMP_RELEASED = 132;

    TorvilanMain();
    ~TorvilanMain() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // The bottle (0 A, 1 B, 2 C) that the solvent selection valve's channels connect.
    static int selectedBottle(uint8_t channelA, uint8_t channelB);

private:
    void handleCommand(TotabSignal& command);
    void onEvent(const EventSignal& event);
    void onList(ListSignal& list);
    void sendLight();
    void selectBottle();
    void bookVolume(double litres);
    void initPhase2(InitSignal& signal);
    void sendSequencerProgram(int32_t parserPid);

    std::unique_ptr<DiagADC> diagAdc;
    std::unique_ptr<LeakSensorProcess> leakSensors;
    std::unique_ptr<Parkade> parkade;
    std::unique_ptr<TorvilanSSV> ssv;
    std::unique_ptr<PurgePump> purgePump;
    std::unique_ptr<RotaryValve> valve1;
    std::unique_ptr<RotaryValve> valve2;
    std::unique_ptr<ValveTagHandler> tagHandler1;
    std::unique_ptr<ValveTagHandler> tagHandler2;
    std::unique_ptr<TorvilanRemoteService> remoteService;
    std::unique_ptr<TorvilanPressureSensor> pressureSensor;
    std::unique_ptr<SolventBottleSlave> bottles[3];
    int32_t canSlaveProxyPid = -1;
    bool connected = false;
    bool lightOn = true;
    uint8_t ssvChannelA = 0;
    uint8_t ssvChannelB = 0;
    HostedRawDataTick rawDataTick;
};

// Whether the block's purge pump is there: at once when the non-volatile flag "PurgePumpPresent" is set,
// else by the pump's tag "PUMP" at the tag handler (up to six status queries, 500 ms apart). Called by the
// pump and the solvent selection valve on their own threads.
bool isPurgePumpPresent(int32_t tagHandlerPid, AppProcess& caller);
// Whether the own core's version text names a revision of at least "001.02" from its eighth character on.
bool hasPumpTagRevision();
