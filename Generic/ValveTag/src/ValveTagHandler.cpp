#include "ValveTagHandler.h"

#include "Assertion.h"
#include "DeInitSignal.h"
#include "DiagCounter.h"
#include "DiagKinds.h"
#include "EventController.h"
#include "GPInfoSignal.h"
#include "GenericUtils.h"
#include "InitSignal.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "RBERegistrationSignal.h"
#include "RFTagHandler.h"
#include "RuleBaseEntry.h"
#include "StateChangeAction.h"
#include "SyntaxTableEntry.h"
#include "TagAccess.h"
#include "TagClientRegistrationSig.h"
#include "TagEventSig.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceScope.h"
#include "ValveTagSignal.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace
{
TraceScope scope("ValveTagHandler");

constexpr uint8_t PRIORITY = 25;
constexpr uint32_t STACK_SIZE = 8000;
constexpr int32_t MEMORY_SIZE = 112;
constexpr uint8_t PROTOCOL = 3;
constexpr uint32_t TAG_WAIT_MS = 15000;
constexpr uint32_t FIXED_DATA_WAIT_MS = 3000;
constexpr uint32_t COOKIE_TAG = 0;
constexpr uint32_t COOKIE_FIXED = 1;

constexpr const char* PROCESS_NAMES[] = {"ValveTagHandler", "ValveTagHandler1", "ValveTagHandler2"};
constexpr const char* TAG_NAMES[] = {"Valve", "Valve1", "Valve2"};
constexpr const char* COUNTER_NAMES[] = {"VLVS", "VL1S", "VL2S"};
constexpr const char* PREFIXES[] = {"VLVI", "VLV1", "VLV2"};
constexpr const char* ERROR_NAMES[] = {"VLVTagError", "VLV1TagError", "VLV2TagError"};
constexpr const char* ERROR_TEXTS[] = {"valve tag violation", "valve tag 1 violation", "valve tag 2 violation"};
constexpr uint32_t CONDITIONS[] = {169, 169, 171};
constexpr int32_t TRIGGERS[] = {339, 339, 342};

// Command tokens of index 0; index n adds 100 x n.
enum Token : int32_t
{
    TEMP = 15300,
    RN,
    ID,
    PRPS,
    PRES,
    MXSW,
    MNTC_QUERY,
    MNTC,
    DUMP,
    VDRV,
};

constexpr uint32_t QUERY = 1u << 0;
constexpr uint32_t MAINTENANCE = 1u << 20;

bool validIndex(int32_t index)
{
    return index >= 0 && index <= 2;
}

// The command rows of one index, kept for the program's life (the parser points to them).
const std::vector<SyntaxTableEntry>& commandRows(int32_t index)
{
    struct Row
    {
        const char* syntax;
        int32_t token;
        uint32_t occupy;
    };
    static const Row rows[] = {
        {":TEMP? <out:Int_0_255>", TEMP, QUERY},
        {":RN? <out:String_32>", RN, QUERY},
        {":ID? <out:String_32><out:String_32>", ID, QUERY},
        {":PRPS? <out:Int_0_32><out:Int_0_32>", PRPS, QUERY},
        {":PRES? <out:Int_0_2000>", PRES, QUERY},
        {":MXSW? <out:Int_0_2147483647>", MXSW, QUERY},
        {":MNTC? <out:Int_0_255>", MNTC_QUERY, QUERY},
        {":MNTC <inout:Int_0_255>", MNTC, MAINTENANCE},
        {":DUMP? <out:String_255>", DUMP, QUERY},
        {":VDRV? <out:String_32>", VDRV, QUERY},
    };
    static std::deque<std::string> texts;
    static std::array<std::vector<SyntaxTableEntry>, 3> tables;
    std::vector<SyntaxTableEntry>& table = tables[static_cast<size_t>(index)];
    if (table.empty())
    {
        for (const Row& row : rows)
        {
            const char* syntax = texts.emplace_back(std::string(PREFIXES[index]) + row.syntax).c_str();
            table.push_back({syntax, row.token + 100 * index, PROCESS_NAMES[index], nullptr, row.occupy});
        }
    }
    return table;
}

std::string text(const std::vector<uint8_t>& bytes)
{
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    return std::string(bytes.begin(), end);
}
}  // namespace

