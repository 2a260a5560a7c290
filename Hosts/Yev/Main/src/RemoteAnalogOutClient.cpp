/*
 * Plays one channel of a remote module on the local analog output. Announced modules are asked for
 * a connection and kept in partners by address; a module's channel list then decides whether the
 * chosen source is ready. Once it is, connect requests its values, handleData passes each block on
 * to the CAN slave, and the slave's level reports run through the clock trim and go back to it as
 * a new divider. The member connection holds the id of the partner in use, 0 for none, and blocks
 * with another id are dropped. A test mode takes over the output while the connection stays open,
 * so that leaving the test can resume the source.
 */
#include "RemoteAnalogOutClient.h"

#include "Assertion.h"
#include "CanSlaveAppSig.h"
#include "ConnectSig.h"
#include "DacClockTrim.h"
#include "DeInitSignal.h"
#include "DisconnectSig.h"
#include "EventController.h"
#include "EventSignal.h"
#include "InitSignal.h"
#include "InstructionSignal.h"
#include "LibraryForm.h"
#include "ListSignal.h"
#include "OSUtilSignal.h"
#include "ParameterDescription.h"
#include "ParameterHandler.h"
#include "Parser.h"
#include "Rational.h"
#include "RegUserSig.h"
#include "RemoteAnalogOutCommandSig.h"
#include "RemoteAnalogOutDataSig.h"
#include "RemoteAnalogOutListSig.h"
#include "ServiceAvailableSig.h"
#include "ServiceInfoSig.h"
#include "SignalHandle.h"
#include "SyntaxTableEntry.h"
#include "TotabSignal.h"
#include "TraceForced.h"
#include "VersionInfo.h"
#include "YevEvents.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace
{
constexpr const char* NAME = "RemoteAnalogOutClient";
constexpr const char* SERVICE = "AnalogOut";
// In the library form the tokens below move up by 35500, so TOKEN_RANGE is 57301 instead of 21801.
constexpr int32_t TOKEN_OFFSET = LIBRARY_FORM ? 35500 : 0;
constexpr int32_t TOKEN_DAC_TEST = TOKEN_OFFSET + 21800;
constexpr int32_t TOKEN_RANGE = TOKEN_OFFSET + 21801;
constexpr int32_t TOKEN_RANGE_QUERY = TOKEN_OFFSET + 21802;
constexpr int32_t TOKEN_SOURCE_QUERY = TOKEN_OFFSET + 21803;
constexpr int32_t TOKEN_SOURCE = TOKEN_OFFSET + 21804;
constexpr uint32_t QUERY = 0x1;
constexpr uint32_t HOME_VALUES = 0x4;
constexpr uint32_t SYSTEM_VARIABLES = 0x8;
constexpr uint32_t CONTROL = 0x4000;
constexpr int32_t LISTING_ID = 25;
constexpr uint8_t DAC_START = 0;
constexpr uint8_t DAC_SAMPLES = 1;
constexpr uint8_t DAC_STOP = 2;
constexpr uint8_t DAC_TEST_1 = 3;
constexpr uint8_t DAC_DIVIDER = 5;
constexpr uint8_t DAC_TEST_2 = 6;
constexpr uint8_t LEVEL_REPORT_LENGTH = 3;
constexpr uint32_t SAMPLE_BYTES = 3;
constexpr int32_t OUTPUT_TICKS_PER_SECOND = 100;
constexpr size_t ADDRESS_LENGTH = 17;
constexpr size_t SEPARATOR = 6;
constexpr int32_t LARGEST_EXPONENT = 20;
constexpr double ROUNDING = 1e-9;

const char* const RANGE_DEFAULT[] = {"REMA:RANG 0,1"};
const ParameterDescription RANGE = {
    ParameterDescription::KIND_BASIC,
    ParameterDescription::CATEGORY_HOME,
    1,
    0,
    2,
    {{ParameterDescription::ROLE_SET, "REMA:RANG <inout:AnalogOutRange><inout:AnalogOutRange>", HOME_VALUES, TOKEN_RANGE},
     {ParameterDescription::ROLE_QUERY, "REMA:RANG? <out:AnalogOutRange><out:AnalogOutRange>", QUERY, TOKEN_RANGE_QUERY},
     {},
     {}},
    2,
    RANGE_DEFAULT,
};

const char* const SOURCE_DEFAULT[] = {"REMA:SRC \"\",0"};
const ParameterDescription SOURCE = {
    ParameterDescription::KIND_BASIC,
    ParameterDescription::CATEGORY_SYSTEM,
    1,
    0,
    2,
    {{ParameterDescription::ROLE_SET, "REMA:SRC <inout:String_32><inout:Int_0_65535>", SYSTEM_VARIABLES, TOKEN_SOURCE},
     {ParameterDescription::ROLE_QUERY, "REMA:SRC? <out:String_32><out:Int_0_65535>", QUERY, TOKEN_SOURCE_QUERY},
     {},
     {}},
    2,
    SOURCE_DEFAULT,
};

const ParameterDescription* const PARAMETERS[] = {&RANGE, &SOURCE};

// The row names EventController, and handleCommand has no case for its token: the test mode
// reaches this process as an EVENT_DAC_TEST event, which sigHandler passes to handleTest.
const SyntaxTableEntry TEST_ROWS[] = {
    {"TEST:DAC <inout:Int_0_2>", TOKEN_DAC_TEST, "EventController", nullptr, CONTROL},
};

// A product number, ":" and a serial number, 17 characters in all.
bool isModuleAddress(const std::string& text)
{
    // The size test must stay first: it keeps text[SEPARATOR] and both substr calls within the
    // string, which splits into 6 characters, the colon and 10 characters.
    return text.size() == ADDRESS_LENGTH && text[SEPARATOR] == ':' &&
           VersionInfo::IsValidProductNumber(text.substr(0, SEPARATOR)) &&
           VersionInfo::IsValidSerialNumber(text.substr(SEPARATOR + 1));
}
}  // namespace

