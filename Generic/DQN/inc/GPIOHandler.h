#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CanSlaveAppDataSig;
class DeInitSignal;
class DisconnectSig;
class GPIOCommandSig;
class GPIOInterruptSignal;
class GpioInputPin;
class GpioOutputPin;
class InitSignal;
class RemoteServiceAccess;
class RequestConnectSig;
class SigBase;
class SlaveRequestQueue;
class TotabSignal;

// The GPIO lines of the connector: the inputs GPI0 to GPI7, the outputs GPO0 to GPO7 and, on a CAN
// slave, the external contacts EC0 to EC3. It registers their commands and parameters, keeps one pin
// object per line, offers the lines to other modules as the remote service "GPIO", runs the interrupt
// routine of the module's own lines, restores the outputs after runs and analyses and fires the
// configured pulse at run start.
//
// Not a process: the connector process hands it its signals, on its own thread.
class GPIOHandler
{
public:
    static constexpr int32_t LINES = 8;
    static constexpr int32_t CONTACTS = 4;
    static constexpr int32_t FIRST_OUTPUT = 8;
    static constexpr int32_t FIRST_CONTACT = 16;
    static constexpr int32_t REPLY_BAD_ARGUMENT = 502;

    // local: the module's own FPGA lines; else the lines of the CAN slave of group, with contacts when
    // externalContacts.
    GPIOHandler(bool externalContacts, uint8_t group, bool local);
    virtual ~GPIOHandler();
    GPIOHandler(const GPIOHandler&) = delete;
    GPIOHandler& operator=(const GPIOHandler&) = delete;

    virtual void init(InitSignal& signal, const std::string& owner);
    virtual void deinit(DeInitSignal& signal);
    // AbortBegin and AbortEnd; the caller finalises the signal.
    virtual void abort(SigBase& signal);
    void start() { started = true; }
    void setAccess(bool localControl, bool remoteEnabled);
    bool hasRemoteClients() const;

    // False: the command is none of this object's. A command the handler keeps (a level query) is
    // taken: command is then null.
    bool handleTotabSignal(TotabSignal*& command);
    // False: the message is none of this object's.
    bool handleSlaveData(CanSlaveAppDataSig& message);
    void handleConnectRequest(RequestConnectSig& request);
    void handleRemoteDisconnect(const DisconnectSig& signal);
    void handleRemoteCommand(const GPIOCommandSig& command);
    void handleInterruptSignal(const GPIOInterruptSignal& signal);

    void onAnalysisStart();
    void onAnalysisStop();
    void onRunStart();
    void onRunStop();
    void tick();

private:
    struct RunPulse
    {
        int32_t type = 0;
        GpioOutputPin* pin = nullptr;
        uint32_t durationMs = 0;
    };
    static constexpr int32_t PULSE_NONE = 0;
    static constexpr int32_t PULSE_CONTACT = 1;
    static constexpr int32_t PULSE_OUTPUT = 2;

    static int interruptRoutine();
    // The pin of a number, null for none: inputs 0 to 7, outputs 8 to 19 (null outside INIT phase 1 to
    // DEINIT phase 6).
    GpioInputPin* input(int32_t line) const;
    GpioOutputPin* output(int32_t pin) const;
    void createPins(InitSignal& signal);
    void registerParameters();
    void unregisterParameters();
    bool setRunPulse(int32_t type, int32_t pin, uint32_t durationMs);
    // Runs command; false for a token that is none of the handler's.
    bool execute(TotabSignal*& command);
    // The contacts, then GPO0 to GPO7.
    std::vector<GpioOutputPin*> restoredPins() const;
    void releaseSocket(uint16_t socket);

    std::unique_ptr<RemoteServiceAccess> access;
    bool local;
    bool externalContacts;
    uint8_t group;
    bool aborting = false;
    bool started = false;
    bool interruptInstalled = false;
    std::unique_ptr<SlaveRequestQueue> slaveQueue;
    std::vector<std::unique_ptr<GpioInputPin>> inputs;
    // GPO0 to GPO7, then EC0 to EC3.
    std::vector<std::unique_ptr<GpioOutputPin>> outputs;
    RunPulse runPulse;
    std::string ownerName;
};
