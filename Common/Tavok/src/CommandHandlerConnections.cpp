#include "CommandHandler.h"

#include "CommandHandlerTrace.h"
#include "RedcardSig.h"
#include "RegCuSig.h"
#include "RegSocketSig.h"
#include "SidText.h"
#include "SignalHandle.h"
#include "TavokEventRegSig.h"
#include "TavokSocket.h"
#include "UnregCuSig.h"
#include "UnregSocketSig.h"

// Controller connections are not set up yet: every connection request is rejected, so no controller,
// control socket or kind of command unit exists, and the signals of their life are only taken back.

void CommandHandler::handleRedcard(RedcardSig* signal)
{
    SignalHandle<RedcardSig> redcard(signal);
    TRACE_STREAM(connectionScope(), 1,
                 "TavokCmdCon, connection request rejected, source " << sourceName(redcard->getSource()) << ", node "
                                                                     << static_cast<unsigned>(redcard->getNode()));
}

void CommandHandler::disconnectController(uint8_t, uint8_t, int32_t) {}

void CommandHandler::registerCu(RegCuSig* signal)
{
    signal->free();
}

void CommandHandler::unregisterCu(UnregCuSig* signal)
{
    signal->free();
}

void CommandHandler::subscribeEvents(TavokEventRegSig* signal)
{
    signal->free();
}

void CommandHandler::socketRegistered(RegSocketSig* signal)
{
    SignalHandle<RegSocketSig> registration(signal);
    TavokSocket* socket = registration->getSocket();
    if (!registration->isRegistered())
    {
        // The dispatcher refused it (an id already in use): the socket never carried a unit and is ours.
        TRACE_STREAM(registrationScope(), 1,
                     "WARNING: TavokCmdReg, socket not registered, sid 0x" << sidText(socket->getExtSid()));
        pool.free(socket->getExtSid() >> 16);
        delete socket;
        return;
    }
    socket->start();
    TRACE_STREAM(registrationScope(), 1, "TavokCmdReg, registered socket, sid 0x" << sidText(socket->getExtSid()));
}

void CommandHandler::socketUnregistered(UnregSocketSig* signal)
{
    SignalHandle<UnregSocketSig> unregistration(signal);
    delete unregistration->getSocket();
}