// Gives -1 for a channel that is not listed, and so also for a partner whose list has not come
// yet; readyPartner relies on this.
int32_t RemoteAnalogOutClient::Partner::indexOf(uint8_t channel) const
{
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i] == channel)
            return static_cast<int32_t>(i);
    return -1;
}

RemoteAnalogOutClient::RemoteAnalogOutClient()
    : AppProcess(NAME, PRIORITY, STACK_SIZE, 1), trim(std::make_unique<DacClockTrim>())
{
}

RemoteAnalogOutClient::~RemoteAnalogOutClient() = default;

// Rounds the step of one count, in thousandths of the unit, to a power of ten. For 2000 counts per
// unit the step is 0.5; the exponent rises to 1, where the scaled step is 5, and the result is
// 0.1. The exponent limit ends the loop for a step that is practically 0.
double RemoteAnalogOutClient::resolution(double countsPerUnit)
{
    const double step = std::fabs(1000.0 / countsPerUnit);
    int32_t exponent = 0;
    // A little room for the rounding of the decimal powers.
    while (exponent < LARGEST_EXPONENT && step * std::pow(10.0, exponent) < 1.0 - ROUNDING)
        ++exponent;
    // A scaled step above 5 is nearer the next power: 1250 counts give 0.8, scaled 8, so the
    // exponent falls back to 0 and the result is 1. A count of 0 makes the step infinite and ends
    // here with 10.
    if (step * std::pow(10.0, exponent) > 5.0 + ROUNDING)
        --exponent;
    return std::pow(10.0, -exponent);
}

