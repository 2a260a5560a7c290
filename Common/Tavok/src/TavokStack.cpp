#include "TavokStack.h"

#include <atomic>

#include "CmdLineParams.h"
#include "CommandHandler.h"
#include "Dispatcher.h"
#include "LanToTavok.h"
#include "OSUtil.h"
#include "RS232ToTavok.h"
#include "TextHelper.h"

namespace
{
std::atomic<bool> firstStackPending{true};

void killAndForget(int32_t& pid)
{
    if (pid > 0)
        (void)OSUtil::KillProcess(pid, OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
    pid = -1;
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
    killAndForget(busProcess);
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
    handler->setTransports(busProcess, lanProcess, rs232Process, davProcess, localPid);
    OSUtil::StartProcess(dispatcherProcess);
    OSUtil::StartProcess(handlerProcess);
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
}
