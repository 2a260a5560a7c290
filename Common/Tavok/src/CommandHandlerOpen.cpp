#include "CommandHandler.h"

#include <algorithm>
#include <cstdio>

#include "AllocCuSig.h"
#include "Assertion.h"
#include "CloseCuSig.h"
#include "CommandHandlerTrace.h"
#include "ControlCode.h"
#include "ControllerRecord.h"
#include "CuKindRecord.h"
#include "LocalSocket.h"
#include "ModuleRecord.h"
#include "OSUtilSignal.h"
#include "OpenCuSig.h"
#include "RegSocketSig.h"
#include "RemoteSocket.h"
#include "SidText.h"
#include "SignalHandle.h"
#include "TavokSig.h"
#include "UnregSocketSig.h"

namespace
{
// Unregistration reasons: closed by CLOSE, command unit removed by its node.
constexpr int32_t REASON_CLOSED = 0;

struct OpenFields
{
    std::string type;
    std::string serial;
    std::string name;
    uint8_t outCount = 0;
    uint16_t outSize = 0;
    uint8_t inCount = 0;
    uint16_t inSize = 0;
};

bool readOpenFields(MessageBuffer& buffer, OpenFields& fields)
{
    buffer.readString(fields.type);
    buffer.readString(fields.serial);
    buffer.readString(fields.name);
    buffer.readU8(fields.outCount);
    buffer.readU16(fields.outSize);
    buffer.readU8(fields.inCount);
    return buffer.readU16(fields.inSize);
}

std::string socketName(const std::string& type, const std::string& serial, const std::string& name)
{
    return type + ":" + serial + ":" + name;
}

uint16_t socketNumber(uint32_t sid)
{
    return static_cast<uint16_t>(sid >> 16);
}

uint8_t sidNode(uint32_t sid)
{
    return static_cast<uint8_t>(sid >> 8);
}

uint8_t sidSource(uint32_t sid)
{
    return static_cast<uint8_t>(sid);
}

std::string numberText(uint16_t number)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", number);
    return text;
}

void sendCloseCu(uint32_t sid, int32_t cid, int32_t ownerPid)
{
    auto* closing = new CloseCuSig();
    closing->setSid(sid);
    closing->setCid(cid);
    OSUtil::Send(closing, ownerPid);
}
} // namespace

void CommandHandler::handleOpen(const TavokSig* request, bool forwardForm, bool& reply)
{
    const int32_t cid = request->getCid();
    OpenFields fields;
    if (!readOpenFields(messageBuffer, fields))
    {
        messageBuffer.buildError(ControlError::WRONG_FORMAT, forwardForm);
        TRACE_STREAM(openScope(), 1, "TavokCmdOpn, OPEN, cid " << cid << ", wrong format");
        return;
    }
    const std::string wanted = socketName(fields.type, fields.serial, fields.name);
    if (fields.type == moduleType && fields.serial == serialNumber)
    {
        const CuKindRecord* kind = registry.findCuKind(fields.name);
        if (kind == nullptr)
        {
            messageBuffer.buildError(ControlError::UNKNOWN_CU, forwardForm);
            TRACE_STREAM(openScope(), 1, "TavokCmdOpn, OPEN, cid " << cid << ", unknown Cu, " << wanted);
            return;
        }
        const uint16_t number = forwardForm ? pool.allocRemote() : pool.allocLocal();
        if (number == SocketNumberPool::NONE)
        {
            messageBuffer.buildError(ControlError::NO_SOCKET, forwardForm);
            TRACE_STREAM(openScope(), 1, "TavokCmdOpn, OPEN, cid " << cid << ", no new socket, " << wanted);
            return;
        }
        auto* allocation = new AllocCuSig();
        allocation->setName(fields.name);
        allocation->setNewSid(controllerSid(number, request->getSource(), request->getNode()));
        allocation->setReplySid(request->getSid());
        allocation->setCid(cid);
        allocation->setOutBufferCount(std::min(fields.outCount, kind->getOutCount()));
        allocation->setInBufferCount(std::min(fields.inCount, kind->getInCount()));
        allocation->setOutBufferSize(fields.outSize);
        allocation->setInBufferSize(fields.inSize);
        OSUtil::Send(allocation, kind->getOwnerPid());
        reply = false;
        TRACE_STREAM(openScope(), 1,
                     "TavokCmdOpn, OPEN, cid " << cid << ", sending to app, source " << sourceName(request->getSource())
                                               << ", node " << unsigned{request->getNode()} << ", " << wanted);
        return;
    }
    const ModuleRecord* module = registry.findModule(fields.type, fields.serial);
    if (module == nullptr)
    {
        messageBuffer.buildError(ControlError::UNKNOWN_MODULE, forwardForm);
        TRACE_STREAM(openScope(), 1, "TavokCmdOpn, OPEN, cid " << cid << ", unknown module, " << wanted);
        return;
    }
    forwardRequest(*module, request, reply, openScope(), "OPEN");
}

