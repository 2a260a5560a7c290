/*
 * Keeps one calibration record per domain and origin slot in memory and backs each with an object
 * container, which for the first two slots is given a registry entry. Start phase 2 empties the
 * slots and makes the containers, and phase 3 loads what they restore. Readers and writers then
 * find the domain and call loadSlot, so that an object changed in the container reaches the record
 * first. A store goes the other way: the record becomes an object text, the text is defined in the
 * update volume, the container takes it, and only then does the record in memory change. A write
 * the registry refuses is remembered in a flag until takeUnwritten collects it.
 */
#include "DeviceRobotCalibStore.h"

#include "Angles.h"
#include "BLDCDeviceCallSig.h"
#include "CAVariant.h"
#include "ODFObject_PelkoRobotCalib.h"
#include "ODF_DBVolumeDescriptor.h"
#include "ODF_LocalObjectContainer.h"
#include "ODF_LocalObjectProxy.h"
#include "ODF_Signal_DBDelete.h"
#include "ODF_Signal_DBVolumeRegistration.h"
#include "ODF_Signal_ObjectDefinition.h"
#include "ODF_Signal_TypeRegistration.h"
#include "ObjectDefinitionFactory.h"
#include "OpSeqAction.h"
#include "RegistryEntries.h"
#include "StringTokenizer.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TraceFunction.h"

#include <cstdio>
#include <utility>

