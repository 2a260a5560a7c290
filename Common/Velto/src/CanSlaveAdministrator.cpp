#include "CanSlaveAdministrator.h"

#include "HostingRegistry.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "Assertion.h"
#include "CoreManagementCanSlaveSignals.h"
#include "CoreManagementControlSignals.h"
#include "GPInfoSignal.h"
#include "HostingCounters.h"
#include "InitSignal.h"
#include "NmtMessages.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "ServiceSlot.h"
#include "SlaveNodeNumberSig.h"
#include "SlaveTimeOutSig.h"
#include "TimeOverSignal.h"
#include "StringTokenizer.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TraceFunction.h"
#include "TraceScope.h"
#include "VersionInfo.h"

namespace
{
TraceScope adminScope("CanSlaveAdministrator");

std::atomic<CanSlaveAdministrator*> instance{nullptr};
std::atomic<uint32_t> requestTimeout{CanSlaveAdministrator::REQUEST_TIMEOUT_MS};

std::string Hex8(uint32_t value)
{
    char text[12];
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(value));
    return text;
}

std::string Name(const std::string& type, const std::string& serial)
{
    return type + ":" + serial;
}

// Whether the core management hosts as many cores as it may; false without one.
bool HostingFull()
{
    const HostingCounters* counters = ServiceSlot<HostingCounters>::Get();
    return counters != nullptr && counters->getHostedCoreCount() >= counters->getMaxHostedCores();
}

uint32_t OwnUniqueId()
{
    return VersionInfo::MakeUniqueId(VersionInfo::GetType(-1), VersionInfo::GetSerialNumber(-1));
}

std::vector<std::string> Tokens(const std::string& text)
{
    std::vector<std::string> tokens;
    std::string current;
    for (char c : text)
    {
        if (c == ':' || c == ' ')
        {
            if (!current.empty())
                tokens.push_back(current);
            current.clear();
        }
        else
            current += c;
    }
    if (!current.empty())
        tokens.push_back(current);
    return tokens;
}

// The shell's listing of the slave table.
int ListCommand(StringTokenizer&)
{
    if (CanSlaveAdministrator* current = instance.load())
        current->listSlaves();
    return TraceFunction::SUCCESS;
}

TraceFunction listFunction(&ListCommand, "CanSlaveAdminList()");

#define ADMIN_TRACE(text) TRACE_STREAM(adminScope, 1, "SlaveAdmin: " << text)
} // namespace

CanSlaveAdministrator::CanSlaveAdministrator() : AppProcess("CanSlaveAdmin", 25, 8000, 1)
{
    CanSlaveAdministrator* expected = nullptr;
    if (!instance.compare_exchange_strong(expected, this))
        PANIC("Constructor: 2nd instance");
}

CanSlaveAdministrator::~CanSlaveAdministrator()
{
    CanSlaveAdministrator* self = this;
    instance.compare_exchange_strong(self, nullptr);
}

CanSlaveAdministrator* CanSlaveAdministrator::GetInstance()
{
    CanSlaveAdministrator* current = instance.load();
    if (current == nullptr)
        PANIC("GetInstance: not yet created");
    return current;
}

void CanSlaveAdministrator::RemoveSlave(const std::string& type, const std::string& serial)
{
    CanSlaveAdministrator* current = instance.load();
    if (current == nullptr)
    {
        PANIC("RemoveSlave: not yet available");
        return;
    }
    OSUtil::Send(new SlaveTimeOutSig(type, serial), current->GetPid());
}

uint32_t CanSlaveAdministrator::RequestTimeout()
{
    return requestTimeout.load();
}

void CanSlaveAdministrator::SetRequestTimeout(uint32_t ms)
{
    requestTimeout.store(ms);
}

void CanSlaveAdministrator::ResetRequestTimeout()
{
    requestTimeout.store(REQUEST_TIMEOUT_MS);
}

bool CanSlaveAdministrator::timeElapsed(uint32_t start, uint32_t duration)
{
    const uint32_t now = OSUtil::GetMsTicks();
    const uint32_t elapsed = now >= start ? now - start : now - start - 1;
    return elapsed >= duration;
}

void CanSlaveAdministrator::onThreadStart()
{
    AppProcess::onThreadStart();
    OSUtil::SetTimeBase(static_cast<int32_t>(TIMER_PERIOD_MS));
    timer = OSUtil::SetTimer(TIMER_PERIOD_MS, 0, -1, nullptr);
}

void CanSlaveAdministrator::onThreadEnd()
{
    OSUtil::KillTimer(timer);
    timer = nullptr;
    AppProcess::onThreadEnd();
}

