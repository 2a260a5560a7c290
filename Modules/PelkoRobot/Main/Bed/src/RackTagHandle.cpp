/*
 * Follows the tag of one container position and keeps the latched data block that the rest of the
 * system is told about. After startTagDetection a tag event triggers requestFields,
 * handleTagDataCmd gathers the four answers in readBlock, and updateLatchedContainerTagDataBlock
 * copies either that block or the simulated one into latchedBlock. A change is logged, may raise
 * an event and reaches the clients through the owner, depending on the two timeouts. Phase 2 has
 * to run before phase 5, as it fetches the pid that all sends to the tag handler use.
 */
#include "RackTagHandle.h"

#include "DeviceBedControl.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "InitSignal.h"
#include "RFTagHandler.h"
#include "TagActivationCmdSig.h"
#include "TagClientRegistrationSig.h"
#include "TagDataCmdSig.h"
#include "TagEventSig.h"
#include "Trace.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
// Registered before main so that the shell lists it and its level can be set before the first rack tag
// is read.
TraceScope rackTagHandleScope("RackTagHandle");

// The position in this list is the field index used for fieldOk and FIELD_GD, so reordering it
// means changing FIELD_GD and the branches in handleTagDataCmd.
constexpr const char* FIELD_NAMES[] = {"PN", "SN", "US", "GD"};
constexpr int32_t FIELD_GD = 3;
constexpr int32_t TYPE_STRING = 8;
constexpr int32_t TYPE_UINT8 = 0;
constexpr int32_t EVENT_TAG_READ = 29701;
constexpr uint32_t ROBOT_GROUPS = 6;

uint8_t PhaseOf(int32_t index)
{
    switch (index)
    {
    case 1:
    case 4:
        return 63;
    case 3:
    case 5:
        return 62;
    default:
        return 0;
    }
}
}  // namespace

// Two positions share a drawer, the odd one being container 1: index 5 gives drawer 3, container
// 1, and index 6 gives drawer 3, container 2.
RackTagHandle::RackTagHandle(DeviceBedControl& owner, int32_t hwLocationIndex)
    : owner(owner), hwLocationIndex(hwLocationIndex), drawer((hwLocationIndex + 1) / 2),
      container(hwLocationIndex % 2 == 1 ? 1 : 2), tagName(ContainerTagDataBlock::tagNameOf(hwLocationIndex)),
      readBlock(hwLocationIndex), latchedBlock(hwLocationIndex), simBlock(hwLocationIndex)
{
}

RackTagHandle::~RackTagHandle() = default;

int32_t RackTagHandle::fieldIndex(const std::string& name)
{
    // The comparison is exact and case-sensitive; any other name gives UNKNOWN_FIELD, whose answer
    // is logged but not counted.
    const auto found = std::find(std::begin(FIELD_NAMES), std::end(FIELD_NAMES), name);
    return found != std::end(FIELD_NAMES) ? static_cast<int32_t>(found - std::begin(FIELD_NAMES)) : UNKNOWN_FIELD;
}

void RackTagHandle::initPhase2(InitSignal* signal)
{
    RFTagHandler::Instance()->RegisterTag(tagName.c_str(), hwLocationIndex, 1, PhaseOf(hwLocationIndex), 0, true, 224, 4);
    tagHandlerPid = signal->getPid("TagHandler", true);
    diag = std::make_unique<DiagBuffer>(tagName, "%d,%s,%s", 0, 40, 0, 4);
    diag->setHeader("Time,DrawerPresent,Reason,Info");
}

void RackTagHandle::initPhase5()
{
    (new TagClientRegistrationSig(tagName, owner.getHostPid()))->Send(tagHandlerPid);
}

void RackTagHandle::deinitPhase5()
{
    diag.reset();
}

void RackTagHandle::log(const std::string& reason, const std::string& info)
{
    // The buffer exists only between initPhase2 and deinitPhase5; entries outside that span are
    // dropped silently.
    if (diag != nullptr)
        diag->enter(nullptr, drawerPresent ? 1 : 0, reason.c_str(), info.c_str());
}

