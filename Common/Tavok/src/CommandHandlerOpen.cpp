#include "CommandHandler.h"

#include "AllocCuSig.h"
#include "CommandHandlerTrace.h"
#include "ControlCode.h"
#include "SidText.h"
#include "SignalHandle.h"
#include "TavokSig.h"

// The handler hands out no connection to a command unit yet, so no owner has one to return.
void CommandHandler::handleAllocCuReply(AllocCuSig* signal)
{
    signal->free();
}

bool CommandHandler::handleErrorAnswer(const TavokSig* answer)
{
    uint16_t errorCode = 0;
    uint8_t failed = 0;
    messageBuffer.readU16(errorCode);
    messageBuffer.readU8(failed);
    const unsigned node = answer->getNode();
    const int32_t cid = answer->getCid();
    switch (failed)
    {
    case ControlCode::FIRST_CU_DESC:
    case ControlCode::NEXT_CU_DESC:
    case ControlCode::SPECIFIC_CU_DESC:
        traceCuDescResponse(node, cid,
                            errorCode == ControlError::LAST_CU
                                ? std::string(", last cu")
                                : ", command 0x" + codeText(failed) + ", error " + std::to_string(errorCode));
        return false;
    case ControlCode::OPEN:
        TRACE_STREAM(openScope(), 1,
                     "TavokCmdOpn, OPEN response from node " << node << ", cid " << cid << ", error " << errorCode);
        return true;
    default:
        TRACE_STREAM(controlScope(), 1,
                     "TavokCmdCtl, ERROR response from node "
                         << node << ", cid " << cid << ", command 0x" << codeText(failed) << ", error " << errorCode);
        return false;
    }
}
