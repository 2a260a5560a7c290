#include "CommandHandler.h"

#include "Assertion.h"
#include "CommandHandlerTrace.h"
#include "ControlCode.h"
#include "ControllerRecord.h"
#include "ModuleRecord.h"
#include "NetworkSig.h"
#include "OSUtilSignal.h"
#include "SidText.h"
#include "TavokSig.h"
#include "UnregSocketSig.h"

namespace
{
uint32_t busSid(uint8_t node, uint16_t socket)
{
    return static_cast<uint32_t>(CommandHandler::SOURCE_CAN) | static_cast<uint32_t>(node) << 8 |
           static_cast<uint32_t>(socket) << 16;
}

std::string identity(const std::string& type, const std::string& serial)
{
    return type + ":" + serial;
}
} // namespace

void CommandHandler::reportNetworkFault(TraceScope& scope, const std::string& text)
{
    TRACE_STREAM(scope, 1, scope.getName() << ", " << text);
    reportStatus("COM4", text);
}

void CommandHandler::handleModuleEvent(const NetworkSig& event)
{
    const uint8_t node = event.getNode();
    const int32_t type = event.getNodeType();
    switch (event.getEvent())
    {
    case NetworkSig::NEW_NODE:
        if (type == NetworkSig::MASTER)
        {
            // Another module at a known node number: the bus is inconsistent, the list stays as it is.
            if (registry.findModuleByNode(node) != nullptr)
            {
                reportNetworkFault(networkScope(), "new master already exists");
                return;
            }
            registry.setAttributesOfNode(node, event.getAttributes());
            requestModuleDescription(node);
        }
        else if (type == NetworkSig::SLAVE)
        {
            registry.setAttributesOfNode(node, event.getAttributes());
        }
        break;
    case NetworkSig::REMOVED_NODE:
        if (type == NetworkSig::MASTER)
        {
            askedNodes.reset(node);
            if (registry.findModuleByNode(node) == nullptr)
                return;
            if (node == ownNode)
            {
                TRACE_STREAM(networkScope(), 1, "TavokCmdNet, removed master is local");
                reportStatus("COM4", "removed master is local");
                return;
            }
            registry.setAttributesOfNode(node, 0);
            removeModuleWithSlaves(node);
        }
        else if (type == NetworkSig::SLAVE)
        {
            const ModuleRecord* module = registry.findModuleByNode(node);
            if (module == nullptr)
                return;
            if (!module->isSlave())
            {
                TRACE_STREAM(networkScope(), 1, "TavokCmdNet, removed module is no slave");
                reportStatus("COM4", "removed module is no slave");
                return;
            }
            registry.setAttributesOfNode(node, 0);
            removeSlaveModule(node);
        }
        break;
    case NetworkSig::NEW_LOCAL_NODE:
    {
        ModuleRecord* own = registry.findModuleByNode(ownNode);
        if (own == nullptr)
        {
            PANIC("TAVOK: no local module");
            return;
        }
        ownNode = node;
        own->setNode(node);
        pool.setOwnNode(node);
        break;
    }
    case NetworkSig::REMOVED_LOCAL_NODE:
        if (type == NetworkSig::MASTER && node == ownNode)
            return;
        TRACE_STREAM(networkScope(), 1, "TavokCmdNet, removed node is no master or not local");
        reportStatus("COM4", "removed local node");
        break;
    default:
        break;
    }
}

// A node is asked once: a second request while the first is unanswered is a fault of the bus as well.
void CommandHandler::requestModuleDescription(uint8_t node)
{
    if (registry.findModuleByNode(node) != nullptr || askedNodes.test(node))
    {
        reportNetworkFault(descriptorScope(), "new node already exists");
        return;
    }
    askedNodes.set(node);
    auto* request = new TavokSig();
    request->setData(new uint8_t[3]{ControlCode::FIRST_MOD_DESC, 0xFF, 0xFF}, 3, true);
    request->setSid(0xFFu | static_cast<uint32_t>(node) << 8 |
                    static_cast<uint32_t>(TavokSig::SOCKET_CONTROL_FORWARD) << 16);
    OSUtil::Send(request, transportPid(SOURCE_CAN));
    TRACE_STREAM(descriptorScope(), 1, "TavokCmdDsc, FIRST_MOD_DESC request to node " << unsigned{node});
}