void RackTagHandle::sendActivation(int32_t command)
{
    auto* activation = new TagActivationCmdSig(tagName);
    activation->setJob(command);
    activation->Send(tagHandlerPid);
}

void RackTagHandle::startTagDetection()
{
    drawerPresent = true;
    firstResponseDone = lateUpdatePending = lateDelayDone = false;
    // A read requested before the drawer went out is not counted again.
    dataRequested = tagDataRead = false;
    // Clearing the block, the counter and the flags together keeps results of an earlier read out
    // of the new one.
    readBlock.reset();
    answerCount = 0;
    fieldOk.fill(false);
    sendActivation(0);
    // Simulated data waits for no tag answer and is latched at once. In real mode the update
    // follows when the fourth answer is in.
    if (simulated)
        updateLatchedContainerTagDataBlock();
}

void RackTagHandle::clearDrawerPresent()
{
    // The drawer flag must be false before the update below, since that is what makes it reset the
    // latched block. As both timeout flags are cleared too, that update does not call the clients
    // itself.
    drawerPresent = firstResponseDone = lateUpdatePending = lateDelayDone = false;
    dataRequested = tagDataRead = false;
    readBlock.reset();
    answerCount = 0;
    fieldOk.fill(false);
    sendActivation(1);
    updateLatchedContainerTagDataBlock();
}

void RackTagHandle::firstResponseTimeOut()
{
    // From now until the late delay ends, a change is only marked as pending.
    firstResponseDone = true;
}

void RackTagHandle::lateResponseDelayTimeOut()
{
    lateDelayDone = true;
    // Several changes between the two timeouts lead to a single client update here.
    if (lateUpdatePending)
        updateToClient();
}

void RackTagHandle::updateToClient()
{
    lateUpdatePending = false;
    // The owner is given a drawer number counted from 0, so drawer 3 is passed as 2.
    owner.updateContainerTagClients(drawer - 1);
}

void RackTagHandle::setSimMode(bool on)
{
    simulated = on;
    log("Tag-SimMode", on ? "on" : "off");
    (on ? simBlock : readBlock).setPresent((on ? simBlock : readBlock).isPresent());
    updateLatchedContainerTagDataBlock();
}

void RackTagHandle::setSimPresent(bool present)
{
    simBlock.setPresent(present);
    log("Tag-SimPresent", present ? "present" : "--");
    updateLatchedContainerTagDataBlock();
}

void RackTagHandle::setSimTagData(const ContainerTagDataBlock& block)
{
    simBlock.copyData(block);
    log("SimPN", block.getPN());
    log("SimSN", block.getSN());
    log("SimUS", block.getUS());
    updateLatchedContainerTagDataBlock();
}

void RackTagHandle::requestFields()
{
    // This flag stops handleTagEvent from starting a second read and lets handleTagDataCmd count
    // the answers, so it is set before the first command goes out.
    dataRequested = true;
    readBlock.reset();
    answerCount = 0;
    for (int32_t field = 0; field < 4; ++field)
    {
        fieldOk[static_cast<size_t>(field)] = false;
        auto* read = new TagDataCmdSig(tagName);
        read->setFieldName(FIELD_NAMES[field]);
        read->setJob(TagDataCmdSig::JOB_GET);
        read->Send(tagHandlerPid);
    }
}

void RackTagHandle::handleTagEvent(const TagEventSig& signal)
{
    const int32_t kind = signal.getEvent();
    // An appearance counts as the first one until a complete set of answers has been handled.
    // Later reappearances are only logged and start no new read.
    const bool firstAppearance = (kind == TagEventSig::EVENT_READ || kind == TagEventSig::EVENT_REAPPEARED) && !tagDataRead;
    const bool reappearance = kind == TagEventSig::EVENT_REAPPEARED && tagDataRead;
    const bool disappearance = kind == TagEventSig::EVENT_ERROR && drawerPresent;
    if (firstAppearance && !dataRequested)
        requestFields();
    if (firstAppearance)
        log("TagEvent", "FirstAppear");
    else if (reappearance)
        log("TagEvent", "Fading-reappear");
    else if (disappearance)
        log("TagEvent", "Fading-disappear");
}

