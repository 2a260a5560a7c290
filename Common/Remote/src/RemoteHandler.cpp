/*
 * Brokers connections between local processes and the services of other modules on the bus. Bus
 * messages arrive as VeltoGenericDataSig and pass through onMessage and dispatch to a handler for
 * their kind; signals of local processes enter through sigHandler and leave through send. Both
 * paths work on one RemoteDirectory. Start stores the bus pid and callbacks and lets run begin,
 * which registers with the bus before it handles signals. A connection goes from connect to the
 * provider's RequestConnectSig, back through connectReply, and ends in a ConnectSig to the client
 * with a socket number or an error.
 */
#include "RemoteHandler.h"

#include "Assertion.h"
#include "ConnectSig.h"
#include "DisconnectSig.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "RegServiceSig.h"
#include "RegUserSig.h"
#include "RemoteBroadcastMessageSig.h"
#include "RemoteInstructionSig.h"
#include "RemoteMessageKind.h"
#include "RemoteNames.h"
#include "RemoteShellSig.h"
#include "RequestConnectSig.h"
#include "ServiceAvailableSig.h"
#include "ServiceInfoSig.h"
#include "SignalCodec.h"
#include "SignalHandle.h"
#include "SignalRegistry.h"
#include "TimeOverSignal.h"
#include "Trace.h"
#include "TraceForced.h"
#include "VeltoGenericDataSig.h"
#include "VeltoGenericNetSig.h"
#include "VeltoGenericRegSig.h"
#include "VeltoMessage.h"
#include "VersionInfo.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace
{
TraceScope scope("RemoteHandler");

constexpr uint32_t RESULT_MODULE_UNAVAILABLE = 11;
constexpr uint32_t RESULT_UNKNOWN_SERVICE = 13;
constexpr uint32_t RESULT_REFUSED = 14;
constexpr uint32_t RESULT_NO_FREE_SOCKET = 18;
// The low six bits of a socket number hold a node, bits 6 to 14 the connection number, and bit 15
// tells the two ends apart. Node 3 with connection 5 gives (5 << 6) | 3 = 0x143 at the client's
// end.
constexpr uint16_t LOCAL_NODE_BITS = 0x3F;
constexpr const char* INCOMPLETE = "RemoteHandler, data incomplete or corrupt";
constexpr const char* SIZE_OUT_OF_LIMIT = "RemoteHandler: signal size is out of limit";

// Numbers as the broker's lines show them: lower-case hexadecimal of the 32-bit value.
std::string hex(uint32_t value)
{
    // A pid of -1 cast to unsigned shows as ffffffff.
    std::ostringstream text;
    text << std::hex << value;
    return text.str();
}

uint16_t numberOf(uint16_t rsid)
{
    // Works for either end of a connection, as the mask drops bit 15: 0x143 >> 6 is 5, and 0x8143
    // >> 6 is 517, which & 0x1FF brings back to 5.
    return static_cast<uint16_t>((rsid >> 6) & 0x1FF);
}

bool isClientSide(uint16_t rsid)
{
    // The client's end has the side bit clear. The client's broker allocates the connection
    // number, so removal uses this to decide whether a number is to be released here.
    return (rsid & RemoteSig::SIDE_BIT) == 0;
}

// Whether the bytes behind a broadcast's fields are the padding of the bus: a message to every node that
// fits into one frame arrives as the frame's data bytes, those without content 0.
bool isFramePadding(size_t length, const uint8_t* rest, size_t count)
{
    // The length compared is that of the whole message, header included. When bytes are left over,
    // a message of any other length is refused, and so is one with a non-zero byte among them.
    return count == 0 || (length == sizeof(VeltoMessage{}.data) &&
                          std::all_of(rest, rest + count, [](uint8_t byte) { return byte == 0; }));
}

// The payload of a signal as its serialiser writes it (for a wrapper, its own fields only).
RemoteMessage::Bytes payloadOf(SigBase& signal, bool whole)
{
    // Measuring first gives a buffer of exactly the needed size, so the write is expected to
    // succeed. Wrappers go without a class id, since the receiver picks the class from the
    // socket's service; for a plain signal the receiver, onRemoteSignal, expects one in the first
    // four bytes.
    const uint32_t size = whole ? SignalCodec::measure(signal) : SignalCodec::measureBody(signal);
    RemoteMessage::Bytes bytes(size);
    const bool written = whole ? SignalCodec::write(signal, bytes.data(), size)
                               : SignalCodec::writeBody(signal, bytes.data(), size);
    ASSERT(written);
    return bytes;
}
}  // namespace

// The process is only created here and begins to run with Start. An empty moduleId is allowed and
// is filled in by run.
RemoteHandler::RemoteHandler(const std::string& moduleId)
    : pid(OSUtil::CreateProcess(this, "RemoteHandler", STACK_SIZE, PRIORITY, 0, 0)), ownModuleId(moduleId)
{
}

RemoteHandler::~RemoteHandler() = default;

void RemoteHandler::Start(int32_t bus, ServicesChanged changed, ServiceListChanged listChanged)
{
    // These are set before the process starts, because run uses busPid at once.
    busPid = bus;
    servicesChanged = changed;
    serviceListCallback = listChanged;
    OSUtil::StartProcess(pid);
}

void RemoteHandler::Stop()
{
    // 0 and -1 stand for no process, so a second Stop does nothing.
    if (pid != 0 && pid != -1)
        (void)OSUtil::KillProcess(pid, OSUtil::WAIT_INFINITE);
    pid = -1;
}

void RemoteHandler::run()
{
    OSUtil::SetTimeBase(TIME_BASE_MS);
    // Same form as the ids built in onNodeEvent, type and serial number joined by a colon.
    if (ownModuleId.empty())
        ownModuleId = VersionInfo::GetType(-1) + ":" + VersionInfo::GetSerialNumber(-1);
    // The own module must be the first entry. sendToOthers and registerService start at index 1 to
    // leave it out, and removeNode refuses to remove it, so it keeps that place.
    directory.modules.push_back({RemoteDirectory::OWN_NODE, ownModuleId});
    OSUtil::Send(new VeltoGenericRegSig(pid, RemoteMessage::CHANNEL), busPid);
    // The services registered right after the start are known before the first message is handled.
    while (SignalHandle<RegServiceSig> registration = ReceiveSignal<RegServiceSig>(START_WINDOW_MS))
        registerService(*registration);
    RunnableObject::run();
}