void CommandHandler::handleFirstModDescAnswer(uint8_t node)
{
    if (!askedNodes.test(node))
    {
        TRACE_STREAM(descriptorScope(), 1,
                     "WARNING: TavokCmdDsc, FIRST_MOD_DESC response from node " << unsigned{node} << " that was not asked");
        return;
    }
    std::string type;
    std::string serial;
    if (!messageBuffer.readString(type) || !messageBuffer.readString(serial) || type.empty() || serial.empty())
    {
        TRACE_STREAM(descriptorScope(), 1, "TavokCmdDsc, FIRST_MOD_DESC, wrong format");
        reportStatus("COM4", "first mod desc response, wrong format");
        return;
    }
    askedNodes.reset(node);
    if (const ModuleRecord* known = registry.findModule(type, serial))
    {
        if (known->getNode() == node)
        {
            TRACE_STREAM(descriptorScope(), 1,
                         "TavokCmdDsc, FIRST_MOD_DESC response from existing node " << unsigned{node} << ", "
                                                                                    << identity(type, serial));
            return;
        }
        // A second node that claims a known module: its answer is not taken.
        reportNetworkFault(descriptorScope(),
                           "A module with identical type and serial number already exists, node " +
                               std::to_string(node) + ", " + identity(type, serial));
        return;
    }
    TRACE_STREAM(descriptorScope(), 1,
                 "TavokCmdDsc, FIRST_MOD_DESC response from node " << unsigned{node} << ", " << identity(type, serial));
    auto* module = new ModuleRecord(type, serial, registry.attributesOfNode(node));
    module->setNode(node);
    registry.addModule(module);
    reportStatus("COM1", "new module " + identity(type, serial) + ", node " + std::to_string(node));
    if (!module->isHidden())
        startConfigChangeTimer();
}

void CommandHandler::handleModIdentification(const TavokSig* request, bool forwardForm, bool& reply)
{
    std::string type;
    std::string serial;
    if (!messageBuffer.readString(type) || !messageBuffer.readString(serial) || type.empty() || serial.empty())
    {
        messageBuffer.buildError(ControlError::WRONG_FORMAT, forwardForm);
        TRACE_STREAM(controlScope(), 1, "TavokCmdCtl, MOD_IDENTIFICATION, cid " << request->getCid() << ", wrong format");
        return;
    }
    if (type == moduleType && serial == serialNumber)
    {
        TRACE_STREAM(controlScope(), 1, "TavokCmdCtl, MOD_IDENTIFICATION, cid " << request->getCid());
        identifyModule();
        messageBuffer.begin(static_cast<uint16_t>(1 + type.size() + 1 + serial.size() + 1 + MessageBuffer::TRAILER_SIZE));
        messageBuffer.writeU8(ControlCode::MOD_IDENTIFICATION);
        messageBuffer.writeString(type);
        messageBuffer.writeString(serial);
        return;
    }
    // A request that another node sent on is not sent on again, so that two nodes never pass it back
    // and forth.
    const ModuleRecord* module = registry.findModule(type, serial);
    if (module != nullptr && !forwardForm)
    {
        forwardRequest(*module, request, reply, controlScope(), "MOD_IDENTIFICATION");
        return;
    }
    messageBuffer.buildError(ControlError::UNKNOWN_MODULE, forwardForm);
    TRACE_STREAM(controlScope(), 1,
                 "TavokCmdCtl, MOD_IDENTIFICATION, cid " << request->getCid() << ", unknown module, "
                                                         << identity(type, serial));
}

void CommandHandler::forwardRequest(const ModuleRecord& module, const TavokSig* request, bool& reply,
                                    TraceScope& scope, const char* name)
{
    messageBuffer.appendTrailer(static_cast<uint16_t>(request->getCid()));
    const bool hosted = module.isSlave();
    const uint8_t target = hosted ? module.getHostNode() : module.getNode();
    TRACE_STREAM(scope, 1,
                 scope.getName() << ", " << name << ", cid " << request->getCid() << ", sending to node "
                                 << unsigned{module.getNode()}
                                 << (hosted ? " via host " + std::to_string(target) : std::string()));
    sendToNode(busSid(target, TavokSig::SOCKET_CONTROL_FORWARD));
    reply = false;
}

bool CommandHandler::readHostMessage(const char* command, const char* report, unsigned host, uint8_t& slave,
                                     std::string& type, std::string& serial)
{
    if (messageBuffer.readU8(slave) && messageBuffer.readString(type) && messageBuffer.readString(serial) &&
        !type.empty() && !serial.empty())
        return true;
    TRACE_STREAM(controlScope(), 1, "TavokCmdCtl, " << command << ", wrong format, host node " << host);
    reportStatus("COM4", std::string(report) + ", wrong format");
    return false;
}