void RackTagHandle::handleTagDataCmd(TagDataCmdSig& signal)
{
    // These texts stand for a failed answer; a field that is read successfully replaces both.
    std::string reason = "TagData-Error";
    std::string info = "FieldName " + signal.getFieldName() + "| FieldType " + std::to_string(signal.getTypeCode()) +
                       "| Reply " + std::to_string(signal.getResult());
    const int32_t field = fieldIndex(signal.getFieldName());
    // An answer while no read is requested is left over from before the drawer went out.
    const bool counted = field != UNKNOWN_FIELD && dataRequested;
    if (counted)
    {
        // Failed answers count too, otherwise one bad field would keep the read from ever
        // completing.
        ++answerCount;
        uint8_t* data = nullptr;
        int32_t size = 0;
        signal.TakeData(data, size);
        // The bytes are copied so that the buffer taken from the signal can be freed right away. A
        // negative size is treated as 0 and gives an empty vector.
        const std::vector<uint8_t> bytes(data, data + std::max(size, 0));
        std::free(data);
        bool ok = false;
        if (field != FIELD_GD && signal.getResult() == 0 && signal.getTypeCode() == TYPE_STRING)
        {
            // A single zero byte means an empty text; longer data is taken whole.
            const std::string text = bytes.size() == 1 && bytes[0] == 0 ? std::string() : std::string(bytes.begin(), bytes.end());
            if (field == 0)
                readBlock.setPN(text);
            else if (field == 1)
                readBlock.setSN(text);
            else
                readBlock.setUS(text);
            reason = signal.getFieldName();
            info = "'" + text + "'";
            ok = true;
        }
        else if (field == FIELD_GD && signal.getResult() == 0 && signal.getTypeCode() == TYPE_UINT8)
        {
            readBlock.setGD(std::vector<int32_t>(bytes.begin(), bytes.end()));
            reason = "GD";
            info = "array-size=" + std::to_string(bytes.size());
            ok = true;
        }
        fieldOk[static_cast<size_t>(field)] = ok;
    }
    log(reason, info);
    if (counted && answerCount >= 4)
    {
        // One good field is enough for the tag to count as present; only when all four fail is it
        // reported as absent.
        readBlock.setPresent(std::any_of(fieldOk.begin(), fieldOk.end(), [](bool ok) { return ok; }));
        // Ending the request makes any further answer uncounted, and tagDataRead keeps a fading
        // tag from being read again.
        dataRequested = false;
        tagDataRead = true;
        updateLatchedContainerTagDataBlock();
    }
}

void RackTagHandle::updateLatchedContainerTagDataBlock()
{
    // If the drawer is present but the selected source block is not, no branch applies and the
    // latched content stays.
    if (!drawerPresent)
        latchedBlock.reset();
    else if (simulated && simBlock.isPresent())
        latchedBlock.copyData(simBlock);
    else if (!simulated && readBlock.isPresent())
        latchedBlock.copyData(readBlock);
    if (!latchedBlock.isChanged())
        return;
    log("TagData-Update", std::string(simulated ? "SIM " : "") + (latchedBlock.isPresent() ? "present" : "NOT PRESENT"));
    // The event packs the position into one number: drawer 3, container 2 is sent as 302.
    if (latchedBlock.isPresent())
        EventController::sendEventToGroup(ROBOT_GROUPS, 'V', EVENT_TAG_READ, drawer * 100 + container, 0, 0);
    // After the late delay clients are told at once, between the two timeouts the change is held
    // for lateResponseDelayTimeOut, and before the first response nothing is noted for them here.
    if (lateDelayDone)
        updateToClient();
    else if (firstResponseDone)
        lateUpdatePending = true;
}