namespace
{
TraceScope calibStoreScope("DeviceRobotCalibStore");

const char* const RESTORE_VOLUME = "robotcalibpersistrestore";
const char* const UPDATE_VOLUME = "robotcalibupdate";
// The position is the slot index used throughout. The suffix is part of the slot's key, so
// changing or reordering the texts changes the key under which a slot is stored.
const char* const SLOT_SUFFIXES[DeviceRobotCalibStore::SLOT_COUNT] = {"_SVC_PER", "_OTF_PER", "_DEF_B_TMP", "_DEF_TMP"};
// The marks of a stored slot are numbered in the group of its origin plus this.
constexpr int32_t PID_GROUP_OF_ORIGIN = 10;
// The shell's default for a missing argument.
constexpr int32_t NO_ARGUMENT = -10;

// One row of the domain table. The two entries belong to slots 0 and 1; the other slots have none.
struct DomainKeys
{
    int32_t KB;
    int32_t KD;
    CARegEntry* service;
    CARegEntry* onTheFly;
};

const DomainKeys DOMAINS[DeviceRobotCalibStore::DOMAIN_COUNT] = {
    {0, 1, &RegistryEntries::Robot_RC_D01_ManSvc, &RegistryEntries::Robot_RC_D01_OTF},
    {1, 1, &RegistryEntries::Robot_RC_D11_ManSvc, &RegistryEntries::Robot_RC_D11_OTF},
    {1, 2, &RegistryEntries::Robot_RC_D12_ManSvc, &RegistryEntries::Robot_RC_D12_OTF},
    {2, 1, &RegistryEntries::Robot_RC_D21_ManSvc, &RegistryEntries::Robot_RC_D21_OTF},
    {2, 2, &RegistryEntries::Robot_RC_D22_ManSvc, &RegistryEntries::Robot_RC_D22_OTF},
    {3, 1, &RegistryEntries::Robot_RC_D31_ManSvc, &RegistryEntries::Robot_RC_D31_OTF},
    {3, 2, &RegistryEntries::Robot_RC_D32_ManSvc, &RegistryEntries::Robot_RC_D32_OTF},
};

// Defines a slot's object from its text in the update volume. The volume still holds the slot's earlier
// object, also after a clear: it goes first, so that a definition the object database refuses leaves
// nothing there that the container could take for the new record's.
void DefineSlotObject(const std::string& key, const std::string& text)
{
    ObjectDefinitionFactory::SendToHostingDevice(new ODF_Signal_DBDelete(ODF_ObjectIdentity(UPDATE_VOLUME, key), 0, false));
    ObjectDefinitionFactory::SendToHostingDevice(new ODF_Signal_ObjectDefinition(
        UPDATE_VOLUME, key.c_str(), ODFObject_PelkoRobotCalib::typeDescriptor.typeName().c_str(), text.c_str(), false));
}

// Compares the new record's mark count with the slot's. With 3 new and 3 old marks mode 0 refuses
// and mode 1 accepts; modes 2 and 3 ignore the old count and ask for at least 2 and 1. Any other
// mode accepts everything, which is the one way for a record without marks to get to storeSlot.
bool ModeAllows(int32_t mode, int32_t newCount, int32_t oldCount)
{
    switch (mode)
    {
    case 0:
        return newCount > oldCount && newCount >= 1;
    case 1:
        return newCount >= oldCount && newCount >= 1;
    case 2:
        return newCount >= 2;
    case 3:
        return newCount >= 1;
    default:
        return true;
    }
}

// A text longer than the width is returned uncut, so it pushes the rest of its row to the right.
std::string Padded(const std::string& text, size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string CountsCell(int32_t okOpen, int32_t usableOpen, int32_t okClosed, int32_t usableClosed)
{
    char cell[64];
    // With counts of at most two digits this gives exactly 22 characters, the CELL width of
    // tableState, so the text needs no padding there.
    std::snprintf(cell, sizeof cell, "#COH=%2d/%2d #CCH=%2d/%2d ", okOpen, usableOpen, okClosed, usableClosed);
    return cell;
}

// The dump runs on the store's host, never beside a change of the store.
int StateCommand(StringTokenizer& arguments)
{
    int32_t base = NO_ARGUMENT;
    int32_t domain = NO_ARGUMENT;
    arguments.NextInt(base);
    arguments.NextInt(domain);
    DeviceRobotCalibStore& store = *DeviceRobotCalibStore::instance();
    std::string text;
    const int result = BLDCDeviceCallSig::call(
        store,
        [&store, base, domain](std::string& lines) {
            lines = store.printState(base, domain);
            return TraceFunction::SUCCESS;
        },
        text);
    // A call that gives no text prints nothing, but its result is still returned to the shell.
    if (!text.empty())
        TRACE_FORCE_STREAM(text);
    return result;
}

TraceFunction stateFunction(&StateCommand, "DevRCS_State([int base, int domain])");
}  // namespace

std::vector<std::pair<int32_t, int32_t>> DeviceRobotCalibStore::domainKeys() const
{
    std::vector<std::pair<int32_t, int32_t>> keys;
    for (const Domain& domain : domains)
        keys.emplace_back(domain.KB, domain.KD);
    return keys;
}

DeviceRobotCalibStore* DeviceRobotCalibStore::instance()
{
    static DeviceRobotCalibStore device;
    return &device;
}

DeviceRobotCalibStore::DeviceRobotCalibStore() : BedDevice("DeviceRobotCalibStore", calibStoreScope, false)
{
    // The containers made at each start leave the proxy when the store goes at exit: the proxy is made
    // first so that it goes after the store.
    (void)ODF_LocalObjectProxy::Instance();
    resetDomains();
}

DeviceRobotCalibStore::~DeviceRobotCalibStore() = default;

// KB 2, KD 1 and slot 1 give "RMD_21_OTF_PER". The same key names the container and the object in
// the update volume. The slot is not range checked here, so callers pass 0 to SLOT_COUNT - 1.
std::string DeviceRobotCalibStore::slotKey(int32_t KB, int32_t KD, int32_t slot)
{
    return "RMD_" + std::to_string(KB) + std::to_string(KD) + SLOT_SUFFIXES[slot];
}

void DeviceRobotCalibStore::resetDomains()
{
    for (int32_t d = 0; d < DOMAIN_COUNT; ++d)
    {
        Domain& domain = domains[d];
        domain.KB = DOMAINS[d].KB;
        domain.KD = DOMAINS[d].KD;
        for (int32_t s = 0; s < SLOT_COUNT; ++s)
        {
            Slot& slot = domain.slots[s];
            slot.key = slotKey(domain.KB, domain.KD, s);
            // Slots from 2 on get a null entry, which makeContainers passes on to their
            // containers.
            slot.entry = s == 0 ? DOMAINS[d].service : s == 1 ? DOMAINS[d].onTheFly : nullptr;
            slot.record = RCSDDB();
            // Assigning a fresh record has just overwritten the keys, so they are set again from
            // the domain.
            slot.record.KB = domain.KB;
            slot.record.KD = domain.KD;
        }
    }
}

void DeviceRobotCalibStore::makeContainers()
{
    for (Domain& domain : domains)
    {
        for (Slot& slot : domain.slots)
        {
            // The old container goes before the new one is built. Assignment alone would construct
            // the new one first, and two containers with the same key would exist for a moment.
            slot.container.reset();
            slot.container = std::make_unique<ODF_LocalObjectContainer>(slot.key, ODFObject_PelkoRobotCalib::classId(),
                                                                        slot.entry, false);
            slot.container->SetRestoreVolume(RESTORE_VOLUME);
        }
    }
}

// The pointer leads into the store's own table, so changes through it are changes of the store. An
// unknown pair gives null, which callers have to check.
DeviceRobotCalibStore::Domain* DeviceRobotCalibStore::findDomain(int32_t KB, int32_t KD)
{
    for (Domain& domain : domains)
    {
        if (domain.KB == KB && domain.KD == KD)
            return &domain;
    }
    return nullptr;
}

// Brings the slot's record up to date with its container. Without a container, as before start
// phase 2, the record stays as it is.
void DeviceRobotCalibStore::loadSlot(Domain& domain, Slot& slot, bool always)
{
    if (slot.container == nullptr)
        return;
    // The store takes a container's object once: again and again would renew the slot's id each time
    // and refuse every later record as stale.
    const bool changed = slot.container->TakeChanged();
    // The change mark has been taken by now even when always is set, so the load at phase 3 is not
    // repeated by the next access.
    if (!changed && !always)
        return;
    const auto* object = dynamic_cast<const ODFObject_PelkoRobotCalib*>(slot.container->GetLocalObject());
    // Null means no object or one of another type. The record then keeps its former content.
    if (object == nullptr)
        return;
    loadFromObject(domain, slot, *object);
}

// Rebuilds the whole record from a stored object. Objects hold the angles in degrees and records
// in radians; storeSlot converts the other way, so a change of unit has to be made in both.
void DeviceRobotCalibStore::loadFromObject(const Domain& domain, Slot& slot, const ODFObject_PelkoRobotCalib& object)
{
    RCSDDB& record = slot.record;
    record.KB = domain.KB;
    record.KD = domain.KD;
    record.Def = true;
    record.setTime(object.secsince1970);
    record.RFCH = object.closedHousing;
    record.points.clear();
    // Reach and housing flags follow from today's contours; a mark the open housing no longer lets the
    // detector reach is dropped.
    for (size_t i = 0; i < object.cmrs.size(); ++i)
    {
        // The alternative poses may be fewer than the normal ones: with 5 normal and 3 alternative
        // poses, the marks at index 3 and 4 are added with the normal pose only.
        if (i < object.cmrsAp.size())
            record.points.addPoint(object.cmrs[i], object.cmrsAp[i]);
        else
            record.points.addPoint(object.cmrs[i]);
    }
    record.points.setScope(CSL_DOMAIN, {domain.KB, domain.KD});
    // Counting waits until all marks are in and the scope is set, so that the counts describe the
    // finished set.
    record.recount();
    record.tool.Theta_offset = DegToRad(object.rtpTheta);
    record.tool.Radius = object.rtpRadius;
    record.rcp.Theta_corr = DegToRad(object.rcpTheta);
    record.rcp.Radius_corr = object.rcpRadius;
    // The new id makes storeSlot refuse a record whose own id is no newer than this load.
    record.S.renew();
}

// Copies the slot's record to out. For an unknown domain out is left untouched; for a known one it
// is filled even when the result is false because the record is not defined.
bool DeviceRobotCalibStore::getRCSDDB(int32_t KB, int32_t KD, int32_t origin, RCSDDB& out)
{
    Domain* domain = findDomain(KB, KD);
    if (domain == nullptr)
        return false;
    // An origin outside the slot range is not an error: it selects the slot CDO_PRESENT, as in
    // updateRCSDDB.
    Slot& slot = domain->slots[origin >= 0 && origin < SLOT_COUNT ? origin : CDO_PRESENT];
    loadSlot(*domain, slot, false);
    out = slot.record;
    return out.Def;
}

// Returns true only if the mode admits the record and storeSlot has taken it. The trace line shows
// both counts, which helps to tell a refusal by mode from a failed store.
bool DeviceRobotCalibStore::updateRCSDDB(int32_t KB, int32_t KD, int32_t origin, int32_t mode, const RCSDDB& record)
{
    Domain* domain = findDomain(KB, KD);
    if (domain == nullptr)
    {
        TRACE_STREAM(calibStoreScope, 1, "DeviceRobotCalibStore::updateRCSDDB(): no domain KB=" << KB << ",KD=" << KD);
        return false;
    }
    const int32_t slotIndex = origin >= 0 && origin < SLOT_COUNT ? origin : CDO_PRESENT;
    const int32_t newCount = record.measuredCount();
    Slot& slot = domain->slots[slotIndex];
    // Loading first makes the old count that of the container's current object, not of a record it
    // has since replaced.
    loadSlot(*domain, slot, false);
    // An undefined slot counts as 0, so in mode 0 a single measured mark is enough to fill it.
    const int32_t oldCount = slot.record.Def ? slot.record.measuredCount() : 0;
    const bool doPersist = ModeAllows(mode, newCount, oldCount) && storeSlot(*domain, slotIndex, record);
    TRACE_STREAM(calibStoreScope, 1,
                 "DeviceRobotCalibStore::updateRCSDDB(): KB=" << KB << ",KD=" << KD << ",origin=" << origin << ",mode="
                                                             << mode << ",n_new=" << newCount << ",n_old=" << oldCount
                                                             << ",doPersist=" << doPersist);
    return doPersist;
}

bool DeviceRobotCalibStore::storeSlot(Domain& domain, int32_t origin, const RCSDDB& record)
{
    Slot& slot = domain.slots[origin];
    if (slot.container == nullptr)
    {
        TRACE_STREAM(calibStoreScope, 1, "DeviceRobotCalibStore: not started, " << slot.key << " not stored");
        return false;
    }
    // A stale record is turned away without touching the container or the unwritten flag.
    if (!slot.record.S.isOlderThan(record.S))
        return false;
    // A record that is not defined empties the slot: the container's object is cleared, and the
    // undefined record then replaces the one in memory.
    if (!record.Def)
    {
        if (!slot.container->ClearObject())
        {
            TRACE_STREAM(calibStoreScope, 1, "DeviceRobotCalibStore: the registry did not take the removal of " << slot.key);
            unwritten = true;
            return false;
        }
    }
    else
    {
        ODFObject_PelkoRobotCalib object(slot.key, "", 0);
        object.secsince1970 = record.time;
        object.datetime = record.DT;
        object.closedHousing = record.RFCH;
        CMRC points = record.points;
        // The marks are renumbered in a copy because record is const. Origin 1 gives group 11.
        points.setPidGroup(origin + PID_GROUP_OF_ORIGIN);
        object.cmrs = points.NormPose;
        object.cmrsAp = points.AltPose;
        object.rtpTheta = RadToDeg(record.tool.Theta_offset);
        object.rtpRadius = record.tool.Radius;
        object.rcpTheta = RadToDeg(record.rcp.Theta_corr);
        object.rcpRadius = record.rcp.Radius_corr;
        // Defined from its text under its type's name, as every stored object is read back.
        CAVariant data(VARIANT_OBJECT);
        object.ContributeToVariant(data);
        std::string text;
        data.ToJSON(text);
        DefineSlotObject(slot.key, text);
        // Without the new object the container keeps the slot's object, and its registry entry with it.
        const int32_t load = slot.container->GetNewObject(UPDATE_VOLUME, slot.key, true);
        // The change mark is taken on this path too. Otherwise the next loadSlot would load the
        // kept object again and renew the slot's id.
        if (load != ODF_LocalObjectContainer::RESULT_SUCCESS)
        {
            // Only RESULT_NOT_STORED counts as a refusal by the registry and sets the unwritten
            // flag. Other failures are traced as the object database's, and a flag already set
            // stays set.
            const bool refused = load == ODF_LocalObjectContainer::RESULT_NOT_STORED;
            unwritten = unwritten || refused;
            TRACE_STREAM(calibStoreScope, 1,
                         "DeviceRobotCalibStore: the " << (refused ? "registry" : "object database")
                                                       << " did not take " << slot.key);
            (void)slot.container->TakeChanged();
            return false;
        }
    }
    // The container's new state is the store's own doing.
    (void)slot.container->TakeChanged();
    // The caller's record may carry other keys, so KB and KD are taken from the domain, and the
    // counts are worked out anew from the copied marks.
    slot.record = record;
    slot.record.KB = domain.KB;
    slot.record.KD = domain.KD;
    slot.record.recount();
    return true;
}

bool DeviceRobotCalibStore::takeUnwritten()
{
    // Reading clears the flag, so a refused write is reported once. Several refusals before the
    // call give a single true, without naming the slots.
    return std::exchange(unwritten, false);
}

// Searches the slots in index order and stops at the first hit: a PID present in slots 0 and 2 is
// reported with origin 0. On a miss origin is not written.
bool DeviceRobotCalibStore::findPoint(int32_t KB, int32_t KD, int32_t PID, int32_t& origin, int32_t& index, CMR& out)
{
    Domain* domain = findDomain(KB, KD);
    if (domain == nullptr)
        return false;
    for (int32_t s = 0; s < SLOT_COUNT; ++s)
    {
        loadSlot(*domain, domain->slots[s], false);
        const CMRC& points = domain->slots[s].record.points;
        if (points.findPid(PID, index))
        {
            origin = s;
            return points.get(index, out);
        }
    }
    return false;
}

// A pair that names no domain gives the table of all domains. That covers missing arguments too,
// since NO_ARGUMENT matches no KB or KD.
std::string DeviceRobotCalibStore::printState(int32_t base, int32_t domain)
{
    Domain* found = findDomain(base, domain);
    return found != nullptr ? domainState(*found) : tableState();
}

std::string DeviceRobotCalibStore::domainState(Domain& domain)
{
    const std::string rule(80, '=');
    std::string text = "RobotCalibStoreDomainState: KB=" + std::to_string(domain.KB) + ",KD=" + std::to_string(domain.KD) + ":";
    for (int32_t s = 0; s < SLOT_COUNT; ++s)
    {
        Slot& slot = domain.slots[s];
        // The dump can change the store: an object the container has newly taken is loaded into
        // the record here before it is printed.
        loadSlot(domain, slot, false);
        text += "\n" + rule + "\n|CQL=" + std::to_string(s) + "(" + calibDataOriginName(s) + "):\n|" +
                (slot.container != nullptr ? slot.container->StateText(false) : std::string("[not started]")) + "\n" +
                slot.record.toString("|");
    }
    return text + "\n" + rule;
}

std::string DeviceRobotCalibStore::tableState()
{
    constexpr size_t CELL = 22;
    // The width is 5 characters for the domain column plus 4 cells of 22 characters with a bar
    // each: 5 + 4 * 23 = 97. It has to change along with CELL or the number of slots.
    const std::string rule(97, '=');
    std::string text = rule + "\n B D|";
    for (int32_t s = 0; s < SLOT_COUNT; ++s)
        text += Padded(SLOT_SUFFIXES[s], CELL) + "|";
    for (Domain& domain : domains)
    {
        // Each domain takes four rows, built side by side while its slots are walked once: time,
        // id, normal poses and alternative poses.
        std::string times = " " + std::to_string(domain.KB) + " " + std::to_string(domain.KD) + "|";
        std::string ids = "    |";
        std::string normal = "  NP|";
        std::string alternative = "  AP|";
        for (Slot& slot : domain.slots)
        {
            loadSlot(domain, slot, false);
            const RCSDDB& record = slot.record;
            const CMRC& points = record.points;
            times += Padded(record.Def ? record.DT : "[UNKNOWN]", CELL) + "|";
            // The label takes 3 characters, so the id is padded to CELL - 3 to keep the bars in
            // line.
            ids += (record.Def ? "S= " + Padded(record.S.toString(), CELL - 3) : std::string(CELL, ' ')) + "|";
            normal += (record.Def ? CountsCell(record.CMRS_COH, points.countUsable(false), record.CMRS_CCH, points.countUsable(true))
                                  : std::string(CELL, ' ')) +
                      "|";
            alternative += (record.Def ? CountsCell(record.CMRSAP_COH, points.countUsableAlt(false), record.CMRSAP_CCH,
                                                    points.countUsableAlt(true))
                                       : std::string(CELL, ' ')) +
                           "|";
        }
        text += "\n" + times + "\n" + ids + "\n" + normal + "\n" + alternative;
    }
    return text + "\n" + rule;
}

void DeviceRobotCalibStore::initPhase2(InitSignal* signal)
{
    BedDevice::initPhase2(signal);
    // Every start begins with empty slots and new containers; the kept slots come back at phase 3.
    resetDomains();
    // The containers take their key and registry entry from the slots, so resetDomains has to come
    // first.
    makeContainers();
    // Both volumes and the object type are registered in this phase, ahead of the loading in phase
    // 3 and of the first definition storeSlot sends.
    ObjectDefinitionFactory::SendToHostingDevice(
        new ODF_Signal_DBVolumeRegistration(ODF_DBVolumeDescriptor{RESTORE_VOLUME, 0, false, false, false}));
    ObjectDefinitionFactory::SendToHostingDevice(
        new ODF_Signal_DBVolumeRegistration(ODF_DBVolumeDescriptor{UPDATE_VOLUME, 0, false, false, false}));
    ObjectDefinitionFactory::SendToHostingDevice(new ODF_Signal_TypeRegistration(&ODFObject_PelkoRobotCalib::typeDescriptor));
}

// Relies on phase 2 having made a container for each slot, as they are used here without a check.
void DeviceRobotCalibStore::initPhase3(InitSignal* signal)
{
    BedDevice::initPhase3(signal);
    for (Domain& domain : domains)
    {
        for (Slot& slot : domain.slots)
        {
            slot.container->InitHW_LoadFromRegistry();
            // The load is forced, so a restored object reaches the record whether or not the
            // container marks it as changed.
            loadSlot(domain, slot, true);
        }
    }
}

// Each action is finished at once with an error on its own channel, so that its sender gets an end
// and does not wait for a job that never runs.
void DeviceRobotCalibStore::doAction(uint32_t channel, bool)
{
    TRACE_STREAM(calibStoreScope, 1, "DeviceRobotCalibStore: the store runs no jobs, action refused");
    finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
}

// Calls meant to run on this device's host, such as the state dump, are offered to receiveOnHost
// first. Once it has taken a signal, the signal must not go on to the base class.
void DeviceRobotCalibStore::receiveSignal(SigBase* signal)
{
    if (BLDCDeviceCallSig::receiveOnHost(signal))
        return;
    BedDevice::receiveSignal(signal);
}
