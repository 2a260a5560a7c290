#include "CommandHandler.h"

#include "AllocCuSig.h"
#include "CommandHandlerTrace.h"
#include "ControlCode.h"
#include "SignalHandle.h"
#include "TavokSig.h"

#include <iomanip>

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
        if (errorCode == ControlError::LAST_CU)
            TRACE_STREAM(descriptorScope(), 1,
                         "TavokCmdDsc, CU_DESC response from node " << node << ", cid " << cid << ", last cu");
        else
            TRACE_STREAM(descriptorScope(), 1,
                         "TavokCmdDsc, CU_DESC response from node "
                             << node << ", cid " << cid << ", command 0x" << std::hex << std::setw(2)
                             << std::setfill('0') << static_cast<unsigned>(failed) << std::dec << ", error "
                             << errorCode);
        return false;
    case ControlCode::OPEN:
        TRACE_STREAM(openScope(), 1,
                     "TavokCmdOpn, OPEN response from node " << node << ", cid " << cid << ", error " << errorCode);
        return true;
    default:
        TRACE_STREAM(controlScope(), 1,
                     "TavokCmdCtl, ERROR response from node "
                         << node << ", cid " << cid << ", command 0x" << std::hex << std::setw(2) << std::setfill('0')
                         << static_cast<unsigned>(failed) << std::dec << ", error " << errorCode);
        return false;
    }
}
