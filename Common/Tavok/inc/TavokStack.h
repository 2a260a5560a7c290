#pragma once

#include <cstdint>
#include <memory>

#include "ProtocolStack.h"

class CanToTavok;
class CommandHandler;
class Dispatcher;
class LanToTavok;
class RS232ToTavok;

// The protocol stack of one core: the command handler ("TavokHandler"), the dispatcher
// ("TavokDispatcher") and the transports, which it creates, wires, starts and stops. Only the first
// stack of the program, and only without "/NOCAP" on the command line, has the transports towards
// controllers (LAN and serial); a transport whose process is not part of the build is not created,
// and the handler holds -1 for its source. The bus transports ("CanConnection" towards the modules,
// "DavConnection" towards controllers on the bus) are created in a core that has its own bus node,
// which the core builds before its stack.
//
// Threads: made, started, activated and destroyed by its owner (the core's main process), which
// registers the dispatcher's pid for the phased start.
class TavokStack : public ProtocolStack
{
public:
    static constexpr uint32_t STACK_SIZE = 8192;
    static constexpr int PRIORITY = 21;

    // Takes the program's first-stack flag, and reads "/NOCAP" from the command line in any case.
    TavokStack();
    // Stops the stack: the handler inactive and without transports, then every process killed and
    // deleted, transports first, the handler last.
    ~TavokStack() override;
    TavokStack(const TavokStack&) = delete;
    TavokStack& operator=(const TavokStack&) = delete;

    // Creates and starts the processes; localPid is the local socket handler (-1 for none).
    void startProcesses(int32_t localPid) override;
    // Connection requests are accepted from now on, and the LAN transport takes controllers.
    void activate() override;
    // The handler closes the command units it serves for controllers of other nodes and tells their
    // nodes.
    void takeDown() override;

    int32_t dispatcherPid() const override { return dispatcherProcess; }
    // The port the LAN transport listens on; 0 while it does not listen, or without one.
    uint16_t lanPort() const;
    int32_t handlerPid() const { return handlerProcess; }
    bool isFirstStack() const { return firstStack; }
    bool isWithoutNocap() const { return withoutNocap; }
    bool isWithSerial() const { return withSerial; }

    // The program start marks the next stack as the first one; a test that plays a new program start
    // marks it again.
    static void markProgramStart();

private:
    std::unique_ptr<CommandHandler> handler;
    std::unique_ptr<Dispatcher> dispatcher;
    std::unique_ptr<LanToTavok> lan;
    std::unique_ptr<RS232ToTavok> rs232;
    std::unique_ptr<CanToTavok> bus;
    std::unique_ptr<CanToTavok> dav;
    int32_t handlerProcess = -1;
    int32_t dispatcherProcess = -1;
    int32_t busProcess = -1;
    int32_t lanProcess = -1;
    int32_t davProcess = -1;
    int32_t rs232Process = -1;
    bool firstStack;
    bool withoutNocap;
    bool withSerial;
};
