/*
 * Mirrors control messages between the local processes and the other modules on a network channel.
 * What arrives from network management is decoded and handed on by type: a remote start to the run
 * timer and the remote-line process, the other remote-line types to the latter alone, the rest to
 * the message handler. In the other direction, line changes and local AnaChannelSignals meet in
 * send, which transmits only while the partner count kept by handleNetwork is above zero. Process
 * ids are looked up in init phase 1, before phase 2 registers for the channel whose messages need
 * them.
 */
#include "AnaChannelRouter.h"

#include "AnaChannelSignal.h"
#include "DiagBuffer.h"
#include "FindNmtProcess.h"
#include "InitSignal.h"
#include "MoccaSignals.h"
#include "OSUtil.h"
#include "OSUtilHunt.h"
#include "OSUtilSignal.h"
#include "VeltoGenericDataSig.h"
#include "VeltoGenericNetSig.h"
#include "VeltoGenericRegSig.h"

#include <array>

namespace
{
// Types 10 to 17 belong to the remote line. 10 stands apart because it must also reach the run
// timer; 11 to 17 are only translated back to a line kind.
constexpr uint16_t TYPE_REM_START = 10;
constexpr uint16_t TYPE_REM_FIRST = 11;
constexpr uint16_t TYPE_REM_LAST = 17;
constexpr uint16_t TYPE_REM_NOT_READY = 17;
constexpr uint16_t TYPE_NONE = 65535;
constexpr int32_t KIND_REM_START = 2;

// Remote-line kind 1 to 8 -> message type.
constexpr std::array<uint16_t, 9> TYPE_OF_KIND = {TYPE_NONE, 13, 10, 14, 15, 16, 17, 11, 12};

// Indexed by message type, so an entry put in or taken out shifts the names of all later types.
constexpr const char* TYPE_NAMES[] = {
    "C_UNKNOWN",           "C_START_REQUEST",      "C_MODULE_DONE",     "C_ANA_ABORT",       "C_ANA_REM_START",
    "C_REQUEST_SINGLE",    "C_CONTR_DONE",         "C_DEVICE_REQUEST",  "C_DEVICE_REPLY",    "C_FUNCTION_REQUEST",
    "C_REM_START",         "C_REM_STOP",           "C_REM_STARTREQUEST", "C_REM_PREPARE",    "C_REM_SHUTDOWN",
    "C_REM_NO_SHUTDOWN",   "C_REM_READY",          "C_REM_NOT_READY",   "C_NEW_TIME",        "C_DEVICE_GONE_ABORT",
    "C_JOIN_PARAM_DISTRI", "C_MAIN_COSY_COMPLETED", "C_UNKNOWN",        "C_ABORT_DEC",
};

// A received type 17 with value 0 and extra 0 from node 5 reads "I-C_REM_NOT_READY (17,0,0),5".
const char* const LINE_FORMAT = "%c-%s (%i,%i,%i),%d";
const char* const LINE_HEADER = "direction-function (data), node";
}  // namespace

AnaChannelRouter::AnaChannelRouter() : AppProcess("AnaChannelRouter", 0, 8000, 1) {}

AnaChannelRouter::~AnaChannelRouter()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
}

const char* AnaChannelRouter::typeName(uint16_t type)
{
    return type < std::size(TYPE_NAMES) ? TYPE_NAMES[type] : "C_UNKNOWN";
}

// Index 0 holds TYPE_NONE, so kind 0 answers the same as a kind outside the table.
uint16_t AnaChannelRouter::typeOfKind(int32_t kind)
{
    return kind >= 0 && static_cast<size_t>(kind) < TYPE_OF_KIND.size() ? TYPE_OF_KIND[static_cast<size_t>(kind)]
                                                                        : TYPE_NONE;
}

void AnaChannelRouter::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
    {
        handlerPid = signal->getPid("MoccaMessageHandler");
        // A core without the remote start/stop line has no one to mirror it to.
        qtnPid = signal->getPid("QTNProcess", true);
        runTimerPid = signal->getPid("RunTimer");
    }
    else if (signal->getPhase() == 2)
    {
        nmtPid = FindNmtProcess();
        if (nmtPid != -1)
            OSUtil::Send(new VeltoGenericRegSig(GetPid(), CHANNEL), nmtPid);
        logAna = std::make_unique<DiagBuffer>("CANA", LINE_FORMAT);
        logAna->enter("%s", LINE_HEADER);
        logRem = std::make_unique<DiagBuffer>("CANR", LINE_FORMAT);
        logRem->enter("%s", LINE_HEADER);
    }
    AppProcess::DefaultInitHandler(signal);
}