const std::vector<uint8_t>& ValveTagHandler::defaultTagImage()
{
    // Key, type, size, value; multi-byte values most significant byte first.
    static const std::vector<uint8_t> image = {
        'S', 'C', 5, 12, 0, 0, 0, 100, 0, 0, 0, 50, 0, 0, 0, 0,
        'M', 'C', 0, 1, 17,
        'S', 'N', 8, 10, 'D', 'E', '0', '0', '0', '0', '0', '0', '0', '1',
        'P', 'N', 8, 9, '4', '7', '1', '0', '-', '4', '1', '2', '0',
        // 345, 7, 6, 600, -300, 3000
        'V', 'I', 3, 12, 0x01, 0x59, 0x00, 0x07, 0x00, 0x06, 0x02, 0x58, 0xFE, 0xD4, 0x0B, 0xB8,
    };
    return image;
}

const char* ValveTagHandler::processName(int32_t index)
{
    return validIndex(index) ? PROCESS_NAMES[index] : "ValveTagHandler?";
}

ValveTagHandler::ValveTagHandler(const std::string& receiverName, int32_t index)
    : AppProcess(processName(index), PRIORITY, STACK_SIZE, 1), receiverName(receiverName), index(index),
      tagName(validIndex(index) ? TAG_NAMES[index] : "")
{
    if (!validIndex(index))
        PANIC("unexpected valve number");
}

ValveTagHandler::~ValveTagHandler() = default;

void ValveTagHandler::setAntennaParameters(int32_t a, int32_t g, uint8_t ph, uint8_t flag, const uint8_t* image,
                                           uint8_t length)
{
    antenna = a;
    gain = g;
    phase = ph;
    protocolFlag = flag;
    initialImage = image;
    imageLength = length;
    antennaSet = true;
}

void ValveTagHandler::setEventControllerParameters(int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5)
{
    p[0] = p1;
    p[1] = p2;
    p[2] = p3;
    p[3] = p4;
    p[4] = p5;
    eventControllerSet = true;
}

void ValveTagHandler::setValveData(const std::string& partNumber, const std::string& serialNumber, uint8_t portCount,
                                   uint8_t positionCount, int16_t positionOffset, int16_t positionStep,
                                   const std::map<uint8_t, uint8_t>& positionMap, int16_t maxPressure,
                                   int32_t maxSwitches)
{
    data = ValveTagData{};
    data.partNumber = partNumber;
    data.serialNumber = serialNumber;
    data.portCount = portCount;
    data.positionCount = positionCount;
    data.positionOffset = positionOffset;
    data.positionStep = positionStep;
    data.positionMap = positionMap;
    data.maxPressure = static_cast<uint16_t>(maxPressure);
    data.maxSwitches = static_cast<uint32_t>(maxSwitches);
    tagMode = false;
}

void ValveTagHandler::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        if (tagMode && !antennaSet)
            PANIC("antenna parameters not initialized");
        if (!eventControllerSet)
            PANIC("event controller parameters not initialized");
        tagHandlerPid = signal->getPid("TagHandler");
        receiverPid = signal->getPid(receiverName);
        break;
    case 2:
        if (tagMode)
        {
            RFTagHandler* tags = RFTagHandler::Instance();
            tags->RegisterTag(tagName.c_str(), antenna, gain, phase, 0, protocolFlag != 0, MEMORY_SIZE, PROTOCOL);
            tags->SetInitData(tagName.c_str(), initialImage, imageLength, 0);
            switchCounter = std::make_unique<DiagCounter>(COUNTER_NAMES[index], DIAG_TAG, 0, p[0], 0, tagName, "SC",
                                                          counterWriteInterval);
        }
        defineValveTagEvents(signal->getPid("EventController"));
        {
            const std::vector<SyntaxTableEntry>& rows = commandRows(index);
            Parser::registerSyntaxList(static_cast<uint32_t>(rows.size()), rows.data());
        }
        break;
    case 5:
        if (tagMode)
        {
            OSUtil::Send(new TagClientRegistrationSig(tagName, GetPid()), tagHandlerPid);
            if (TagAccess::Activate(tagHandlerPid, tagName) != 0)
            {
                char message[64];
                std::snprintf(message, sizeof message, "activation of antenna %s failed", tagName.c_str());
                PANIC(message);
            }
        }
        break;
    case 6:
        (void)OSUtil::SetTimer(tagMode ? TAG_WAIT_MS : FIXED_DATA_WAIT_MS, tagMode ? COOKIE_TAG : COOKIE_FIXED, 1,
                               nullptr);
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void ValveTagHandler::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 4 && tagMode)
        RFTagHandler::Instance()->UnregisterTag(tagName.c_str());
    else if (signal->getPhase() == 5)
        switchCounter.reset();
    AppProcess::DefaultDeInitHandler(signal);
}

