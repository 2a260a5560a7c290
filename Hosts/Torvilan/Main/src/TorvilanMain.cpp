/*
 * Runs the module's main process. The constructor creates, configures and starts the module's
 * other processes, and the INIT phases then fetch pids, register the event definitions and
 * commands, and allocate the purge-pump-present flag. After that the signal handler switches the
 * light, serves the flag and uses the selection valve's channels to decide which solvent bottle is
 * active and is charged with the pumped volume. The flag's handle sits in a map shared by all
 * blocks: the constructor enters it, phase 2 fills it in and the destructor removes it. Two free
 * functions at the end tell other code whether a pump is present and whether the core's version is
 * recent enough for its tag.
 */
#include "TorvilanMain.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "BoardTemperature.h"
#include "CanSlaveAppSig.h"
#include "CanSlaveSimulator.h"
#include "DeInitSignal.h"
#include "DiagADC.h"
#include "EventSignal.h"
#include "FanHandler.h"
#include "InitSignal.h"
#include "InstructionSignal.h"
#include "LeakSensorA1.h"
#include "LeakSensorProcess.h"
#include "ListSignal.h"
#include "Mutex.h"
#include "NVRAMHandler.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "OwnedProcess.h"
#include "Parkade.h"
#include "Parser.h"
#include "PurgePump.h"
#include "RegisterListing.h"
#include "RotaryValve.h"
#include "SSVUpdateSignal.h"
#include "SolventBottleSlave.h"
#include "SyntaxTableEntry.h"
#include "TagActivationCmdSig.h"
#include "TagStatusCmdSig.h"
#include "TimeOverSignal.h"
#include "TimeTableSignals.h"
#include "TorvilanEvents.h"
#include "TorvilanPressureSensor.h"
#include "TorvilanRemoteService.h"
#include "TorvilanSSV.h"
#include "TorvilanSequencerProgram.h"
#include "TorvilanSimulator.h"
#include "TotabSignal.h"
#include "ValveTagHandler.h"
#include "VersionInfo.h"
#include "VolumeUpdateSignal.h"

#include <string>