void RemoteAnalogOutClient::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        remotePid = signal->getPid("Remote");
        parserPid = signal->getPid("Parser");
        canSlaveProxyPid = signal->getPid("CanSlaveProxy");
        ownAddress = VersionInfo::GetType(-1) + ":" + VersionInfo::GetSerialNumber(-1);
        for (const ParameterDescription* parameter : PARAMETERS)
            ParameterHandler::registerParameter(parameter, NAME, nullptr, false, -1);
        break;
    case 2:
        Parser::registerSyntaxList(sizeof TEST_ROWS / sizeof TEST_ROWS[0], TEST_ROWS);
        break;
    // The proxy's CanSlaveAppConSig to this registration is what makes sigHandler register with
    // Remote, so partners are not sought before the CAN slave side has answered.
    case 6:
        OSUtil::Send(new CanSlaveAppRegSig(GetPid(), GROUP), canSlaveProxyPid);
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void RemoteAnalogOutClient::DefaultDeInitHandler(DeInitSignal* signal)
{
    // Unregistering goes by the token of row 0, so the set row has to stay the first one in both
    // descriptions.
    if (signal->getPhase() == 5)
        for (const ParameterDescription* parameter : PARAMETERS)
            ParameterHandler::unregisterParameter(parameter, parameter->rows[0].token, NAME);
    AppProcess::DefaultDeInitHandler(signal);
}

// Each branch has to dispose of the signal exactly once: through a SignalHandle, by free, by
// returning it to its sender, or by passing it to handleSystemSignal.
void RemoteAnalogOutClient::sigHandler(SigBase* signal)
{
    if (auto* data = signalCast<RemoteAnalogOutDataSig>(signal))
    {
        SignalHandle<RemoteAnalogOutDataSig> held(data);
        handleData(*data);
    }
    else if (auto* report = signalCast<CanSlaveAppDataSig>(signal))
    {
        SignalHandle<CanSlaveAppDataSig> held(report);
        handleLevels(*report);
    }
    else if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
    {
        signal->free();
        auto* user = new RegUserSig();
        user->addService(SERVICE);
        OSUtil::Send(user, remotePid);
    }
    else if (auto* info = signalCast<ServiceInfoSig>(signal))
    {
        SignalHandle<ServiceInfoSig> held(info);
        handleServiceInfo(*info);
    }
    else if (auto* answer = signalCast<ConnectSig>(signal))
    {
        SignalHandle<ConnectSig> held(answer);
        handleConnect(*answer);
    }
    else if (auto* gone = signalCast<DisconnectSig>(signal))
    {
        SignalHandle<DisconnectSig> held(gone);
        handleDisconnect(gone->rsid);
    }
    else if (auto* list = signalCast<RemoteAnalogOutListSig>(signal))
    {
        SignalHandle<RemoteAnalogOutListSig> held(list);
        handleList(*list);
    }
    else if (auto* event = signalCast<EventSignal>(signal))
    {
        SignalHandle<EventSignal> held(event);
        if (event->getEventId() == YevEvents::EVENT_DAC_TEST)
            handleTest(event->getParameter());
    }
    else if (auto* command = signalCast<TotabSignal>(signal))
    {
        handleCommand(*command);
        command->ReturnToSender();
    }
    else if (auto* listing = signalCast<ListSignal>(signal))
    {
        // A listing with another id still goes back to its requester, just without lines from
        // here.
        if (listing->getListingId() == LISTING_ID)
            answerList(*listing);
        listing->returnToRequester();
    }
    else if (signalCast<ServiceAvailableSig>(signal) != nullptr)
        signal->free();
    else
        handleSystemSignal(signal);
}

void RemoteAnalogOutClient::handleServiceInfo(const ServiceInfoSig& info)
{
    for (size_t i = 0; i < info.countModules(SERVICE); ++i)
    {
        const std::string address = info.moduleId(SERVICE, i);
        // A module already in partners is skipped even while its answer is outstanding, so
        // repeated announcements do not open a second connection.
        if (address.empty() || address == ownAddress || partners.count(address) != 0)
            continue;
        // The record is made before the request goes out because handleConnect ignores answers
        // from modules without one. Its connection stays 0 until the answer comes.
        partners[address] = Partner();
        OSUtil::Send(new ConnectSig(SERVICE, address), remotePid);
    }
}

void RemoteAnalogOutClient::handleConnect(const ConnectSig& answer)
{
    const auto found = partners.find(answer.moduleId);
    if (found == partners.end())
        return;
    // A refused connection leaves no record behind: the partner's next announcement tries again.
    if (answer.rsid == 0 || answer.result != 0)
    {
        partners.erase(found);
        return;
    }
    found->second.connection = answer.rsid;
}

