#include "CommandHandler.h"

#include <vector>

#include "CommandHandlerTrace.h"
#include "ControlCode.h"
#include "ModuleRecord.h"
#include "SidText.h"
#include "SignalHandle.h"
#include "TakenDownSig.h"
#include "TavokSig.h"
#include "TavokSocket.h"
#include "UnregSocketSig.h"

// A core that is taken down takes its command units with it. The sockets it serves for controllers of
// other nodes leave the dispatcher, and each controller's node is told with REMOVED_CU once its socket
// is back, so that the controller's socket there is closed as well: a later unit on it is answered with
// the event WRONG_SOCKET instead of being passed to a unit that is no more.
void CommandHandler::handleTakeDown(TakenDownSig* signal)
{
    SignalHandle<TakenDownSig> takeDown(signal);
    for (size_t index = 0; index < registry.moduleCount(); ++index)
    {
        ModuleRecord& module = *registry.moduleAt(index);
        // A copy: the numbers leave the module's list one by one.
        const std::vector<uint16_t> served = module.getRemoteSockets();
        for (uint16_t number : served)
        {
            unregisterSocket(controllerSid(number, SOURCE_CAN, module.getNode()), UnregSocketSig::REASON_TAKEN_DOWN);
            module.removeRemoteSocket(number);
        }
    }
}

void CommandHandler::announceRemovedCu(const TavokSocket& socket)
{
    const uint32_t sid = socket.getIntSid();
    const auto number = static_cast<uint16_t>(sid >> 16);
    const auto node = static_cast<uint8_t>(sid >> 8);
    messageBuffer.begin(1 + 2 + MessageBuffer::TRAILER_SIZE);
    messageBuffer.writeU8(ControlCode::REMOVED_CU);
    messageBuffer.writeU16(number);
    messageBuffer.writeTrailer(static_cast<uint16_t>(socket.getCid()));
    sendToNode(controllerSid(TavokSig::SOCKET_CONTROL_FORWARD, SOURCE_CAN, node));
    TRACE_STREAM(openScope(), 1,
                 "TavokCmdOpn, REMOVED_CU to node " << unsigned{node} << ", cid " << socket.getCid() << ", sid 0x"
                                                    << sidText(sid));
}
