#include "TagHandler.h"

#include "Assertion.h"
#include "CommandRegistrar.h"
#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "DynamicCoreParts.h"
#include "EventSignal.h"
#include "InitSignal.h"
#include "LibraryForm.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "TagActivationCmdSig.h"
#include "TagClientRegistrationSig.h"
#include "TagConfigurationCmdSig.h"
#include "TagDataCmdSig.h"
#include "TagErrorSig.h"
#include "TagEventSig.h"
#include "TagFieldsCmdSig.h"
#include "TagField.h"
#include "TagObject.h"
#include "TagReadSig.h"
#include "TagRegisterExtraBlockSig.h"
#include "TagRegistrationSig.h"
#include "TagStatusCmdSig.h"
#include "TagTestAbortSig.h"
#include "TagTestProc.h"
#include "TagTestSig.h"
#include "TagUnregistrationSig.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "VersionInfo.h"

#include <algorithm>
#include <cstdlib>

namespace
{
TraceScope& tagScope = TagHandler::traceScope();

constexpr uint32_t QUERY = 0x1;
constexpr uint32_t NON_OFFICIALS = CommandRegistrar::NON_OFFICIALS;
constexpr uint32_t TAGS = 0x400000;
// A longer value text is cut to its first characters and "...".
constexpr size_t MAX_VALUE_TEXT = 998;
constexpr size_t CUT_VALUE_TEXT = 995;

class TagHandlerMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup&) override { return new TagHandler(); }
};

TagHandlerMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("TagHandler", maker);
const DynamicCoreParts::CommandsRegistrar commandsRegistrar("TagHandler", &TagHandler::RegisterCommands);

const char* commandWord(int32_t token)
{
    static const char* const words[] = {"TEST?", "TAGS?", "ACT", "DEACT", "FIELDS?", "SET", "GET?", "DEL",
                                        "CONFIG", "CONFIG?", "STAT?", "MEM?", "DUMP", "TEST", "UNLOCK", "CLEAR"};
    return words[token - TagHandler::TOKEN_TEST_QUERY];
}
}  // namespace

TraceScope& TagHandler::traceScope()
{
    static TraceScope scope("TagHandler");
    return scope;
}

TagHandler::TagHandler() : AppProcess("TagHandler", PRIORITY, STACK_SIZE, 0) {}

TagHandler::~TagHandler()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
    // The tests use the tag objects: they end first.
    for (const auto& test : runningTests)
        (void)OSUtil::KillProcess(test->GetPid(), OSUtil::WAIT_INFINITE);
    runningTests.clear();
}

bool TagHandler::RegisterCommands()
{
    constexpr int32_t T = COMMAND_TOKEN_OFFSET;
    static const CommandRegistrar::Row rows[] = {
        {"TAG:~TEST? <inout:str><out:Int_0_2147483647><out:Int_0_2147483647>", T + TOKEN_TEST_QUERY, "TagHandler",
         nullptr, NON_OFFICIALS},
        {"TAG:TAGS? <out:str>", T + TOKEN_TAGS_QUERY, "TagHandler", nullptr, QUERY},
        {"TAG:ACT <inout:str>", T + TOKEN_ACT, "TagHandler", nullptr, TAGS},
        {"TAG:DEACT <inout:str>", T + TOKEN_DEACT, "TagHandler", nullptr, TAGS},
        {"TAG:FIELDS? <inout:str><out:str>", T + TOKEN_FIELDS_QUERY, "TagHandler", nullptr, QUERY},
        {"TAG:SET <inout:str><inout:str><inout:str><inout:str>", T + TOKEN_SET, "TagHandler", nullptr, TAGS},
        {"TAG:GET? <inout:str><inout:str><out:str><out:str>", T + TOKEN_GET_QUERY, "TagHandler", nullptr, QUERY},
        {"TAG:DEL <inout:str><inout:str>", T + TOKEN_DEL, "TagHandler", nullptr, TAGS},
        {"TAG:~CONFIG <inout:str><inout:int...>", T + TOKEN_CONFIG, "TagHandler", nullptr, NON_OFFICIALS},
        {"TAG:~CONFIG? <inout:str>[<out:int...>]", T + TOKEN_CONFIG_QUERY, "TagHandler", nullptr, NON_OFFICIALS},
        {"TAG:STAT? <inout:str><out:str>", T + TOKEN_STAT_QUERY, "TagHandler", nullptr, QUERY},
        {"TAG:MEM? <inout:str><out:int><out:int>", T + TOKEN_MEM_QUERY, "TagHandler", nullptr, QUERY},
        {"TAG:DUMP <inout:str>", T + TOKEN_DUMP, "TagHandler", nullptr, TAGS},
        {"TAG:~TEST <inout:str><inout:Int_0_2147483647>", T + TOKEN_TEST, "TagHandler", nullptr, NON_OFFICIALS},
        {"TAG:UNLOCK <inout:str><inout:str>", T + TOKEN_UNLOCK, "TagHandler", nullptr, TAGS},
        {"TAG:CLEAR <inout:str>", T + TOKEN_CLEAR, "TagHandler", nullptr, TAGS},
    };
    return CommandRegistrar::RegisterSyntaxList(sizeof rows / sizeof rows[0], rows);
}

