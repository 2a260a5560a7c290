#include "CommandHandler.h"

#include "CommandHandlerTrace.h"
#include "ControlCode.h"
#include "ControllerRecord.h"
#include "TavokSig.h"

namespace
{
constexpr size_t OPENSOCKETS_LIMIT = 63;
constexpr size_t OPENSOCKETS_EX_LIMIT = 1023;
} // namespace

void CommandHandler::handleOpenSockets(uint8_t code, const TavokSig* request, bool& reply)
{
    const ControllerRecord* controller = registry.findController(request->getCid());
    if (controller == nullptr)
    {
        TRACE_STREAM(controlScope(), 1, "TavokCmdCtl, OPENSOCKETS, no controller");
        reportStatus("COM4", "open sockets, no controller");
        reply = false;
        return;
    }
    const size_t limit = code == ControlCode::OPENSOCKETS ? OPENSOCKETS_LIMIT : OPENSOCKETS_EX_LIMIT;
    const size_t total = controller->socketCount();
    size_t count = total;
    if (count > limit)
    {
        TRACE_STREAM(controlScope(), 1, "TavokCmdCtl, OPENSOCKETS, message truncated");
        reportStatus("COM4", "open sockets, message truncated");
        count = limit;
    }
    messageBuffer.begin(static_cast<uint16_t>(1 + 2 * count + MessageBuffer::TRAILER_SIZE));
    messageBuffer.writeU8(code);
    for (size_t index = 0; index < count; ++index)
        messageBuffer.writeU16(controller->getSockets()[index]);
    TRACE_STREAM(controlScope(), 1,
                 "TavokCmdCtl, " << (code == ControlCode::OPENSOCKETS ? "OPENSOCKETS" : "OPENSOCKETS_EX") << ", cid "
                                 << controller->getCid() << ", num sockets " << total);
}

void CommandHandler::handleObfuscation(const TavokSig* request, bool& reply)
{
    ControllerRecord* controller = registry.findController(request->getCid());
    if (controller == nullptr)
    {
        TRACE_STREAM(controlScope(), 1, "TavokCmdCtl, OBFUSCATION, no controller");
        reportStatus("COM4", "obfuscation, no controller");
        reply = false;
        return;
    }
    controller->setScrambling(true);
    messageBuffer.begin(1 + MessageBuffer::TRAILER_SIZE);
    messageBuffer.writeU8(ControlCode::OBFUSCATION);
    TRACE_STREAM(controlScope(), 1, "TavokCmdCtl, OBFUSCATION, cid " << controller->getCid());
}
