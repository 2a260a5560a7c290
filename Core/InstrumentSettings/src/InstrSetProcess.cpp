/*
 * Keeps the settings in a map that answers the CONFIG commands and the listing, and passes each
 * change on to the writer process as a file job. The syntax table ties each command to a token,
 * which handleCommand turns into a map operation, a reply code and an acknowledge. The map is
 * filled from the files at INIT phase 5. It has no lock, as the handlers that use it run on this
 * process's thread.
 */
#include "InstrSetProcess.h"

#include "FileReplacement.h"
#include "FileSystem.h"
#include "InitSignal.h"
#include "InstrSetSig.h"
#include "InstrSetWriter.h"
#include "ListSignal.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "RegisterListing.h"
#include "SyntaxTableEntry.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <cstdio>
#include <cstring>

namespace
{
TraceScope settingsScope("InstrSetProcess");

constexpr uint8_t PRIORITY = 25;
constexpr uint32_t STACK_SIZE = 8000;

enum Token : int32_t
{
    TOKEN_DELETE = 17900,
    TOKEN_SET = 17901,
    TOKEN_GET = 17902,
    TOKEN_DELETE_ALL = 17903,
    TOKEN_REMAINING = 17904
};

// The range in CONFIG:RMN? repeats MAX_KEYS as text, so the two must change together.
const SyntaxTableEntry commands[] = {
    {"CONFIG:DEL <inout:str>", TOKEN_DELETE, "InstrSetProcess", nullptr, 0x2},
    {"CONFIG:SET <inout:str><inout:str>", TOKEN_SET, "InstrSetProcess", nullptr, 0x2},
    {"CONFIG:GET? <inout:str><out:str>", TOKEN_GET, "InstrSetProcess", nullptr, 0x1},
    {"CONFIG:DEL:ALL", TOKEN_DELETE_ALL, "InstrSetProcess", nullptr, 0x2},
    {"CONFIG:RMN? <out:Int_0_100>", TOKEN_REMAINING, "InstrSetProcess", nullptr, 0x1},
};

bool endsWith(const std::string& text, const char* suffix)
{
    // The size is compared first because the subtraction is unsigned: a 2-character text with a
    // 4-character suffix would wrap to a huge position and compare would throw.
    const size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}
}  // namespace

InstrSetProcess::InstrSetProcess()
    : AppProcess("InstrSetProcess", PRIORITY, STACK_SIZE, 1), writer(std::make_unique<InstrSetWriter>())
{
    writer->Start();
}

// The process is ended first, and waited for, because its handlers use the writer's pid until they
// stop.
InstrSetProcess::~InstrSetProcess()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    writer.reset();
}

bool InstrSetProcess::isValidKey(const std::string& key)
{
    if (key.empty() || key.size() > MAX_KEY_LENGTH || key == "." || key == ".." ||
        endsWith(key, FileReplacement::SUFFIX))
        return false;
    for (const char c : key)
    {
        // Where char is signed, a byte such as 0xC3 would be negative and count as a control
        // character; unsigned, it is allowed.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

void InstrSetProcess::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 2)
    {
        Parser::registerSyntaxList(sizeof commands / sizeof commands[0], commands);
        RegisterListing(GetPid(), LISTING, false);
    }
    else if (signal->getPhase() == 5)
        readFiles();
    AppProcess::DefaultInitHandler(signal);
}