void CanSlaveAdministrator::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
        staticMiscMainPid = signal->getPid("StaticMiscMain", true);
    AppProcess::DefaultInitHandler(signal);
}

void CanSlaveAdministrator::sigHandler(SigBase* signal)
{
    if (signalCast<TimeOverSignal>(signal) != nullptr)
    {
        if (enabled != 0)
            onTimer();
    }
    else if (auto* isa = signalCast<IdentityStringAnswerSig>(signal))
    {
        if (enabled != 0)
        {
            if (routerPid == -1)
                routerPid = signal->getSender();
            onIdentityAnswer(*isa);
        }
    }
    else if (auto* rba = signalCast<RelationBuildingAnswerSig>(signal))
    {
        if (enabled != 0)
        {
            if (routerPid == -1)
                routerPid = signal->getSender();
            onRelationAnswer(*rba);
        }
    }
    else if (auto* nsa = signalCast<NumberSharingAnswerSig>(signal))
        onNumberSharingAnswer(*nsa);
    else if (signalCast<CanSlaveAdminEnableSignal>(signal) != nullptr)
    {
        if (coreManagementPid == -1)
            coreManagementPid = signal->getSender();
        enabled = 1;
    }
    else if (auto* hosting = signalCast<CanSlaveHostingQuerySignal>(signal))
        onHostingAnswer(*hosting);
    else if (auto* number = signalCast<SlaveNodeNumberSig>(signal))
        onNodeNumber(*number, signal->getSender());
    else if (auto* timeOut = signalCast<SlaveTimeOutSig>(signal))
        onSlaveTimeOut(*timeOut);
    else if (auto* removed = signalCast<CanSlaveHostRemovedSig>(signal))
        onHostRemoved(*removed);
    else if (auto* query = signalCast<CanSlaveInterfaceRevisionQuerySig>(signal))
    {
        onRevisionQuery(query);
        return;
    }
    else
    {
        handleSystemSignal(signal);
        return;
    }
    signal->free();
}

void CanSlaveAdministrator::sendQuery(SigBase* query)
{
    lastRequestTime = OSUtil::GetMsTicks();
    OSUtil::Send(query, routerPid);
}

void CanSlaveAdministrator::report(const std::string& text) const
{
    if (staticMiscMainPid != -1)
        OSUtil::Send(new GPInfoSignal(1, -1, text), staticMiscMainPid);
}

CanSlaveAdministrator::CanSlaveEntry* CanSlaveAdministrator::findById(uint32_t slaveId)
{
    for (CanSlaveEntry& entry : slaves)
        if (entry.status != 0 && entry.slaveId == slaveId)
            return &entry;
    return nullptr;
}

CanSlaveAdministrator::CanSlaveEntry* CanSlaveAdministrator::findByName(const std::string& type,
                                                                        const std::string& serial, uint8_t statusA,
                                                                        uint8_t statusB)
{
    for (CanSlaveEntry& entry : slaves)
        if ((entry.status == statusA || entry.status == statusB) && entry.type == type && entry.serial == serial)
            return &entry;
    return nullptr;
}

void CanSlaveAdministrator::onIdentityAnswer(const IdentityStringAnswerSig& answer)
{
    const uint32_t slaveId = answer.GetUniqueId();
    const uint8_t segment = answer.GetIndex();
    const std::string characters = answer.GetCharacters();
    ADMIN_TRACE("rcvd ISA 0x" << Hex8(slaveId) << " \"" << characters << "\"");
    CanSlaveEntry* entry = findById(slaveId);
    if (entry == nullptr)
    {
        if (isRefused(slaveId))
            return;
        if (HostingFull())
        {
            report("rcvd ISA0 " + Hex8(slaveId) + " - nothing free");
            return;
        }
        if (segment != 0)
            return;
        CanSlaveEntry* free = nullptr;
        for (CanSlaveEntry& candidate : slaves)
            if (candidate.status == 0)
            {
                free = &candidate;
                break;
            }
        if (free == nullptr)
        {
            // A peer's announcement: dropped rather than ending the program, and said at most once a
            // query's wait (after which waiting entries are freed), however many the bus carries.
            if (!fullTableSaid || timeElapsed(fullTableSaidAt, RequestTimeout()))
            {
                TraceForcedLine(__FILE__, __LINE__, "ISA-Handler: no free entry");
                fullTableSaid = true;
                fullTableSaidAt = OSUtil::GetMsTicks();
            }
            return;
        }
        report("rcvd ISA0 " + Hex8(slaveId));
        *free = CanSlaveEntry();
        free->slaveId = slaveId;
        free->idString = characters;
        free->nextSegment = 1;
        free->status = 1;
        return;
    }
    if (entry->status != 2 || segment != entry->nextSegment)
        return;
    if (!characters.empty())
    {
        entry->idString += characters;
        ++entry->nextSegment;
        entry->status = 1;
        return;
    }
    completeIdentity(*entry);
}