void RemoteHandler::sigHandler(SigBase* received)
{
    // The handle owns the signal, and what no branch releases is freed when it goes out of scope,
    // unknown signals included. Branches that pass a pointer release it first, because those
    // methods take over the signal and may send it on; the others only borrow it.
    SignalHandle<> signal(received);
    // Broadcasts are tested before wrappers, since their class derives from RemoteWrapperSig and
    // would otherwise be taken for a socket signal.
    if (auto* data = signalCast<VeltoGenericDataSig>(received))
        onMessage(*data);
    else if (signalCast<RemoteBroadcastMessageSig>(received) != nullptr)
        sendBroadcast(static_cast<RemoteBroadcastMessageSig*>(signal.release()));
    else if (signalCast<RemoteWrapperSig>(received) != nullptr || signalCast<RemoteSig>(received) != nullptr)
        sendOnSocket(static_cast<RemoteSig*>(signal.release()));
    else if (signalCast<ConnectSig>(received) != nullptr)
        connect(static_cast<ConnectSig*>(signal.release()));
    else if (auto* reply = signalCast<RequestConnectSig>(received))
        connectReply(*reply);
    else if (signalCast<DisconnectSig>(received) != nullptr)
        disconnect(static_cast<DisconnectSig*>(signal.release()));
    else if (auto* event = signalCast<VeltoGenericNetSig>(received))
        onNodeEvent(*event);
    else if (signalCast<ServiceAvailableSig>(received) != nullptr)
        onServiceAvailable();
    else if (auto* expiry = signalCast<TimeOverSignal>(received))
    {
        // An expiry that was already queued when restartWatch replaced its timer does not match
        // and is ignored.
        if (expiry->getTimer() == watchTimer && watchTimer != nullptr)
        {
            // Cleared first, so restartWatch does not kill a timer that has run out.
            watchTimer = nullptr;
            if (servicesChanged != nullptr)
                servicesChanged();
        }
    }
    else if (auto* user = signalCast<RegUserSig>(received))
        registerUser(*user);
    else if (auto* service = signalCast<RegServiceSig>(received))
        registerService(*service);
    else if (auto* shell = signalCast<RemoteShellSig>(received))
        dump(*shell);
    else if (signalCast<RemoteInstructionSig>(received) != nullptr)
        answerInstruction(static_cast<RemoteInstructionSig*>(signal.release()));
}

// ---- remote messages ----

void RemoteHandler::onMessage(VeltoGenericDataSig& data)
{
    uint8_t* raw = nullptr;
    uint16_t length = 0;
    data.TakeData(raw, length);
    // TakeData hands over the raw buffer, so it is owned here and freed on every path, after the
    // handler has read from it.
    const std::unique_ptr<uint8_t[]> message(raw);
    const uint16_t node = data.GetNode16();
    // Two bytes are needed just to read the kind.
    if (message == nullptr || length < 2)
    {
        TRACE_STREAM(scope, 2, INCOMPLETE);
        return;
    }
    const uint16_t rmid = RemoteMessage::word(message.get(), 0);
    TRACE_STREAM(scope, 2, "RemoteHandler, message from remote module, node = " << node << ", rmid = " << rmid);
    // Handlers such as onConnectResponse read words at offsets 2 and 4 without testing the length,
    // so the fixed part must be known to be present before dispatch.
    if (length < RemoteMessage::fixedLength(rmid))
    {
        TRACE_STREAM(scope, 2, INCOMPLETE);
        return;
    }
    dispatch(rmid, message.get(), length, node);
}

void RemoteHandler::dispatch(uint16_t rmid, const uint8_t* message, size_t length, uint16_t node)
{
    switch (rmid)
    {
    case WRAPPER_COMMAND:
    case WRAPPER_EVENT:
    case WRAPPER_PARTNER:
        onWrapper(rmid, message, length, node);
        break;
    case REMOTE_SIGNAL:
        onRemoteSignal(message, length, node);
        break;
    case RemoteMessage::CONNECT_REQUEST:
        onConnectRequest(message, node);
        break;
    case RemoteMessage::CONNECT_RESPONSE:
        onConnectResponse(message, node);
        break;
    case RemoteMessage::DISCONNECT:
        onDisconnectMessage(message, node);
        break;
    case RemoteMessage::SERVICE_REQUEST:
        onServiceRequest(message, length, node);
        break;
    case RemoteMessage::SERVICE_RESPONSE:
    case RemoteMessage::SERVICE_PUSH:
        onServiceAnswer(rmid, message, node);
        break;
    case RemoteMessage::SERVICE_AVAILABLE:
        onServiceAvailableMessage(node);
        break;
    case BROADCAST:
        onBroadcast(message, length);
        break;
    case RemoteMessage::IDN:
        TRACE_STREAM(scope, 2, "RemoteHandler, IDN (not implemented)");
        break;
    // Only traced, never answered. If it fell to the default case, two modules could keep sending
    // each other replies about unknown kinds. The word at offset 2 is the kind that the other
    // module did not handle.
    case RemoteMessage::UNKNOWN_RMID:
    {
        const RemoteModuleEntry* module = directory.moduleByNode(node);
        if (module == nullptr)
            TRACE_STREAM(scope, 2, "RemoteHandler, UNKNOWN_RMID, no module info");
        else
            TRACE_STREAM(scope, 2, "RemoteHandler, UNKNOWN_RMID, rmid 0x" << hex(RemoteMessage::word(message, 2))
                                       << " not handled by module " << module->moduleId);
        break;
    }
    default:
        onUnknownKind(rmid, message, length, node);
        break;
    }
}

RemoteSocketEntry* RemoteHandler::socketFrom(uint16_t rsid, uint16_t node, const char* kind)
{
    RemoteSocketEntry* entry = directory.socket(rsid);
    if (entry == nullptr)
    {
        TRACE_STREAM(scope, 2, "RemoteHandler, " << kind << "no connection info, rsid = 0x" << hex(rsid)
                                                  << ", node = " << node);
        return nullptr;
    }
    // The number comes from the message, so the node must match as well; a number that belongs to
    // another node's connection is dropped.
    if (entry->node != node)
    {
        TRACE_STREAM(scope, 2, "RemoteHandler, " << kind << "socket of another node, rsid = 0x" << hex(rsid)
                                                  << ", node = " << node);
        return nullptr;
    }
    return entry;
}

