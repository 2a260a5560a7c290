// The commands of controllers and the listings of the object database.
#include "ODF_Device.h"

#include "ODFObject_TypeBase.h"
#include "ODF_DBVolume.h"
#include "ODF_FormatJsonLines.h"
#include "ODF_JsonReader.h"
#include "ODF_Signal_DBDelete.h"
#include "ODF_Signal_DBQuery.h"
#include "ODF_Signal_List.h"
#include "ODF_Signal_ObjectDefinition.h"
#include "ODF_Signal_ObjectQuery.h"
#include "ODF_TypeDescriptor.h"
#include "SignalHandle.h"
#include "TextHelper.h"
#include "TotabSignal.h"
#include "TraceForced.h"

#include <charconv>

namespace
{
enum Token : int32_t
{
    TOKEN_NEW = 20800,
    TOKEN_ADDJSON = 20801,
    TOKEN_CLOSE = 20802,
    TOKEN_DELETE = 20803,
    TOKEN_LOAD = 20804,
    TOKEN_TEST = 20805,
    TOKEN_CANCEL = 20806,
};

constexpr int32_t FIRST_TEST_CODE = 1;
constexpr int32_t LAST_TEST_CODE = 999;

void answer(TotabSignal* signal, int32_t reply)
{
    signal->setAck(reply == 0 ? 1 : 0);
    signal->setReplyCode(reply);
    signal->ReturnToSender();
}

std::string field(const std::string& text, size_t& from)
{
    if (from > text.size())
        return "";
    const size_t bar = text.find('|', from);
    const size_t end = bar == std::string::npos ? text.size() : bar;
    std::string value = text.substr(from, end - from);
    from = end + 1;
    return value;
}

// The query of an object listing: volume, name key, type name and object number, separated by "|".
ODF_ObjectIdentity listingQuery(const std::string& arguments)
{
    size_t from = 0;
    const std::string volume = field(arguments, from);
    const std::string nameKey = field(arguments, from);
    const std::string typeName = field(arguments, from);
    const std::string number = field(arguments, from);
    int32_t objectNumber = 0;
    (void)std::from_chars(number.data(), number.data() + number.size(), objectNumber);
    ODF_ObjectIdentity query(volume, nameKey, typeName);
    query.SetObjectId(0, static_cast<uint32_t>(objectNumber));
    return query;
}

std::string quoted(const std::string& text)
{
    return "'" + text + "'";
}

std::string valuesText(int32_t code, const std::vector<int32_t>& values)
{
    std::string text = std::to_string(code);
    for (int32_t value : values)
        text += ", " + std::to_string(value);
    return text;
}
}  // namespace

bool ODF_Device::handleTotabSignal(TotabSignal* signal)
{
    switch (signal->getToken())
    {
    case TOKEN_NEW:
        CommandNew(signal);
        return true;
    case TOKEN_ADDJSON:
        CommandAddJson(signal);
        return true;
    case TOKEN_CLOSE:
        CommandClose(signal);
        return true;
    case TOKEN_DELETE:
        CommandDelete(signal);
        return true;
    case TOKEN_LOAD:
        CommandLoad(signal);
        return true;
    case TOKEN_TEST:
        CommandTest(signal);
        return true;
    case TOKEN_CANCEL:
        CommandCancel(signal);
        return true;
    default:
        return false;
    }
}

void ODF_Device::CommandNew(TotabSignal* signal)
{
    const int32_t unit = signal->getCuId();
    auto* definition = new ODF_Signal_ObjectDefinition(signal->getStr(0, 0), unit, false);
    definition->jsonText().emplace_back(signal->getStr(1, 0));
    ODF_Signal_ObjectDefinition*& pending = pendingDefinitions[unit];
    if (pending != nullptr)
        pending->free();
    pending = definition;
    TouchCommandUnit(unit);
    answer(signal, 0);
}