const char* TagHandler::StatusText(int32_t status)
{
    static const char* const texts[] = {"Inactive", "Active", "Ready", "Busy", "Error"};
    return status >= 0 && status <= 4 ? texts[status] : "Invalid Status";
}

void TagHandler::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
        staticCore = OSUtil::GetBlockOfPid(GetPid());
    else if (signal->getPhase() == 2)
    {
        testBuffer = std::make_unique<DiagBuffer>("TAGTEST", "%s", DIAG_RAM, 10, 0, 4);
        testBuffer->enter("%s", "Tag Test");
    }
    AppProcess::DefaultInitHandler(signal);
}

void TagHandler::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 5)
        testBuffer.reset();
    AppProcess::DefaultDeInitHandler(signal);
}

void TagHandler::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(command);
    else if (auto* read = signalCast<TagReadSig>(signal))
        handleRead(read);
    else if (auto* error = signalCast<TagErrorSig>(signal))
        handleError(error);
    else if (auto* registration = signalCast<TagRegistrationSig>(signal))
    {
        handleRegistration(*registration);
        registration->free();
    }
    else if (auto* unregistration = signalCast<TagUnregistrationSig>(signal))
    {
        handleUnregistration(*unregistration);
        unregistration->free();
    }
    else if (auto* activation = signalCast<TagActivationCmdSig>(signal))
        handleActivation(*activation);
    else if (auto* configuration = signalCast<TagConfigurationCmdSig>(signal))
        handleConfiguration(*configuration);
    else if (auto* data = signalCast<TagDataCmdSig>(signal))
        handleData(*data);
    else if (auto* fields = signalCast<TagFieldsCmdSig>(signal))
        handleFields(*fields);
    else if (auto* status = signalCast<TagStatusCmdSig>(signal))
        handleStatus(*status);
    else if (auto* client = signalCast<TagClientRegistrationSig>(signal))
    {
        handleClientRegistration(*client);
        client->free();
    }
    else if (auto* extra = signalCast<TagRegisterExtraBlockSig>(signal))
    {
        enableStaticCoreTag(*extra);
        extra->free();
    }
    else if (auto* result = signalCast<TagTestSig>(signal))
        handleTestResult(result);
    else
        handleSystemSignal(signal);
}

TagObject* TagHandler::find(int32_t block, const std::string& name) const
{
    const auto inBlock = tags.find(block);
    if (inBlock == tags.end())
        return nullptr;
    const auto tag = inBlock->second.find(name);
    return tag == inBlock->second.end() ? nullptr : tag->second.get();
}

TagObject* TagHandler::findForCommand(int32_t block, const std::string& name, bool& viaStaticCore) const
{
    viaStaticCore = false;
    if (TagObject* own = find(block, name))
        return own;
    const auto enabled = enabledStaticTags.find(block);
    if (enabled == enabledStaticTags.end() ||
        std::find(enabled->second.begin(), enabled->second.end(), name) == enabled->second.end())
        return nullptr;
    viaStaticCore = true;
    return find(staticCore, name);
}

