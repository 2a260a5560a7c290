/*
 * Ties the server process to the life of an object: the constructor creates and starts it, the
 * destructor ends it. The accept period is shared by all servers and read once at construction, so
 * a later change leaves running servers as they are.
 */
#include "TelnetServer.h"

#include "CmdLineParams.h"
#include "OSUtil.h"
#include "TelnetProcessSettings.h"
#include "TelnetServerProcess.h"

#include <atomic>

namespace
{
std::atomic<uint32_t> acceptPollMs{TelnetServer::ACCEPT_POLL_MS};
}  // namespace

void TelnetServer::SetAcceptPoll(uint32_t milliseconds)
{
    acceptPollMs = milliseconds;
}

TelnetServer::TelnetServer(uint16_t port) : process(new TelnetServerProcess(port, acceptPollMs.load()))
{
    pid = OSUtil::CreateProcess(process, "TelnetServer", TELNET_STACK_SIZE, TELNET_PRIORITY, 0, 0);
    OSUtil::StartProcess(pid);
}

TelnetServer::~TelnetServer()
{
    (void)OSUtil::KillProcess(pid, OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
    // Only after the kill, since the process runs in this object until then.
    delete process;
}

std::unique_ptr<TelnetServer> TelnetServer::CreateUnlessDisabled(uint16_t port)
{
    if (CmdLineParams(GetCmdLineParams()).HasWord("/NOCAP"))
        return nullptr;
    return std::make_unique<TelnetServer>(port);
}

uint16_t TelnetServer::getListenPort() const
{
    return process->getListenPort();
}
