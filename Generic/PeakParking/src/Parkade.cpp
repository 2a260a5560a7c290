/*
 * Turns incoming signals into steps of the Parking state and passes the resulting position records
 * on to registered valves. A command goes through handleCommand, which sends motion tokens to
 * runMotionCommand and always returns the command with an ack and a reply code. Records from
 * commands pass through applyPosition, which logs them before sendToValve picks the receiver;
 * records from the run timer, an abort or a registration go to sendToValve directly. The
 * diagnostic buffers are created in init phase 2 and must exist before a path is accepted or a
 * position applied.
 */
#include "Parkade.h"

#include "AbortSignal.h"
#include "Cosy.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "InitSignal.h"
#include "LibraryForm.h"
#include "ListSignal.h"
#include "OSUtilSignal.h"
#include "ParkadeDeckSyncSignal.h"
#include "ParkadeLostParkedSnipSignal.h"
#include "ParkadePosNumSignal.h"
#include "ParkadeSignal.h"
#include "Parser.h"
#include "PreParkSignal.h"
#include "RegisterListing.h"
#include "RunTimerNotificationSignal.h"
#include "RunTimerRegisterSignal.h"
#include "SyntaxTableEntry.h"
#include "TotabSignal.h"

#include <string>
#include <initializer_list>

namespace
{
constexpr const char* OWNER = "Parkade";
// The library build numbers the commands apart from the program's.
constexpr int32_t BASE = Parkade::TOKEN_BASE + (LIBRARY_FORM ? 36800 : 0);

// The tokens run on from BASE without gaps: DRPT is 18000 and NSNP_NPCC 18018, or 54800 and 54818
// in the library build.
enum Token : int32_t
{
    DRPT = BASE,
    NRPT,
    SRPT,
    DSNP,
    NSNP,
    SSNP,
    PATH_CRC_QUERY,
    PATH_DEFAULT,
    PATH_ADD,
    PATH_CRC,
    PATH_NEW,
    ACT_PARK,
    PARK,
    PARK_QUERY,
    PATH_DEL,
    BRPT,
    FRPT,
    BRPT_NPC,
    NSNP_NPCC,
};

constexpr uint32_t QUERY = 0x1;
constexpr uint32_t OTHERS = 0x2;
constexpr uint32_t NON_OFFICIALS = 0x400;
constexpr uint32_t CONTROL = 0x4000;

// The order of the arguments in a syntax string fixes the indexes handleCommand reads: for
// PATH:ADD, 0 is the val, 1 the ignore flag and 2 the deck.
const SyntaxTableEntry COMMANDS[] = {
    {"DRPT", DRPT, OWNER, nullptr, CONTROL},
    {"NRPT", NRPT, OWNER, nullptr, CONTROL},
    {"SRPT", SRPT, OWNER, nullptr, CONTROL},
    {"DSNP", DSNP, OWNER, nullptr, CONTROL},
    {"NSNP", NSNP, OWNER, nullptr, CONTROL},
    {"SSNP", SSNP, OWNER, nullptr, CONTROL},
    {"PATH:~CRC? <out:int>", PATH_CRC_QUERY, OWNER, nullptr, NON_OFFICIALS},
    {"PATH:~DFLT", PATH_DEFAULT, OWNER, nullptr, NON_OFFICIALS},
    {"PATH:ADD <inout:int><inout:Int_0_1><inout:int>", PATH_ADD, OWNER, nullptr, OTHERS},
    {"PATH:CRC <inout:int>", PATH_CRC, OWNER, nullptr, OTHERS},
    {"PATH:NEW <inout:int>", PATH_NEW, OWNER, nullptr, OTHERS},
    {"ACT:PARK? <out:str...>", ACT_PARK, OWNER, nullptr, QUERY},
    {"PARK <inout:int>", PARK, OWNER, nullptr, OTHERS},
    {"PARK? <out:int>", PARK_QUERY, OWNER, nullptr, QUERY},
    {"PATH:DEL", PATH_DEL, OWNER, nullptr, NON_OFFICIALS},
    {"BRPT", BRPT, OWNER, nullptr, CONTROL},
    {"FRPT", FRPT, OWNER, nullptr, CONTROL},
    {"BRPT:NPC", BRPT_NPC, OWNER, nullptr, CONTROL},
    {"NSNP:NPCC", NSNP_NPCC, OWNER, nullptr, CONTROL},
};
// COMMAND_COUNT is what registerSyntaxList is told, so a row added without raising it stops the
// build.
static_assert(sizeof COMMANDS / sizeof COMMANDS[0] == Parkade::COMMAND_COUNT);

constexpr const char* LIST_PATH = "PARK:PATH";
constexpr const char* LIST_SNIP = "PARK:SNIP";
constexpr const char* LIST_REPEAT = "PARK:REPT";
constexpr const char* LIST_ALL = "PARK:*";

// The default path: deck 0 with the valve positions 0 to 5 sent to its valve, deck 1 with 6 to 11 not.
constexpr int32_t DEFAULT_PATH_ID = -123456789;

}  // namespace