void TagHandler::handleRegistration(const TagRegistrationSig& registration)
{
    TRACE_STREAM(tagScope, 1, "TagHandler, " << registration.getTagName() << " REG, type "
                                             << registration.getTechnology() << ", pid "
                                             << registration.getHandlerPid());
    TagMap& inBlock = tags[registration.getBlock()];
    if (inBlock.count(registration.getTagName()) != 0)
    {
        PANIC("TagHandler, tag name already exists");
        return;
    }
    inBlock.emplace(registration.getTagName(),
                    std::make_unique<TagObject>(registration.getBlock(), registration.getTagName(),
                                                registration.getTechnology(), registration.getIdentity(),
                                                registration.getHandlerPid(), this));
}

void TagHandler::handleUnregistration(const TagUnregistrationSig& unregistration)
{
    TRACE_STREAM(tagScope, 1, "TagHandler, " << unregistration.getTagName() << " UNREG");
    TagObject* tag = find(unregistration.getBlock(), unregistration.getTagName());
    if (tag == nullptr)
    {
        PANIC("TagHandler, tag does not exist");
        return;
    }
    stopTest(*tag);
    tags[unregistration.getBlock()].erase(unregistration.getTagName());
}

void TagHandler::handleRead(TagReadSig* read)
{
    TagObject* tag = find(read->getBlock(), read->getTagName());
    if (tag == nullptr)
    {
        TRACE_STREAM(tagScope, 1, "TagHandler, invalid tag object");
        std::free(read->getData());
        read->free();
        return;
    }
    const std::string name = read->getTagName();
    const uint8_t revision = read->getRevision();
    const uint8_t reappeared = read->getReappeared();
    tag->OnRead(read);
    int32_t capacity = 0;
    int32_t used = 0;
    (void)tag->GetUsage(capacity, used);
    std::string names;
    (void)tag->GetFieldNames(names);
    TRACE_STREAM(tagScope, 1, "TagHandler, " << name << " READ, total = " << capacity << ", used = " << used
                                             << ", fields = " << names);
    const int32_t event = revision >= 2   ? TagEventSig::EVENT_UNKNOWN_REVISION
                          : reappeared != 0 ? TagEventSig::EVENT_REAPPEARED
                                            : TagEventSig::EVENT_READ;
    notifyClients(*tag, event, capacity, used, names);
}

void TagHandler::notifyClients(const TagObject& tag, int32_t event, int32_t capacity, int32_t used,
                               const std::string& names) const
{
    for (const int32_t client : tag.GetClients())
    {
        auto* notice = new TagEventSig(tag.GetTagName());
        notice->setEvent(event);
        if (event != TagEventSig::EVENT_ERROR)
        {
            notice->setCapacity(capacity);
            notice->setBytesUsed(used);
            notice->setFieldNames(names);
        }
        OSUtil::Send(notice, client);
    }
}

void TagHandler::handleError(TagErrorSig* error)
{
    TRACE_STREAM(tagScope, 1, "TagHandler, " << error->getTagName() << " ERROR " << error->getError());
    TagObject* tag = find(error->getBlock(), error->getTagName());
    if (tag == nullptr)
    {
        TRACE_STREAM(tagScope, 1, "TagHandler, invalid tag object");
        error->free();
        return;
    }
    tag->OnError(error);
    notifyClients(*tag, TagEventSig::EVENT_ERROR, 0, 0, "");
}

TagObject* TagHandler::findForClient(const SigBase& signal, const std::string& name) const
{
    return find(OSUtil::GetBlockOfPid(signal.getSender()), name);
}

void TagHandler::handleActivation(TagActivationCmdSig& command)
{
    const std::string& name = command.getTagName();
    TRACE_STREAM(tagScope, 1, "TagHandler, " << name << (command.getJob() == 0 ? " ACT" : " DEACT"));
    TagObject* tag = findForClient(command, name);
    int32_t result = REPLY_UNKNOWN_TAG;
    if (tag != nullptr && command.getJob() == 0)
        result = tag->Activate();
    else if (tag != nullptr && command.getJob() == 1)
        result = tag->Deactivate();
    else if (tag != nullptr)
    {
        TRACE_STREAM(tagScope, 1, "TagHandler, invalid activation job");
        result = REPLY_REFUSED;
    }
    TRACE_STREAM(tagScope, 1, "TagHandler, " << (tag != nullptr ? name : "TagNameNotSet")
                                             << " ACT/DEACT reply, " << result);
    command.setResult(result);
    command.ReturnToSender();
}

