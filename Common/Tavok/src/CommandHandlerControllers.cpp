#include "CommandHandler.h"

#include <algorithm>

#include "CommandHandlerTrace.h"
#include "ControlCode.h"
#include "ControllerRecord.h"
#include "OSUtilHost.h"
#include "TavokSig.h"

namespace
{
constexpr uint64_t MAX_FREE_KIB = 0xFFFF;
}  // namespace

void CommandHandler::handleController(const TavokSig* request)
{
    unsigned controllers = 0;
    for (size_t index = 0; index < registry.controllerCount(); ++index)
        controllers += registry.controllerAt(index)->getSource() != SOURCE_LOC ? 1 : 0;
    const uint8_t count = static_cast<uint8_t>(controllers);
    const uint8_t cpuLoad = 0;
    uint64_t total = 0;
    uint64_t available = 0;
    OSUtil::GetMemoryStatus(total, available);
    const uint16_t freeKib = static_cast<uint16_t>(std::min(available >> 10, MAX_FREE_KIB));
    messageBuffer.begin(static_cast<uint16_t>(1 + 1 + 1 + 2 + MessageBuffer::TRAILER_SIZE));
    messageBuffer.writeU8(ControlCode::CONTROLLER);
    messageBuffer.writeU8(count);
    messageBuffer.writeU8(cpuLoad);
    messageBuffer.writeU16(freeKib);
    TRACE_STREAM(controlScope(), 1, "TavokCmdCtl, CONTROLLER, cid " << request->getCid() << ", num controllers "
                                                                    << unsigned{count} << ", CPU load " << unsigned{cpuLoad}
                                                                    << ", free mem " << freeKib << " KB");
}

void CommandHandler::handleHeartbeat(const TavokSig* request, bool forwardForm, bool& reply)
{
    ControllerRecord* controller = registry.findController(request->getCid());
    if (controller == nullptr)
    {
        TRACE_STREAM(controlScope(), 1, "TavokCmdCtl, HEARTBEAT, no controller");
        reportStatus("COM4", "heartbeat, no controller");
        reply = false;
        return;
    }
    if (messageBuffer.remaining() == 1)
    {
        messageBuffer.buildError(ControlError::WRONG_FORMAT, forwardForm);
        TRACE_STREAM(controlScope(), 1, "TavokCmdCtl, HEARTBEAT, cid " << controller->getCid() << ", wrong format");
        return;
    }
    uint16_t timeout = 0;
    if (messageBuffer.remaining() >= 2 && messageBuffer.readU16(timeout))
        controller->setTimeout(timeout);
    timeout = controller->getTimeout();
    TRACE_STREAM(controlScope(), 1,
                 "TavokCmdCtl, HEARTBEAT, cid " << controller->getCid() << ", timeout " << timeout << " sec");
    messageBuffer.begin(static_cast<uint16_t>(1 + 2 + MessageBuffer::TRAILER_SIZE));
    messageBuffer.writeU8(ControlCode::HEARTBEAT);
    messageBuffer.writeU16(timeout);
}