void RemoteHandler::onWrapper(uint16_t rmid, const uint8_t* message, size_t length, uint16_t node)
{
    const uint16_t rsid = RemoteMessage::word(message, 2);
    const size_t payload = RemoteMessage::word(message, 4);
    // The stated payload must fill the message exactly, so neither missing nor extra bytes pass:
    // with 10 stated, the length has to be SOCKET_HEADER + 10.
    if (length != payload + RemoteMessage::SOCKET_HEADER)
    {
        TRACE_STREAM(scope, 2, INCOMPLETE);
        return;
    }
    RemoteSocketEntry* entry = socketFrom(rsid, node, "");
    if (entry == nullptr)
        return;
    // The class is not in the message; it follows from the socket's service and the kind.
    // addSocket stored the three factories, and one is null where the service has no class for
    // that kind.
    const WrapperSigFactory factory = rmid == WRAPPER_COMMAND ? entry->commandFactory
                                      : rmid == WRAPPER_EVENT ? entry->eventFactory
                                                              : entry->partnerFactory;
    if (factory == nullptr)
    {
        TRACE_STREAM(scope, 2, "RemoteHandler, no signal class, rmid = " << rmid << ", service = " << entry->serviceName);
        return;
    }
    SignalHandle<RemoteWrapperSig> signal(factory());
    if (!signal || !SignalCodec::readInto(*signal, message + RemoteMessage::SOCKET_HEADER,
                                          static_cast<uint32_t>(payload), SignalCodec::Origin::Outside))
    {
        TRACE_STREAM(scope, 2, INCOMPLETE);
        return;
    }
    // Set after reading, so the signal carries the number that was checked, whatever its data
    // held.
    signal->rsid = rsid;
    TRACE_STREAM(scope, 2, "RemoteHandler, received remote signal, rsid = 0x" << hex(rsid) << ", source = "
                                                                          << entry->moduleId << ", service = "
                                                                          << entry->serviceName);
    // For a connection to another module, entry->process is the local process at this end, be it
    // client or provider.
    OSUtil::Send(signal.release(), static_cast<int32_t>(entry->process));
}

void RemoteHandler::onRemoteSignal(const uint8_t* message, size_t length, uint16_t node)
{
    const uint16_t rsid = RemoteMessage::word(message, 2);
    const size_t payload = RemoteMessage::word(message, 4);
    // The payload begins with a four-byte class id, so a shorter one cannot be valid.
    if (length != payload + RemoteMessage::SOCKET_HEADER || payload < 4)
    {
        TRACE_STREAM(scope, 2, INCOMPLETE);
        return;
    }
    RemoteSocketEntry* entry = socketFrom(rsid, node, "");
    if (entry == nullptr)
        return;
    const uint8_t* body = message + RemoteMessage::SOCKET_HEADER;
    // The first byte is the highest: 00 01 02 03 gives 0x00010203, or 66051. Each byte is widened
    // to 32 bits by its shift or before it.
    const uint32_t classId = (uint32_t{body[0]} << 24) | (uint32_t{body[1]} << 16) | (uint32_t{body[2]} << 8) | body[3];
    // The class is tested before anything is read into a new object of it.
    SignalHandle<> made(signalCast<SigBase>(SignalRegistry::instance().create(classId)));
    // signal points to the object that made owns, so the early returns below free it, and only the
    // release at the end gives it away.
    auto* signal = signalCast<RemoteSig>(made.get());
    if (signal == nullptr)
    {
        TRACE_STREAM(scope, 2, "RemoteHandler, no remote signal class, class = " << classId << ", service = "
                                                                                  << entry->serviceName);
        return;
    }
    if (!SignalCodec::readInto(*signal, body + 4, static_cast<uint32_t>(payload - 4), SignalCodec::Origin::Outside))
    {
        TRACE_STREAM(scope, 2, INCOMPLETE);
        return;
    }
    signal->rsid = rsid;
    TRACE_STREAM(scope, 2, "RemoteHandler, received remote signal, rsid = 0x" << hex(signal->rsid) << ", source = "
                                                                          << entry->moduleId << ", service = "
                                                                          << entry->serviceName);
    OSUtil::Send(made.release(), static_cast<int32_t>(entry->process));
}

void RemoteHandler::onConnectRequest(const uint8_t* message, uint16_t node)
{
    // The client's broker sends the number of the provider's end, so it is used here as it is.
    const uint16_t rsid = RemoteMessage::word(message, 2);
    const std::string serviceName = RemoteMessage::name(message);
    // The provider's end carries the side bit and the client's node, and is not in use here.
    if (isClientSide(rsid) || (rsid & LOCAL_NODE_BITS) != node || directory.socket(rsid) != nullptr)
    {
        TRACE_STREAM(scope, 2, "RemoteHandler, CONNECT_REQUEST with invalid rsid, rsid = 0x" << hex(rsid)
                                                                                              << ", node = " << node);
        return;
    }
    const RemoteServiceEntry* service = directory.service(serviceName);
    if (service == nullptr || service->provider == -1)
    {
        TRACE_STREAM(scope, 2, "RemoteHandler, CONNECT_REQUEST for unknown service, service = "
                                   << serviceName << ", node = " << node << ", rsid = 0x" << hex(rsid));
        // Answers name the socket as the receiver knows it, hence partnerOf. No entry has been
        // stored yet, so a refusal here needs no cleanup.
        send(node, RemoteMessage::socketControl(RemoteMessage::CONNECT_RESPONSE, RemoteSig::partnerOf(rsid),
                                                RESULT_UNKNOWN_SERVICE));
        return;
    }
    const RemoteModuleEntry* module = directory.moduleByNode(node);
    if (module == nullptr)
    {
        TRACE_STREAM(scope, 2, "RemoteHandler, CONNECT_REQUEST from unknown module, node = " << node);
        send(node, RemoteMessage::socketControl(RemoteMessage::CONNECT_RESPONSE, RemoteSig::partnerOf(rsid),
                                                RESULT_MODULE_UNAVAILABLE));
        return;
    }
    TRACE_STREAM(scope, 2, "RemoteHandler, CONNECT_REQUEST, service = " << serviceName << ", module = "
                                                                        << module->moduleId << ", rsid = 0x" << hex(rsid));
    const int32_t provider = service->provider;
    const std::string moduleId = module->moduleId;
    // Stored before the provider is asked, because connectReply looks the socket up by this
    // number. No number is allocated, as it belongs to the pool of the client's module.
    directory.addSocket(rsid, static_cast<uint32_t>(provider), node, serviceName, moduleId);
    OSUtil::Send(new RequestConnectSig(rsid, moduleId, serviceName), provider);
}