void CanSlaveAdministrator::completeIdentity(CanSlaveEntry& entry)
{
    const std::vector<std::string> tokens = Tokens(entry.idString);
    auto token = [&tokens](size_t index) { return index < tokens.size() ? tokens[index] : std::string(); };
    entry.type = token(0);
    entry.serial = token(1);
    entry.fwRevision = token(2);
    entry.options = token(3);
    entry.wantedHostId = tokens.size() > 4 ? static_cast<uint32_t>(std::strtoul(tokens[4].c_str(), nullptr, 16)) : 0;
    entry.phase = token(5);
    entry.status = 3;
}

bool CanSlaveAdministrator::checkPhase(const CanSlaveEntry& entry) const
{
    ADMIN_TRACE("checking phase " << Name(entry.type, entry.serial));
    if (entry.phase.empty())
    {
        ADMIN_TRACE("no phase info");
        return true;
    }
    const uint32_t own = OwnUniqueId();
    ADMIN_TRACE("my ID 0x" << Hex8(own) << ", wanted ID 0x" << Hex8(entry.wantedHostId));
    const std::string ownPhases = own == entry.wantedHostId ? "ABCDE" : "BCDE";
    ADMIN_TRACE("my phases " << ownPhases << ", slave phase " << entry.phase);
    return ownPhases.find(entry.phase) != std::string::npos;
}

void CanSlaveAdministrator::onTimer()
{
    for (CanSlaveEntry& entry : slaves)
    {
        const std::string name = Name(entry.type, entry.serial);
        switch (entry.status)
        {
        case 1:
            ADMIN_TRACE("send ISQ 0x" << Hex8(entry.slaveId) << " #" << static_cast<int>(entry.nextSegment));
            entry.status = 2;
            sendQuery(new IdentityStringQuerySig(entry.slaveId, entry.nextSegment));
            break;
        case 2:
            if (timeElapsed(lastRequestTime, RequestTimeout()))
            {
                ADMIN_TRACE("ISA timed out !!! 0x" << Hex8(entry.slaveId));
                entry.status = 0;
            }
            break;
        case 3:
        {
            const std::string idText = "0x" + Hex8(entry.slaveId);
            const std::string details = entry.type + "," + entry.serial + "," + entry.fwRevision + "," +
                                        entry.options + ",0x" + Hex8(entry.wantedHostId) + "," + entry.phase;
            ADMIN_TRACE("ID string complete " << idText);
            ADMIN_TRACE(details);
            std::string suffix;
            if (!HostingRegistry::isValidSlaveType(entry.type) || !VersionInfo::IsValidSerialNumber(entry.serial))
            {
                // Type and serial name the hosted core and its folder: only well-formed ones are taken.
                ADMIN_TRACE("invalid type or serial " << name);
                refuse(entry);
                suffix = " - invalid type or serial";
            }
            else if (checkPhase(entry))
            {
                OSUtil::Send(new CanSlaveHostingQuerySignal(static_cast<int32_t>(entry.slaveId), entry.type,
                                                            entry.fwRevision),
                             coreManagementPid);
                entry.status = 4;
                suffix = " - matching phase";
            }
            else
            {
                entry.status = 0;
                suffix = " - non-matching phase, own:" + Hex8(OwnUniqueId());
            }
            report("id-complete: " + idText + " " + details + suffix);
            break;
        }
        case 5:
            if (timeElapsed(lastRequestTime, RequestTimeout()))
                entry.status = 6;
            break;
        case 6:
            ADMIN_TRACE("send RBQ " << name);
            report("send RBQ " + name);
            entry.status = 7;
            sendQuery(new RelationBuildingQuerySig(entry.slaveId, OwnUniqueId()));
            break;
        case 7:
            if (timeElapsed(lastRequestTime, RequestTimeout()))
            {
                ADMIN_TRACE("RBA timed out !!! " << name);
                report("tmo  RBA timed out !!! " + name);
                entry.status = 0;
            }
            break;
        // Status 8 waits for the core's node number, or for the core management's word that it made
        // none: the cores are made one after another, each over all its phases, so a core asked for
        // behind others comes after any fixed wait.
        case 9:
            ADMIN_TRACE("send NSQ " << name);
            report("send NSQ " + name);
            entry.status = 10;
            sendQuery(new NumberSharingQuerySig(entry.slaveId, entry.nodeNumber));
            break;
        case 10:
            if (timeElapsed(lastRequestTime, RequestTimeout()))
            {
                ADMIN_TRACE("NSA timed out !!! " << name);
                report("tmo  NSA timed out !!! " + name);
                OSUtil::Send(new AddRemoveCoreSignal(false, entry.type, entry.serial), coreManagementPid);
                entry.status = 12;
            }
            break;
        default:
            break;
        }
    }
}