void AnaChannelRouter::sigHandler(SigBase* signal)
{
    if (auto* network = signalCast<VeltoGenericNetSig>(signal))
        handleNetwork(network);
    else if (auto* data = signalCast<VeltoGenericDataSig>(signal))
        handleReceived(data);
    else if (auto* line = signalCast<QTNCanSignal>(signal))
        handleRemoteLine(line);
    else if (auto* message = signalCast<AnaChannelSignal>(signal))
    {
        send(message->getMessageType(), message->getValue(), message->getExtra());
        signal->free();
    }
    else
        handleSystemSignal(signal);
}

// Keeps the partner count and passes the event on to the message handler. An event with the
// attribute but of a kind not listed ends here; one without it is passed on uncounted.
void AnaChannelRouter::handleNetwork(VeltoGenericNetSig* signal)
{
    if (signal->HasAttribute20())
    {
        switch (signal->GetKind())
        {
        case VeltoGenericNetSig::KIND_CONNECTED:
        case VeltoGenericNetSig::KIND_NEW_NODE:
            ++partners;
            break;
        case VeltoGenericNetSig::KIND_DISCONNECTED:
        case VeltoGenericNetSig::KIND_NODE_GONE:
            // A departure reported without a counted arrival must not take the count below zero,
            // since send relies on it.
            if (partners > 0)
                --partners;
            break;
        default:
            signal->free();
            return;
        }
    }
    signal->Send(handlerPid);
}

void AnaChannelRouter::handleReceived(VeltoGenericDataSig* signal)
{
    uint8_t* bytes = nullptr;
    uint16_t count = 0;
    signal->TakeData(bytes, count);
    // The bytes taken out of the signal now belong to this method; the unique_ptr releases them on
    // every return path.
    std::unique_ptr<uint8_t[]> payload(bytes);
    AnaChannelSignal message;
    // Read before the signal is freed, because the log line below still needs it.
    const uint32_t node = signal->node;
    signal->free();
    if (!message.decode(payload.get(), count))
        return;
    const uint16_t type = message.getMessageType();
    log('I', type, message.getValue(), message.getExtra(), node);
    if (type == TYPE_REM_START)
    {
        sendRemoteStart();
        OSUtil::Send(new QTNCanSignal(KIND_REM_START), qtnPid);
        return;
    }
    if (type >= TYPE_REM_FIRST && type <= TYPE_REM_LAST)
    {
        // Searches the table backwards, from type to kind: type 14 gives kind 3. It starts at 1
        // because entry 0 stands for no kind.
        for (size_t kind = 1; kind < TYPE_OF_KIND.size(); ++kind)
            if (TYPE_OF_KIND[kind] == type)
                OSUtil::Send(new QTNCanSignal(static_cast<int32_t>(kind)), qtnPid);
        return;
    }
    OSUtil::Send(new AnaChannelSignal(type, message.getValue(), message.getExtra()), handlerPid);
}

void AnaChannelRouter::handleRemoteLine(QTNCanSignal* signal)
{
    const int32_t kind = signal->getKind();
    signal->free();
    // A start on the local line goes to the run timer here as well as to the partners, just as
    // handleReceived does for a start from the network.
    if (kind == KIND_REM_START)
        sendRemoteStart();
    send(typeOfKind(kind), 0, 0);
}

void AnaChannelRouter::sendRemoteStart()
{
    OSUtil::Send(new RemoteStartSignal(), runTimerPid);
}

void AnaChannelRouter::send(uint16_t type, int32_t value, uint16_t extra)
{
    // Logged before the partner check, so a message that finds no partner still leaves a line,
    // marked X instead of O.
    log(partners > 0 ? 'O' : 'X', type, value, extra, 0);
    if (partners == 0)
        return;
    auto* payload = new uint8_t[AnaChannelSignal::PAYLOAD_SIZE];
    AnaChannelSignal(type, value, extra).encode(payload);
    auto* data = new VeltoGenericDataSig;
    data->SetData(payload, static_cast<uint16_t>(AnaChannelSignal::PAYLOAD_SIZE));
    data->channel = CHANNEL;
    data->destination = ADDRESS;
    // No client pid: network management frees the sent signal. Returned, it would come back here as
    // if received, and every module would count its own message twice.
    OSUtil::Send(data, nmtPid);
}

// Type 17 goes to the CANR buffer, everything else to CANA. Both exist only from init phase 2 on,
// hence the null check.
void AnaChannelRouter::log(char direction, uint16_t type, int32_t value, uint16_t extra, uint32_t node)
{
    DiagBuffer* buffer = type == TYPE_REM_NOT_READY ? logRem.get() : logAna.get();
    if (buffer != nullptr)
        buffer->enter(nullptr, direction, typeName(type), static_cast<int>(type), static_cast<int>(value),
                      static_cast<int>(extra), static_cast<int>(node));
}
