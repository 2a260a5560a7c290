/*
 * Base of the transport's jobs: it numbers each action, routes it to the right device and holds
 * the client command it has to answer.
 */
#include "ConcurrentTransportAction.h"

#include "DeviceConcurrentTransport.h"
#include "DeviceConcurrentTransportAllocation.h"
#include "TotabSignal.h"

#include <atomic>

namespace
{
int32_t NextJobId()
{
    static std::atomic<int32_t> counter{1000};
    // fetch_add returns the old value, so the first ID is 1001. Relaxed order is enough because
    // only distinct numbers matter, and only within this process.
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}
}  // namespace

ConcurrentTransportAction::ConcurrentTransportAction() : ConcurrentTransportAction(KIND_INIT, "ConcurrentTransportAction")
{
}

ConcurrentTransportAction::ConcurrentTransportAction(int32_t kind, const char* name)
    : Kind(kind), Name(name), JobID(NextJobId())
{
    setParam(JobID);
}

ConcurrentTransportAction::~ConcurrentTransportAction()
{
    // A command still held here was never taken with takeCommand(), so it is handed on for its
    // answer.
    answerUnended(command);
}

const char* ConcurrentTransportAction::getResultText()
{
    if (getReply() == RE_CMD_FAILED)
        return "RE_CMD_FAILED";
    return commonResultText(getReply());
}

void ConcurrentTransportAction::execute()
{
    OpSeqActionExecuted::execute();
    if (Kind == KIND_ALLOCATE)
    {
        DeviceConcurrentTransportAllocation& device = DeviceConcurrentTransportAllocation::instance();
        sendToDevice(device.getHostPid(), &device, device.getName());
        return;
    }
    DeviceConcurrentTransport& device = DeviceConcurrentTransport::instance();
    sendToDevice(device.getHostPid(), &device, device.getName());
}

std::string ConcurrentTransportAction::describe() { return OpSeqAction::describe() + ": " + printParams(""); }

std::string ConcurrentTransportAction::printParams(const std::string&)
{
    return "ClientID=" + ClientID + ", handle=" + std::to_string(handle) + ", JobID=" + std::to_string(JobID);
}

int32_t ConcurrentTransportAction::clientKey() const
{
    // With an alternative of 412 the key is 412; with -1 it is the sender's PID.
    return ClientPID_Alternative != -1 ? ClientPID_Alternative : getSender();
}

TotabSignal* ConcurrentTransportAction::takeCommand()
{
    TotabSignal* taken = command;
    // Cleared so that the destructor and setCommand() no longer touch a command the caller now
    // owns.
    command = nullptr;
    return taken;
}

void ConcurrentTransportAction::setCommand(TotabSignal* signal)
{
    // A command held before is freed without an answer; call takeCommand() first to keep it.
    if (command != nullptr)
        command->free();
    command = signal;
}