void RemoteHandler::onConnectResponse(const uint8_t* message, uint16_t node)
{
    const uint16_t rsid = RemoteMessage::word(message, 2);
    const uint16_t result = RemoteMessage::word(message, 4);
    RemoteSocketEntry* entry = socketFrom(rsid, node, "CONNECT_RESPONSE, ");
    if (entry == nullptr)
        return;
    // A response counts once: after acceptance the flag is clear, so a repeated one changes
    // nothing. At a provider's end it was never set.
    if (!entry->waiting)
    {
        TRACE_STREAM(scope, 2, "RemoteHandler, CONNECT_RESPONSE, socket not waiting, rsid = 0x" << hex(rsid)
                                                                                                << ", node = " << node);
        return;
    }
    TRACE_STREAM(scope, 2, "RemoteHandler, CONNECT_RESPONSE, service = " << entry->serviceName << ", module = "
                                                                         << entry->moduleId << ", rsid = 0x"
                                                                         << hex(rsid) << ", error = " << result);
    // The names and the pid are copied out before removeSocket, which destroys the entry.
    auto* answer = new ConnectSig(entry->serviceName, entry->moduleId);
    answer->result = result;
    answer->rsid = result == 0 ? rsid : 0;
    const int32_t client = static_cast<int32_t>(entry->process);
    if (result == 0)
        entry->waiting = false;
    else
        removeSocket(rsid, true);
    OSUtil::Send(answer, client);
}

void RemoteHandler::onDisconnectMessage(const uint8_t* message, uint16_t node)
{
    const uint16_t rsid = RemoteMessage::word(message, 2);
    const uint16_t reason = RemoteMessage::word(message, 4);
    RemoteSocketEntry* entry = socketFrom(rsid, node, "DISCONNECT, ");
    if (entry == nullptr)
        return;
    TRACE_STREAM(scope, 2, "RemoteHandler, DISCONNECT, service = " << entry->serviceName << ", module = "
                                                                   << entry->moduleId << ", rsid = 0x" << hex(rsid)
                                                                   << ", error = " << reason);
    auto* notice = new DisconnectSig(rsid);
    notice->reason = reason;
    const int32_t process = static_cast<int32_t>(entry->process);
    // The number goes back to the pool only at the client's end. At the provider's end it was
    // allocated by the other module, and releasing it could free one in use by another connection
    // here.
    removeSocket(rsid, isClientSide(rsid));
    OSUtil::Send(notice, process);
}

void RemoteHandler::onServiceRequest(const uint8_t* message, size_t length, uint16_t node)
{
    // From now on another module has asked, and registerService pushes each newly registered
    // service to the others.
    queried = true;
    const std::string serviceName = RemoteMessage::name(message);
    const RemoteServiceEntry* service = directory.service(serviceName);
    const uint16_t existing = service != nullptr && service->modules.find(ownModuleId) != std::string::npos ? 1 : 0;
    TRACE_STREAM(scope, 2, "RemoteHandler, returned SERVICE_REQUEST, service = " << serviceName << ", node = " << node
                                                                                 << ", existing = " << existing);
    // The request is sent back with its first four bytes replaced by the answer's kind and the
    // existing flag, so the service name stays as it came.
    RemoteMessage::Bytes answer(message, message + length);
    const RemoteMessage::Bytes head = RemoteMessage::socketControl(RemoteMessage::SERVICE_RESPONSE, existing, 0);
    std::copy(head.begin(), head.begin() + 4, answer.begin());
    send(node, answer);
}

void RemoteHandler::onServiceAnswer(uint16_t rmid, const uint8_t* message, uint16_t node)
{
    const bool response = rmid == RemoteMessage::SERVICE_RESPONSE;
    const uint16_t existing = RemoteMessage::word(message, 2);
    const std::string serviceName = RemoteMessage::name(message);
    TRACE_STREAM(scope, 2, "RemoteHandler, " << (response ? "received SERVICE_RESPONSE" : "SERVICE_PUSH")
                                             << ", service = " << serviceName << ", node = " << node
                                             << ", existing = " << existing);
    if (existing == 0)
        return;
    const RemoteModuleEntry* module = directory.moduleByNode(node);
    if (module == nullptr)
    {
        TRACE_STREAM(scope, 2, "RemoteHandler, SERVICE_RESPONSE / SERVICE_PUSH, no module info");
        return;
    }
    if (directory.usersOf(serviceName).empty())
    {
        TRACE_STREAM(scope, 2, "RemoteHandler, SERVICE_PUSH, service not used");
        return;
    }
    const std::string moduleId = module->moduleId;
    // Runs before the table changes, and again for a module that is already listed, so the
    // callback must cope with repeats.
    serviceListChanged(moduleId, serviceName, true);
    // A service not yet in the table gets provider -1, meaning that no local process offers it;
    // registerService fills it in later if one does. It counts as queried only after a response,
    // since a push says nothing about the other modules.
    if (RemoteServiceEntry* service = directory.service(serviceName))
    {
        // Ids are joined by semicolons without a leading one: "A" and then "B" give "A;B".
        if (service->modules.find(moduleId) == std::string::npos)
            service->modules += (service->modules.empty() ? "" : ";") + moduleId;
    }
    else
        directory.services.push_back({serviceName, moduleId, -1, response ? 1u : 0u});
    updateUsersOf(serviceName);
    if (directory.isWatched(serviceName))
        restartWatch();
}

void RemoteHandler::onServiceAvailableMessage(uint16_t node)
{
    TRACE_STREAM(scope, 2, "RemoteHandler, SERVICE_AVAILABLE, node " << node);
    const RemoteModuleEntry* module = directory.moduleByNode(node);
    if (module == nullptr)
    {
        TRACE_STREAM(scope, 2, "RemoteHandler, SERVICE_AVAILABLE, no module info");
        return;
    }
    for (const RemoteUserEntry& user : directory.users)
    {
        // Each user gets its own object, since sending gives it away.
        auto* notice = new ServiceAvailableSig();
        notice->moduleId = module->moduleId;
        OSUtil::Send(notice, static_cast<int32_t>(user.pid));
    }
}