void RemoteAnalogOutClient::handleDisconnect(uint16_t gone)
{
    // Id 0 names no confirmed connection: it would hit a partner still waiting for its answer.
    if (gone == 0)
        return;
    for (auto each = partners.begin(); each != partners.end(); ++each)
        if (each->second.connection == gone)
        {
            // Erasing makes the iterator invalid, so the loop must end here.
            partners.erase(each);
            break;
        }
    // When the partner in use is lost, no stop request can go to it, so just the local output is
    // stopped. sourceAddress and sourceChannel are kept: if the module comes back and sends its
    // list, handleList connects to it again.
    if (gone != connection)
        return;
    connection = 0;
    sendToDac(DAC_STOP);
    EventController::sendTrigger(TRIGGER_SOURCE_MISSING);
}

void RemoteAnalogOutClient::handleList(const RemoteAnalogOutListSig& list)
{
    // Id 0 would match a partner that is still waiting for its connection and give it a foreign
    // list.
    if (list.rsid == 0)
        return;
    for (auto& [address, partner] : partners)
        if (partner.connection == list.rsid)
        {
            partner.listed = true;
            // The lists below are read with the index of a channel in this one. They may be
            // shorter, which is why connect and answerList check each length before reading.
            partner.channels = list.getChannelIds();
            partner.names = list.getTexts1();
            partner.units = list.getTexts2();
            partner.lowerLimits = list.getNumbers1();
            partner.upperLimits = list.getNumbers2();
            partner.countsPerUnit = list.getNumbers3();
            break;
        }
    // Starts a source that was chosen before its partner was ready. While a connection is in use,
    // a new list is stored and nothing is restarted.
    if (connection == 0 && readyPartner() != nullptr)
    {
        connect(true);
        EventController::sendTrigger(TRIGGER_SOURCE_OK);
    }
}

// Ready means that a source is chosen, its partner has a confirmed connection and its list holds
// the channel. The pointer leads into partners and is good until that entry is erased.
const RemoteAnalogOutClient::Partner* RemoteAnalogOutClient::readyPartner() const
{
    if (sourceAddress.empty())
        return nullptr;
    const auto found = partners.find(sourceAddress);
    if (found == partners.end() || found->second.connection == 0 || found->second.indexOf(sourceChannel) < 0)
        return nullptr;
    return &found->second;
}

void RemoteAnalogOutClient::handleData(const RemoteAnalogOutDataSig& data) const
{
    // During a test the partner keeps sending, and its blocks are dropped here so that they do not
    // mix with the test output.
    if (connection == 0 || data.rsid != connection || testMode != 0)
        return;
    // The partner sends the blocks of 10 it was asked for: more are dropped, a short block filled with 0.
    const std::vector<uint32_t> values = data.getValues();
    uint8_t bytes[BLOCK_SIZE * SAMPLE_BYTES] = {};
    for (size_t i = 0; i < BLOCK_SIZE && i < values.size(); ++i)
    {
        // The low 24 bits go out with the high byte first: 0x123456 becomes 12, 34, 56. The top
        // byte of the value is dropped.
        bytes[SAMPLE_BYTES * i] = static_cast<uint8_t>(values[i] >> 16);
        bytes[SAMPLE_BYTES * i + 1] = static_cast<uint8_t>(values[i] >> 8);
        bytes[SAMPLE_BYTES * i + 2] = static_cast<uint8_t>(values[i]);
    }
    sendToDac(DAC_SAMPLES, bytes, sizeof bytes);
}

void RemoteAnalogOutClient::handleLevels(const CanSlaveAppDataSig& report)
{
    // One byte more than a report needs, so that a longer message does not come back with the
    // length 3 and pass as a valid one.
    uint8_t bytes[LEVEL_REPORT_LENGTH + 1] = {};
    // The report comes over the bus: another length is reported and the report dropped.
    if (report.copyData(bytes, sizeof bytes) != LEVEL_REPORT_LENGTH)
    {
        TRACE_FORCE_STREAM("RemoteAnalogOutClient, unexpected level report");
        return;
    }
    // Two bytes of level and a repeat count: 1, 244, 2 stands for level 500 counted three times. A
    // divider is sent only when the trim has finished a fit.
    if (trim->addReport(static_cast<uint16_t>(bytes[0] << 8 | bytes[1]), bytes[2]))
        sendDivider();
}