Parkade::Parkade() : AppProcess("Parkade", PRIORITY, STACK_SIZE, 1) {}

Parkade::~Parkade() = default;

// Each branch also disposes of its signal: commands and listings go back, timer signals are
// finalized and the remaining parking signals are freed. Values must be read from a signal before
// that.
void Parkade::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(*command);
    else if (auto* list = signalCast<ListSignal>(signal))
        handleList(*list);
    else if (auto* start = signalCast<RunTimerRunStartSignal>(signal))
    {
        if (parkingEnabled)
            parking.runStart();
        start->Finalize();
    }
    else if (auto* stop = signalCast<RunTimerRunStopSignal>(signal))
    {
        // The decks are loaded first, so that the valves are sent the positions that result from
        // it. With parking disabled the decks stay, but the current positions are still sent.
        if (parkingEnabled)
            parking.loadDecks();
        sendBothCurrent();
        stop->Finalize();
    }
    else if (auto* analysisStart = signalCast<RunTimerAnalysisStartSignal>(signal))
    {
        sendFirstFlagged();
        analysisStart->Finalize();
    }
    else if (auto* analysisStop = signalCast<RunTimerAnalysisStopSignal>(signal))
    {
        sendFirstFlagged();
        analysisStop->Finalize();
    }
    else if (auto* registration = signalCast<ParkadeSignal>(signal))
        handleRegistration(registration);
    else if (auto* limit = signalCast<ParkadePosNumSignal>(signal))
    {
        parking.setPositionLimit(limit->getPositionLimit());
        signal->free();
    }
    else if (auto* sync = signalCast<ParkadeDeckSyncSignal>(signal))
    {
        Cosy::sendSync(parking.isParkDeckFirst() ? sync->getSyncFirst() : sync->getSyncOther(), sync->getAnaStamp());
        signal->free();
    }
    else if (signalCast<PreParkSignal>(signal) != nullptr)
    {
        parking.preParking();
        signal->free();
    }
    else if (auto* lost = signalCast<ParkadeLostParkedSnipSignal>(signal))
    {
        parking.lostParking(lost->getInfo(), lost->getVal(), lost->getCountSinceRun());
        signal->free();
    }
    else
        handleSystemSignal(signal);
}