void RemoteHandler::onBroadcast(const uint8_t* message, size_t length)
{
    const uint8_t id = message[2];
    RemoteBroadcastServiceEntry* service = directory.broadcastById(id);
    if (service == nullptr)
    {
        TRACE_STREAM(scope, 2, "RemoteHandler: broadcast service not registered 0x" << hex(id));
        return;
    }
    const uint8_t* payload = message + RemoteMessage::BROADCAST_HEADER;
    // Needs a length of at least BROADCAST_HEADER, as the subtraction is unsigned.
    const auto size = static_cast<uint32_t>(length - RemoteMessage::BROADCAST_HEADER);
    bool first = true;
    for (uint32_t listener : service->listeners)
    {
        // The message is decoded anew for each listener, as each Send gives an object away.
        SignalHandle<RemoteWrapperSig> made(service->factory());
        auto* signal = signalCast<RemoteBroadcastMessageSig>(made.get());
        if (signal == nullptr)
        {
            PANIC("RemoteHandler: invalid RemoteBroadcastMessageSig!");
            return;
        }
        uint32_t used = 0;
        // The front is read first to learn how many bytes the fields use; what remains must then
        // be frame padding.
        if (!SignalCodec::readFront(*signal, payload, size, SignalCodec::Origin::Outside, used) ||
            !isFramePadding(length, payload + used, size - used))
        {
            TRACE_STREAM(scope, 2, INCOMPLETE);
            return;
        }
        if (first)
            TRACE_STREAM(scope, 2, "RemoteHandler: broadcast message received, service " << service->name
                                                                                        << ", BMId 0x" << hex(id));
        first = false;
        OSUtil::Send(made.release(), static_cast<int32_t>(listener));
    }
}

void RemoteHandler::onUnknownKind(uint16_t rmid, const uint8_t* message, size_t length, uint16_t node)
{
    const RemoteModuleEntry* module = directory.moduleByNode(node);
    // Nothing is sent back when the sender has no entry or is listed as the own node.
    if (module == nullptr || module->node == RemoteDirectory::OWN_NODE)
    {
        TRACE_STREAM(scope, 2, "RemoteHandler, default rmid, no module info");
        return;
    }
    TRACE_STREAM(scope, 2, "RemoteHandler, cannot handle rmid 0x" << hex(rmid) << " from module " << module->moduleId);
    send(node, RemoteMessage::unknownKind(message, length));
}

// ---- signals of local processes ----

void RemoteHandler::sendBroadcast(RemoteBroadcastMessageSig* received)
{
    // Takes over the signal that sigHandler released, so each return frees it.
    SignalHandle<RemoteBroadcastMessageSig> signal(received);
    const RemoteMessage::Bytes payload = payloadOf(*signal, false);
    // A signal without any field bytes counts as an error too, not only one that is too long.
    if (payload.empty() || payload.size() > RemoteWrapperSig::MAX_PAYLOAD)
    {
        PANIC(SIZE_OUT_OF_LIMIT);
        return;
    }
    TRACE_STREAM(scope, 2, "RemoteHandler( RemoteBroadcastMessageSig * ): RMId 0x" << hex(signal->rmid & 0xFFFF)
                                                                                  << " BMId 0x" << hex(signal->BMId));
    send(RemoteMessage::EVERY_NODE,
         RemoteMessage::broadcast(static_cast<uint16_t>(signal->rmid), signal->BMId, payload));
}

void RemoteHandler::sendOnSocket(RemoteSig* received)
{
    SignalHandle<RemoteSig> signal(received);
    const uint16_t rsid = signal->rsid;
    const RemoteSocketEntry* entry = localSocket(rsid);
    if (entry == nullptr)
        return;
    TRACE_STREAM(scope, 2, "RemoteHandler, sending remote signal, rsid = 0x" << hex(rsid) << ", dest = "
                                                                            << entry->moduleId << ", service = "
                                                                            << entry->serviceName);
    // The receiver knows the connection by its own number, so the sender's is turned into the
    // partner's before either path.
    signal->rsid = RemoteSig::partnerOf(rsid);
    if (entry->node == RemoteDirectory::OWN_NODE)
    {
        // Inside one module the entry holds the other end's process, so the object itself is
        // passed on without being serialised.
        OSUtil::Send(signal.release(), static_cast<int32_t>(entry->process));
        return;
    }
    // Wrappers are tested first because they are RemoteSig objects too. Their kind goes into the
    // header and only their own fields into the payload, while plain signals go as REMOTE_SIGNAL
    // and are written whole.
    if (auto* wrapper = signalCast<RemoteWrapperSig>(signal.get()))
    {
        const RemoteMessage::Bytes payload = payloadOf(*wrapper, false);
        if (payload.empty() || payload.size() > RemoteWrapperSig::MAX_PAYLOAD)
        {
            PANIC(SIZE_OUT_OF_LIMIT);
            return;
        }
        send(entry->node, RemoteMessage::socketPayload(static_cast<uint16_t>(wrapper->rmid), signal->rsid, payload));
        return;
    }
    const RemoteMessage::Bytes payload = payloadOf(*signal, true);
    if (payload.size() > RemoteMessage::MAX_SIGNAL_PAYLOAD)
    {
        PANIC(SIZE_OUT_OF_LIMIT);
        return;
    }
    send(entry->node, RemoteMessage::socketPayload(REMOTE_SIGNAL, signal->rsid, payload));
}