void TagHandler::handleConfiguration(TagConfigurationCmdSig& command)
{
    const std::string& name = command.getTagName();
    TRACE_STREAM(tagScope, 1, "TagHandler, " << name << (command.getJob() == 1 ? " CONFIG?" : " CONFIG"));
    TagObject* tag = findForClient(command, name);
    int32_t result = REPLY_UNKNOWN_TAG;
    if (tag != nullptr && command.getJob() == 0)
        result = tag->SetConfiguration(command.getValues());
    else if (tag != nullptr && command.getJob() == 1)
    {
        std::vector<int32_t> values = command.getValues();
        result = tag->GetConfiguration(values);
        command.setValues(values);
    }
    else if (tag != nullptr)
    {
        TRACE_STREAM(tagScope, 1, "TagHandler, invalid configuration job");
        result = REPLY_REFUSED;
    }
    TRACE_STREAM(tagScope, 1, "TagHandler, " << (tag != nullptr ? name : "TagNameNotSet") << " CONFIG reply, "
                                             << result);
    command.setResult(result);
    command.ReturnToSender();
}

void TagHandler::handleData(TagDataCmdSig& command)
{
    static const char* const words[] = {" SET", " GET", " DEL"};
    const std::string& name = command.getTagName();
    const int32_t job = command.getJob();
    if (job >= TagDataCmdSig::JOB_SET && job <= TagDataCmdSig::JOB_DEL)
        TRACE_STREAM(tagScope, 1, "TagHandler, " << name << words[job] << ", field " << command.getFieldName());
    else if (job == TagDataCmdSig::JOB_CLEAR)
        TRACE_STREAM(tagScope, 1, "TagHandler, " << name << " CLEAR");
    TagObject* tag = findForClient(command, name);
    const int32_t result = tag != nullptr ? performData(command, *tag) : REPLY_UNKNOWN_TAG;
    TRACE_STREAM(tagScope, 1, "TagHandler, " << (tag != nullptr ? name : "TagNameNotSet") << " GET/SET/DEL reply, "
                                             << result);
    command.setResult(result);
    command.ReturnToSender();
}

int32_t TagHandler::performData(TagDataCmdSig& command, TagObject& tag)
{
    switch (command.getJob())
    {
    case TagDataCmdSig::JOB_SET:
    {
        uint8_t* buffer = nullptr;
        int32_t size = 0;
        command.TakeData(buffer, size);
        if (buffer != nullptr && size != 0)
            return tag.SetField(command.getFieldName(), command.getTypeCode(), buffer, size);
        std::free(buffer);
        TRACE_STREAM(tagScope, 1, "TagHandler, data command signal, invalid memory");
        return REPLY_REFUSED;
    }
    case TagDataCmdSig::JOB_GET:
    {
        int32_t code = TagField::TYPE_UNKNOWN;
        uint8_t* buffer = nullptr;
        int32_t size = 0;
        const int32_t result = tag.GetField(command.getFieldName(), code, buffer, size);
        command.setTypeCode(code);
        command.SetData(buffer, size);
        return result;
    }
    case TagDataCmdSig::JOB_DEL:
        return tag.DeleteField(command.getFieldName());
    case TagDataCmdSig::JOB_CLEAR:
        return tag.ClearFields();
    default:
        TRACE_STREAM(tagScope, 1, "TagHandler, invalid data job");
        return REPLY_REFUSED;
    }
}

void TagHandler::handleFields(TagFieldsCmdSig& command)
{
    const std::string& name = command.getTagName();
    TRACE_STREAM(tagScope, 1, "TagHandler, " << name << " FIELDS?");
    TagObject* tag = findForClient(command, name);
    int32_t result = REPLY_UNKNOWN_TAG;
    if (tag != nullptr)
    {
        std::string names;
        result = tag->GetFieldNames(names);
        command.setFieldNames(names);
    }
    TRACE_STREAM(tagScope, 1, "TagHandler, " << (tag != nullptr ? name : "TagNameNotSet") << " FIELDS reply, "
                                             << result);
    command.setResult(result);
    command.ReturnToSender();
}