void RemoteAnalogOutClient::sendDivider() const
{
    // The unsigned form keeps the bit pattern of a negative divider for the shift: -50 becomes
    // 0xFFCE and goes out as FF, CE.
    const auto divider = static_cast<uint16_t>(trim->getDivider());
    const uint8_t bytes[] = {static_cast<uint8_t>(divider >> 8), static_cast<uint8_t>(divider)};
    sendToDac(DAC_DIVIDER, bytes, sizeof bytes);
}

void RemoteAnalogOutClient::handleTest(int32_t mode)
{
    if (mode == testMode)
        return;
    // Whatever runs, a test or the source, is stopped before the next thing starts. With a source
    // connected, going from 0 to 1 sends stop and test 1; going back to 0 sends stop and start.
    if (testMode != 0 || connection != 0)
        sendToDac(DAC_STOP);
    if (mode == 1)
        sendToDac(DAC_TEST_1);
    else if (mode == 2)
        sendToDac(DAC_TEST_2);
    else if (mode == 0)
    {
        // The connection outlived the test, so the output needs just a new start. The trim starts
        // over as well, since its collected levels belong to the time before the test.
        if (connection != 0)
        {
            sendToDac(DAC_START);
            trim->restart();
        }
    }
    else
    {
        PANIC("unexpected test");
        return;
    }
    testMode = static_cast<uint8_t>(mode);
}

void RemoteAnalogOutClient::handleCommand(TotabSignal& command)
{
    switch (command.getToken())
    {
    case TOKEN_RANGE:
        setRange(command);
        command.setReplyCode(0);
        command.setAck(1);
        break;
    case TOKEN_SOURCE:
    {
        // A refused source leaves the old one running: setSource returns its error codes before it
        // changes anything.
        const int32_t reply = setSource(command);
        command.setReplyCode(reply);
        command.setAck(reply == 0 ? 1 : 0);
        break;
    }
    default:
        break;
    }
}

void RemoteAnalogOutClient::setRange(TotabSignal& command)
{
    const double low = command.getFixedPoint(0, 0).toDouble();
    const double high = command.getFixedPoint(1, 0).toDouble();
    // An unchanged range must not cause another request to the partner.
    if (low == rangeLow && high == rangeHigh)
        return;
    rangeLow = low;
    rangeHigh = high;
    // Sends the new range over the running connection. With false, connect leaves out the start
    // and the trim's restart, so the output goes on without a break.
    if (connection != 0)
        connect(false);
}

int32_t RemoteAnalogOutClient::setSource(TotabSignal& command)
{
    const char* text = command.getStr(0, 0);
    const std::string address = text != nullptr ? text : "";
    const auto channel = static_cast<uint8_t>(command.getInt(1, 0));
    if (address.empty())
    {
        // Switching the source off counts as OK for the trigger, since no source is wanted that
        // could be missing.
        if (connection != 0)
            disconnect();
        sourceAddress.clear();
        sourceChannel = channel;
        EventController::sendTrigger(TRIGGER_SOURCE_OK);
        return 0;
    }
    if (!isModuleAddress(address))
        return REPLY_NO_MODULE;
    const auto found = partners.find(address);
    // Only a channel list that has come can refuse the channel; before that the client waits for it.
    if (found != partners.end() && found->second.listed && found->second.indexOf(channel) < 0)
        return REPLY_NO_CHANNEL;
    const bool changed = address != sourceAddress || channel != sourceChannel;
    // This has to come before the new source is stored, because disconnect names sourceChannel in
    // its stop request.
    if (connection != 0 && changed)
        disconnect();
    sourceAddress = address;
    sourceChannel = channel;
    // A connection that is still there means that neither address nor channel changed, so there is
    // nothing to start.
    if (connection != 0)
    {
        EventController::sendTrigger(TRIGGER_SOURCE_OK);
        return 0;
    }
    // A source that is not ready is still accepted with 0: it stays stored, the trigger reports it
    // missing, and handleList connects once the partner's list has come.
    if (readyPartner() != nullptr)
    {
        connect(true);
        EventController::sendTrigger(TRIGGER_SOURCE_OK);
    }
    else
        EventController::sendTrigger(TRIGGER_SOURCE_MISSING);
    return 0;
}