namespace
{
constexpr uint32_t QUERY = 0x1;
constexpr uint32_t NON_OFFICIALS = 0x400;
constexpr uint32_t ON_OFF = 0x4000;
constexpr uint32_t RAW_DATA_COOKIE = 1;
// A command refused in this state: the memory is not open yet.
constexpr int32_t REPLY_NOT_READY = 502;
constexpr const char* PRESENT_BLOCK = "PurgePumpPresent";
constexpr const char* PUMP_TAG = "PUMP";
// The activation job of a tag command (the command's preset job is refused by the tag handler).
constexpr int32_t PUMP_TAG_ACTIVATE = 0;
constexpr int32_t PUMP_TAG_READY = 2;
constexpr int32_t PUMP_TAG_ERROR = 4;
constexpr int PUMP_TAG_TRIES = 6;
constexpr uint32_t PUMP_TAG_PAUSE_MS = 500;
constexpr const char* PUMP_TAG_REVISION = "001.02";
constexpr size_t REVISION_AT = 7;
constexpr double MICROLITRES_PER_LITRE = 1000000.0;
constexpr uint8_t LEAK_AMBIENT_CHANNEL = 2;
constexpr uint8_t LEAK_CURRENT_CHANNEL = 3;
constexpr int32_t TIME_TABLE_LINES = 20;
// The flag's block before INIT phase 2 allocates it (handles count from 0).
constexpr int32_t NO_HANDLE = -1;

const SyntaxTableEntry COMMAND_ROWS[] = {
    {"LGHT <inout:Int_0_1>", TorvilanMain::TOKEN_LIGHT, "TorvilanMain", nullptr, ON_OFF},
    {"LGHT? <out:Int_0_1>", TorvilanMain::TOKEN_LIGHT_QUERY, "TorvilanMain", nullptr, QUERY},
    {"PPMP:~PRESENT <inout:Int_0_1>", TorvilanMain::TOKEN_PRESENT, "TorvilanMain", nullptr, NON_OFFICIALS},
    {"PPMP:~PRESENT? <out:Int_0_1>", TorvilanMain::TOKEN_PRESENT_QUERY, "TorvilanMain", nullptr, NON_OFFICIALS},
};

const char* const VINJ_LINES[] = {
    "// Valve(s) as Injector:",
    "VLV1:VINJ <pos>,<duration>,<pos>    // with pos = -1 for toggle, 0 for ignore, > 0 for position",
    "VLV2:VINJ <pos>,<duration>,<pos>    // with pos = -1 for toggle, 0 for ignore, > 0 for position",
    "VLV1:VLOD <pos>,<duration>,<pos>    // with pos = -1 for toggle, 0 for ignore, > 0 for position",
    "VLV2:VLOD <pos>,<duration>,<pos>    // with pos = -1 for toggle, 0 for ignore, > 0 for position",
    "PPMP:DIVO <milliLiter>",
    "PPMP:LOVO <milliLiter>",
    "// use 'main -4'",
};

// The non-volatile handle of each block's purge-pump-present flag; read by the pump's and the valve's
// processes while the main writes it in INIT phase 2.
struct PresentFlags
{
    Mutex mutex;
    BlockMap<int32_t> handles GUARDED_BY(mutex);
};

PresentFlags& presentFlags()
{
    // Created on first use and shared by all blocks, which is why the entries are keyed by block
    // and guarded by the mutex.
    static PresentFlags flags;
    return flags;
}

// Returns a copy taken under the lock. A missing entry is a fault and panics, while NO_HANDLE is a
// normal answer before phase 2, so callers have to test for it.
int32_t presentHandle()
{
    PresentFlags& flags = presentFlags();
    MutexLock lock(flags.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (!flags.handles.Contains(block))
    {
        PANIC("Block not found");
        return NO_HANDLE;
    }
    return flags.handles.Get(block);
}

void setPresentHandle(int32_t handle)
{
    PresentFlags& flags = presentFlags();
    MutexLock lock(flags.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    // The constructor has already made an entry for this block, so it is taken out before the real
    // handle goes in.
    if (flags.handles.Contains(block))
        flags.handles.Remove(block);
    flags.handles.Insert(block, handle);
}

void removePresentHandle()
{
    PresentFlags& flags = presentFlags();
    MutexLock lock(flags.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (!flags.handles.Contains(block))
    {
        PANIC("Block not found");
        return;
    }
    flags.handles.Remove(block);
}

// The block's memory for the command, once it may be read and written: a command that reaches the main
// before the memory's start (while the core still starts) is refused with a trace line, not stopped.
NVRAMHandler* commandMemory(TotabSignal& command)
{
    NVRAMHandler* nvram = NVRAMHandler::instanceForCore();
    // A null result has two causes: no memory at all, or one that is not open yet. Only the second
    // sets a reply code, and callers must refuse the command in both cases.
    if (nvram != nullptr && !nvram->admitsAccess())
    {
        command.setReplyCode(REPLY_NOT_READY);
        return nullptr;
    }
    return nvram;
}

bool readPresentFlag()
{
    NVRAMHandler* nvram = NVRAMHandler::instanceForCore();
    const int32_t handle = presentHandle();
    uint8_t flag = 0;
    // The handle is tested before it is used for reading. A missing memory, an unallocated flag
    // and a failed read all count as no pump, the same as a stored 0.
    return nvram != nullptr && handle != NO_HANDLE && nvram->read(handle, &flag, 1) && flag != 0;
}

// The voltage of a diagnostic converter channel: 16 bits over 5 V.
double channelVolts(uint8_t channel)
{
    // A reading of 32768, half of the range, gives 2.5 V.
    return DiagADC::GetChannel(channel) * 5.0 / 65536.0;
}
}  // namespace

// Works in three steps: create the objects, give them their settings, start their processes.
TorvilanMain::TorvilanMain() : AppProcess("TorvilanMain", PRIORITY, STACK_SIZE, 1), rawDataTick(RAW_DATA_COOKIE)
{
    parkade = std::make_unique<Parkade>();
    ssv = std::make_unique<TorvilanSSV>();
    purgePump = std::make_unique<PurgePump>();
    valve1 = std::make_unique<RotaryValve>(1, 23060, 23061, 23062, 130, 1, Rational(1, 10), -1);
    valve2 = std::make_unique<RotaryValve>(2, 23080, 23081, 23082, 131, 2, Rational(1, 10), -1);
    tagHandler1 = std::make_unique<ValveTagHandler>("RotaryValve1", 1);
    tagHandler2 = std::make_unique<ValveTagHandler>("RotaryValve2", 2);
    remoteService = std::make_unique<TorvilanRemoteService>();
    pressureSensor = std::make_unique<TorvilanPressureSensor>();
    bottles[0] = std::make_unique<SolventBottleSlave>("BOTA", 602, 601, 603, 604, 23150, 1.0, 10000);
    bottles[1] = std::make_unique<SolventBottleSlave>("BOTB", 606, 605, 607, 608, 23151, 1.0, 10000);
    bottles[2] = std::make_unique<SolventBottleSlave>("BOTC", 610, 609, 611, 612, 23152, 1.0, 10000);
    {
        PresentFlags& flags = presentFlags();
        MutexLock lock(flags.mutex);
        // The entry must exist before the pump and valve processes start, because a lookup without
        // one panics. Until phase 2 they read NO_HANDLE and so see no flag.
        flags.handles.Insert(OSUtil::GetCurrentBlock(), NO_HANDLE);
    }
    // The converter is created before the leak sensor, whose two functions read channels 2 and 3
    // from it.
    diagAdc = std::make_unique<DiagADC>(std::set<uint8_t>{2, 3, 5}, false);
    leakSensors = std::make_unique<LeakSensorProcess>();
    leakSensors->Start();
    // The first function gives the ambient value, lowered by 3.0, and the second the current: 1 V
    // on the channel counts as 0.1.
    leakSensors->registerSensor(new LeakSensorA1(
        [] { return LeakSensorA1::voltageToValue(channelVolts(LEAK_AMBIENT_CHANNEL)) - 3.0; },
        [] { return channelVolts(LEAK_CURRENT_CHANNEL) / 10.0; }, true));

    // The set-up calls come before the processes run.
    const std::vector<uint8_t>& image = ValveTagHandler::defaultTagImage();
    // The length is passed in one byte, so the tag image must not exceed 255 bytes.
    const auto imageLength = static_cast<uint8_t>(image.size());
    tagHandler1->setAntennaParameters(0, 1, 50, 0, image.data(), imageLength);
    tagHandler1->setEventControllerParameters(23069, 23068, 23067, 23067, 21);
    tagHandler2->setAntennaParameters(1, 1, 50, 0, image.data(), imageLength);
    tagHandler2->setEventControllerParameters(23089, 23088, 23087, 23087, 22);
    valve1->setEventControlParamsC(13, 23050, 23050);
    valve1->setEventControlParamsA(14, 18, 23066, 23066);
    valve2->setEventControlParamsA(15, 19, 23086, 23086);
    valve1->setEventControlParamsB(33, 34, 16);
    valve2->setEventControlParamsB(35, 36, 16);
    valve1->setEventControlIds(23063, 23064, 23104, 23105);
    valve2->setEventControlIds(23083, 23084, 23106, 23107);
    valve1->setPositionClusterClientParams(23, 26, 23071, 23071);
    valve2->setPositionClusterClientParams(24, 27, 23091, 23091);
    valve1->setPressureLimitClusterParams(25, 28, 23070, 23070);
    valve2->setPressureLimitClusterParams(26, 29, 23090, 23090);
    for (int i = 0; i < 3; ++i)
    {
        SolventBottleSlave& bottle = *bottles[i];
        bottle.setCommandsApply();
        // The numbers are spaced so that the bottles do not share any: the pairs are 322 and 323,
        // 324 and 325, 326 and 327. The not-ready positions run from 20 to 22 and the error
        // definitions from 23 to 25.
        bottle.setConditions(322 + 2 * i, 323 + 2 * i);
        bottle.setNotReady(static_cast<uint8_t>(20 + i), -1);
        bottle.setEmptyError(23156, i + 1);
        bottle.setErrorDefinition(static_cast<uint8_t>(23 + i), 23155, 23155);
    }

    parkade->Start();
    ssv->Start();
    purgePump->Start();
    valve1->Start();
    valve2->Start();
    tagHandler1->Start();
    tagHandler2->Start();
    remoteService->Start();
    pressureSensor->Start();
    ssvChannelA = 0;
    ssvChannelB = 0;
}

// Takes the module down in an order that keeps what is still in use. The converter goes after the
// leak sensors that read it, and the present handle goes last, because the pump and valve
// processes may look it up for as long as they run.
TorvilanMain::~TorvilanMain()
{
    for (int i = 2; i >= 0; --i)
        bottles[i].reset();
    killAndDelete(pressureSensor);
    killAndDelete(remoteService);
    killAndDelete(tagHandler2);
    killAndDelete(tagHandler1);
    killAndDelete(valve2);
    killAndDelete(valve1);
    killAndDelete(ssv);
    killAndDelete(purgePump);
    killAndDelete(parkade);
    killAndDelete(leakSensors);
    diagAdc.reset();
    removePresentHandle();
}

// Maps the two valve channels to a bottle index from 0 to 2. Channel A at 0 gives bottle 0
// whatever B is; A at 1 gives bottle 1 with B at 0, and bottle 2 with B at 3.
int TorvilanMain::selectedBottle(uint8_t channelA, uint8_t channelB)
{
    if (channelA == 0)
        return 0;
    return channelB == 0 ? 1 : 2;
}

// Each branch settles what becomes of its signal: commands and list requests go back to their
// sender, and the others are freed here after their values have been read.
void TorvilanMain::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(*command);
    else if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
    {
        signal->free();
        // From now on sendLight really sends, so a light command that came before the connection
        // takes effect here.
        connected = true;
        sendLight();
        rawDataTick.start();
    }
    else if (auto* update = signalCast<SSVUpdateSignal>(signal))
    {
        (update->getSelector() == SSVUpdateSignal::SELECTOR_A ? ssvChannelA : ssvChannelB) = update->getChannel();
        signal->free();
        selectBottle();
    }
    else if (auto* volume = signalCast<VolumeUpdateSignal>(signal))
    {
        // The volume is copied out first, because the signal is gone once it is freed.
        const double litres = volume->getVolume();
        signal->free();
        bookVolume(litres);
    }
    else if (auto* event = signalCast<EventSignal>(signal))
    {
        onEvent(*event);
        signal->free();
    }
    else if (rawDataTick.take(signal))
        return;
    else if (signalCast<TimeOverSignal>(signal) != nullptr)
    {
        // Only the main's own timer expires here: any other cookie is a broken timer of its own.
        signal->free();
        PANIC("unexpected cookie");
    }
    else if (auto* list = signalCast<ListSignal>(signal))
        onList(*list);
    else
        handleSystemSignal(signal);
}

void TorvilanMain::handleCommand(TotabSignal& command)
{
    bool accepted = true;
    switch (command.getToken())
    {
    case TOKEN_LIGHT:
        lightOn = command.getInt(0, 0) != 0;
        sendLight();
        break;
    case TOKEN_LIGHT_QUERY:
        (void)command.setInt(lightOn ? 1 : 0, 0, 0);
        break;
    case TOKEN_PRESENT:
    {
        // Any value but 0 is stored as 1.
        const uint8_t flag = command.getInt(0, 0) != 0 ? 1 : 0;
        NVRAMHandler* nvram = commandMemory(command);
        const int32_t handle = presentHandle();
        // The command is refused if the memory is missing or not open, the flag has no handle yet,
        // or the write fails.
        accepted = nvram != nullptr && handle != NO_HANDLE && nvram->write(handle, &flag, 1);
        break;
    }
    case TOKEN_PRESENT_QUERY:
        // The memory is checked first because readPresentFlag reports a memory it can't read as 0,
        // which would look like a valid answer.
        accepted = commandMemory(command) != nullptr;
        if (accepted)
            (void)command.setInt(readPresentFlag() ? 1 : 0, 0, 0);
        break;
    default:
        accepted = false;
        break;
    }
    command.setAck(accepted ? 1 : 0);
    command.ReturnToSender();
}

// The lock and release events act on all three bottles at once, and other events leave them as
// they are.
void TorvilanMain::onEvent(const EventSignal& event)
{
    const int32_t id = event.getEventId();
    if (id != EVENT_PUMP_LOCKED && id != EVENT_PUMP_RELEASED)
        return;
    for (auto& bottle : bottles)
        bottle->setActive(id == EVENT_PUMP_RELEASED);
}

void TorvilanMain::onList(ListSignal& list)
{
    list.addLine(list.getKeyword());
    for (const char* line : VINJ_LINES)
        list.addLine(line);
    list.returnToRequester();
}

void TorvilanMain::sendLight()
{
    // Nothing is lost by returning here: the wanted state stays in lightOn and is sent when the
    // connection is made.
    if (!connected || canSlaveProxyPid == -1)
        return;
    // The light's state travels as the command number, 1 or 0, so the signal carries no data
    // bytes.
    OSUtil::Send(new CanSlaveAppDataSig(LIGHT_GROUP, lightOn ? 1 : 0, nullptr, 0), canSlaveProxyPid);
}

void TorvilanMain::selectBottle()
{
    const int selected = selectedBottle(ssvChannelA, ssvChannelB);
    // Exactly one bottle is active afterwards: channels A 1 and B 0 activate bottle 1 and switch
    // off 0 and 2.
    for (int i = 0; i < 3; ++i)
        bottles[i]->setActive(i == selected);
}

void TorvilanMain::bookVolume(double litres)
{
    // The volume goes to the bottle selected when the signal is handled, so its order relative to
    // the channel updates counts. 0.002 litres are booked as 2000 microlitres.
    bottles[selectedBottle(ssvChannelA, ssvChannelB)]->addVolume(litres * MICROLITRES_PER_LITRE);
}

// Spreads the start over the INIT phases. Phase 1 has to store the proxy's pid because phase 2
// sends the registration to it, and the sequencer program follows in phase 6, long after the
// commands are registered. The signal goes to the base handler last, in every phase.
void TorvilanMain::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        canSlaveProxyPid = signal->getPid("CanSlaveProxy");
        rawDataTick.setTimerProcess(signal->getPid("RawDataTimerProcess"));
        BoardTemperature::registerSource(nullptr);
        // The module's non-volatile memory holds its time table beside its other blocks only with
        // fewer lines than a module core's.
        OSUtil::Send(new DefineMaxTTEntriesSig(TIME_TABLE_LINES), signal->getPid("TimeTable"));
        break;
    case 2:
        initPhase2(*signal);
        break;
    case 3:
        FanHandler::addCanSlaveFan(0, true);
        break;
    case 6:
        sendSequencerProgram(signal->getPid("Parser"));
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void TorvilanMain::initPhase2(InitSignal& signal)
{
    CanSlaveSimulator::Register(new TorvilanSimulator);
    defineTorvilanEvents(signal.getPid("EventController"));
    (void)DiagADC::registerCommands();
    // The proxy is given this process and the light's group, the same group that sendLight uses.
    OSUtil::Send(new CanSlaveAppRegSig(GetPid(), LIGHT_GROUP), canSlaveProxyPid);
    Parser::registerSyntaxList(sizeof COMMAND_ROWS / sizeof COMMAND_ROWS[0], COMMAND_ROWS);
    // Without a memory the handle stays NO_HANDLE: the flag then reads as 0 and the command to
    // change it is refused.
    if (NVRAMHandler* nvram = NVRAMHandler::instanceForCore())
        setPresentHandle(nvram->allocate(PRESENT_BLOCK, 1, nullptr, NVRAMHandler::CLASS_PERIODIC));
    // Requests for this keyword arrive as a ListSignal and are answered by onList.
    RegisterListing(GetPid(), "VINJ", false);
}

void TorvilanMain::sendSequencerProgram(int32_t parserPid)
{
    InstructionSignal::sendUnanswered(parserPid, torvilanSequencerProgram());
}

void TorvilanMain::DefaultDeInitHandler(DeInitSignal* signal)
{
    // The tick is stopped in the first phase, before the base handler continues the shutdown.
    if (signal->getPhase() == 1)
        rawDataTick.stop();
    AppProcess::DefaultDeInitHandler(signal);
}

// Finds out whether a pump is there, first from the stored flag and otherwise from the pump's tag.
// A set flag answers at once and leaves the tag alone. The tag is first activated and then asked
// for its status until it is ready, reports an error or the tries run out. The caller's process is
// held up meanwhile.
bool isPurgePumpPresent(int32_t tagHandlerPid, AppProcess& caller)
{
    if (readPresentFlag())
        return true;
    auto* command = new TagActivationCmdSig(PUMP_TAG);
    command->setJob(PUMP_TAG_ACTIVATE);
    // The call puts the answer in place of the request in this pointer, so it has to be a plain
    // SigBase pointer, and null afterwards means that no answer came.
    SigBase* activation = command;
    caller.sendSynchronousSignal(activation, tagHandlerPid, false, -1);
    if (activation == nullptr)
        return false;
    const int32_t activated = static_cast<TagActivationCmdSig*>(activation)->getResult();
    // The result has been copied out above, as the answer can't be read after this.
    activation->free();
    if (activated != 0)
        return false;
    for (int attempt = 0; attempt < PUMP_TAG_TRIES; ++attempt)
    {
        SigBase* query = new TagStatusCmdSig(PUMP_TAG);
        caller.sendSynchronousSignal(query, tagHandlerPid, false, -1);
        if (query == nullptr)
            return false;
        const auto* answer = static_cast<TagStatusCmdSig*>(query);
        const bool answered = answer->getResult() == 0;
        const int32_t status = answer->getStatus();
        query->free();
        // Only a ready or an error status ends the loop. Any other status, or a result other than
        // 0, leads to another try.
        if (answered && status == PUMP_TAG_READY)
            return true;
        if (answered && status == PUMP_TAG_ERROR)
            return false;
        // There is no pause after the last try, so six tries wait five times 500 ms, 2.5 seconds
        // in all.
        if (attempt + 1 < PUMP_TAG_TRIES)
            OSUtil::Delay(PUMP_TAG_PAUSE_MS);
    }
    return false;
}

// Tells whether the core's version text holds at least the revision from which the pump's tag is
// supported.
bool hasPumpTagRevision()
{
    const std::string version = VersionInfo::GetCoreVersionString(-1);
    // A text too short to hold a revision names none.
    if (version.size() < REVISION_AT)
        return false;
    // Compares six characters from index 7 as text, which orders revisions correctly as long as
    // their digits are padded to the same width: 001.10 passes and 001.01 does not. A text of
    // exactly seven characters leaves nothing to compare and gives false.
    return version.compare(REVISION_AT, 6, PUMP_TAG_REVISION) >= 0;
}