void RemoteHandler::connect(ConnectSig* received)
{
    SignalHandle<ConnectSig> signal(received);
    const int32_t client = signal->getSender();
    // Sends the client's own signal back as the answer. The handle is empty afterwards, so the
    // method must return at once.
    auto fail = [&](uint32_t result) {
        signal->rsid = 0;
        signal->result = result;
        OSUtil::Reply(signal.release());
    };
    const RemoteModuleEntry* module = directory.moduleById(signal->moduleId);
    if (module == nullptr)
    {
        TRACE_STREAM(scope, 2, "RemoteHandler, connect, module unavailable, id = " << signal->moduleId);
        fail(RESULT_MODULE_UNAVAILABLE);
        return;
    }
    const bool inside = module->node == RemoteDirectory::OWN_NODE;
    uint16_t base = localNode;
    int32_t provider = -1;
    if (inside)
    {
        const RemoteServiceEntry* service = directory.service(signal->serviceName);
        if (service == nullptr || service->provider == -1)
        {
            TRACE_STREAM(scope, 2, "RemoteHandler, connect, unknown service, service = " << signal->serviceName);
            fail(RESULT_UNKNOWN_SERVICE);
            return;
        }
        provider = service->provider;
        // Only the low six bits of this survive the mask below, so connections inside the module
        // carry 0x3F instead of a node: number 5 gives 0x140 | 0x3F = 0x17F.
        base |= 0xFF;
    }
    // Allocated after the tests above, so those failures leave no number taken.
    const uint16_t number = directory.allocateNumber();
    if (number == 0)
    {
        TRACE_STREAM(scope, 2, "RemoteHandler, connect, no free socket");
        fail(RESULT_NO_FREE_SOCKET);
        return;
    }
    // A number above 511 would spill into bit 15, which tells the ends apart.
    const auto rsid = static_cast<uint16_t>((base & 0x803F) | (number << 6));
    TRACE_STREAM(scope, 2, "RemoteHandler, connect, service = " << signal->serviceName << ", dest = "
                                                                << signal->moduleId << ", rsid = 0x" << hex(rsid));
    const uint16_t node = module->node;
    const uint16_t providerRsid = RemoteSig::partnerOf(rsid);
    RemoteSocketEntry& entry =
        directory.addSocket(rsid, static_cast<uint32_t>(client), node, signal->serviceName, signal->moduleId);
    if (inside)
    {
        // Inside the module both ends are entered, each with the process at the opposite end,
        // because sendOnSocket and disconnect deliver to entry->process. The client's entry holds
        // the provider and the provider's entry the client.
        entry.process = static_cast<uint32_t>(provider);
        directory.addSocket(providerRsid, static_cast<uint32_t>(client), node, signal->serviceName, signal->moduleId);
        OSUtil::Send(new RequestConnectSig(providerRsid, signal->moduleId, signal->serviceName), provider);
        return;
    }
    // onConnectResponse accepts an answer only while this is set, and removeNode uses it to send a
    // failed ConnectSig in place of a DisconnectSig.
    entry.waiting = true;
    send(node, RemoteMessage::named(RemoteMessage::CONNECT_REQUEST, providerRsid, signal->serviceName));
}

void RemoteHandler::connectReply(RequestConnectSig& signal)
{
    // The provider replies with its own end's number, so partnerOf below gives the client's.
    const uint16_t rsid = signal.rsid;
    const RemoteSocketEntry* entry = localSocket(rsid);
    if (entry == nullptr)
        return;
    TRACE_STREAM(scope, 2, "RemoteHandler, connect reply, service = " << entry->serviceName << ", rsid = 0x"
                                                                      << hex(rsid) << ", refused = "
                                                                      << static_cast<int>(signal.refused));
    const bool refused = signal.refused != 0;
    if (entry->node == RemoteDirectory::OWN_NODE)
    {
        // Built while the entry still exists; removeConnectionInside destroys it.
        auto* answer = new ConnectSig(entry->serviceName, entry->moduleId);
        answer->rsid = refused ? 0 : RemoteSig::partnerOf(rsid);
        answer->result = refused ? RESULT_REFUSED : 0;
        const auto client = static_cast<int32_t>(entry->process);
        if (refused)
        {
            removeConnectionInside(rsid);
        }
        OSUtil::Send(answer, client);
        return;
    }
    send(entry->node, RemoteMessage::socketControl(RemoteMessage::CONNECT_RESPONSE, RemoteSig::partnerOf(rsid),
                                                   refused ? RESULT_REFUSED : 0));
    // Erased without releasing the number, which the client's module allocated.
    if (refused)
        directory.sockets.erase(rsid);
}

void RemoteHandler::disconnect(DisconnectSig* received)
{
    SignalHandle<DisconnectSig> signal(received);
    const uint16_t rsid = signal->rsid;
    const RemoteSocketEntry* entry = localSocket(rsid);
    if (entry == nullptr)
        return;
    TRACE_STREAM(scope, 2, "RemoteHandler, disconnect, service = " << entry->serviceName << ", module = "
                                                                   << entry->moduleId << ", rsid = 0x" << hex(rsid));
    if (entry->node == RemoteDirectory::OWN_NODE)
    {
        // The same signal is forwarded to the other end under that end's number; the side that
        // asked gets no confirmation.
        signal->rsid = RemoteSig::partnerOf(rsid);
        const auto other = static_cast<int32_t>(entry->process);
        removeConnectionInside(rsid);
        OSUtil::Send(signal.release(), other);
        return;
    }
    // Sent before the removal, as it needs the node from the entry.
    send(entry->node, RemoteMessage::socketControl(RemoteMessage::DISCONNECT, RemoteSig::partnerOf(rsid), 0));
    removeSocket(rsid, isClientSide(rsid));
}

void RemoteHandler::onNodeEvent(const VeltoGenericNetSig& event)
{
    // Events without this attribute bit are ignored for all kinds, removals included.
    if ((event.GetAttributes() & BROKER_ATTRIBUTE) == 0)
        return;
    const uint16_t node = event.GetNodeNumber();
    const std::string moduleId = event.GetTypeText() + ":" + event.GetSerialText();
    switch (event.GetKind())
    {
    case VeltoGenericNetSig::KIND_CONNECTED:
        TRACE_STREAM(scope, 2, "RemoteHandler, new local node, node = " << node << ", id = " << moduleId);
        // Goes into the low bits of the numbers that connect builds from now on.
        localNode = node;
        break;
    case VeltoGenericNetSig::KIND_DISCONNECTED:
        TRACE_STREAM(scope, 2, "RemoteHandler, removed local node, node = " << node << ", id = " << moduleId);
        break;
    case VeltoGenericNetSig::KIND_NEW_NODE:
        TRACE_STREAM(scope, 2, "RemoteHandler, new node, node = " << node << ", id = " << moduleId);
        // A node learned again (its removal went unseen) is first forgotten as a removal would.
        if (directory.moduleByNode(node) != nullptr && node != RemoteDirectory::OWN_NODE)
            removeNode(node);
        // Entered before the queries go out, because onServiceAnswer drops answers from an unknown
        // module.
        directory.modules.push_back({node, moduleId});
        // Users may have registered before this node appeared, so it is asked for everything they
        // want.
        for (const std::string& serviceName : directory.wantedServices())
        {
            TRACE_STREAM(scope, 2, "RemoteHandler, querying service, service = " << serviceName << ", node = " << node);
            send(node, RemoteMessage::named(RemoteMessage::SERVICE_REQUEST, 0, serviceName));
        }
        break;
    case VeltoGenericNetSig::KIND_NODE_GONE:
        TRACE_STREAM(scope, 2, "RemoteHandler, removed node, node = " << node << ", id = " << moduleId);
        removeNode(node);
        break;
    default:
        break;
    }
}