// Needs a ready partner. With start set it begins playing; without it, the call just renews the
// request with the current range.
void RemoteAnalogOutClient::connect(bool start)
{
    const Partner* partner = readyPartner();
    if (partner == nullptr)
    {
        PANIC("partner not found");
        return;
    }
    connection = partner->connection;
    auto* request = new RemoteAnalogOutCommandSig();
    request->rsid = connection;
    request->setChannel(sourceChannel);
    request->setActive(true);
    request->setScale(Rational(1, OUTPUT_TICKS_PER_SECOND));
    request->setMode(BLOCK_SIZE);
    request->setValues(rangeLow, rangeHigh);
    OSUtil::Send(request, remotePid);
    if (!start)
        return;
    sendToDac(DAC_START);
    // Levels collected under an earlier source would bend the first line fit of this one.
    trim->restart();
    // The cast is sound because readyPartner returns no partner whose list lacks the channel.
    const auto index = static_cast<size_t>(partner->indexOf(sourceChannel));
    // A limit that the partner did not send restricts nothing. With a range of -5 to 5 and limits
    // of -1 to 1, the test -1 > -5 holds and the range is reset.
    const bool narrower = (index < partner->lowerLimits.size() && partner->lowerLimits[index].toDouble() > rangeLow) ||
                          (index < partner->upperLimits.size() && partner->upperLimits[index].toDouble() < rangeHigh);
    if (narrower)
    {
        // The reset goes through the parser and returns as TOKEN_RANGE to setRange. That one calls
        // connect with false, which returns before this check, so the reset cannot trigger itself
        // again.
        InstructionSignal::sendUnanswered(parserPid, "REMA:RANG 0,1");
    }
}

// Stops the channel but keeps the partner's record with its connection id, so the same partner can
// be used again without a new ConnectSig.
void RemoteAnalogOutClient::disconnect()
{
    if (connection == 0)
    {
        PANIC("not connected");
        return;
    }
    auto* request = new RemoteAnalogOutCommandSig();
    request->rsid = connection;
    request->setChannel(sourceChannel);
    request->setActive(false);
    OSUtil::Send(request, remotePid);
    connection = 0;
    sendToDac(DAC_STOP);
}

void RemoteAnalogOutClient::sendToDac(uint8_t command, const uint8_t* data, uint8_t length) const
{
    uint8_t* bytes = nullptr;
    if (length != 0)
    {
        // Callers pass arrays from their own stack frames, so the signal gets a copy on the heap.
        // A command without data carries a null pointer and the length 0.
        bytes = new uint8_t[length];
        std::copy(data, data + length, bytes);
    }
    OSUtil::Send(new CanSlaveAppDataSig(GROUP, command, bytes, length), canSlaveProxyPid);
}

void RemoteAnalogOutClient::answerList(ListSignal& list) const
{
    list.addLine("REMANAOUT");
    for (const auto& [address, partner] : partners)
    {
        if (partner.connection == 0)
            continue;
        for (size_t i = 0; i < partner.channels.size(); ++i)
        {
            // Values the partner did not send are listed as 0, and missing texts as empty. A
            // missing count per unit therefore shows the resolution 10.
            const auto number = [](const std::vector<FixedPoint>& values, size_t at) {
                return at < values.size() ? values[at].toDouble() : 0.0;
            };
            std::ostringstream line;
            line << address << "," << int(partner.channels[i]) << ","
                 << (i < partner.names.size() ? partner.names[i] : "") << ","
                 << (i < partner.units.size() ? partner.units[i] : "") << "," << number(partner.lowerLimits, i) << ","
                 << number(partner.upperLimits, i) << "," << resolution(number(partner.countsPerUnit, i));
            list.addLine(line.str());
        }
    }
}