void ValveTagHandler::defineValveTagEvents(int32_t eventControllerPid) const
{
    GenericUtils::RegisterPermanentError(ERROR_NAMES[index], CONDITIONS[index], p[3], p[2], p[4], ERROR_TEXTS[index]);
    auto* entry = new RuleBaseEntry(TRIGGERS[index]);
    entry->addAction(new SetCondition(static_cast<int32_t>(CONDITIONS[index])));
    OSUtil::Send(new RBERegistrationSignal(entry), eventControllerPid);
}

void ValveTagHandler::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(*command);
    else if (auto* event = signalCast<TagEventSig>(signal))
    {
        if (event->getTagName() == tagName)
            onTagEvent(*event);
        event->free();
    }
    else if (auto* info = signalCast<GPInfoSignal>(signal))
    {
        if (switchCounter != nullptr)
            switchCounter->add(std::max(info->getValue(), 1));
        info->free();
    }
    else if (auto* expiry = signalCast<TimeOverSignal>(signal))
    {
        onTimer(*expiry);
        expiry->free();
    }
    else
        handleSystemSignal(signal);
}

void ValveTagHandler::trace(const char* line) const
{
    TRACE_STREAM(scope, 1, "ValveTagHandler[" << index << line);
}

void ValveTagHandler::onTagEvent(const TagEventSig& event)
{
    const int32_t kind = event.getEvent();
    // The first read decides, also when the tag is the one read before (a restart, or a fresh tag the
    // reader has just given its image): either way it is the tag of the mounted valve.
    const bool read = kind == TagEventSig::EVENT_READ || kind == TagEventSig::EVENT_REAPPEARED;
    if (read && mRFStatus == STATUS_NONE)
    {
        if (readTag())
        {
            mRFStatus = PRESENT;
            sendValveTag(true);
            trace("] : Valid tag, mRFStatus = PRESENT");
        }
        else
        {
            reportTagError(1);
            sendValveTag(false);
            trace("] : Invalid tag, mRFStatus = FAILED");
        }
    }
    else if (kind == TagEventSig::EVENT_READ)
    {
        reportTagError(0);
        sendValveTag(false);
        trace("] : Second tag, mRFStatus = FAILED");
    }
    else if (kind == TagEventSig::EVENT_REAPPEARED && mRFStatus == PRESENT)
        trace("] : Tag reappeared");
    else if (kind == TagEventSig::EVENT_UNKNOWN_REVISION && mRFStatus != FAILED)
    {
        reportTagError(1);
        trace("] : Unknown tag, mRFStatus = FAILED");
        sendValveTag(false);
    }
    else if (kind == TagEventSig::EVENT_ERROR && mRFStatus == PRESENT)
        trace("] : Tag disappeared");
}

void ValveTagHandler::onTimer(const TimeOverSignal& expiry)
{
    if (expiry.getCookie() == COOKIE_FIXED)
        sendValveTag(true);
    else if (mRFStatus != STATUS_NONE)
        trace("] : Timeout signal received but tag already read");
    else
    {
        mRFStatus = NOT_PRESENT;
        sendValveTag(false);
        trace("] : Timeout signal received, mRFStatus = NOT_PRESENT");
    }
}

std::vector<uint8_t> ValveTagHandler::getTagField(const char* key, int32_t type) const
{
    int32_t found = -1;
    uint32_t size = 0;
    uint8_t* bytes = nullptr;
    if (TagAccess::ReadField(tagHandlerPid, tagName, key, found, size, bytes) != 0)
        return {};
    // The size of a field is one byte on the tag.
    std::vector<uint8_t> result;
    if (found == type)
        result.assign(bytes, bytes + std::min<uint32_t>(size, 255));
    std::free(bytes);
    return result;
}

