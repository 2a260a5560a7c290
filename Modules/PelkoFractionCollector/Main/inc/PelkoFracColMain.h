#pragma once

#include "OpSeqDeviceProcess.h"

#include <cstdint>
#include <memory>

class DiagBuffer;
class FPGADriver;
class FractionCollectionProcess;
class IntervalTimer;
class LeakSensorA1;
class LeakSensorProcess;
class TimeOverSignal;
class PelkoRobot;

// The main process of the fraction-collector core, "PelkoFracColMain": not hosted, so it holds the block's
// locking devices. It makes and starts the robot module and the block's fraction-collection process at
// its construction and ends them at its destruction; INIT phase 1 sets up the block's acquisition controller on the raw-data processes,
// phase 2 registers the module's event-controller rules, conditions and service-mode machine
// (FracColRules), its instrument commands (FracColSyntax) and its three clients of
// the concurrent transport (the parser's commands and the sequencer lists' commands outside and within an
// analysis), phase 6 starts the acquisition and sends trigger 534: the fraction collector has started.
// Phase 2 also announces the fraction collection to the robot's bed configuration, gives the collection its
// raw-data sources and creates the request log "PelkoFC_IF_Sigs". Event 137 first reports the hardware
// ready to the fraction collection, whose requests this process hands to the automation device. Phase 6
// starts the once-a-second poll of the FPGA for the external leak sensor, which ends when it is found.
// Events 136 and 137 initialise the robot through the concurrent transport ("Init startup"), inside a
// robot-locked action of the transport and the Z axis. Phase 3 reports the dead volume from the valve to
// the delay sensor of the fitted tubing to the fraction collection and registers the module's EEPROM
// tags, phase 5 writes the module's sequencer lists and phase 6 binds the fraction collection's list
// placeholders -6, -7 and -8 to them.
// The module's leak-sensor process holds its two leak sensors: "LeakPlane" in slot 0, present from the
// start, and "External" in slot 2, present once the FPGA shows it. Phase 2 also registers the module as
// a client of the remote service "MaxFlowLimit", whose set-up requests the main accepts itself.
//
// Made on the thread of the core's manager; its handlers run on its own thread.
class PelkoFracColMain : public OpSeqDeviceProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr int32_t TRIGGER_STARTED = 534;

    PelkoFracColMain();
    // The fraction-collection process and the robot module end and go first, then this process.
    ~PelkoFracColMain() override;
    PelkoFracColMain(const PelkoFracColMain&) = delete;
    PelkoFracColMain& operator=(const PelkoFracColMain&) = delete;

    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;
    void distributeEvent(EventSignal* signal) override;
    // The fraction collection's hardware requests go to the automation device.
    void sigHandler(SigBase* signal) override;
    // The presence poll's expiries; one of the killed presence timer that was already queued is dropped.
    void sigHandler(TimeOverSignal* signal);
    // A command of the module goes to the device that takes it; one that none takes is refused.
    void sigHandler(TotabSignal* signal) override;
    using OpSeqDeviceProcess::sigHandler;
    void DefaultAbortHandler(AbortSignal* signal) override;

    // The event-controller group of the fraction collector's clients.
    static constexpr int32_t CLIENT_EC_GROUP = 4;

private:
    // The actions come back to this process, which deletes them.
    void registerTransportClients(int32_t parserPid);
    void initialiseRobot();
    // Takes the presence timer's expiry: true when it was.
    bool handleTimeOverSignal(TimeOverSignal* signal);
    // Polls the FPGA for the external leak sensor; once it is there the poll ends.
    void checkExternalLeakSensorIsPresent();
    void killPresenceTimer();
    // The dead volume (µl) from the valve to the delay sensor with tubing of that inner diameter (mm).
    void calculateDeadVolumeValveToSensor(double innerDiameter);
    // The reply to the remote-client administration's set-up request: 0 for "MaxFlowLimit".
    int32_t clientRequestToSetupRemoteServer(TotabSignal& command);
    void registerRemoteService(int32_t remoteClientAdmin);
    void createLeakSensors();

    // Set-up requests are recognised by this sender.
    int32_t clientAdmin = -1;
    std::unique_ptr<LeakSensorProcess> leakSensors;
    // "External", owned by the leak-sensor process.
    LeakSensorA1* externalLeakSensor = nullptr;
    PelkoRobot* robot;
    FractionCollectionProcess* collection;
    double deadVolumeValveToSensor = 0.0;
    // "PelkoFC_IF_Sigs", from INIT phase 2 to DEINIT phase 5; the automation device writes into it too.
    std::unique_ptr<DiagBuffer> requestLog;
    FPGADriver* fpga = nullptr;
    // The once-a-second poll for the external leak sensor, from INIT phase 6 until the sensor is found or
    // DEINIT phase 1.
    IntervalTimer* presenceTimer = nullptr;
};