void CommandHandler::handleNewHost(const TavokSig* request, bool& reply)
{
    reply = false;
    const unsigned host = request->getNode();
    uint8_t slave = 0;
    std::string type;
    std::string serial;
    if (!readHostMessage("NEW_HOST", "new host", host, slave, type, serial))
        return;
    TRACE_STREAM(controlScope(), 1,
                 "TavokCmdCtl, NEW_HOST, host node " << host << ", slave node " << unsigned{slave} << ", "
                                                     << identity(type, serial));
    if (const ModuleRecord* known = registry.findModuleByNode(slave))
    {
        if (known->getHostNode() != host)
        {
            TRACE_STREAM(controlScope(), 1, "TavokCmdCtl, NEW_HOST, slave already hosted, host node " << host);
            reportStatus("COM4", "new host, slave already hosted");
        }
        return;
    }
    const uint16_t stored = registry.attributesOfNode(slave);
    auto* module = new ModuleRecord(type, serial,
                                    (stored & ModuleRecord::ATTRIBUTE_SLAVE) != 0 ? stored : ModuleRecord::ATTRIBUTE_SLAVE);
    module->setNode(slave);
    module->setHostNode(static_cast<uint8_t>(host));
    registry.addModule(module);
    reportStatus("COM1", "new module " + identity(type, serial) + ", node " + std::to_string(slave) + ", host " +
                             std::to_string(host));
    registry.addHostRelation(static_cast<uint8_t>(host), slave);
    startConfigChangeTimer();
}

void CommandHandler::handleRemovedHost(const TavokSig* request, bool& reply)
{
    reply = false;
    const unsigned host = request->getNode();
    uint8_t slave = 0;
    std::string type;
    std::string serial;
    if (!readHostMessage("REMOVED_HOST", "removed host", host, slave, type, serial))
        return;
    TRACE_STREAM(controlScope(), 1,
                 "TavokCmdCtl, REMOVED_HOST, host node " << host << " slave node " << unsigned{slave} << ", "
                                                         << identity(type, serial));
    ModuleRecord* module = registry.findModuleByNode(slave);
    if (module == nullptr)
        return;
    if (module->getHostNode() != host)
    {
        TRACE_STREAM(controlScope(), 1, "TavokCmdCtl, REMOVED_HOST, host is invalid, host node " << host);
        reportStatus("COM4", "removed host, host is invalid");
        return;
    }
    registry.removeHostRelation(static_cast<uint8_t>(host), slave);
    dropModule(module);
    startConfigChangeTimer();
}

void CommandHandler::dropModule(ModuleRecord* module)
{
    reportStatus("COM1", "removed module " + identity(module->getType(), module->getSerial()) + ", node " +
                             std::to_string(module->getNode()));
    registry.removeModuleByNode(module->getNode());
    delete module;
}

void CommandHandler::removeModuleWithSlaves(uint8_t node)
{
    ModuleRecord* module = registry.findModuleByNode(node);
    if (module == nullptr)
        return;
    uint16_t host = 0;
    uint16_t slave = 0;
    while (registry.findHostRelation(node, host, slave))
    {
        if (ModuleRecord* hosted = registry.findModuleByNode(static_cast<uint8_t>(slave)))
            dropModule(hosted);
        registry.removeHostRelation(node, static_cast<uint8_t>(slave));
    }
    // A copy: the numbers leave the module's list one by one.
    const std::vector<uint16_t> remoteSockets = module->getRemoteSockets();
    for (uint16_t number : remoteSockets)
    {
        const uint32_t sid = busSid(node, number);
        auto* unregistration = new UnregSocketSig();
        unregistration->setSid(sid);
        unregistration->setReason(UnregSocketSig::REASON_QUIET);
        OSUtil::Send(unregistration, dispatcherPid);
        reportStatus("COM2", "closed CU, remote, cid ???, sid 0x" + sidText(sid));
        module->removeRemoteSocket(number);
    }
    for (size_t index = 0; index < registry.controllerCount(); ++index)
    {
        ControllerRecord& controller = *registry.controllerAt(index);
        if (controller.isDisconnected())
            continue;
        const std::vector<uint16_t> sockets = controller.getSockets();
        for (uint16_t number : sockets)
        {
            if (socketBlock(number) != node)
                continue;
            auto* unregistration = new UnregSocketSig();
            unregistration->setSid(busSid(node, number));
            unregistration->setReason(UnregSocketSig::REASON_QUIET);
            OSUtil::Send(unregistration, dispatcherPid);
            controller.removeSocket(number);
        }
    }
    const bool hidden = module->isHidden();
    dropModule(module);
    if (!hidden)
        startConfigChangeTimer();
}

void CommandHandler::removeSlaveModule(uint8_t node)
{
    ModuleRecord* module = registry.findModuleByNode(node);
    if (module == nullptr)
        return;
    registry.removeHostRelation(module->getHostNode(), node);
    dropModule(module);
    startConfigChangeTimer();
}