void ODF_Device::CommandAddJson(TotabSignal* signal)
{
    const auto found = pendingDefinitions.find(signal->getCuId());
    if (found == pendingDefinitions.end())
    {
        answer(signal, ERROR_NO_OPEN_DEFINITION);
        return;
    }
    const std::string piece = signal->getStr(0, 0);
    if (found->second->jsonTextLength() + piece.size() > MAX_OPEN_TEXT)
    {
        answer(signal, ODF_JsonReader::ERROR_JSON);
        return;
    }
    found->second->jsonText().push_back(piece);
    answer(signal, 0);
}

void ODF_Device::CommandClose(TotabSignal* signal)
{
    const auto found = pendingDefinitions.find(signal->getCuId());
    if (found == pendingDefinitions.end())
    {
        answer(signal, ERROR_NO_OPEN_DEFINITION);
        return;
    }
    ODF_Signal_ObjectDefinition* definition = found->second;
    pendingDefinitions.erase(found);
    definition->setRaiseEvents(true);
    definition->setOverwrite(true);
    ExecuteForCommand(definition, signal);
}

void ODF_Device::CommandDelete(TotabSignal* signal)
{
    auto* deletion = new ODF_Signal_DBDelete(ODF_ObjectIdentity(signal->getStr(0, 0), signal->getStr(1, 0)),
                                             signal->getCuId(), false);
    deletion->setFirstOnly(false);
    deletion->setRaiseEvents(true);
    ExecuteForCommand(deletion, signal);
}

void ODF_Device::CommandLoad(TotabSignal* signal)
{
    auto* query = new ODF_Signal_ObjectQuery(signal->getStr(0, 0), signal->getStr(1, 0), nullptr);
    query->setRaiseEvents(true);
    ExecuteForCommand(query, signal);
}

void ODF_Device::CommandCancel(TotabSignal* signal)
{
    const auto found = pendingDefinitions.find(signal->getCuId());
    if (found != pendingDefinitions.end())
    {
        found->second->free();
        pendingDefinitions.erase(found);
    }
    answer(signal, 0);
}

void ODF_Device::CommandTest(TotabSignal* signal)
{
    TRACE_FORCE_STREAM("~ODFTEST:F:");
    int32_t reply = ERROR_NO_TEST_OBJECT;
    if (testObject != nullptr)
    {
        const int32_t code = signal->getInt(0, 0);
        std::vector<int32_t> values;
        for (int32_t rep = 0; rep < signal->repeatCount(1); ++rep)
            values.push_back(signal->getInt(1, static_cast<uint32_t>(rep)));
        TRACE_FORCE_STREAM("TestInterface( " << valuesText(code, values) << " ):");
        if (code > LAST_TEST_CODE || code < 0)
            reply = testObject->TestInterface(code, values);
        else if (code >= FIRST_TEST_CODE)
            reply = ERROR_TEST_CODE;
        else
        {
            testObject->DebugPrint();
            reply = 0;
        }
        for (size_t rep = 0; rep < values.size(); ++rep)
            (void)signal->setInt(values[rep], 1, static_cast<uint32_t>(rep));
        TRACE_FORCE_STREAM("reply = " << reply << ", param = ( " << valuesText(code, values) << " )");
    }
    TRACE_FORCE_STREAM("~ODFTEST:F: replyCode " << reply);
    answer(signal, reply);
}

void ODF_Device::ExecuteForCommand(ODF_Action* action, TotabSignal* signal)
{
    action->setCommand(signal);
    executeActionToSelf(action);
}

void ODF_Device::AnswerCommand(ODF_Action& action, int32_t reply)
{
    TotabSignal* command = action.takeCommand();
    if (auto* definition = signalCast<ODF_Signal_ObjectDefinition>(&action))
    {
        const std::vector<std::string>& report = definition->report();
        (void)command->setStr(report.empty() ? "" : report.front().c_str(), 0, 0);
        (void)command->setInt(definition->getObjectNumber(), 1, 0);
        ODF_Signal_ObjectDefinition*& closed = closedDefinitions[definition->getRequester()];
        if (closed != nullptr)
            closed->free();
        closed = definition->copyForReport();
    }
    else if (auto* query = signalCast<ODF_Signal_ObjectQuery>(&action))
        LoadTestObject(*query, reply);
    answer(command, reply);
}