void CommandHandler::handleAllocCuReply(AllocCuSig* signal)
{
    SignalHandle<AllocCuSig> allocation(signal);
    const uint32_t newSid = allocation->getNewSid();
    const uint16_t number = socketNumber(newSid);
    const uint32_t replySid = allocation->getReplySid();
    const bool remote = socketNumber(replySid) == TavokSig::SOCKET_CONTROL_FORWARD;
    const int32_t cid = allocation->getCid();
    const std::string& name = allocation->getName();
    if (allocation->isRejected())
    {
        pool.free(number);
        buildOpenError(ControlError::CU_REFUSED, name);
        TRACE_STREAM(openScope(), 1, "TavokCmdOpn, OPEN, cid " << cid << ", cu " << name << ", could not connect cu");
        sendOpenAnswer(*allocation);
        return;
    }
    const CuKindRecord* kind = registry.findCuKind(name);
    if (kind == nullptr)
    {
        PANIC("TAVOK: cu not registered");
        // The panic handler returned: without the kind no socket can be made. The unit that its owner
        // holds ready is closed and the OPEN is refused as for an unknown unit.
        pool.free(number);
        sendCloseCu(newSid, cid, allocation->getSender());
        buildOpenError(ControlError::UNKNOWN_CU, name);
        TRACE_STREAM(openScope(), 1, "TavokCmdOpn, OPEN, cid " << cid << ", unknown Cu, " << name);
        sendOpenAnswer(*allocation);
        return;
    }

    auto* socket = new LocalSocket(kind->getOutCount(), kind->getInCount(), !remote);
    socket->setPids(transportPid(sidSource(newSid)), kind->getOwnerPid());
    socket->setSids(newSid, newSid);
    socket->setCid(cid);
    socket->setName(socketName(moduleType, serialNumber, name));
    bool attached = false;
    if (remote)
    {
        ModuleRecord* module = registry.findModuleByNode(sidNode(replySid));
        attached = module != nullptr;
        if (attached)
            module->addRemoteSocket(number);
        else
            TRACE_STREAM(openScope(), 1, "TavokCmdOpn, OPEN, cid " << cid << ", cu " << name << ", node was removed");
    }
    else
    {
        ControllerRecord* controller = registry.findController(cid);
        attached = controller != nullptr && !controller->isDisconnected();
        if (attached)
        {
            socket->attachController(controller);
            socket->setScrambling(controller->getScrambling());
            controller->addSocket(number);
        }
        else
        {
            TRACE_STREAM(openScope(), 1,
                         "TavokCmdOpn, OPEN, cid " << cid << ", cu " << name << ", controller was removed");
        }
    }
    if (!attached)
    {
        sendCloseCu(newSid, cid, kind->getOwnerPid());
        pool.free(number);
        delete socket;
        return;
    }
    // The OPEN is answered once the dispatcher has taken the socket, so that a socket it refuses is
    // never announced to the controller or the owner.
    pendingOpens.emplace(socket, allocation.release());
    auto* registration = new RegSocketSig();
    registration->setSocket(socket);
    OSUtil::Send(registration, dispatcherPid);
}