void TagHandler::handleStatus(TagStatusCmdSig& command)
{
    const std::string& name = command.getTagName();
    TRACE_STREAM(tagScope, 1, "TagHandler, " << name << " STAT?");
    TagObject* tag = findForClient(command, name);
    if (tag != nullptr)
    {
        command.setStatus(tag->GetStatus());
        command.setResult(0);
    }
    else
    {
        command.setStatus(TagObject::STATUS_UNKNOWN);
        command.setResult(REPLY_UNKNOWN_TAG);
    }
    TRACE_STREAM(tagScope, 1, "TagHandler, " << (tag != nullptr ? name : "TagNameNotSet") << " STAT reply, "
                                             << StatusText(command.getStatus()));
    command.ReturnToSender();
}

void TagHandler::handleClientRegistration(const TagClientRegistrationSig& registration)
{
    if (registration.getClientPid() == -1)
        return;
    if (TagObject* tag = findForClient(registration, registration.getTagName()))
        tag->AddClient(registration.getClientPid());
}

void TagHandler::enableStaticCoreTag(const TagRegisterExtraBlockSig& request)
{
    const int32_t block = OSUtil::GetBlockOfPid(request.getSender());
    const std::string& name = request.getTagName();
    if (block == staticCore)
    {
        PANIC("TagHandler: EnableStaticCoreTag: do not use in static core");
        return;
    }
    if (find(staticCore, name) == nullptr)
    {
        PANIC(("TagHandler: EnableStaticCoreTag: tag not exist in static core: " + name).c_str());
        return;
    }
    if (find(block, name) != nullptr)
    {
        PANIC(("TagHandler: EnableStaticCoreTag: tag exist also in dynamic core: " + name).c_str());
        return;
    }
    std::vector<std::string>& enabled = enabledStaticTags[block];
    if (std::find(enabled.begin(), enabled.end(), name) == enabled.end())
        enabled.push_back(name);
}

std::string TagHandler::tagNames(int32_t block) const
{
    std::string names;
    const auto inBlock = tags.find(block);
    if (inBlock == tags.end())
        return names;
    for (const auto& tag : inBlock->second)
        names += (names.empty() ? "" : ", ") + tag.first;
    if (const auto enabled = enabledStaticTags.find(block); enabled != enabledStaticTags.end())
        for (const std::string& name : enabled->second)
            names += (names.empty() ? "" : ", ") + name;
    return names;
}

void TagHandler::handleCommand(TotabSignal* command)
{
    const int32_t token = command->getToken() - COMMAND_TOKEN_OFFSET;
    const int32_t block = OSUtil::GetBlockOfPid(command->getSender());
    int32_t result = 0;
    if (token == TOKEN_TAGS_QUERY)
    {
        TRACE_STREAM(tagScope, 1, "TagHandler, TAGS?");
        const std::string names = tagNames(block);
        (void)command->setStr(names.c_str(), 0, 0);
        TRACE_STREAM(tagScope, 2, "TagHandler, tags names " << names);
    }
    else if (token < TOKEN_TEST_QUERY || token > TOKEN_CLEAR)
        result = REPLY_UNKNOWN_TOKEN;
    else
    {
        const char* text = command->getStr(0, 0);
        const std::string name = text != nullptr ? text : "";
        bool viaStaticCore = false;
        TagObject* tag = findForCommand(block, name, viaStaticCore);
        if (tag == nullptr)
            result = REPLY_UNKNOWN_TAG;
        else if (token != TOKEN_TEST && token != TOKEN_TEST_QUERY && runningTest(*tag) != nullptr)
            result = REPLY_TEST_RUNS;
        else if ((token == TOKEN_SET || token == TOKEN_DEL || token == TOKEN_CLEAR) &&
                 tag->GetLockState() != TagObject::UNLOCKED)
            result = REPLY_LOCKED;
        else
            result = perform(token, command, *tag, viaStaticCore);
    }
    command->setAck(result == 0 ? 1 : 0);
    if (result != 0)
        command->setReplyCode(result);
    TRACE_STREAM(tagScope, 1, "TagHandler, reply " << result);
    command->ReturnToSender();
}

