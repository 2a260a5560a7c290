#include "TagHandler.h"

#include "Assertion.h"
#include "CommandRegistrar.h"
#include "DynamicCoreParts.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "TagRegistrationSig.h"
#include "TotabSignal.h"
#include "Trace.h"

namespace
{
TraceScope tagScope("TagHandler");

constexpr uint32_t QUERY = 0x1;
constexpr uint32_t NON_OFFICIALS = CommandRegistrar::NON_OFFICIALS;
constexpr uint32_t TAGS = 0x400000;

class TagHandlerMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup&) override { return new TagHandler(); }
};

TagHandlerMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("TagHandler", maker);
const DynamicCoreParts::CommandsRegistrar commandsRegistrar("TagHandler", &TagHandler::RegisterCommands);
}  // namespace

TagHandler::TagHandler() : AppProcess("TagHandler", PRIORITY, STACK_SIZE, 0) {}

TagHandler::~TagHandler()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
}

bool TagHandler::RegisterCommands()
{
    static const CommandRegistrar::Row rows[] = {
        {"TAG:~TEST? <inout:str><out:Int_0_2147483647><out:Int_0_2147483647>", 11700, "TagHandler", nullptr,
         NON_OFFICIALS},
        {"TAG:TAGS? <out:str>", 11701, "TagHandler", nullptr, QUERY},
        {"TAG:ACT <inout:str>", 11702, "TagHandler", nullptr, TAGS},
        {"TAG:DEACT <inout:str>", 11703, "TagHandler", nullptr, TAGS},
        {"TAG:FIELDS? <inout:str><out:str>", 11704, "TagHandler", nullptr, QUERY},
        {"TAG:SET <inout:str><inout:str><inout:str><inout:str>", 11705, "TagHandler", nullptr, TAGS},
        {"TAG:GET? <inout:str><inout:str><out:str><out:str>", 11706, "TagHandler", nullptr, QUERY},
        {"TAG:DEL <inout:str><inout:str>", 11707, "TagHandler", nullptr, TAGS},
        {"TAG:~CONFIG <inout:str><inout:int...>", 11708, "TagHandler", nullptr, NON_OFFICIALS},
        {"TAG:~CONFIG? <inout:str>[<out:int...>]", 11709, "TagHandler", nullptr, NON_OFFICIALS},
        {"TAG:STAT? <inout:str><out:str>", 11710, "TagHandler", nullptr, QUERY},
        {"TAG:MEM? <inout:str><out:int><out:int>", 11711, "TagHandler", nullptr, QUERY},
        {"TAG:DUMP <inout:str>", 11712, "TagHandler", nullptr, TAGS},
        {"TAG:~TEST <inout:str><inout:Int_0_2147483647>", 11713, "TagHandler", nullptr, NON_OFFICIALS},
        {"TAG:UNLOCK <inout:str><inout:str>", 11714, "TagHandler", nullptr, TAGS},
        {"TAG:CLEAR <inout:str>", 11715, "TagHandler", nullptr, TAGS},
    };
    return CommandRegistrar::RegisterSyntaxList(sizeof rows / sizeof rows[0], rows);
}

void TagHandler::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(command);
    else if (auto* registration = signalCast<TagRegistrationSig>(signal))
    {
        handleRegistration(*registration);
        registration->free();
    }
    else
        handleSystemSignal(signal);
}

void TagHandler::handleRegistration(const TagRegistrationSig& registration)
{
    TRACE_STREAM(tagScope, 1, "TagHandler, " << registration.getTagName() << " REG, type "
                                             << registration.getTechnology() << ", pid "
                                             << registration.getHandlerPid());
    if (!tags[registration.getBlock()].insert(registration.getTagName()).second)
        PANIC("TagHandler, tag name already exists");
}

std::string TagHandler::tagNames(int32_t block) const
{
    std::string names;
    if (const auto found = tags.find(block); found != tags.end())
        for (const std::string& name : found->second)
            names += (names.empty() ? "" : ", ") + name;
    return names;
}

void TagHandler::handleCommand(TotabSignal* command)
{
    const int32_t token = command->getToken();
    if (token == TOKEN_TAGS_QUERY)
    {
        TRACE_STREAM(tagScope, 1, "TagHandler, TAGS?");
        const std::string names = tagNames(OSUtil::GetBlockOfPid(command->getSender()));
        (void)command->setStr(names.c_str(), 0, 0);  // the syntax gives the output
        TRACE_STREAM(tagScope, 2, "TagHandler, tags names " << names);
        command->setAck(1);
    }
    else
    {
        // Every other instruction works on a tag's contents, which this registry does not hold.
        command->setReplyCode(token >= TOKEN_FIRST && token <= TOKEN_LAST ? REPLY_UNKNOWN_TAG : REPLY_UNKNOWN_TOKEN);
        command->setAck(0);
    }
    command->ReturnToSender();
}
