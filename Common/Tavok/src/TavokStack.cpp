#include "TavokStack.h"

#include <atomic>

#include "CanToTavok.h"
#include "CmdLineParams.h"
#include "CommandHandler.h"
#include "Dispatcher.h"
#include "FindNmtProcess.h"
#include "LanDummySig.h"
#include "LanToTavok.h"
#include "OSUtil.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "RS232ToTavok.h"
#include "TakenDownSig.h"
#include "TextHelper.h"

namespace
{
constexpr uint32_t MODULE_CHANNEL = 9;
constexpr uint8_t MODULE_SOURCE = 0;
constexpr uint32_t CONTROLLER_CHANNEL = 3;
constexpr uint8_t CONTROLLER_SOURCE = 3;

std::atomic<bool> firstStackPending{true};

void killAndForget(int32_t& pid)
{
    if (pid > 0)
        (void)OSUtil::KillProcess(pid, OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
    pid = -1;
}

// The bus transports register with the bus node of their own core; a core without one (the static
// core, whose bus part is the router) has none.
bool coreHasBusNode()
{
    const int32_t node = FindNmtProcess();
    return node != -1 && OSUtil::GetBlockOfPid(node) == OSUtil::GetCurrentBlock();
}

int32_t createBusTransport(std::unique_ptr<CanToTavok>& transport, const char* name, uint32_t channel,
                           uint8_t source, int32_t dispatcherPid)
{
    transport = std::make_unique<CanToTavok>();
    transport->setChannel(channel);
    transport->setSource(source);
    transport->setDispatcher(dispatcherPid);
    return OSUtil::CreateProcess(transport.get(), name, TavokStack::STACK_SIZE, TavokStack::PRIORITY, 0, 0);
}
} // namespace

void TavokStack::markProgramStart()
{
    firstStackPending = true;
}

TavokStack::TavokStack()
    : handler(std::make_unique<CommandHandler>()),
      dispatcher(std::make_unique<Dispatcher>()),
      firstStack(firstStackPending.exchange(false)),
      withoutNocap(ToUpper(GetCmdLineParams()).find("/NOCAP") == std::string::npos),
      withSerial(firstStack && withoutNocap)
{
}

TavokStack::~TavokStack()
{
    handler->setActive(false);
    handler->setTransports(0, 0, 0, 0, 0);
    killAndForget(lanProcess);
    lan.reset();
    killAndForget(rs232Process);
    rs232.reset();
    killAndForget(davProcess);
    dav.reset();
    killAndForget(busProcess);
    bus.reset();
    killAndForget(dispatcherProcess);
    killAndForget(handlerProcess);
    dispatcher.reset();
    handler.reset();
}

void TavokStack::startProcesses(int32_t localPid)
{
    handlerProcess = OSUtil::CreateProcess(handler.get(), "TavokHandler", STACK_SIZE, PRIORITY, 0, 0);
    dispatcherProcess = OSUtil::CreateProcess(dispatcher.get(), "TavokDispatcher", STACK_SIZE, PRIORITY, 0, 0);
    handler->setDispatcher(dispatcherProcess);
    dispatcher->setHandler(handlerProcess);
    if (firstStack && withoutNocap)
    {
        lan = std::make_unique<LanToTavok>();
        lanProcess = lan->createProcess(dispatcherProcess);
    }
    if (withSerial)
    {
        rs232 = std::make_unique<RS232ToTavok>();
        rs232Process = rs232->createProcess(dispatcherProcess);
    }
    if (coreHasBusNode())
    {
        busProcess = createBusTransport(bus, "CanConnection", MODULE_CHANNEL, MODULE_SOURCE, dispatcherProcess);
        davProcess = createBusTransport(dav, "DavConnection", CONTROLLER_CHANNEL, CONTROLLER_SOURCE, dispatcherProcess);
    }
    handler->setTransports(busProcess, lanProcess, rs232Process, davProcess, localPid);
    OSUtil::StartProcess(dispatcherProcess);
    OSUtil::StartProcess(handlerProcess);
    if (busProcess > 0)
    {
        OSUtil::StartProcess(busProcess);
        OSUtil::StartProcess(davProcess);
    }
    if (lanProcess > 0)
        OSUtil::StartProcess(lanProcess);
    if (rs232Process > 0)
        OSUtil::StartProcess(rs232Process);
}

uint16_t TavokStack::lanPort() const
{
    return lan ? lan->getListenPort() : 0;
}

void TavokStack::activate()
{
    handler->setActive(true);
    // Controllers are accepted on the LAN from now on, so that their connection requests find the
    // handler active.
    if (lanProcess > 0)
        OSUtil::Send(new LanDummySig(), lanProcess);
}

void TavokStack::takeDown()
{
    if (handlerProcess > 0)
        OSUtil::Send(new TakenDownSig(), handlerProcess);
}