void CommandHandler::finishOpen(AllocCuSig* signal, TavokSocket* socket, bool registered)
{
    SignalHandle<AllocCuSig> allocation(signal);
    const uint32_t newSid = allocation->getNewSid();
    const uint16_t number = socketNumber(newSid);
    const bool remote = socketNumber(allocation->getReplySid()) == TavokSig::SOCKET_CONTROL_FORWARD;
    const int32_t cid = allocation->getCid();
    const std::string& name = allocation->getName();
    if (!registered)
    {
        TRACE_STREAM(registrationScope(), 1, "WARNING: TavokCmdReg, socket not registered, sid 0x" << sidText(newSid));
        if (remote)
        {
            if (ModuleRecord* module = registry.findModuleByNode(sidNode(allocation->getReplySid())))
                module->removeRemoteSocket(number);
        }
        else if (ControllerRecord* controller = registry.findController(cid))
        {
            controller->removeSocket(number);
        }
        sendCloseCu(newSid, cid, socket->getIntPid());
        pool.free(number);
        delete socket;
        buildOpenError(ControlError::NO_SOCKET, name);
        TRACE_STREAM(openScope(), 1, "TavokCmdOpn, OPEN, cid " << cid << ", no new socket, " << name);
        sendOpenAnswer(*allocation);
        return;
    }
    TRACE_STREAM(registrationScope(), 1, "TavokCmdReg, registered socket, sid 0x" << sidText(newSid));
    auto* opened = new OpenCuSig();
    opened->setSid(newSid);
    opened->setCid(cid);
    opened->setName(name);
    OSUtil::Send(opened, socket->getIntPid());

    messageBuffer.begin(static_cast<uint16_t>(1 + moduleType.size() + 1 + serialNumber.size() + 1 + name.size() + 1 +
                                              8 + MessageBuffer::TRAILER_SIZE));
    messageBuffer.writeU8(ControlCode::OPEN);
    messageBuffer.writeString(moduleType);
    messageBuffer.writeString(serialNumber);
    messageBuffer.writeString(name);
    messageBuffer.writeU8(allocation->getOutBufferCount());
    messageBuffer.writeU16(allocation->getOutBufferSize());
    messageBuffer.writeU8(allocation->getInBufferCount());
    messageBuffer.writeU16(allocation->getInBufferSize());
    messageBuffer.writeU16(number);
    TRACE_STREAM(openScope(), 1,
                 "TavokCmdOpn, OPEN, cid " << cid << ", response from app, sid 0x" << sidText(newSid) << ", cu " << name);
    reportStatus("COM2", "opened " + name + (remote ? ", remote" : ", local") + ", cid " + std::to_string(cid) +
                             ", sid 0x" + sidText(newSid));
    sendOpenAnswer(*allocation);
}

void CommandHandler::buildOpenError(uint16_t errorCode, const std::string& name)
{
    messageBuffer.begin(static_cast<uint16_t>(1 + 2 + 1 + moduleType.size() + 1 + serialNumber.size() + 1 +
                                              name.size() + 1 + MessageBuffer::TRAILER_SIZE));
    messageBuffer.writeU8(ControlCode::ERROR);
    messageBuffer.writeU16(errorCode);
    messageBuffer.writeU8(ControlCode::OPEN);
    messageBuffer.writeString(moduleType);
    messageBuffer.writeString(serialNumber);
    messageBuffer.writeString(name);
}

void CommandHandler::sendOpenAnswer(const AllocCuSig& signal)
{
    const uint32_t replySid = signal.getReplySid();
    if (socketNumber(replySid) != TavokSig::SOCKET_CONTROL_FORWARD)
    {
        sendReply(replySid);
        return;
    }
    messageBuffer.writeTrailer(static_cast<uint16_t>(signal.getCid()));
    sendToNode(controllerSid(TavokSig::SOCKET_CONTROL_ROUTED, sidSource(replySid), sidNode(replySid)));
}

