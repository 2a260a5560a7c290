#include "VersionInfoImplementationSlaves.h"

#include "AppProcess.h"
#include "Assertion.h"
#include "CanSlaveAppSig.h"
#include "CoreManagementCanSlaveSignals.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilHunt.h"
#include "OSUtilSignal.h"
#include "SignalHandle.h"
#include "TraceForced.h"
#include "VersionInfo.h"

#include <cstring>
#include <deque>
#include <vector>

namespace
{
std::atomic<int32_t> queryTimeout{VersionInfoImplementationSlaves::QUERY_TIMEOUT_MS};
std::atomic<int32_t> connectTimeout{VersionInfoImplementationSlaves::CONNECT_TIMEOUT_MS};
std::atomic<int32_t> readTimeout{VersionInfoImplementationSlaves::READ_TIMEOUT_MS};

using ValueIndex = VersionInfoImplementationSlaveSimple::ValueIndex;

// The values read from the slave, in the order of reading.
const ValueIndex LOADED_VALUES[] = {
    ValueIndex::REVISION,     ValueIndex::BUILD_NO,   ValueIndex::RES_REVISION, ValueIndex::RES_BUILD_NO,
    ValueIndex::BUILD_DATE,   ValueIndex::BUILD_PATH, ValueIndex::BUILD_USER,   ValueIndex::COLD_START,
    ValueIndex::MANUFACT_DATE, ValueIndex::BOARD_ID,  ValueIndex::TARGET,       ValueIndex::ORIG_TYPE,
    ValueIndex::MAIN_AVAILABLE, ValueIndex::RESIDENT_AVAILABLE,
};

bool isFlag(ValueIndex index)
{
    return index == ValueIndex::COLD_START || index == ValueIndex::MAIN_AVAILABLE ||
           index == ValueIndex::RESIDENT_AVAILABLE;
}

// A message of group 5 with the data bytes.
CanSlaveAppDataSig* groupMessage(uint8_t command, const std::string& data)
{
    auto* bytes = new uint8_t[data.size()];
    std::memcpy(bytes, data.data(), data.size());
    return new CanSlaveAppDataSig(VersionInfoImplementationSlaves::GROUP, command, bytes,
                                  static_cast<uint8_t>(data.size()));
}

std::string dataOf(const CanSlaveAppDataSig& message)
{
    std::vector<uint8_t> bytes(message.getDataLength());
    const uint8_t count = message.copyData(bytes.data(), message.getDataLength());
    return std::string(bytes.begin(), bytes.begin() + count);
}

// The text of a read answer: behind its first byte, up to a zero byte or the end of the data (a peer
// may leave the zero byte out).
std::string answerText(const std::string& data)
{
    if (data.size() < 2)
        return std::string();
    const size_t end = data.find('\0', 1);
    return data.substr(1, end == std::string::npos ? std::string::npos : end - 1);
}

bool answerFlag(const std::string& data)
{
    return data.size() >= 2 && data[1] != 0;
}
}  // namespace

// The process "VersionInfoSlave": carries the slave's part of the INIT phases and sends the changes of
// the values to the proxy, the next one only after the proxy answered the one before.
class VersionInfoImplementationSlaves::Process : public AppProcess
{
public:
    explicit Process(VersionInfoImplementationSlaves& owner)
        : AppProcess("VersionInfoSlave", 25, 8000, 0), owner(owner)
    {
    }
    ~Process() override = default;

    void sigHandler(SigBase* signal) override
    {
        if (auto* data = signalCast<CanSlaveAppDataSig>(signal))
        {
            onData(SignalHandle<CanSlaveAppDataSig>(data));
            return;
        }
        handleSystemSignal(signal);
    }

    void DefaultInitHandler(InitSignal* signal) override
    {
        // From the registration with the proxy on, its connection notice waits in the queue for INIT
        // phase 4 instead of reaching the handler.
        if (signal->getPhase() == 2)
            setSignalFilter(-1, {static_cast<int>(CanSlaveAppConSig::classId())});
        owner.initPhase(signal->getPhase(), signal->lookupPid("CanSlaveProxy"));
        if (signal->getPhase() == 4)
            setSignalFilter(0, {});
        AppProcess::DefaultInitHandler(signal);
    }

private:
    void onData(SignalHandle<CanSlaveAppDataSig> data)
    {
        if (data->getSender() != owner.proxyPid)
        {
            // A change of a value: kept for sending only while the slave is there and its values known.
            if (owner.connected && owner.loaded)
            {
                commands.push_back(dataOf(*data));
                if (commands.size() == 1)
                    sendFront();
            }
            return;
        }
        if (data->channel == CanSlaveAppDataSig::HOST_TO_SLAVE_CHANNEL)
        {
            // The slave's proxy is the peer's voice: a command from it is dropped, not fatal.
            TRACE_FORCE_STREAM("unexpected command");
            return;
        }
        if (!commands.empty())
            commands.pop_front();
        if (!commands.empty())
            sendFront();
    }

    void sendFront() const { owner.sendToProxy(WRITE_VALUE, commands.front()); }

