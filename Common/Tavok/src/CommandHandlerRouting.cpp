#include "CommandHandler.h"


#include "CommandHandlerTrace.h"
#include "ControlCode.h"
#include "ControllerRecord.h"
#include "OSUtilSignal.h"
#include "SidText.h"
#include "SignalHandle.h"
#include "TavokSig.h"

namespace
{
// The data taken out of a unit, deleted when the handling ends.
struct TakenData
{
    explicit TakenData(TavokSig& unit) { unit.takeData(data, length); }
    ~TakenData() { delete[] data; }
    TakenData(const TakenData&) = delete;
    TakenData& operator=(const TakenData&) = delete;

    uint8_t* data = nullptr;
    uint16_t length = 0;
};

uint32_t withSocket(uint32_t sid, uint16_t socket)
{
    return (sid & 0xFFFFu) | static_cast<uint32_t>(socket) << 16;
}

uint32_t connectionSid(int32_t source, uint8_t node, uint16_t socket)
{
    return static_cast<uint32_t>(source & 0xFF) | static_cast<uint32_t>(node) << 8 | static_cast<uint32_t>(socket) << 16;
}
} // namespace

void CommandHandler::handleControlUnit(TavokSig* unit)
{
    switch (unit->getKind())
    {
    case TavokSig::KIND_DATA:
        if (unit->getSocket() == TavokSig::SOCKET_CONTROL_ROUTED)
            handleResponse(unit);
        else
            handleRequest(unit);
        break;
    case TavokSig::KIND_TRANSMIT_ERROR:
        TRACE_STREAM(controlScope(), 1,
                     "TavokCmdCtl, control socket, TRANSMIT_ERROR, cid " << unit->getCid() << ", sid 0x"
                                                                          << sidText(unit->getSid()) << ", error "
                                                                          << unit->getErr());
        unit->free();
        break;
    case TavokSig::KIND_WRONG_SOCKET:
        reportWrongSocket(unit);
        break;
    default:  // done, and kinds without a meaning
        unit->free();
        break;
    }
}

void CommandHandler::handleRequest(TavokSig* signal)
{
    SignalHandle<TavokSig> request(signal);
    const TakenData received(*request);
    const bool forwardForm = request->getSocket() == TavokSig::SOCKET_CONTROL_FORWARD;
    messageBuffer.attach(received.data, received.length);
    if (forwardForm)
    {
        uint16_t controllerId = 0;
        if (!messageBuffer.readTrailer(controllerId))
        {
            TRACE_STREAM(controlScope(), 1,
                         "WARNING: TavokCmdCtl, request without controller id, sid 0x" << sidText(request->getSid()));
            return;
        }
        request->setCid(controllerId);
        // The handlers see the fields only; the shared replies still copy the request as it came.
        messageBuffer.excludeTrailer();
    }

    bool reply = true;
    uint8_t code = 0;
    if (!messageBuffer.readU8(code))
    {
        // A unit without a command byte cannot be dispatched: it is answered as malformed.
        messageBuffer.buildError(ControlError::WRONG_FORMAT, forwardForm);
    }
    else if (code == ControlCode::DISCONNECT)
    {
        disconnectController(request->getSource(), request->getNode(), 0);
        return;
    }
    else
    {
        runRequest(code, request.get(), forwardForm, reply);
    }

    if (!forwardForm)
    {
        const uint32_t sid = request->getSid();
        request->setKind(TavokSig::KIND_DONE);
        request.release()->ReturnToSender();
        if (reply)
            sendReply(sid);
        return;
    }
    if (reply)
    {
        messageBuffer.writeTrailer(static_cast<uint16_t>(request->getCid()));
        sendToNode(withSocket(request->getSid(), TavokSig::SOCKET_CONTROL_ROUTED));
    }
}