void InstrSetProcess::readFiles()
{
    for (const std::string& name : FileSystem::listDirectory(FileSystem::FLASH, InstrSetWriter::FOLDER, "*"))
    {
        if (!isValidKey(name))
            continue;  // a temporary file left by an interrupted write, or no file of a key
        FILE* file = FileSystem::fopen(FileSystem::FLASH, InstrSetWriter::pathOf(name), "rb");
        if (file == nullptr)
            continue;
        // A value of the longest length, its line feed and the end of the text.
        char line[MAX_VALUE_LENGTH + 2] = {};
        // An empty file still gives a setting, with an empty value.
        std::string value = std::fgets(line, sizeof line, file) != nullptr ? line : "";
        (void)FileSystem::fclose(file);
        // The line feed goes first to uncover a carriage return: "on\r\n" becomes "on\r", then
        // "on".
        if (endsWith(value, "\n"))
            value.pop_back();
        if (endsWith(value, "\r"))
            value.pop_back();
        // Once 100 settings are held, a further file is passed over and stays on the drive; a name
        // already held adds no entry and is still overwritten.
        if (static_cast<int32_t>(settings.size()) < MAX_KEYS || settings.count(name) != 0)
            settings[name] = value;
    }
    TRACE_PRINTF(settingsScope, 1, "ISET: %d settings read", static_cast<int>(settings.size()));
}

void InstrSetProcess::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(command);
    else if (auto* job = signalCast<ListSignal>(signal))
        list(job);
    else
        handleSystemSignal(signal);
}

void InstrSetProcess::handleCommand(TotabSignal* command)
{
    // 0 is success, a positive value the refusal's code, and -1 marks an unknown token within this
    // method only.
    int32_t reply = 0;
    switch (command->getToken())
    {
    case TOKEN_DELETE:
        reply = remove(command->getStr(0, 0));
        break;
    case TOKEN_SET:
        reply = set(command->getStr(0, 0), command->getStr(1, 0));
        break;
    case TOKEN_GET:
    {
        // Uses find, since operator[] would add an empty setting for an unknown key.
        const auto found = settings.find(command->getStr(0, 0));
        if (found == settings.end())
            reply = REPLY_BAD_ARGUMENT;
        else
            (void)command->setStr(found->second.c_str(), 1, 0);
        break;
    }
    case TOKEN_DELETE_ALL:
        // The job is queued before any later CONFIG:SET, whose file therefore survives.
        toWriter(InstrSetSig::JOB_DELETE_ALL);
        settings.clear();
        break;
    case TOKEN_REMAINING:
        (void)command->setInt(MAX_KEYS - static_cast<int32_t>(settings.size()), 0, 0);
        break;
    default:
        reply = -1;
        break;
    }
    // An unknown token goes back with reply 0 and no acknowledge.
    command->setReplyCode(reply == -1 ? 0 : reply);
    // Tests reply, not the code sent: a full map gives code 772 without acknowledge, an unknown
    // token code 0 without one.
    command->setAck(reply == 0 ? 1 : 0);
    command->ReturnToSender();
}

// Refuses before touching anything, so a refusal leaves map and files as they were. With 100
// settings a new key gets 772, while an existing key can still be given a new value.
int32_t InstrSetProcess::set(const std::string& key, const std::string& value)
{
    if (!isValidKey(key) || value.size() > MAX_VALUE_LENGTH)
        return REPLY_BAD_ARGUMENT;
    if (settings.count(key) == 0 && static_cast<int32_t>(settings.size()) >= MAX_KEYS)
        return REPLY_FULL;
    toWriter(InstrSetSig::JOB_WRITE, key, value);
    settings[key] = value;
    return 0;
}

int32_t InstrSetProcess::remove(const std::string& key)
{
    const auto found = settings.find(key);
    if (found == settings.end())
        return REPLY_BAD_ARGUMENT;
    toWriter(InstrSetSig::JOB_DELETE, key);
    settings.erase(found);
    return 0;
}

// Sends the heading, the keys in the map's sorted order without their values, and an empty line.
void InstrSetProcess::list(ListSignal* job)
{
    job->addLine(LISTING);
    for (const auto& [key, value] : settings)
        job->addLine(key);
    job->addLine("");
    job->returnToRequester();
}

// The job carries its own copies of the strings, so callers may change the map right afterwards.
// Nothing comes back from the writer: a command is acknowledged before its file is known to be
// written.
void InstrSetProcess::toWriter(int32_t job, const std::string& key, const std::string& value)
{
    OSUtil::Send(new InstrSetSig(job, key, value), writer->GetPid());
}