void CanSlaveAdministrator::onHostingAnswer(const CanSlaveHostingQuerySignal& answer)
{
    for (CanSlaveEntry& entry : slaves)
    {
        if (entry.status != 4 || entry.slaveId != static_cast<uint32_t>(answer.getSlaveId()))
            continue;
        if (!answer.isHostable())
        {
            std::string text = "SlaveAdmin: no core type for " + entry.type;
            if (!entry.fwRevision.empty())
                text += " revision " + entry.fwRevision;
            if (refuse(entry))
                TraceForcedLine(__FILE__, __LINE__, text + ", slave " + Name(entry.type, entry.serial) + " not hosted");
        }
        else if (entry.wantedHostId != 0)
            entry.status = 6;
        else
        {
            const std::string name = Name(entry.type, entry.serial);
            ADMIN_TRACE("delay RBQ " << name);
            report("delay RBQ " + name);
            entry.status = 5;
            lastRequestTime = OSUtil::GetMsTicks();
        }
    }
}

bool CanSlaveAdministrator::refuse(CanSlaveEntry& entry)
{
    entry.status = 0;
    const auto doubted = std::find_if(doubtedSlaves.begin(), doubtedSlaves.end(),
                                      [&entry](const DoubtedSlave& slave) { return slave.slaveId == entry.slaveId; });
    if (doubted == doubtedSlaves.end() || doubted->idString != entry.idString)
    {
        if (doubted != doubtedSlaves.end())
            doubted->idString = entry.idString;
        else
        {
            if (doubtedSlaves.size() == SLAVE_COUNT)
                doubtedSlaves.erase(doubtedSlaves.begin());
            doubtedSlaves.push_back({entry.slaveId, entry.idString});
        }
        return false;
    }
    doubtedSlaves.erase(doubted);
    if (refusedSlaves.size() == SLAVE_COUNT)
        refusedSlaves.erase(refusedSlaves.begin());
    refusedSlaves.push_back(entry.slaveId);
    return true;
}

bool CanSlaveAdministrator::isRefused(uint32_t slaveId) const
{
    return std::find(refusedSlaves.begin(), refusedSlaves.end(), slaveId) != refusedSlaves.end();
}

void CanSlaveAdministrator::onRelationAnswer(const RelationBuildingAnswerSig& answer)
{
    const uint32_t slaveId = answer.GetUniqueId();
    const uint32_t hostId = answer.GetValue();
    CanSlaveEntry* entry = findById(slaveId);
    if (entry == nullptr)
    {
        ADMIN_TRACE("rcvd RBA 0x" << Hex8(slaveId));
        report("rcvd RBA " + Hex8(slaveId) + " - host " + Hex8(hostId));
        return;
    }
    entry->hostId = hostId;
    const std::string name = Name(entry->type, entry->serial);
    const std::string text = "rcvd RBA " + name;
    ADMIN_TRACE(text);
    if (entry->status == 7 && hostId == OwnUniqueId())
    {
        ADMIN_TRACE("creating core " << name);
        report(text + " - creating core");
        OSUtil::Send(new AddRemoveCoreSignal(true, entry->type, entry->serial), coreManagementPid);
        entry->status = 8;
        lastRequestTime = OSUtil::GetMsTicks();
        return;
    }
    entry->status = 0;
    report(text + " - other host " + Hex8(hostId));
}

void CanSlaveAdministrator::onNodeNumber(const SlaveNodeNumberSig& notice, int32_t sender)
{
    const std::string name = Name(notice.GetTypeText(), notice.GetSerialText());
    ADMIN_TRACE("SlaveNodeNumberSig " << name);
    report("rcvd SlaveNodeNumberSig " + name);
    // A hosted core whose node the bus restarted asks again with the number it got then: the slave is
    // given that number as it was given the first.
    CanSlaveEntry* entry = findByName(notice.GetTypeText(), notice.GetSerialText(), 8, 11);
    if (entry == nullptr)
    {
        TraceForcedLine(__FILE__, __LINE__, "SlaveNodeNumberSig-Handler: no matching slave " + name);
        return;
    }
    entry->corePid = sender;
    entry->nodeNumber = notice.GetNodeNumber();
    entry->status = 9;
}