void RemoteHandler::removeNode(uint16_t node)
{
    const RemoteModuleEntry* module = directory.moduleByNode(node);
    if (module == nullptr || module->node == RemoteDirectory::OWN_NODE)
    {
        TRACE_STREAM(scope, 2, "RemoteHandler, removed node is unknown or local");
        return;
    }
    const std::string moduleId = module->moduleId;
    // The numbers are a copy, so the loop may erase sockets as it goes.
    for (uint16_t rsid : directory.socketsOf(moduleId))
    {
        const RemoteSocketEntry& entry = *directory.socket(rsid);
        const auto process = static_cast<int32_t>(entry.process);
        if (entry.waiting)
        {
            // A client still waiting for its connection learns that it failed.
            auto* answer = new ConnectSig(entry.serviceName, entry.moduleId);
            answer->result = RESULT_MODULE_UNAVAILABLE;
            OSUtil::Send(answer, process);
        }
        else
        {
            auto* notice = new DisconnectSig(rsid);
            notice->reason = RESULT_MODULE_UNAVAILABLE;
            OSUtil::Send(notice, process);
        }
        removeSocket(rsid, isClientSide(rsid));
    }
    // Users are collected first and told once each after all lists are changed, so a user of three
    // affected services gets one ServiceInfoSig with the final state, not three.
    std::vector<uint32_t> users;
    bool watchedTouched = false;
    for (const std::string& serviceName : directory.servicesOf(moduleId))
    {
        serviceListChanged(moduleId, serviceName, false);
        RemoteServiceEntry& service = *directory.service(serviceName);
        service.modules = RemoteNames::removeFirst(service.modules, moduleId);
        for (uint32_t user : directory.usersOf(serviceName))
        {
            if (std::find(users.begin(), users.end(), user) == users.end())
                users.push_back(user);
        }
        watchedTouched = watchedTouched || directory.isWatched(serviceName);
        // A service that no module offers any more is dropped, so no stored list stays empty.
        if (service.modules.empty())
            directory.removeService(serviceName);
    }
    for (uint32_t user : users)
        updateUser(user);
    if (watchedTouched)
        restartWatch();
    directory.removeModule(node);
}

void RemoteHandler::onServiceAvailable()
{
    TRACE_STREAM(scope, 2, "RemoteHandler, service available");
    // The message is a bare header, so the receiver has to take the module from the sending node,
    // as onServiceAvailableMessage does.
    sendToOthers(RemoteMessage::headerOnly(RemoteMessage::SERVICE_AVAILABLE));
    for (const RemoteUserEntry& user : directory.users)
    {
        auto* notice = new ServiceAvailableSig();
        notice->moduleId = ownModuleId;
        OSUtil::Send(notice, static_cast<int32_t>(user.pid));
    }
}

void RemoteHandler::registerUser(const RegUserSig& signal)
{
    const auto pidOfUser = static_cast<uint32_t>(signal.userPid());
    // Adds the user if it is new. The reference stays good through the loop, because watch and
    // addBroadcastListener do not touch the user table.
    RemoteUserEntry& user = directory.user(pidOfUser);
    // Taken before the loop: names the user already had are skipped whole, with their watched and
    // broadcast flags.
    const std::vector<std::string> known = RemoteNames::split(user.services);
    for (const RegUserSig::Entry& entry : signal.services)
    {
        if (std::find(known.begin(), known.end(), entry.serviceName) != known.end())
            continue;
        user.services += (user.services.empty() ? "" : ";") + entry.serviceName;
        if (entry.watched != 0)
            directory.watch(entry.serviceName);
        if (entry.broadcast != 0)
            directory.addBroadcastListener(entry.serviceName, pidOfUser);
    }
    TRACE_STREAM(scope, 2, "RemoteHandler, registered user, pid = 0x" << hex(pidOfUser) << ", services = "
                                                                      << user.services);
    // Tells the user at once what is known now; answers to the queries below follow in later
    // updates.
    updateUser(pidOfUser);
    for (const RegUserSig::Entry& entry : signal.services)
    {
        RemoteServiceEntry* service = directory.service(entry.serviceName);
        // Other modules are asked once per stored service. A name without an entry cannot be
        // marked as queried, so a later registration for it asks again.
        if (service != nullptr && service->queried != 0)
            continue;
        sendToOthers(RemoteMessage::named(RemoteMessage::SERVICE_REQUEST, 0, entry.serviceName));
        if (service != nullptr)
            service->queried = 1;
    }
}

void RemoteHandler::registerService(const RegServiceSig& signal)
{
    const std::string& serviceName = signal.serviceName;
    if (serviceName.size() > RegServiceSig::MAX_NAME)
    {
        TRACE_STREAM(scope, 2, "RemoteHandler, service name too long, service = " << serviceName);
        return;
    }
    const int32_t provider = signal.providerPid();
    if (RemoteServiceEntry* service = directory.service(serviceName))
    {
        if (service->modules.find(ownModuleId) != std::string::npos)
        {
            TRACE_STREAM(scope, 2, "RemoteHandler, service already registered, service = " << serviceName);
            return;
        }
        // Another module offered the service first. Stored lists are not empty, as removeNode
        // drops such entries, so the separator can come first.
        service->modules += ";" + ownModuleId;
        service->provider = provider;
    }
    else
        directory.services.push_back({serviceName, ownModuleId, provider, 0});
    TRACE_STREAM(scope, 2, "RemoteHandler, registered service, service = " << serviceName);
    // Here the callback runs after the table change, unlike in onServiceAnswer and removeNode.
    serviceListChanged(ownModuleId, serviceName, true);
    updateUsersOf(serviceName);
    // Until the first SERVICE_REQUEST arrives no other module has asked, and a later request is
    // answered from the table, so a push would tell nobody anything needed.
    if (queried)
    {
        for (size_t i = 1; i < directory.modules.size(); ++i)
        {
            TRACE_STREAM(scope, 2, "RemoteHandler, pushing service, service = " << serviceName
                                                                                << ", node = " << directory.modules[i].node);
            send(directory.modules[i].node, RemoteMessage::named(RemoteMessage::SERVICE_PUSH, 1, serviceName));
        }
    }
    if (directory.isWatched(serviceName))
        restartWatch();
}