// Starts from success (ack 1, reply 0) and lets the cases change it. An unknown token gets ack 0
// with reply 0.
void Parkade::handleCommand(TotabSignal& command)
{
    int32_t ack = 1;
    int32_t reply = 0;
    const int32_t token = command.getToken();
    switch (token)
    {
    case DRPT:
    case NRPT:
    case SRPT:
    case DSNP:
    case NSNP:
    case SSNP:
    case BRPT:
    case FRPT:
    case BRPT_NPC:
    case NSNP_NPCC:
        reply = runMotionCommand(token);
        if (reply != 0)
            ack = 0;
        break;
    case PATH_CRC_QUERY:
    {
        // This query also acts: it accepts the path under the checksum just computed and enables
        // parking.
        const int32_t crc = parking.pathCrc();
        command.setInt(crc, 0, 0);
        acceptWithCrc(crc);
        parkingEnabled = true;
        break;
    }
    case PATH_DEFAULT:
        parking.newPath(DEFAULT_PATH_ID);
        for (int32_t i = 0; i <= 11; ++i)
            parking.addPathEntry(i, i, i <= 5, i <= 5 ? 0 : 1);
        acceptWithCrc(parking.pathCrc());
        break;
    case PATH_ADD:
        // Counted up before use, so the first entry after PATH:NEW has num 1.
        ++pathEntryCount;
        parking.addPathEntry(pathEntryCount, command.getInt(0, 0), command.getInt(1, 0) == 1, command.getInt(2, 0));
        break;
    case PATH_CRC:
        // Only a matching checksum accepts the path and enables parking; a mismatch leaves
        // parkingEnabled as it was.
        if (command.getInt(0, 0) == parking.pathCrc())
        {
            acceptWithCrc(command.getInt(0, 0));
            parkingEnabled = true;
        }
        else
        {
            reply = REPLY_CRC_MISMATCH;
            ack = 0;
        }
        break;
    case PATH_NEW:
        parking.newPath(command.getInt(0, 0));
        pathEntryCount = 0;
        parkingEnabled = false;
        break;
    case ACT_PARK:
        parking.reportActual(command);
        break;
    case PARK:
        // Any value other than 0 enables parking.
        parkingEnabled = command.getInt(0, 0) != 0;
        break;
    case PARK_QUERY:
        command.setInt(parkingEnabled ? 1 : 0, 0, 0);
        break;
    case PATH_DEL:
        parking.deletePath();
        break;
    default:
        ack = 0;
        break;
    }
    command.setReplyCode(reply);
    command.setAck(ack);
    command.ReturnToSender();
}

// The code comes from the state before the step and becomes the command's reply. With parking
// disabled no step is made, but the code is still returned. With parking enabled the step is made
// in any case, and its record is applied only when the code is 0.
int32_t Parkade::runMotionCommand(int32_t token)
{
    int32_t code = 0;
    ParkPosition record;
    parking.currentPosition(code, record);
    if (!parkingEnabled)
        return code;
    switch (token)
    {
    case DRPT:
        record = parking.doneRepetitions();
        break;
    case NRPT:
        record = parking.nextRepetition();
        break;
    case SRPT:
        record = parking.startRepetition();
        break;
    case DSNP:
        record = parking.doneParking();
        break;
    case NSNP:
        record = parking.nextParking(true);
        break;
    case SSNP:
        record = parking.startParking();
        break;
    case BRPT:
        record = parking.backRepetition(false);
        break;
    case FRPT:
        record = parking.frontRepetition();
        break;
    case BRPT_NPC:
        record = parking.backRepetition(true);
        break;
    default:  // NSNP_NPCC
        record = parking.nextParking(false);
        break;
    }
    if (code == 0)
        applyPosition(record);
    return code;
}

void Parkade::acceptWithCrc(int32_t crc) { applyPosition(parking.acceptPath(crc, *pathBuffer)); }

// Every applied record is logged, even when no valve is told. The six values must match the six
// fields of the "PAPA" format set up in DefaultInitHandler.
void Parkade::applyPosition(const ParkPosition& record)
{
    positionBuffer->enter(nullptr, record.num, record.val, record.deck, record.ignore ? 1 : 0, record.snipRepeat,
                          record.bnd);
    sendToValve(record);
}

// Tells one valve at most. Records without the ignore flag are not sent: in the default path, deck
// 0 is sent and deck 1 is not.
void Parkade::sendToValve(const ParkPosition& record)
{
    if (!record.ignore)
        return;
    // A registration for every deck takes precedence over one for the record's own deck.
    auto found = valveRegistrations.find(ParkadeSignal::EVERY_DECK);
    if (found == valveRegistrations.end())
        found = valveRegistrations.find(record.deck);
    if (found == valveRegistrations.end())
        return;
    OSUtil::Send(new ParkadeSignal(record, parking.positionCount(record.deck)), found->second);
}

void Parkade::sendBothCurrent()
{
    ParkPosition park;
    ParkPosition repeat;
    if (parking.bothCurrent(park, repeat))
    {
        sendToValve(park);
        sendToValve(repeat);
    }
}