bool ValveTagHandler::readTag()
{
    data = ValveTagData{};
    const std::vector<uint8_t> vi = getTagField("VI", TagAccess::TYPE_I16);
    const bool valid = vi.size() == 12;
    if (valid)
    {
        int16_t words[6];
        std::memcpy(words, vi.data(), sizeof words);
        data.maxPressure = static_cast<uint16_t>(words[0]);
        data.portCount = static_cast<uint8_t>(words[1]);
        data.positionCount = static_cast<uint8_t>(words[2]);
        data.positionStep = words[3];
        data.positionOffset = words[4];
        data.maxSwitches = ValveTagData::decodeMaxSwitches(words[5]);
    }
    for (auto [key, target] : {std::pair{"PN", &data.partNumber}, std::pair{"RN", &data.rnText},
                               std::pair{"SN", &data.serialNumber}, std::pair{"DC", &data.dcText}})
    {
        const std::vector<uint8_t> field = getTagField(key, TagAccess::TYPE_STRING);
        if (!field.empty())
            *target = text(field);
    }
    if (const std::vector<uint8_t> mc = getTagField("MC", TagAccess::TYPE_U8); mc.size() == 1)
        data.maintenanceByte = mc[0];
    const std::vector<uint8_t> pm = getTagField("PM", TagAccess::TYPE_I8);
    for (size_t i = 0; i < pm.size(); ++i)
        data.positionMap[static_cast<uint8_t>(i + 1)] = pm[i];
    if (const std::vector<uint8_t> mt = getTagField("MT", TagAccess::TYPE_U8); mt.size() == 1)
        data.maxTemperature = mt[0];
    const std::vector<uint8_t> ex = getTagField("EX", TagAccess::TYPE_U8);
    for (size_t i = 0; i < std::min<size_t>(ex.size(), 2); ++i)
        data.exBytes[i] = ex[i];
    if (const std::vector<uint8_t> bp = getTagField("BP", TagAccess::TYPE_I16); bp.size() >= 2)
        std::memcpy(&data.bpAngle, bp.data(), sizeof data.bpAngle);
    return valid;
}

void ValveTagHandler::reportTagError(int32_t parameter)
{
    mRFStatus = FAILED;
    EventController::sendTrigger(TRIGGERS[index]);
    EventController::sendError(p[1], parameter);
}

void ValveTagHandler::sendValveTag(bool valid)
{
    auto* tag = new ValveTagSignal(valid ? 1 : 0);
    if (valid)
    {
        tag->setValveData(data.partNumber, data.portCount, data.positionCount, data.positionOffset, data.positionStep,
                          static_cast<int16_t>(data.maxPressure));
        tag->setMaxTemperature(data.maxTemperature);
        tag->setExBytes(data.exBytes[0], data.exBytes[1]);
        tag->setBpAngle(data.bpAngle);
        tag->setPositionMap(data.positionMap);
    }
    OSUtil::Send(tag, receiverPid);
}

void ValveTagHandler::handleCommand(TotabSignal& command)
{
    bool known = true;
    switch (command.getToken() - 100 * index)
    {
    case TEMP:
        (void)command.setInt(data.maxTemperature, 0, 0);
        break;
    case RN:
        (void)command.setStr(data.rnText.c_str(), 0, 0);
        break;
    case ID:
        (void)command.setStr(data.partNumber.c_str(), 0, 0);
        (void)command.setStr(data.serialNumber.c_str(), 1, 0);
        break;
    case PRPS:
        (void)command.setInt(data.portCount, 0, 0);
        (void)command.setInt(data.positionCount, 1, 0);
        break;
    case PRES:
        (void)command.setInt(data.maxPressure, 0, 0);
        break;
    case MXSW:
        (void)command.setInt(static_cast<int32_t>(data.maxSwitches), 0, 0);
        break;
    case MNTC_QUERY:
        (void)command.setInt(data.maintenanceByte, 0, 0);
        break;
    case MNTC:
        if (tagMode)
        {
            const auto value = static_cast<uint8_t>(command.getInt(0, 0));
            if (TagAccess::WriteField(tagHandlerPid, tagName, "MC", TagAccess::TYPE_U8, 1, &value) == 0)
                data.maintenanceByte = value;
        }
        break;
    case DUMP:
        (void)command.setStr(data.dumpText().c_str(), 0, 0);
        break;
    case VDRV:
        (void)command.setStr(valveDrive.c_str(), 0, 0);
        break;
    default:
        known = false;
        break;
    }
    command.setAck(known ? 1 : 0);
    command.ReturnToSender();
}