int32_t TagHandler::perform(int32_t token, TotabSignal* command, TagObject& tag, bool viaStaticCore)
{
    const std::string& name = tag.GetTagName();
    auto argument = [command](uint32_t index) {
        const char* text = command->getStr(index, 0);
        return std::string(text != nullptr ? text : "");
    };
    int32_t result = 0;
    switch (token)
    {
    case TOKEN_TEST_QUERY:
    {
        TRACE_STREAM(tagScope, 1, "TagHandler, " << commandWord(token) << ", " << name);
        const TagTestProc* test = runningTest(tag);
        (void)command->setInt(test != nullptr ? static_cast<int32_t>(test->GetCurrentRun()) : 0, 1, 0);
        (void)command->setInt(test != nullptr ? static_cast<int32_t>(test->GetTotalRuns()) : 0, 2, 0);
        break;
    }
    case TOKEN_ACT:
    case TOKEN_DEACT:
        TRACE_STREAM(tagScope, 1, "TagHandler, " << commandWord(token) << ", " << name);
        result = token == TOKEN_ACT ? tag.Activate() : tag.Deactivate();
        break;
    case TOKEN_FIELDS_QUERY:
    {
        TRACE_STREAM(tagScope, 1, "TagHandler, " << commandWord(token) << ", " << name);
        std::string names;
        result = tag.GetFieldNames(names);
        (void)command->setStr(names.c_str(), 1, 0);
        break;
    }
    case TOKEN_SET:
    {
        const std::string field = argument(1);
        std::string type = argument(2);
        std::string value = argument(3);
        TRACE_STREAM(tagScope, 1,
                     "TagHandler, SET, " << name << ", " << field << ", " << type << ", " << value);
        result = tag.SetFieldFromText(field, type, value);
        (void)command->setStr(type.c_str(), 2, 0);
        (void)command->setStr(value.c_str(), 3, 0);
        break;
    }
    case TOKEN_GET_QUERY:
    {
        const std::string field = argument(1);
        TRACE_STREAM(tagScope, 1, "TagHandler, GET?, " << name << ", " << field);
        std::string type;
        std::string value;
        result = tag.GetFieldText(field, type, value);
        if (value.size() > MAX_VALUE_TEXT)
            value = value.substr(0, CUT_VALUE_TEXT) + "...";
        (void)command->setStr(type.c_str(), 2, 0);
        (void)command->setStr(value.c_str(), 3, 0);
        break;
    }
    case TOKEN_DEL:
    {
        const std::string field = argument(1);
        TRACE_STREAM(tagScope, 1, "TagHandler, DEL, " << name << ", " << field);
        result = tag.DeleteField(field);
        break;
    }
    case TOKEN_CONFIG:
    {
        std::vector<int32_t> values;
        for (int32_t rep = 0; rep < command->repeatCount(1); ++rep)
            values.push_back(command->getInt(1, static_cast<uint32_t>(rep)));
        std::string shown;
        if (values.size() <= 3)
            for (const int32_t value : values)
                shown += (shown.empty() ? "" : ", ") + std::to_string(value);
        TRACE_STREAM(tagScope, 1, "TagHandler, CONFIG, " << name << (shown.empty() ? "" : ", ") << shown);
        result = tag.SetConfiguration(values);
        break;
    }
    case TOKEN_CONFIG_QUERY:
    {
        TRACE_STREAM(tagScope, 1, "TagHandler, " << commandWord(token) << ", " << name);
        std::vector<int32_t> values;
        result = tag.GetConfiguration(values);
        for (size_t i = 0; result == 0 && i < values.size(); ++i)
            (void)command->setInt(values[i], 1, static_cast<uint32_t>(i));
        break;
    }
    case TOKEN_STAT_QUERY:
        TRACE_STREAM(tagScope, 1, "TagHandler, " << commandWord(token) << ", " << name);
        (void)command->setStr(StatusText(tag.GetStatus()), 1, 0);
        break;
    case TOKEN_MEM_QUERY:
    {
        TRACE_STREAM(tagScope, 1, "TagHandler, " << commandWord(token) << ", " << name);
        int32_t capacity = 0;
        int32_t used = 0;
        result = tag.GetUsage(capacity, used);
        if (result == 0)
        {
            (void)command->setInt(capacity, 1, 0);
            (void)command->setInt(used, 2, 0);
        }
        break;
    }
    case TOKEN_DUMP:
        TRACE_STREAM(tagScope, 1, "TagHandler, " << commandWord(token) << ", " << name);
        result = tag.Dump();
        break;
    case TOKEN_TEST:
    {
        const int32_t runs = command->getInt(1, 0);
        TRACE_STREAM(tagScope, 1, "TagHandler, TEST, " << name << ", " << runs);
        if (runs < 1)
            stopTest(tag);
        else if (runningTest(tag) != nullptr)
            result = REPLY_TEST_RUNS;
        else
            startTest(tag, static_cast<uint32_t>(runs));
        break;
    }
    case TOKEN_UNLOCK:
    {
        const std::string code = argument(1);
        TRACE_STREAM(tagScope, 1, "TagHandler, UNLOCK, " << name << ", " << code);
        if (tag.HasTypePrefix(code) ||
            (viaStaticCore && code == VersionInfo::GetType(OSUtil::GetBlockOfPid(command->getSender()))))
            tag.SetLockState(TagObject::UNLOCKED);
        else
            result = REPLY_WRONG_CODE;
        break;
    }
    default:  // TOKEN_CLEAR
        TRACE_STREAM(tagScope, 1, "TagHandler, " << commandWord(token) << ", " << name);
        result = tag.ClearFields();
        break;
    }
    return result;
}