    VersionInfoImplementationSlaves& owner;
    // The data of the changes not yet answered by the proxy; the front one is on its way.
    std::deque<std::string> commands;
};

void VersionInfoImplementationSlaves::SetTimeouts(int32_t queryMs, int32_t connectMs, int32_t readMs)
{
    queryTimeout = queryMs;
    connectTimeout = connectMs;
    readTimeout = readMs;
}

void VersionInfoImplementationSlaves::ResetTimeouts()
{
    SetTimeouts(QUERY_TIMEOUT_MS, CONNECT_TIMEOUT_MS, READ_TIMEOUT_MS);
}

VersionInfoImplementationSlaves::VersionInfoImplementationSlaves(bool resident, const std::string& type,
                                                                 const std::string& serial)
    : VersionInfoImplementationSlaveSimple(resident, type, serial),
      process(std::make_unique<Process>(*this)),
      proxyPid(-1),
      connected(false),
      loaded(false)
{
    askInterfaceRevision(type, serial);
    process->Start();
}

VersionInfoImplementationSlaves::~VersionInfoImplementationSlaves()
{
    (void)OSUtil::KillProcess(process->GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit
    process.reset();
}

void VersionInfoImplementationSlaves::askInterfaceRevision(const std::string& type, const std::string& serial)
{
    int32_t adminPid = 0;
    if (!OSUtil::Hunt("CanSlaveAdmin", 0, &adminPid, nullptr))
    {
        PANIC("CanSlaveAdmin not found");
        return;
    }
    OSUtil::Send(new CanSlaveInterfaceRevisionQuerySig(type, serial), adminPid);
    const SignalHandle<CanSlaveInterfaceRevisionQuerySig> answer =
        ReceiveSignal<CanSlaveInterfaceRevisionQuerySig>(queryTimeout);
    if (answer == nullptr)
        return;
    interfaceRevision = answer->getFwRevision();
    options = answer->getOptions();
    // The revision the slave announced when it asked to be hosted is its core's version text: the
    // core's parts ask it which services the slave's firmware offers.
    coreVersionText = interfaceRevision;
}

void VersionInfoImplementationSlaves::initPhase(int32_t phase, int32_t proxy)
{
    switch (phase)
    {
    case 1:
        proxyPid = proxy;
        break;
    case 2:
        if (proxyPid > 0)
            OSUtil::Send(new CanSlaveAppRegSig(process->GetPid(), GROUP), proxyPid);
        break;
    case 4:
        waitForConnection();
        load();
        break;
    case 6:
        // A bus slave of the main firmware keeps the identity it last ran with.
        if (!IsResident() && lastSerNo != serNo)
        {
            lastSerNo = serNo;
            lastType = type;
        }
        break;
    default:
        break;
    }
}

void VersionInfoImplementationSlaves::waitForConnection()
{
    // Every receive is made, a notice or not: each notice that comes meanwhile is taken and deleted, so
    // that none reaches the handler once the filter is cleared.
    for (int attempt = 0; attempt < CONNECT_TRIES; ++attempt)
        if (ReceiveSignal<CanSlaveAppConSig>(connectTimeout) != nullptr)
            connected = true;
}

void VersionInfoImplementationSlaves::load()
{
    if (connected)
    {
        for (ValueIndex index : LOADED_VALUES)
        {
            SignalHandle<CanSlaveAppDataSig> answer(CanSlaveAppDataSig::sendAndWaitReply(
                groupMessage(READ_VALUE, std::string(1, static_cast<char>(index))), proxyPid, readTimeout));
            // Changes sent meanwhile are not kept before the values are known.
            while (answer != nullptr && answer->getSender() != proxyPid)
                answer = ReceiveSignal<CanSlaveAppDataSig>(readTimeout);
            if (answer == nullptr)
                break;
            const std::string data = dataOf(*answer);
            if (isFlag(index))
                learnFlag(index, answerFlag(data));
            else
                learnValue(index, answerText(data));
        }
    }
    loaded = true;
}

void VersionInfoImplementationSlaves::sendToProxy(uint8_t command, const std::string& data) const
{
    if (proxyPid > 0)
        OSUtil::Send(groupMessage(command, data), proxyPid);
}

void VersionInfoImplementationSlaves::SetHostID(const std::string& type, const std::string& serial)
{
    const uint32_t id = VersionInfo::MakeUniqueId(type, serial);
    const char bytes[] = {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
                          static_cast<char>(id)};
    sendToProxy(HOST_ID, std::string(bytes, sizeof bytes));
}

void VersionInfoImplementationSlaves::valueChanged(ValueIndex index, const std::string& text)
{
    std::string data(1, static_cast<char>(index));
    data += isFlag(index) ? std::string(1, text == "1" ? '\1' : '\0') : text;
    data += '\0';
    OSUtil::Send(groupMessage(WRITE_VALUE, data), process->GetPid());
}

void VersionInfoImplementationSlaves::checkReadable() const
{
    if (!loaded)
        PANIC("too early");
}