void CommandHandler::handleResponse(TavokSig* signal)
{
    SignalHandle<TavokSig> response(signal);
    TakenData received(*response);
    messageBuffer.attach(received.data, received.length);
    uint8_t code = 0;
    uint16_t controllerId = 0;
    // Too short for a command and a controller id.
    if (received.length < 1 + MessageBuffer::TRAILER_SIZE || !messageBuffer.readTrailer(controllerId) ||
        !messageBuffer.excludeTrailer() || !messageBuffer.readU8(code))
        return;
    // A module description for the handler itself.
    if (code == ControlCode::FIRST_MOD_DESC)
    {
        handleFirstModDescAnswer(response->getNode());
        return;
    }

    ControllerRecord* controller = registry.findController(controllerId);
    if (controller == nullptr || controller->isDisconnected())
    {
        TRACE_STREAM(controlScope(), 1, "TavokCmdCtl, response with invalid CID, cid " << controllerId);
        if (code == ControlCode::OPEN)
            reportStatus("COM4", "open response, no controller");
        return;
    }
    response->setCid(controllerId);

    bool toOpenSocket = false;
    switch (code)
    {
    case ControlCode::MOD_IDENTIFICATION:
        break;
    case ControlCode::FIRST_CU_DESC:
    case ControlCode::NEXT_CU_DESC:
    case ControlCode::SPECIFIC_CU_DESC:
        traceCuDescResponse(response->getNode(), controllerId, "");
        break;
    case ControlCode::OPEN:
        handleOpenAnswer(response.get(), *controller);
        toOpenSocket = true;
        break;
    case ControlCode::ERROR:
        toOpenSocket = handleErrorAnswer(response.get());
        break;
    default:
        TRACE_STREAM(controlScope(), 1,
                     "TavokCmdCtl, response with unexpected command, command 0x" << codeText(code));
        return;
    }

    const uint16_t socket = toOpenSocket ? controller->openSocket() : controller->configSocket();
    response->setSid(connectionSid(controller->getSource(), controller->getNode(), socket));
    response->setData(received.data, static_cast<uint16_t>(received.length - MessageBuffer::TRAILER_SIZE), true);
    received.data = nullptr;
    OSUtil::Send(response.release(), dispatcherPid);
}

void CommandHandler::sendReply(uint32_t sid)
{
    auto* unit = new TavokSig();
    unit->setSid(sid);
    unit->setData(messageBuffer.data(), static_cast<uint16_t>(messageBuffer.size() - MessageBuffer::TRAILER_SIZE), true);
    OSUtil::Send(unit, dispatcherPid);
}

void CommandHandler::sendToNode(uint32_t sid)
{
    auto* unit = new TavokSig();
    unit->setSid(sid);
    unit->setData(messageBuffer.data(), messageBuffer.size(), true);
    OSUtil::Send(unit, transportPid(SOURCE_CAN));
}

void CommandHandler::reportWrongSocket(TavokSig* signal)
{
    SignalHandle<TavokSig> unit(signal);
    const int32_t sender = unit->getErr();
    if (sender == -1 || (sender != transportPid(SOURCE_LAN) && sender != transportPid(SOURCE_SER) &&
                         sender != transportPid(SOURCE_DAV)))
        return;
    const ControllerRecord* controller = registry.findControllerByConnection(unit->getSource(), unit->getNode());
    if (controller == nullptr)
        return;

    const TakenData rejected(*unit);
    const uint32_t wanted = 7u + rejected.length + MessageBuffer::TRAILER_SIZE;
    messageBuffer.begin(static_cast<uint16_t>(wanted > UINT16_MAX ? UINT16_MAX : wanted));
    messageBuffer.writeU8(ControlCode::EVENT);
    messageBuffer.writeU16(ControlEvent::WRONG_SOCKET);
    messageBuffer.writeU16(static_cast<uint16_t>(rejected.length + TavokSig::HEAD_SIZE));
    messageBuffer.writeU16(unit->getSocket());
    messageBuffer.writeBytes(rejected.data, rejected.length);
    TRACE_STREAM(controlScope(), 1,
                 "TavokCmdCtl, sending event WRONG_SOCKET, cid " << controller->getCid() << ", sid 0x"
                                                                  << sidText(unit->getSid()));
    sendReply(withSocket(unit->getSid(), controller->eventSocket()));
}