void RemoteHandler::answerInstruction(RemoteInstructionSig* received)
{
    SignalHandle<RemoteInstructionSig> signal(received);
    // Stays 0 if no branch below matches, for example for a service that is not in the table;
    // result is then left as it came.
    signal->resultFlag = 0;
    const RemoteServiceEntry* service = directory.service(signal->serviceName);
    if (signal->kind == 0 && signal->serviceName.empty())
    {
        // Kind 0 with an empty name asks for all service names, joined as "A;B".
        signal->result.clear();
        for (const RemoteServiceEntry& entry : directory.services)
            signal->result += (signal->result.empty() ? "" : ";") + entry.name;
        signal->resultFlag = 1;
    }
    else if (signal->kind == 0 && service != nullptr)
    {
        signal->result = service->name;
        signal->resultFlag = 1;
    }
    else if (signal->kind == 1 && service != nullptr)
    {
        signal->result = service->modules;
        signal->resultFlag = 1;
    }
    OSUtil::Reply(signal.release());
}

void RemoteHandler::dump(const RemoteShellSig& signal)
{
    std::string text;
    switch (signal.getListKind())
    {
    case 0:
        text = "\n\n----- LIST OF SOCKETS -----\n";
        for (const auto& [rsid, entry] : directory.sockets)
        {
            // snprintf cuts a longer line at 159 characters.
            char line[160];
            std::snprintf(line, sizeof line, "rsid = 0x%04X, pid = 0x%X, srv = %s, mod = %s", rsid, entry.process,
                          entry.serviceName.c_str(), entry.moduleId.c_str());
            text += std::string("\n") + line;
        }
        // 511 is the count of non-zero nine-bit numbers. A connection inside the module shows two
        // rows for one number, and a socket opened by another module takes none, so the rows and
        // this count can differ.
        text += "\n" + std::to_string(directory.numbersInUse()) + " ids used of " + "511";
        break;
    case 1:
        text = "\n\n----- LIST OF SERVICES -----\n";
        for (const RemoteServiceEntry& entry : directory.services)
            text += "\npid = 0x" + hex(static_cast<uint32_t>(entry.provider)) + ", srv = " + entry.name +
                    ", mod = " + entry.modules;
        text += "\n\n----- LIST OF BROADCAST SERVICES -----\n";
        for (const RemoteBroadcastServiceEntry& entry : directory.broadcasts)
            text += "\nBMId = 0x" + hex(entry.BMId) + ", srv = " + entry.name;
        break;
    case 2:
        text = "\n\n----- LIST OF USERS -----\n";
        for (const RemoteUserEntry& entry : directory.users)
            text += "\npid = 0x" + hex(entry.pid) + ", srv = " + entry.services;
        break;
    case 3:
        text = "\n\n----- LIST OF MODULES -----\n";
        for (const RemoteModuleEntry& entry : directory.modules)
            text += "\nnode = " + std::to_string(entry.node) + ", id = " + entry.moduleId;
        break;
    default:
        break;
    }
    // An unknown list kind still prints this line end.
    text += "\n";
    TRACE_FORCE_STREAM(text);
}

// ---- helpers ----

void RemoteHandler::updateUser(uint32_t user)
{
    auto* info = new ServiceInfoSig();
    TRACE_STREAM(scope, 2, "RemoteHandler, updating user, pid = 0x" << hex(user));
    // user() would add an unknown pid; the callers pass pids that are already in the table.
    const RemoteUserEntry& entry = directory.user(user);
    // Only services in the table are reported, so a user whose services are all unknown gets an
    // empty list.
    for (const std::string& serviceName : RemoteNames::split(entry.services))
    {
        if (const RemoteServiceEntry* service = directory.service(serviceName))
        {
            TRACE_STREAM(scope, 2, "\t" << serviceName << ": " << service->modules);
            info->services.push_back({service->name, service->modules, service->provider,
                                      static_cast<uint8_t>(service->queried)});
        }
    }
    OSUtil::Send(info, static_cast<int32_t>(user));
}

void RemoteHandler::updateUsersOf(const std::string& serviceName)
{
    for (uint32_t user : directory.usersOf(serviceName))
        updateUser(user);
}

void RemoteHandler::restartWatch()
{
    // Each change to a watched service starts the wait afresh, so servicesChanged runs once,
    // WATCH_MS after the last change of a burst.
    if (watchTimer != nullptr)
        OSUtil::KillTimer(watchTimer);
    watchTimer = OSUtil::SetTimer(WATCH_MS, 0, 1, nullptr);
}

void RemoteHandler::send(uint32_t node, const RemoteMessage::Bytes& message)
{
    auto* data = new VeltoGenericDataSig();
    data->channel = RemoteMessage::CHANNEL;
    data->destination = node;
    // The array passes to the signal with SetData and is not freed here. Its length goes out as 16
    // bits, so a message must stay below 65536 bytes.
    auto* bytes = new uint8_t[message.size()];
    std::copy(message.begin(), message.end(), bytes);
    data->SetData(bytes, static_cast<uint16_t>(message.size()));
    OSUtil::Send(data, busPid);
}

void RemoteHandler::sendToOthers(const RemoteMessage::Bytes& message)
{
    for (size_t i = 1; i < directory.modules.size(); ++i)
        send(directory.modules[i].node, message);
}

const RemoteSocketEntry* RemoteHandler::localSocket(uint16_t rsid)
{
    const RemoteSocketEntry* entry = directory.socket(rsid);
    if (entry == nullptr)
        TRACE_STREAM(scope, 2, "RemoteHandler, no connection info, rsid = 0x" << hex(rsid));
    return entry;
}

void RemoteHandler::removeConnectionInside(uint16_t rsid)
{
    // Both ends share one number, so it is released once, and both entries are erased whichever
    // end rsid names. A pointer to either entry is invalid afterwards.
    directory.releaseNumber(numberOf(rsid));
    directory.sockets.erase(rsid | RemoteSig::SIDE_BIT);
    directory.sockets.erase(rsid & 0x7FFF);
}

void RemoteHandler::removeSocket(uint16_t rsid, bool releaseNumber)
{
    // The flag is to be true only at the client's end. Erasing destroys the entry, so callers must
    // first copy out what they still need.
    if (releaseNumber)
        directory.releaseNumber(numberOf(rsid));
    directory.sockets.erase(rsid);
}

void RemoteHandler::serviceListChanged(const std::string& moduleId, const std::string& serviceName, bool added)
{
    // A null callback is allowed; one that is set runs inside the broker's own process and holds
    // it up until it returns.
    if (serviceListCallback != nullptr)
        serviceListCallback(moduleId, serviceName, added);
}
