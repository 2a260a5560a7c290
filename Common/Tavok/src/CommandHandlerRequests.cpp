#include "CommandHandler.h"

#include "CommandHandlerTrace.h"
#include "ControlCode.h"
#include "SidText.h"
#include "TavokSig.h"

void CommandHandler::runRequest(uint8_t code, TavokSig* request, bool forwardForm, bool& reply)
{
    switch (code)
    {
    case ControlCode::CONTROLLER:
        handleController(request);
        break;
    case ControlCode::HEARTBEAT:
        handleHeartbeat(request, forwardForm, reply);
        break;
    case ControlCode::VERSION:
        handleVersion(request);
        break;
    default:
        handleUnknownCommand(code, request, forwardForm);
        break;
    }
}

void CommandHandler::handleVersion(const TavokSig* request)
{
    messageBuffer.begin(static_cast<uint16_t>(1 + version.size() + 1 + MessageBuffer::TRAILER_SIZE));
    messageBuffer.writeU8(ControlCode::VERSION);
    messageBuffer.writeString(version);
    TRACE_STREAM(controlScope(), 1, "TavokCmdCtl, VERSION, cid " << request->getCid());
}

void CommandHandler::handleUnknownCommand(uint8_t code, const TavokSig* request, bool forwardForm)
{
    messageBuffer.buildError(ControlError::UNKNOWN_COMMAND, forwardForm);
    TRACE_STREAM(controlScope(), 1,
                 "TavokCmdCtl, UNKNOWN_COMMAND, cid " << request->getCid() << ", command 0x" << codeText(code));
}