void ODF_Device::LoadTestObject(ODF_Signal_ObjectQuery& query, int32_t reply)
{
    if (reply != 0 || !query.hasObject())
    {
        TRACE_FORCE_STREAM("~ODFTEST:LOAD: replyCode " << reply);
        return;
    }
    delete testObject;
    testObject = query.TakeObject();
    TRACE_FORCE_STREAM("~ODFTEST:LOAD: '" << query.getNameKey() << "' loaded from '"
                                          << query.getResultIdentity().GetDbVolume() << "'.");
    testObject->DebugPrint();
}

void ODF_Device::BuildListing(ODF_Signal_List& signal)
{
    std::vector<std::string>& lines = signal.lines();
    switch (signal.getListKind())
    {
    case ODF_Signal_List::OBJECTS:
    case ODF_Signal_List::HIDDEN_OBJECTS:
        ListObjects(signal, signal.getListKind() == ODF_Signal_List::HIDDEN_OBJECTS, false);
        break;
    case ODF_Signal_List::OBJECT_DATA:
    case ODF_Signal_List::HIDDEN_OBJECT_DATA:
        ListObjects(signal, signal.getListKind() == ODF_Signal_List::HIDDEN_OBJECT_DATA, true);
        break;
    case ODF_Signal_List::TYPES:
        for (const auto& [name, descriptor] : types)
            if (name.empty() || name.front() != '[')
                lines.push_back(name + ", " + descriptor->jsonKey());
        break;
    case ODF_Signal_List::VOLUMES:
    case ODF_Signal_List::ALL_VOLUMES:
        for (const ODF_DBVolume* volume : volumes)
            if (volume->visible() || signal.getListKind() == ODF_Signal_List::ALL_VOLUMES)
                lines.push_back(volume->name() + ", " + (volume->visible() ? "Vis, " : "-, ") +
                                (volume->externalWrite() ? "ExtWr, " : "-, ") +
                                (volume->isLockedWhenClosed() ? "-" : "IntWr"));
        break;
    case ODF_Signal_List::REPORT:
        ListReport(signal);
        break;
    default:
        break;
    }
}

void ODF_Device::ListObjects(ODF_Signal_List& signal, bool hidden, bool withData)
{
    SignalHandle<ODF_Signal_DBQuery> query(
        new ODF_Signal_DBQuery(listingQuery(signal.getArguments()), signal.getCommandUnit()));
    query->setFirstOnly(false);
    query->setAllVolumes(true);
    query->setIncludeHidden(hidden);
    (void)Transaction_DBQuery(*query);
    std::vector<std::string>& lines = signal.lines();
    for (const ODFObject_TypeBase* object : query->resultObjects())
    {
        const std::string head = "@'" + object->GetTypeDescriptor().jsonKey() + "'";
        if (!withData)
        {
            lines.push_back(head + ",'" + object->identity().ToJSONText() + "'");
            continue;
        }
        std::vector<std::string> data;
        ODF_FormatJsonLines(object->ToJSONLines(), data, false);
        for (size_t each = 0; each < data.size(); ++each)
            lines.push_back(each == 0 ? head + "," + data[each] : data[each]);
    }
}

void ODF_Device::ListReport(ODF_Signal_List& signal) const
{
    const ODF_Signal_ObjectDefinition* definition = ClosedDefinition(signal.getCommandUnit());
    if (definition == nullptr)
        return;
    std::vector<std::string>& lines = signal.lines();
    lines.push_back(quoted(definition->getDbVolume()) + ", " + quoted(definition->getNameKey()) + ", " +
                    quoted(definition->getTypeName()));
    std::vector<std::string> text;
    ODF_FormatJsonLines(definition->jsonText(), text, true);
    lines.insert(lines.end(), text.begin(), text.end());
    for (const std::string& report : definition->report())
        lines.push_back(quoted(report));
}
