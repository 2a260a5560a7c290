/*
 * Carries out the FILE and ISET commands, the method listing and the error and auto-on events,
 * with sigHandler passing each signal to the handler of its type. Commands are answered at once,
 * except a load that waits for the parser's answers. Saves and replays run across several signals:
 * a save travels as the context of its list signal, while a replay is tracked in outstanding,
 * replayFailed and the pending members. There is one set of these, so one replay runs at a time.
 * Init phase 2 registers the commands and allocates the non-volatile cells that phase 6 reads.
 */
#include "MethodDataHandler.h"

#include "DataFile.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FileReplacement.h"
#include "InitSignal.h"
#include "InstructionSignal.h"
#include "ListSignal.h"
#include "ListSignalHandler.h"
#include "MethodCommandWords.h"
#include "MethodFile.h"
#include "ModifyInfoEventAgent.h"
#include "NVRAMHandler.h"
#include "OSUtil.h"
#include "ParElem.h"
#include "Parser.h"
#include "SyntaxTableEntry.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace
{
TraceScope instructionScope("MethodDataHandlerSigInstruction");
TraceScope totabScope("MethodDataHandlerSigTotab");
TraceScope eventScope("MethodDataHandlerSigEvent");
TraceScope listScope("MethodDataHandlerSigList");
TraceScope initScope("MethodDataHandlerInitHandler");

constexpr uint8_t PRIORITY = 25;
constexpr uint32_t STACK_SIZE = 8000;
constexpr const char* OWNER = "MethodDataHandler";
constexpr const char* ISET_FILE = "FTRANS/ISET.CFG";
constexpr int32_t LISTING_METH = 7;
// Negative, so it cannot be mistaken for one of the reply codes; onCommand then hands the command
// back without setting a reply.
constexpr int32_t UNKNOWN_TOKEN = -1;

// What handleCommand returns for onCommand to put into the command. 0 stands for success and is
// the one value that is acknowledged with 1.
enum Reply : int32_t
{
    REPLY_WRITE_FAILED = 104,
    REPLY_NOT_FOUND = 200,
    REPLY_EXISTS = 201,
    REPLY_DELETE_FAILED = 202,
    REPLY_BAD_NAME = 203,
    REPLY_REPLAY_FAILED = 204,
    REPLY_NO_DATA = 205,
    REPLY_LAST = 300,
    REPLY_BAD_SECTIONS = 501,
    REPLY_NOT_IMPLEMENTED = 503,
    REPLY_NO_ISET_FILE = 10200,
};

// The first three are sent to report finished work; the last two are received by onEvent and start
// the error or the auto-on method.
enum Event : int32_t
{
    EVENT_SAVED = 206,
    EVENT_LOADED = 207,
    EVENT_DELETED = 208,
    EVENT_ERROR_METHOD = 50,
    EVENT_AUTO_ON = 51,
};

enum Trigger : int32_t
{
    TRIGGER_ERROR_OFF = 272,
    TRIGGER_AUTO_ON_OFF = 273,
    TRIGGER_AUTO_ON_ON = 274,
    TRIGGER_AUTO_ON_CAN = 275,
    TRIGGER_ISET_VALID = 397,
    TRIGGER_ISET_INVALID = 398,
};

// Ties a syntax entry to its case in handleCommand: a token without a case there ends as
// UNKNOWN_TOKEN.
enum Token : int32_t
{
    TOKEN_RSET = 12700,
    TOKEN_DEL = 12701,
    TOKEN_STAT = 12702,
    TOKEN_MSTAT = 12703,
    TOKEN_SAVE = 12704,
    TOKEN_FSAV = 12705,
    TOKEN_LOAD = 12706,
    TOKEN_FLOD = 12707,
    TOKEN_ANNO = 12708,
    TOKEN_ANNO_QUERY = 12709,
    TOKEN_FIRS = 12710,
    TOKEN_NEXT = 12711,
    TOKEN_AMET = 12712,
    TOKEN_AMET_QUERY = 12713,
    TOKEN_EMET = 12714,
    TOKEN_EMET_QUERY = 12715,
    TOKEN_DATA = 12716,
    TOKEN_DATA_QUERY = 12717,
    TOKEN_DATA_DEL = 12718,
    TOKEN_DATA_STAT = 12719,
    TOKEN_DATA_FIRS = 12720,
    TOKEN_DATA_NEXT = 12721,
    TOKEN_ISET_QUERY = 16400,
    TOKEN_ISET = 16401,
};

constexpr uint32_t METHOD_CLASS = 0x20;
constexpr uint32_t QUERY_CLASS = 0x1;
constexpr uint32_t DATA_CLASS = 0x10000;
constexpr uint32_t HOME_CLASS = 0x4;

// Handlers address arguments by their position in the syntax, with optional ones counted even when
// left out. For FILE:SAVE the name is 0, the sections 1, the optional number 2 and the two outputs
// 3 and 4, so inserting an argument shifts the indexes used in the handlers.
const SyntaxTableEntry fileCommands[] = {
    {"FILE:RSET [<inout:Int_1_3>]", TOKEN_RSET, OWNER, nullptr, METHOD_CLASS},
    {"FILE:DEL <inout:str>", TOKEN_DEL, OWNER, nullptr, METHOD_CLASS},
    {"FILE:STAT? <out:str><out:Int_0_1><out:Int_0_2147483647><out:Int_0_2147483647><out:Int_0_2147483647>",
     TOKEN_STAT, OWNER, nullptr, QUERY_CLASS},
    {"FILE:MSTAT? <inout:str><out:str><out:Int_1_3><out:Int_0_2147483647><out:Int_0_2147483647>"
     "<out:Int_0_2147483647><out:Int_0_2147483647>",
     TOKEN_MSTAT, OWNER, nullptr, QUERY_CLASS},
    {"FILE:SAVE <inout:str>[<in:str>[<in:Int_1_3>]] <out:str><out:Int_1_3>", TOKEN_SAVE, OWNER, nullptr, METHOD_CLASS},
    {"FILE:FSAV <inout:str>[<in:str>[<in:Int_1_3>]] <out:str><out:Int_1_3>", TOKEN_FSAV, OWNER, nullptr, METHOD_CLASS},
    {"FILE:LOAD <inout:str>[<in:str>] <out:str>", TOKEN_LOAD, OWNER, nullptr, METHOD_CLASS},
    {"FILE:FLOD <inout:str>[<in:str>] <out:str>", TOKEN_FLOD, OWNER, nullptr, METHOD_CLASS},
    {"FILE:ANNO <inout:str>", TOKEN_ANNO, OWNER, nullptr, METHOD_CLASS},
    {"FILE:ANNO? <out:str>", TOKEN_ANNO_QUERY, OWNER, nullptr, QUERY_CLASS},
    {"FILE:FIRS? <out:str>", TOKEN_FIRS, OWNER, nullptr, QUERY_CLASS},
    {"FILE:NEXT? <in:str><out:str>", TOKEN_NEXT, OWNER, nullptr, QUERY_CLASS},
    {"FILE:AMET <inout:str><inout:str>", TOKEN_AMET, OWNER, nullptr, METHOD_CLASS},
    {"FILE:AMET? <out:str><out:str>", TOKEN_AMET_QUERY, OWNER, nullptr, QUERY_CLASS},
    {"FILE:EMET <inout:str><inout:str>", TOKEN_EMET, OWNER, nullptr, METHOD_CLASS},
    {"FILE:EMET? <out:str><out:str>", TOKEN_EMET_QUERY, OWNER, nullptr, QUERY_CLASS},
    {"FILE:DATA <inout:str><inout:str><inout:str>", TOKEN_DATA, OWNER, nullptr, DATA_CLASS},
    {"FILE:DATA? <inout:str><inout:str><out:str>", TOKEN_DATA_QUERY, OWNER, nullptr, QUERY_CLASS},
    {"FILE:DATA:DEL [<inout:str>[<inout:str>]]", TOKEN_DATA_DEL, OWNER, nullptr, DATA_CLASS},
    {"FILE:DATA:STAT? [<in:str>] <out:Int_0_2147483647><out:Int_0_2147483647>", TOKEN_DATA_STAT, OWNER, nullptr,
     QUERY_CLASS},
    {"FILE:DATA:FIRS? <inout:str><out:str>", TOKEN_DATA_FIRS, OWNER, nullptr, QUERY_CLASS},
    {"FILE:DATA:NEXT? <inout:str><inout:str>", TOKEN_DATA_NEXT, OWNER, nullptr, QUERY_CLASS},
};

const SyntaxTableEntry isetCommands[] = {
    {"ISET? <out:Int_0_1><out:int>", TOKEN_ISET_QUERY, OWNER, nullptr, QUERY_CLASS},
    {"ISET <inout:Int_0_1><inout:int>", TOKEN_ISET, OWNER, nullptr, HOME_CLASS},
};

// Whether the command carries argument index with a value (optional arguments may be left out).
bool given(const TotabSignal* command, uint32_t index)
{
    // The arguments form a linked list; one that ends before index leaves a null pointer, which
    // counts as not given.
    const ParElem* argument = command->getArgList();
    for (uint32_t position = 0; argument != nullptr && position < index; ++position)
        argument = argument->getNext();
    return argument != nullptr && argument->isGiven();
}

std::string text(TotabSignal* command, uint32_t index)
{
    // An argument left out reads as an empty string; callers that must tell the two apart ask
    // given() themselves.
    return given(command, index) ? command->getStr(index, 0) : std::string();
}

// The argument in upper case, written back into the command.
std::string upperArgument(TotabSignal* command, uint32_t index)
{
    // Data file names and keys pass through here, which makes them independent of case: "cfg" and
    // "CFG" address the same file.
    std::string value = text(command, index);
    std::transform(value.begin(), value.end(), value.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    (void)command->setStr(value.c_str(), index, 0);
    return value;
}

// A key is a line of its data file: it must hold no control character that would break it.
bool isPlainKey(const std::string& key)
{
    // Bytes from 0x80 up and blanks are accepted. The cast to unsigned matters: with a signed
    // char, such high bytes would be negative and count as control characters.
    return !key.empty() && std::none_of(key.begin(), key.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}
}  // namespace

// A save between its start and the complete list answer: the method's name and its file being written.
struct MethodDataHandler::Save
{
    std::string name;
    // Holds the replacement open while the list jobs run. Only a Commit in writeMethodFile puts it
    // in place of the method file.
    std::unique_ptr<FileReplacement> file;
};

// The store and the drive member must be given the same drive, since storageCode reports the
// member while the files are the store's.
MethodDataHandler::MethodDataHandler(bool moduleLike)
    : AppProcess(OWNER, PRIORITY, STACK_SIZE, 0),
      store(moduleLike ? FileSystem::FLASH : FileSystem::RAM),
      drive(moduleLike ? FileSystem::FLASH : FileSystem::RAM),
      lister(std::make_unique<ListSignalHandler>())
{
}

MethodDataHandler::~MethodDataHandler()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    // From load until endReplay a waiting command belongs to this object, so one whose replay
    // never ended is freed here without an answer.
    if (pendingLoad != nullptr)
        pendingLoad->free();
}

// Goes into output arguments declared as Int_1_3, so a further code has to stay within 1 to 3.
int32_t MethodDataHandler::storageCode() const
{
    return drive == FileSystem::FLASH ? 3 : 1;
}

// Called once per init phase. The lister and the base class see every phase, while this class acts
// in phases 2 and 6 only.
void MethodDataHandler::DefaultInitHandler(InitSignal* signal)
{
    TRACE_STREAM(initScope, 1, "FiDa: INIT phase " << signal->getPhase());
    lister->initHandler(signal);
    if (signal->getPhase() == 2)
    {
        Parser::registerSyntaxList(sizeof fileCommands / sizeof fileCommands[0], fileCommands);
        Parser::registerSyntaxList(sizeof isetCommands / sizeof isetCommands[0], isetCommands);
        parserPid = signal->getPid("Parser");
        // Without non-volatile memory both handles stay -1; readCell then fails, and the members
        // alone hold the settings' state.
        if (NVRAMHandler* nvram = NVRAMHandler::instanceForCore())
        {
            isetValidHandle = nvram->allocate("ISETValid", 1, nullptr, NVRAMHandler::CLASS_POWER_FAIL);
            isetCrcHandle = nvram->allocate("ISETCrc", 4, nullptr, NVRAMHandler::CLASS_POWER_FAIL);
        }
    }
    else if (signal->getPhase() == 6)
    {
        // Preset with the member, because readCell leaves the value unchanged when there is no
        // cell to read.
        uint8_t valid = isetValid;
        (void)readCell(isetValidHandle, &valid, 1);
        EventController::sendTrigger(valid != 0 ? TRIGGER_ISET_VALID : TRIGGER_ISET_INVALID);
        if (NVRAMHandler::exists() && NVRAMHandler::instanceForCore()->isColdStart())
            forgetActiveState();
        // Read after the cold start branch, which may just have emptied the annotation and its
        // file.
        annotation = store.readAnnotation();
        if (ModifyInfoEventAgent* agent = ModifyInfoEventAgent::findAgent(); agent != nullptr && isetValidHandle >= 0)
            agent->setIsetCell(isetValidHandle);
    }
    AppProcess::DefaultInitHandler(signal);
}

void MethodDataHandler::DefaultDeInitHandler(DeInitSignal* signal)
{
    lister->deinitHandler(signal);
    AppProcess::DefaultDeInitHandler(signal);
}

void MethodDataHandler::forgetActiveState()
{
    setAnnotation("");
    // Markers are cleared by method name, not by kind. When one method is both active and error
    // method, the first pass clears both, and the later pass finds no name and skips it.
    for (const MethodStore::MarkerKind kind : {MethodStore::ACTIVE, MethodStore::ERROR_METHOD, MethodStore::AUTO_ON})
        if (const std::string name = store.findMarker(kind); !name.empty())
            (void)store.clearMarkersNamed(name);
    setModified(false);
}

bool MethodDataHandler::readCell(int32_t handle, void* value, uint32_t size) const
{
    NVRAMHandler* nvram = NVRAMHandler::instanceForCore();
    // The handle is tested first, since it is -1 until phase 2 has allocated the cell.
    return handle >= 0 && nvram != nullptr && nvram->read(handle, value, size);
}

// Each handler takes over its signal and must free it, return it, pass it on or keep it; nothing
// is released here afterwards.
void MethodDataHandler::sigHandler(SigBase* signal)
{
    if (auto* answer = signalCast<InstructionSignal>(signal))
        onInstruction(answer);
    else if (auto* command = signalCast<TotabSignal>(signal))
        onCommand(command);
    else if (auto* event = signalCast<EventSignal>(signal))
        onEvent(event);
    else if (auto* list = signalCast<ListSignal>(signal))
        onList(list);
    else
        handleSystemSignal(signal);
}

// Whether the active method was modified is the block's count of changes, kept by its modify agent
// in non-volatile memory: any counted change of the setup marks the method modified.
bool MethodDataHandler::isModified() const
{
    ModifyInfoEventAgent* agent = ModifyInfoEventAgent::findAgent();
    return agent != nullptr ? agent->isCounterSet() : modified;
}

void MethodDataHandler::setModified(bool on)
{
    // Must choose between agent and member in the same way as isModified, or a written state would
    // not be the one read back.
    if (ModifyInfoEventAgent* agent = ModifyInfoEventAgent::findAgent())
        agent->writeCounter(on);
    else
        modified = on;
}

// Keeps the member and the file in step: queries and saves use the member, and the file brings the
// text back at the next init.
void MethodDataHandler::setAnnotation(const std::string& value)
{
    annotation = value;
    store.writeAnnotation(value);
}

void MethodDataHandler::onCommand(TotabSignal* command)
{
    TRACE_STREAM(totabScope, 1, "FiDa: recv TOTAB " << command->getMnemonic());
    const int32_t reply = handleCommand(command);
    if (reply == UNKNOWN_TOKEN)
    {
        TRACE_STREAM(totabScope, 1, "LiCU: send back unknown token");
        command->ReturnToSender();
        return;
    }
    // Returning the command here would hand it back while the replay still runs. load has already
    // set its acknowledge and reply code, and endReplay returns it.
    if (command == pendingLoad)
        return;  // answered when its replay ends
    command->setReplyCode(reply);
    command->setAck(reply == 0 ? 1 : 0);
    command->ReturnToSender();
}

// Writes outputs straight into the command and returns its reply code. Saves and loads may go on
// after this method has returned.
int32_t MethodDataHandler::handleCommand(TotabSignal* command)
{
    switch (command->getToken())
    {
    case TOKEN_RSET:
        return resetMethods(command);
    case TOKEN_DEL:
        return deleteMethod(text(command, 0));
    case TOKEN_STAT:
    {
        // The marker can name a method whose file is gone; the name is then reported as empty.
        const std::string active = store.findMarker(MethodStore::ACTIVE);
        (void)command->setStr(store.methodExists(active) ? active.c_str() : "", 0, 0);
        (void)command->setInt(isModified() ? 1 : 0, 1, 0);
        (void)command->setInt(102400, 2, 0);
        (void)command->setInt(32400, 3, 0);
        (void)command->setInt(static_cast<int32_t>(store.methodNames().size()), 4, 0);
        return 0;
    }
    case TOKEN_MSTAT:
    {
        const std::string name = text(command, 0);
        FileSystem::FindData data;
        if (!store.methodInfo(name, data))
            return REPLY_NOT_FOUND;
        (void)command->setStr(name.c_str(), 0, 0);
        (void)command->setStr("*", 1, 0);
        (void)command->setInt(storageCode(), 2, 0);
        (void)command->setInt(static_cast<int32_t>(data.size), 3, 0);
        (void)command->setInt(static_cast<int32_t>(data.timeWrite), 4, 0);
        (void)command->setInt(0, 5, 0);
        (void)command->setInt(0, 6, 0);
        return 0;
    }
    case TOKEN_SAVE:
    case TOKEN_FSAV:
        // FSAV replaces an existing method, where SAVE answers 201.
        return startSave(command, command->getToken() == TOKEN_FSAV);
    case TOKEN_LOAD:
    case TOKEN_FLOD:
        // Only LOAD looks at the modified state; FLOD drops unsaved changes.
        return load(command, command->getToken() == TOKEN_LOAD);
    case TOKEN_ANNO:
        // The annotation is part of a method file, so a new one counts as a change of the active
        // method and makes a later LOAD answer 201 until a save or a FLOD.
        setAnnotation(text(command, 0));
        setModified(true);
        return 0;
    case TOKEN_ANNO_QUERY:
        (void)command->setStr(annotation.c_str(), 0, 0);
        return 0;
    case TOKEN_FIRS:
    {
        const std::vector<std::string> names = store.methodNames();
        if (names.empty())
            return REPLY_LAST;
        (void)command->setStr(names.front().c_str(), 0, 0);
        return 0;
    }
    case TOKEN_NEXT:
        return next(command);
    case TOKEN_AMET:
        // The last argument holds the flags that are refused: RUN for the auto-on method, RUN and
        // ON for the error method.
        return nameMethod(command, MethodStore::AUTO_ON, MethodCommandWords::FLAG_RUN);
    case TOKEN_EMET:
        return nameMethod(command, MethodStore::ERROR_METHOD, MethodCommandWords::FLAG_RUN | MethodCommandWords::FLAG_ON);
    case TOKEN_AMET_QUERY:
    case TOKEN_EMET_QUERY:
    {
        const auto kind = command->getToken() == TOKEN_AMET_QUERY ? MethodStore::AUTO_ON : MethodStore::ERROR_METHOD;
        (void)command->setStr(store.findMarker(kind).c_str(), 0, 0);
        (void)command->setStr(store.readMarker(kind).c_str(), 1, 0);
        return 0;
    }
    case TOKEN_DATA:
        return setData(command);
    case TOKEN_DATA_QUERY:
        return getData(command);
    case TOKEN_DATA_DEL:
        return deleteData(command);
    case TOKEN_DATA_STAT:
        TRACE_STREAM(totabScope, 1, "FiDa: TODO: not implemented yet");
        return REPLY_NOT_IMPLEMENTED;
    case TOKEN_DATA_FIRS:
        return firstKey(command);
    case TOKEN_DATA_NEXT:
        return nextKey(command);
    case TOKEN_ISET_QUERY:
    {
        // The members are the fallback for a core without the cells.
        uint8_t valid = isetValid;
        uint32_t crc = isetCrc;
        (void)readCell(isetValidHandle, &valid, 1);
        (void)readCell(isetCrcHandle, &crc, 4);
        (void)command->setInt(valid, 0, 0);
        (void)command->setInt(static_cast<int32_t>(crc), 1, 0);
        return 0;
    }
    case TOKEN_ISET:
        return setInstrumentSettings(command);
    default:
        return UNKNOWN_TOKEN;
    }
}

// Keeps the valid state and the settings file together: valid is refused with 10200 when the file
// is missing, and invalid removes the file. The file is looked for on the RAM drive, whichever
// drive holds the methods.
int32_t MethodDataHandler::setInstrumentSettings(TotabSignal* command)
{
    const bool valid = command->getInt(0, 0) != 0;
    // The checksum travels as a signed number with the same 32 bits: 0xFFFFFFFF is passed as -1,
    // and the query casts it back the same way.
    const uint32_t crc = static_cast<uint32_t>(command->getInt(1, 0));
    const bool fileThere = FileSystem::exists(FileSystem::RAM, ISET_FILE);
    if (valid && !fileThere)
        return REPLY_NO_ISET_FILE;
    if (!valid && fileThere)
        (void)FileSystem::remove(FileSystem::RAM, ISET_FILE);
    // Stored in the members as well, so that the query has an answer on a core without
    // non-volatile memory.
    isetCrc = crc;
    isetValid = valid ? 1 : 0;
    if (NVRAMHandler* nvram = NVRAMHandler::instanceForCore(); nvram != nullptr && isetValidHandle >= 0)
    {
        (void)nvram->write(isetCrcHandle, &isetCrc, 4);
        (void)nvram->write(isetValidHandle, &isetValid, 1);
    }
    EventController::sendTrigger(valid ? TRIGGER_ISET_VALID : TRIGGER_ISET_INVALID);
    return 0;
}

int32_t MethodDataHandler::next(TotabSignal* command)
{
    const std::vector<std::string> names = store.methodNames();
    // Needs an exact, case-sensitive match. With the methods A, B and C, B gives C, C gives 300 as
    // the last one, and D gives 200.
    const auto found = std::find(names.begin(), names.end(), text(command, 0));
    if (found == names.end())
        return REPLY_NOT_FOUND;
    if (found + 1 == names.end())
        return REPLY_LAST;
    (void)command->setStr((found + 1)->c_str(), 1, 0);
    return 0;
}

int32_t MethodDataHandler::nameMethod(TotabSignal* command, MethodStore::MarkerKind kind, uint32_t refused)
{
    const std::string name = text(command, 0);
    const std::string flags = text(command, 1);
    const uint32_t bits = MethodCommandWords::parseFlags(flags);
    // For the error method "LOAD,ON" gives the bits 0x3; ON is among its refused flags, so the
    // reply is 203. An empty name skips the name check. Whether the method exists is not asked
    // here but when it is run.
    if ((bits & (refused | MethodCommandWords::FLAG_UNKNOWN)) != 0 || (!name.empty() && !MethodStore::isPlainName(name)))
        return REPLY_BAD_NAME;
    // The flags are stored as text and parsed again by runMethod each time the event arrives.
    store.setMarker(kind, name, flags);
    return 0;
}

int32_t MethodDataHandler::deleteMethod(const std::string& name)
{
    if (!MethodStore::isPlainName(name))
        return REPLY_BAD_NAME;
    if (!store.methodExists(name))
        return REPLY_NOT_FOUND;
    // Once its file goes, the setup no longer matches a stored method, so it loses its active name
    // and counts as modified.
    if (store.findMarker(MethodStore::ACTIVE) == name)
    {
        store.setMarker(MethodStore::ACTIVE, "", "");
        setModified(true);
    }
    EventController::sendEvent('V', EVENT_DELETED, 0);
    return store.deleteMethod(name) ? 0 : REPLY_DELETE_FAILED;
}

int32_t MethodDataHandler::resetMethods(TotabSignal* command)
{
    int32_t reply = 0;
    // The names are a copy taken before the loop, so deleting files does not disturb it. One
    // failure does not stop the loop, but it turns the whole reply into 202.
    for (const std::string& name : store.methodNames())
        if (deleteMethod(name) != 0)
            reply = REPLY_DELETE_FAILED;
    (void)command->setInt(storageCode(), 0, 0);
    return reply;
}

// Only starts the save: the command is answered while the list jobs are still collecting, and
// EVENT_SAVED tells when the file is in place. The checks come before the replacement is created,
// so a refused command leaves no temporary file.
int32_t MethodDataHandler::startSave(TotabSignal* command, bool overwrite)
{
    const std::string name = text(command, 0);
    const std::string sections = given(command, 1) ? text(command, 1) : MethodCommandWords::DEFAULT_SAVE_SECTIONS;
    if (name.size() > MAX_NAME_LENGTH || !MethodStore::isPlainName(name))
        return REPLY_BAD_NAME;
    if (!overwrite && store.methodExists(name))
        return REPLY_EXISTS;
    if (!MethodCommandWords::checkSectionList(sections))
        return REPLY_BAD_SECTIONS;
    auto save = std::make_unique<Save>();
    save->name = name;
    // Opened before the jobs start, so that a drive that takes no file is reported in the reply as
    // 104.
    save->file = store.replaceMethod(name);
    if (save->file == nullptr)
        return REPLY_WRITE_FAILED;
    auto* list = new ListSignal();
    list->setCuId(CU_ID);
    lister->addJobs(*list, sections);
    const int32_t producer = list->nextJob();
    if (producer == 0)
    {
        list->free();
        return 0;
    }
    (void)list->setContext(save.release(), GetPid());
    // The context was attached before sending because onList tells its own saves by it. From here
    // on the Save belongs to the signal, and this method must not touch it.
    list->Send(producer);
    (void)command->setStr(sections.c_str(), 3, 0);
    (void)command->setInt(storageCode(), 4, 0);
    return 0;
}

// Receives two sorts of signals: the service's own saves coming back from a producer, and requests
// of others that ask this service for a listing.
void MethodDataHandler::onList(ListSignal* signal)
{
    TRACE_STREAM(listScope, 1, "FiDa: recv ListSignal");
    // The context is cast only when this process is the requester, since another requester's
    // context need not be a Save.
    auto* save = signal->getRequester() == GetPid() ? static_cast<Save*>(signal->getContext()) : nullptr;
    if (save == nullptr)
    {
        // A request for another listing goes back without added lines.
        if (signal->getListingId() == LISTING_METH)
            listMethods(*signal);
        signal->returnToRequester();
        return;
    }
    // True means that the signal has gone to the next producer with the Save still in its context,
    // so neither may be used any more.
    if (lister->sendToNextJob(signal))
        return;
    TRACE_STREAM(listScope, 1, "FDAT:      ListSignal. result complete. store.");
    // Takes back the ownership given up in startSave; the Save and its replacement are destroyed
    // when this method ends, whether or not the file was written.
    std::unique_ptr<Save> finished(save);
    (void)signal->releaseContext(GetPid());
    writeMethodFile(*signal, *finished);
    signal->free();
}

// Runs after the save command was answered, so a failure shows only in the trace and in the
// missing EVENT_SAVED.
void MethodDataHandler::writeMethodFile(ListSignal& answer, Save& save)
{
    std::vector<std::string> lines;
    for (uint32_t index = 0; index < answer.lineCount(); ++index)
        lines.push_back(answer.line(index));
    // Uses the annotation as it is now, including one set while the jobs were running.
    const std::string content = MethodFile::write(annotation, lines);
    FILE* file = save.file->File();
    // Commit is tried only after every byte was accepted. On failure the modified state and the
    // active marker stay as they were.
    if (std::fwrite(content.data(), 1, content.size(), file) != content.size() || !save.file->Commit())
    {
        TRACE_STREAM(listScope, 1, "FiDa: method file " << save.name << " not written");
        return;
    }
    // File and setup agree from here on, so the saved method becomes the active, unmodified one.
    setModified(false);
    store.setMarker(MethodStore::ACTIVE, save.name, "");
    EventController::sendEvent('V', EVENT_SAVED, 0);
}

void MethodDataHandler::listMethods(ListSignal& job)
{
    const std::string& arguments = job.getArguments();
    // The first line repeats the request: "METH" for no arguments, "METH:M1" for the method M1.
    job.addLine(arguments.empty() ? std::string("METH") : "METH:" + arguments);
    for (const std::string& name : store.methodNames())
    {
        const std::string content = store.methodText(name);
        // Without a name or with "*" each method gives one line of quoted name and annotation.
        // With a name, only that method's replay instructions follow, and an unknown name adds
        // nothing after the first line.
        if (arguments.empty() || arguments == "*")
            job.addLine("\"" + name + "\",\"" + MethodFile::annotationOf(content) + "\"");
        else if (name == arguments)
            for (const std::string& line : MethodFile::replay(content).instructions)
                job.addLine(line);
    }
}

int32_t MethodDataHandler::load(TotabSignal* command, bool checkModified)
{
    // Tested before the name, so a modified setup answers 201 even for a method that does not
    // exist.
    if (checkModified && isModified())
        return REPLY_EXISTS;
    const std::string name = text(command, 0);
    if (!MethodStore::isPlainName(name))
        return REPLY_BAD_NAME;
    const int32_t reply =
        replay(name, given(command, 1) ? text(command, 1) : MethodCommandWords::DEFAULT_LOAD_SECTIONS);
    if (reply != 0)
        return reply;
    (void)command->setStr("*", 2, 0);
    // replay succeeds only when no other replay was running, so the pending members are free to be
    // set here.
    pendingKind = KIND_LOAD;
    if (outstanding == 0)
        endReplay();  // a method without instructions: answered at once
    else
    {
        // Success is entered in advance; endReplay overwrites it when an instruction was refused.
        command->setAck(1);
        command->setReplyCode(0);
        pendingLoad = command;
    }
    return 0;
}

// Shared by the load commands and the error and auto-on methods. All refusals come before the
// first change, so a refused replay leaves annotation, marker and modified state alone.
int32_t MethodDataHandler::replay(const std::string& name, const std::string& sections)
{
    if (!MethodCommandWords::checkSectionList(sections))
        return REPLY_BAD_SECTIONS;
    const bool exists = store.methodExists(name);
    // Answers are counted in one counter and carry no replay of their own, so a second replay must
    // wait until the first has ended.
    if (outstanding > 0)
        return REPLY_BAD_NAME;
    if (!exists)
        return REPLY_NOT_FOUND;
    // Cleared before the instructions go out, so a change counted after this point marks the newly
    // loaded method as modified.
    setModified(false);
    const MethodFile::Replay replayed = MethodFile::replay(store.methodText(name));
    // A file without the annotation marker keeps the current annotation; a marker with an empty
    // line after it clears it.
    if (replayed.hasAnnotation)
        setAnnotation(replayed.annotation);
    for (const std::string& instruction : replayed.instructions)
    {
        // Answers are handled later on this same thread, so the count cannot fall to 0 before all
        // are sent. Three instructions raise it to 3, and the third answer ends the replay.
        ++outstanding;
        auto* signal = new InstructionSignal(instruction);
        signal->setCuId(CU_ID);
        signal->Send(parserPid);
    }
    // Set without waiting for the answers; a refused instruction does not take the marker back.
    store.setMarker(MethodStore::ACTIVE, name, "");
    return 0;
}

void MethodDataHandler::onInstruction(InstructionSignal* answer)
{
    TRACE_STREAM(instructionScope, 1, "FiDa: recv INSTRUCTION  " << answer->getReplyText());
    // One refusal marks the whole replay as failed, but the remaining answers are still awaited.
    if (answer->isAccepted() == 0)
        replayFailed = true;
    answer->free();
    // The test for more than 0 keeps an unexpected answer from driving the count negative and
    // blocking the end of the next replay.
    if (outstanding > 0 && --outstanding == 0)
        endReplay();
}

// Ends a replay of any kind: answers the waiting load, or carries out the remaining flags of an
// error or auto-on method, even when the replay failed.
void MethodDataHandler::endReplay()
{
    // Copied and reset first, so that the next replay starts without this one's kind or failure.
    const PendingKind kind = pendingKind;
    const bool failed = replayFailed;
    pendingKind = KIND_LOAD;
    replayFailed = false;
    // For a load without instructions no command is waiting; only the event is sent here, and
    // onCommand gives the answer.
    if (kind == KIND_LOAD && pendingLoad != nullptr)
    {
        TotabSignal* command = pendingLoad;
        pendingLoad = nullptr;
        if (failed)
        {
            command->setAck(0);
            command->setReplyCode(REPLY_REPLAY_FAILED);
        }
        command->ReturnToSender();
    }
    else if (kind != KIND_LOAD)
        carryOutFlags(kind, pendingFlags);
    if (!failed)
        EventController::sendEvent('V', EVENT_LOADED, 0);
}

void MethodDataHandler::onEvent(EventSignal* event)
{
    TRACE_STREAM(eventScope, 1, "FiDa: recv EVENT " << event->getEventId());
    // Read before the event is freed, as it is needed below.
    const int32_t number = event->getEventId();
    event->free();
    // An event that arrives again while its method is running is dropped; carryOutFlags ends that
    // state.
    if (number == EVENT_ERROR_METHOD && !errorMethodRunning)
    {
        errorMethodRunning = true;
        runMethod(KIND_ERROR);
    }
    else if (number == EVENT_AUTO_ON && !autoOnRunning)
    {
        autoOnRunning = true;
        runMethod(KIND_AUTO_ON);
    }
}

// Loads the marked method first when its flags ask for it and leaves the other flags to endReplay.
// Without a load, or when replay refuses it, they are carried out at once.
void MethodDataHandler::runMethod(PendingKind kind)
{
    const auto marker = kind == KIND_ERROR ? MethodStore::ERROR_METHOD : MethodStore::AUTO_ON;
    uint32_t flags = MethodCommandWords::parseFlags(store.readMarker(marker));
    const std::string name = store.findMarker(marker);
    if ((flags & MethodCommandWords::FLAG_LOAD) != 0 && !name.empty())
    {
        // LOAD is used up here: "LOAD,OFF" is 0x5, and 0x4 is left for after the replay.
        flags &= ~MethodCommandWords::FLAG_LOAD;
        if (replay(name, MethodCommandWords::DEFAULT_LOAD_SECTIONS) == 0)
        {
            // May be set after the sending, because the answers reach onInstruction only when this
            // handler has returned.
            pendingKind = kind;
            pendingFlags = flags;
            if (outstanding == 0)
                endReplay();  // a method without instructions
            return;
        }
    }
    carryOutFlags(kind, flags);
}

// Each flag sends its own trigger, so "ON,CAN" sends two. For the error method only OFF has an
// effect.
void MethodDataHandler::carryOutFlags(PendingKind kind, uint32_t flags)
{
    if ((flags & MethodCommandWords::FLAG_OFF) != 0)
        EventController::sendTrigger(kind == KIND_ERROR ? TRIGGER_ERROR_OFF : TRIGGER_AUTO_ON_OFF);
    if ((flags & MethodCommandWords::FLAG_ON) != 0 && kind == KIND_AUTO_ON)
        EventController::sendTrigger(TRIGGER_AUTO_ON_ON);
    if ((flags & MethodCommandWords::FLAG_CAN) != 0 && kind == KIND_AUTO_ON)
        EventController::sendTrigger(TRIGGER_AUTO_ON_CAN);
    // Must be reached on every way through runMethod, or later events of this kind would be
    // ignored.
    if (kind == KIND_ERROR)
        errorMethodRunning = false;
    else
        autoOnRunning = false;
}

int32_t MethodDataHandler::setData(TotabSignal* command)
{
    const std::string file = upperArgument(command, 0);
    const std::string key = upperArgument(command, 1);
    if (!MethodStore::isPlainName(file) || !isPlainKey(key))
        return REPLY_NO_DATA;
    // The whole file is read, changed in memory and written again. The value keeps its case,
    // unlike file name and key.
    DataFile::Pairs pairs = store.readDataFile(file);
    pairs[key] = text(command, 2);
    return store.writeDataFile(file, pairs) ? 0 : REPLY_WRITE_FAILED;
}

int32_t MethodDataHandler::getData(TotabSignal* command)
{
    const std::string file = upperArgument(command, 0);
    const std::string key = upperArgument(command, 1);
    if (!MethodStore::isPlainName(file))
        return REPLY_NO_DATA;
    const DataFile::Pairs pairs = store.readDataFile(file);
    // The key needs no check of its characters here: one that cannot be stored is simply not found
    // and gives 205.
    const auto found = pairs.find(key);
    if (found == pairs.end())
        return REPLY_NO_DATA;
    (void)command->setStr(found->second.c_str(), 2, 0);
    return 0;
}

int32_t MethodDataHandler::deleteData(TotabSignal* command)
{
    // Without arguments all data files go, with a file name that file, and with a key as well that
    // one pair.
    if (!given(command, 0))
        return store.deleteAllDataFiles() ? 0 : REPLY_DELETE_FAILED;
    const std::string file = upperArgument(command, 0);
    if (!MethodStore::isPlainName(file) || !store.dataFileExists(file))
        return REPLY_NO_DATA;
    if (!given(command, 1))
        return store.deleteDataFile(file) ? 0 : REPLY_DELETE_FAILED;
    const std::string key = upperArgument(command, 1);
    DataFile::Pairs pairs = store.readDataFile(file);
    // erase returns the number of pairs removed, so 0 means an unknown key and the file is not
    // rewritten.
    if (pairs.erase(key) == 0)
        return REPLY_NO_DATA;
    return store.writeDataFile(file, pairs) ? 0 : REPLY_WRITE_FAILED;
}

int32_t MethodDataHandler::firstKey(TotabSignal* command)
{
    const std::string file = upperArgument(command, 0);
    if (!MethodStore::isPlainName(file))
        return REPLY_NO_DATA;
    const DataFile::Pairs pairs = store.readDataFile(file);
    if (pairs.empty())
        return REPLY_NO_DATA;
    // A bare "@@" line in a file gives an empty key, which sorts before all others. It cannot be
    // told from "no key" in the output, so the reply is 300.
    if (pairs.begin()->first.empty())
        return REPLY_LAST;
    (void)command->setStr(pairs.begin()->first.c_str(), 1, 0);
    return 0;
}

int32_t MethodDataHandler::nextKey(TotabSignal* command)
{
    const std::string file = upperArgument(command, 0);
    const std::string key = upperArgument(command, 1);
    if (!MethodStore::isPlainName(file))
        return REPLY_NO_DATA;
    std::string following;
    // An empty key is refused here, because DataFile::nextKey would take it as a request for the
    // first key.
    if (key.empty() || !DataFile::nextKey(store.readDataFile(file), key, following))
        return REPLY_NO_DATA;
    // Empty after a successful step means that the given key was the last: with A and B, asking
    // for the key after B gives 300.
    if (following.empty())
        return REPLY_LAST;
    (void)command->setStr(following.c_str(), 1, 0);
    return 0;
}