TagTestProc* TagHandler::runningTest(const TagObject& tag) const
{
    for (const auto& test : runningTests)
        if (test->GetTagObject() == &tag)
            return test.get();
    return nullptr;
}

std::string TagHandler::blockText(int32_t block)
{
    return VersionInfo::GetType(block) + ":" + VersionInfo::GetSerialNumber(block);
}

void TagHandler::startTest(TagObject& tag, uint32_t runs)
{
    if (runningTest(tag) != nullptr)
        return;
    auto test = std::make_unique<TagTestProc>(&tag);
    test->Start();
    OSUtil::Send(new TagTestSig(tag.GetTagName(), tag.GetBlock(), &tag, runs), test->GetPid());
    runningTests.push_back(std::move(test));
    if (testBuffer != nullptr)
        testBuffer->enter("%s", ("TEST - " + tag.GetTagName() + ", " + blockText(tag.GetBlock()) +
                                 ", runs: " + std::to_string(runs))
                                    .c_str());
    sendTestEvent(EVENT_TEST_STARTED, tag.GetBlock(), tag.GetSerial());
}

void TagHandler::sendTestEvent(int32_t number, int32_t block, int32_t tagSerial)
{
    // Only a main firmware's core reports its tag tests.
    if (!CoreConfiguration::Exists() || CoreConfiguration::Current()->GetType() != MAIN_FIRMWARE_CORE)
        return;
    (void)EventSignal::sendToBlock(new EventSignal(EVENT_TYPE, number, tagSerial, 0, false), block);
}

void TagHandler::stopTest(const TagObject& tag)
{
    const auto test = std::find_if(runningTests.begin(), runningTests.end(),
                                   [&](const auto& running) { return running->GetTagObject() == &tag; });
    if (test == runningTests.end())
        return;
    std::unique_ptr<TagTestProc> stopped = std::move(*test);
    runningTests.erase(test);
    OSUtil::Send(new TagTestAbortSig(), stopped->GetPid());
    (void)OSUtil::KillProcess(stopped->GetPid(), OSUtil::WAIT_INFINITE);  // another process: never false
}

void TagHandler::handleTestResult(TagTestSig* result)
{
    const auto test = std::find_if(runningTests.begin(), runningTests.end(),
                                   [&](const auto& running) { return running->GetPid() == result->getSender(); });
    if (test != runningTests.end())
    {
        std::unique_ptr<TagTestProc> ended = std::move(*test);
        runningTests.erase(test);
        (void)OSUtil::KillProcess(ended->GetPid(), OSUtil::WAIT_INFINITE);  // another process: never false
    }
    const char* word = result->getError() != 0 ? "FAIL" : "DONE";
    if (testBuffer != nullptr)
        testBuffer->enter("%s", (std::string(word) + " - " + result->getTagName() + ", " +
                                 blockText(result->getBlock()) + ", runs: " + std::to_string(result->getRunsDone()) +
                                 ", error: " + std::to_string(result->getError()) +
                                 ", step: " + TagTestProc::StepName(result->getLastStep()))
                                    .c_str());
    sendTestEvent(result->getError() != 0 ? EVENT_TEST_FAILED : EVENT_TEST_DONE, result->getBlock(),
                  result->getTagSerial());
    result->free();
}