void CommandHandler::handleOpenAnswer(const TavokSig* answer, ControllerRecord& controller)
{
    OpenFields fields;
    uint16_t number = 0;
    readOpenFields(messageBuffer, fields);
    if (!messageBuffer.readU16(number))
    {
        TRACE_STREAM(openScope(), 1, "TavokCmdOpn, OPEN response, wrong format");
        reportStatus("COM4", "open response, wrong format");
        return;
    }
    const uint32_t extSid = controllerSid(number, controller.getSource(), controller.getNode());
    const uint32_t intSid = controllerSid(number, answer->getSource(), answer->getNode());
    auto* socket = new RemoteSocket(fields.outCount, fields.inCount);
    socket->setPids(transportPid(static_cast<uint8_t>(controller.getSource())), transportPid(SOURCE_CAN));
    socket->setSids(extSid, intSid);
    socket->setCid(controller.getCid());
    socket->setScrambling(controller.getScrambling());
    socket->attachController(&controller);
    socket->setName(socketName(fields.type, fields.serial, fields.name));
    controller.addSocket(number);
    auto* registration = new RegSocketSig();
    registration->setSocket(socket);
    OSUtil::Send(registration, dispatcherPid);
    TRACE_STREAM(openScope(), 1,
                 "TavokCmdOpn, OPEN response from node "
                     << unsigned{answer->getNode()} << ", cid " << controller.getCid() << ", "
                     << socketName(fields.type, fields.serial, fields.name) << ", external sid 0x" << sidText(extSid)
                     << ", internal sid 0x" << sidText(intSid));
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

void CommandHandler::unregisterSocket(uint32_t sid, int32_t reason)
{
    auto* unregistration = new UnregSocketSig();
    unregistration->setSid(sid);
    unregistration->setReason(reason);
    OSUtil::Send(unregistration, dispatcherPid);
}

void CommandHandler::handleClose(const TavokSig* request, bool forwardForm, bool& reply)
{
    if (forwardForm)
    {
        reply = false;
        handleForwardedClose(request);
        return;
    }
    const int32_t cid = request->getCid();
    ControllerRecord* controller = registry.findController(cid);
    if (controller == nullptr)
    {
        TRACE_STREAM(openScope(), 1, "TavokCmdOpn, CLOSE, cid " << cid << " no controller");
        reportStatus("COM4", "close, no controller");
        reply = false;
        return;
    }
    const uint8_t source = request->getSource();
    const uint8_t node = request->getNode();
    while (messageBuffer.remaining() != 0)
    {
        uint16_t number = 0;
        if (!messageBuffer.readU16(number))
        {
            messageBuffer.buildError(ControlError::WRONG_FORMAT, false);
            TRACE_STREAM(openScope(), 1, "TavokCmdOpn, CLOSE, cid " << cid << ", wrong format");
            return;
        }
        if (!controller->removeSocket(number))
        {
            messageBuffer.buildError(ControlError::UNKNOWN_SOCKET, false);
            TRACE_STREAM(openScope(), 1,
                         "TavokCmdOpn, CLOSE, unknown socket, cid " << cid << ", source " << sourceName(source)
                                                                    << ", node " << unsigned{node} << ", num 0x"
                                                                    << numberText(number));
            return;
        }
        const uint32_t sid = controllerSid(number, source, node);
        unregisterSocket(sid, REASON_CLOSED);
        TRACE_STREAM(openScope(), 1,
                     "TavokCmdOpn, CLOSE, cid " << cid << ", source " << sourceName(source) << ", node "
                                                << unsigned{node} << ", sid 0x" << sidText(sid));
        if (socketBlock(number) == SocketNumberPool::LOCAL_BLOCK)
            reportStatus("COM2", "closed CU, local, cid " + std::to_string(cid) + ", sid 0x" + sidText(sid));
    }
    messageBuffer.buildEcho();
}

void CommandHandler::handleForwardedClose(const TavokSig* request)
{
    const int32_t cid = request->getCid();
    const uint8_t source = request->getSource();
    const uint8_t node = request->getNode();
    ModuleRecord* module = registry.findModuleByNode(node);
    if (module == nullptr)
    {
        TRACE_STREAM(openScope(), 1, "TavokCmdOpn, CLOSE, no module, cid " << cid << ", node " << unsigned{node});
        reportStatus("COM4", "close, no module");
        return;
    }
    uint16_t number = 0;
    if (!messageBuffer.readU16(number))
    {
        TRACE_STREAM(openScope(), 1, "TavokCmdOpn, CLOSE, cid " << cid << " wrong format");
        reportStatus("COM4", "close, wrong format");
        return;
    }
    if (!module->removeRemoteSocket(number))
    {
        TRACE_STREAM(openScope(), 1,
                     "TavokCmdOpn, CLOSE, unknown socket, cid " << cid << ", source " << sourceName(source) << ", node "
                                                                << unsigned{node} << ", num 0x" << numberText(number));
        reportStatus("COM4", "close, unknown socket");
        return;
    }
    const uint32_t sid = controllerSid(number, source, node);
    unregisterSocket(sid, REASON_CLOSED);
    TRACE_STREAM(openScope(), 1,
                 "TavokCmdOpn, CLOSE, cid " << cid << ", source " << sourceName(source) << ", node " << unsigned{node}
                                            << ", sid 0x" << sidText(sid));
    reportStatus("COM2", "closed CU, remote, cid " + std::to_string(cid) + ", sid 0x" + sidText(sid));
}

void CommandHandler::handleRemovedCu(const TavokSig* request)
{
    const int32_t cid = request->getCid();
    ControllerRecord* controller = registry.findController(cid);
    if (controller == nullptr)
    {
        TRACE_STREAM(openScope(), 1, "TavokCmdOpn, REMOVED_CU, cid " << cid << " no controller");
        return;
    }
    uint16_t number = 0;
    if (!messageBuffer.readU16(number))
    {
        TRACE_STREAM(openScope(), 1, "TavokCmdOpn, REMOVED_CU, cid " << cid << " wrong format");
        reportStatus("COM4", "removed cu, wrong format");
        return;
    }
    if (!controller->removeSocket(number))
    {
        TRACE_STREAM(openScope(), 1, "TavokCmdOpn, REMOVED_CU, cid " << cid << ", unknown socket, num 0x" << numberText(number));
        reportStatus("COM4", "removed cu, unknown socket");
        return;
    }
    const uint32_t sid = controllerSid(number, request->getSource(), request->getNode());
    unregisterSocket(sid, UnregSocketSig::REASON_QUIET);
    TRACE_STREAM(openScope(), 1,
                 "TavokCmdOpn, REMOVED_CU, cid " << cid << ", source " << sourceName(request->getSource()) << ", node "
                                                 << unsigned{request->getNode()} << ", sid 0x" << sidText(sid));
}