void Parkade::sendFirstFlagged()
{
    ParkPosition flagged;
    if (parking.firstFlaggedPosition(flagged))
        sendToValve(flagged);
}

void Parkade::handleRegistration(ParkadeSignal* signal)
{
    // Both values are copied out because the signal is freed before the position is sent.
    const bool wantPosition = signal->wantsPosition();
    const int32_t sender = signal->getSender();
    // The registration keeps the valve's pid; the signal itself is done with.
    if (signal->isDeregistration())
    {
        // A valve leaving parking takes back what it registered, under whatever deck key, and no more.
        std::erase_if(valveRegistrations, [sender](const auto& entry) { return entry.second == sender; });
    }
    else
    {
        // A later registration under the same deck key replaces the earlier one.
        valveRegistrations[signal->getDeck()] = sender;
    }
    signal->free();
    if (wantPosition)
    {
        // The position goes out through the registrations, not straight to the sender. If a valve
        // registers for deck 1 while the current record is in deck 0, the message goes to the
        // valve of deck 0.
        int32_t code = 0;
        ParkPosition record;
        parking.currentPosition(code, record);
        sendToValve(record);
    }
}

// The list is returned to its requester in every case; an unknown keyword returns it with no lines
// added.
void Parkade::handleList(ListSignal& list)
{
    const std::string& keyword = list.getKeyword();
    if (keyword == LIST_PATH)
        parking.listPath(list);
    else if (keyword == LIST_SNIP)
        parking.listParkDeck(list);
    else if (keyword == LIST_REPEAT)
        parking.listRepeatDeck(list);
    else if (keyword == LIST_ALL)
    {
        list.addLine(LIST_PATH);
        parking.listPath(list);
        list.addLine(" ");
        list.addLine(LIST_SNIP);
        parking.listParkDeck(list);
        list.addLine(" ");
        list.addLine(LIST_REPEAT);
        parking.listRepeatDeck(list);
    }
    list.returnToRequester();
}

void Parkade::DefaultAbortHandler(AbortSignal* signal)
{
    // Only the beginning of an abort reloads the decks, and only with parking enabled; unlike at a
    // run stop, nothing is sent otherwise. The base handler gets the signal in all cases.
    if (signalCast<AbortBegin>(signal) != nullptr && parkingEnabled)
    {
        parking.loadDecks();
        sendBothCurrent();
    }
    AppProcess::DefaultAbortHandler(signal);
}

void Parkade::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 2)
    {
        // acceptWithCrc and applyPosition dereference these buffers without a check, so they are
        // created before the commands are registered.
        pathBuffer = std::make_unique<DiagBuffer>("PARK", "%s", 0, 50, 0, 4);
        pathBuffer->enterString("time, path");
        positionBuffer = std::make_unique<DiagBuffer>("PAPA", "%d, %d, %d, %d, %d, %d", 0, 50, 2, 4);
        positionBuffer->enterString("num, val, deck, ignore, snipRepeat, bnd");
        Parser::registerSyntaxList(COMMAND_COUNT, COMMANDS);
        // These are the keywords handleList compares with; a new listing needs an entry in both
        // places.
        for (const char* keyword : {LIST_PATH, LIST_SNIP, LIST_REPEAT, LIST_ALL})
            RegisterListing(GetPid(), keyword, false);
        // Without a run timer the process still starts, but it does not register for run or
        // analysis notifications.
        if (const int32_t runTimer = signal->getPid("RunTimer", true); runTimer > 0)
        {
            auto* run = new RunTimerRegisterSignal(RunTimerRegisterSignal::KIND_RUN, true, true);
            run->setNoAcknowledge();
            OSUtil::Send(run, runTimer);
            OSUtil::Send(new RunTimerRegisterSignal(RunTimerRegisterSignal::KIND_ANALYSIS, true, true), runTimer);
        }
    }
    AppProcess::DefaultInitHandler(signal);
}

void Parkade::DefaultDeInitHandler(DeInitSignal* signal)
{
    // From here on sendToValve finds no receiver, so no valve is sent a position during the rest
    // of the shutdown.
    if (signal->getPhase() == 6)
        valveRegistrations.clear();
    AppProcess::DefaultDeInitHandler(signal);
}
