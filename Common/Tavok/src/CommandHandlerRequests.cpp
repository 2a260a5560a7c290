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
    case ControlCode::FIRST_MOD_DESC:
    case ControlCode::NEXT_MOD_DESC:
    case ControlCode::FIRST_SLAVE_DESC:
    case ControlCode::NEXT_SLAVE_DESC:
        handleModuleDescription(code, request, forwardForm);
        break;
    case ControlCode::FIRST_CU_DESC:
    case ControlCode::NEXT_CU_DESC:
    case ControlCode::SPECIFIC_CU_DESC:
        handleCuDescription(code, request, forwardForm, reply);
        break;
    case ControlCode::MOD_IDENTIFICATION:
        handleModIdentification(request, forwardForm, reply);
        break;
    case ControlCode::NEW_HOST:
    case ControlCode::REMOVED_HOST:
        // Only another module's handler announces the slaves it hosts.
        if (!forwardForm)
            handleUnknownCommand(code, request, forwardForm);
        else if (code == ControlCode::NEW_HOST)
            handleNewHost(request, reply);
        else
            handleRemovedHost(request, reply);
        break;
    case ControlCode::OPEN:
        handleOpen(request, forwardForm, reply);
        break;
    case ControlCode::CLOSE:
        handleClose(request, forwardForm, reply);
        break;
    case ControlCode::REMOVED_CU:
        // Only the node that serves a command unit announces its removal.
        if (!forwardForm)
        {
            handleUnknownCommand(code, request, forwardForm);
            break;
        }
        reply = false;
        handleRemovedCu(request);
        break;
    case ControlCode::OPENSOCKETS:
    case ControlCode::OPENSOCKETS_EX:
        handleOpenSockets(code, request, reply);
        break;
    case ControlCode::OBFUSCATION:
        handleObfuscation(request, reply);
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