void CanSlaveAdministrator::onNumberSharingAnswer(const NumberSharingAnswerSig& answer)
{
    const uint32_t slaveId = answer.GetUniqueId();
    CanSlaveEntry* entry = findById(slaveId);
    if (entry == nullptr)
    {
        ADMIN_TRACE("received NSA 0x" << Hex8(slaveId));
        report("rcvd NSA " + Hex8(slaveId));
        return;
    }
    const std::string name = Name(entry->type, entry->serial);
    const std::string text = "rcvd NSA " + name;
    ADMIN_TRACE(text);
    if (entry->status == 10)
    {
        ADMIN_TRACE("sharing #" << static_cast<int>(entry->nodeNumber) << " with " << name);
        report(text + " - sharing #" + std::to_string(entry->nodeNumber));
        OSUtil::Send(new SlaveNodeNumberSig(entry->type, entry->serial, entry->nodeNumber), entry->corePid);
        entry->status = 11;
        return;
    }
    report(text + " - other");
    entry->status = 0;
}

void CanSlaveAdministrator::onSlaveTimeOut(const SlaveTimeOutSig& notice)
{
    const std::string name = Name(notice.GetTypeText(), notice.GetSerialText());
    ADMIN_TRACE("SlaveTimeOutSig " << name);
    report("rcvd SlaveTimeOutSig " + name);
    CanSlaveEntry* entry = findByName(notice.GetTypeText(), notice.GetSerialText(), 11, 11);
    if (entry == nullptr)
    {
        TraceForcedLine(__FILE__, __LINE__, "SlaveTimeOutSig-Handler: no matching slave " + name);
        return;
    }
    OSUtil::Send(new AddRemoveCoreSignal(false, entry->type, entry->serial), coreManagementPid);
    entry->status = 12;
}

void CanSlaveAdministrator::onHostRemoved(const CanSlaveHostRemovedSig& notice)
{
    const std::string name = Name(notice.getSlaveType(), notice.getSerial());
    ADMIN_TRACE("CanSlaveHostRemovedSig " << name);
    report("rcvd CanSlaveHostRemovedSig " + name);
    CanSlaveEntry* entry = findByName(notice.getSlaveType(), notice.getSerial(), 11, 12);
    if (entry == nullptr)
        entry = findByName(notice.getSlaveType(), notice.getSerial(), 8, 8);
    if (entry != nullptr)
        entry->status = 0;
}

void CanSlaveAdministrator::onRevisionQuery(CanSlaveInterfaceRevisionQuerySig* query)
{
    const std::string name = Name(query->getSlaveType(), query->getSerial());
    ADMIN_TRACE("CanSlaveInterfaceRevisionQuerySig " << name);
    for (const CanSlaveEntry& entry : slaves)
    {
        if (entry.status != 0 && entry.type == query->getSlaveType() && entry.serial == query->getSerial())
        {
            query->setFwRevision(entry.fwRevision);
            query->setOptions(entry.options);
            query->ReturnToSender();
            return;
        }
    }
    // The asking core is told at once that nothing is known, rather than ending the program or
    // waiting for its time-out.
    TraceForcedLine(__FILE__, __LINE__, "CanSlaveInterfaceRevisionQuerySig-Handler: no matching slave " + name);
    query->ReturnToSender();
}

void CanSlaveAdministrator::listSlaves() const
{
    TraceForcedLine(__FILE__, __LINE__, "Slave ID List:");
    TraceForcedLine(__FILE__, __LINE__, "Status, SlaveID, HostID, Type, SerNo, FwRev, Options, WantID, Phase");
    TraceForcedLine(__FILE__, __LINE__, std::string(77, '-'));
    for (const CanSlaveEntry& entry : slaves)
    {
        if (entry.status == 0)
            continue;
        char line[320];
        std::snprintf(line, sizeof line, "0x%02X, 0x%08lX, 0x%08lX, %s, %s, %s, %s, 0x%08lX, %s", entry.status,
                      static_cast<unsigned long>(entry.slaveId), static_cast<unsigned long>(entry.hostId),
                      entry.type.c_str(), entry.serial.c_str(), entry.fwRevision.c_str(), entry.options.c_str(),
                      static_cast<unsigned long>(entry.wantedHostId), entry.phase.c_str());
        TraceForcedLine(__FILE__, __LINE__, line);
    }
}
