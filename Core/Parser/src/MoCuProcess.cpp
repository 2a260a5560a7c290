#include "MoCuProcess.h"

#include "DeInitSignal.h"
#include "InitSignal.h"
#include "InstructionSignal.h"
#include "MoCu.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "Parser.h"
#include "QuotedText.h"
#include "StringTokenizer.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <cctype>
#include <vector>

namespace
{
TraceScope processScope("MoCuProcessTrace");

constexpr uint32_t OCCUPY_QUERY = 0x1;
const SyntaxTableEntry MONITOR_ROWS[] = {
    {"MONI:STOP", MoCuProcess::TOKEN_STOP, "MoCuProcess", nullptr, OCCUPY_QUERY},
    {"MONI:STRT <inout:Int_1_100><inout:str>", MoCuProcess::TOKEN_START, "MoCuProcess", nullptr, OCCUPY_QUERY},
    {"MONI:INST <inout:Int_1_100><inout:instr...>", MoCuProcess::TOKEN_INSTRUCTIONS, "MoCuProcess", nullptr, OCCUPY_QUERY},
    {"MONI:STAT? <out:Int_0_1><out:Int_1_2147483647><out:str>", MoCuProcess::TOKEN_STATUS, "MoCuProcess", nullptr,
     OCCUPY_QUERY},
};

// Whether the instruction is an actual-value query: "ACT:" in either case after leading blanks.
bool isActualQuery(const std::string& text)
{
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos || text.size() < start + 4)
        return false;
    return std::toupper(static_cast<unsigned char>(text[start])) == 'A' &&
           std::toupper(static_cast<unsigned char>(text[start + 1])) == 'C' &&
           std::toupper(static_cast<unsigned char>(text[start + 2])) == 'T' && text[start + 3] == ':';
}
}  // namespace

MoCuProcess::MoCuProcess() : CuProcess({"MoCuProcess", "MO", 2, 1024, 0, 0, 6, 1}) {}

MoCuProcess::~MoCuProcess()
{
    // The units and the held command belong to the thread: it ends first.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
}

void MoCuProcess::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
        onTotab(command);
    else if (auto* expiry = signalCast<TimeOverSignal>(signal))
        onTimer(expiry);
    else if (auto* instruction = signalCast<InstructionSignal>(signal))
        onInstructionBack(instruction);
    else
        handleSystemSignal(signal);
}

void MoCuProcess::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
        parserPid = signal->getPid("Parser");
    else if (signal->getPhase() == 2)
        Parser::registerSyntaxList(sizeof MONITOR_ROWS / sizeof MONITOR_ROWS[0], MONITOR_ROWS);
    CuProcess::DefaultInitHandler(signal);
}

void MoCuProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 3)
    {
        std::vector<CuBase*> units;
        collectCus(units);
        for (CuBase* unit : units)
            static_cast<MoCu*>(unit)->onClose();
    }
    CuProcess::DefaultDeInitHandler(signal);
}

bool MoCuProcess::acceptBufferSizes(uint16_t outSize, uint16_t)
{
    return outSize >= MIN_OUT_SIZE;
}

CuBase* MoCuProcess::createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize)
{
    return new MoCu(controllerId, socketId, getTavokPid(), outSize, inSize, POOL_SIZE);
}

MoCu* MoCuProcess::findMoCu(int32_t controllerId) const
{
    std::vector<CuBase*> units;
    collectCusOfController(controllerId, units);
    return units.size() == 1 ? static_cast<MoCu*>(units.front()) : nullptr;
}

bool MoCuProcess::convertStart(TotabSignal& command)
{
    std::string text = "MONI:INST " + std::to_string(command.getInt(0, 0));
    StringTokenizer pieces(command.getStr(1, 0), ";", 0);
    for (unsigned i = 0; i < pieces.Count(); ++i)
    {
        const std::string piece = pieces.At(i);
        // Quoted by the answer rule, a piece stays one argument; with both quote kinds no quote keeps it whole.
        if (piece.find('"') != std::string::npos && piece.find('\'') != std::string::npos)
            return false;
        text += ",";
        appendQuoted(text, piece);
    }
    auto* instruction = new InstructionSignal(text);
    instruction->setCuId(command.getCuId());
    instruction->setOccupyCheck(1);
    TRACE_STREAM(processScope, 1, "MoCuProcess: send converted InstructionSignal to Parser '" << text << "'");
    instruction->Send(parserPid);
    return true;
}

void MoCuProcess::onTotab(TotabSignal* command)
{
    TRACE_STREAM(processScope, 1, "MoCuProcess: rcvd Totab " << command->getInstruction());
    SignalHandle<TotabSignal> held(command);
    MoCu* unit = findMoCu(command->getCuId());
    if (unit == nullptr)
    {
        TRACE_STREAM(processScope, 1, "MoCuProcess: no MoCu found for this Totab");
        if (command->getParentSignal() == MoCu::queryMarker())
            return;
        command->setAck(0);
        if (command->getToken() == TOKEN_STATUS)
        {
            command->setInt(0, 0, 0);
            command->setInt(0, 1, 0);
            command->setStr("", 2, 0);
            command->setAck(1);
        }
        command->setReplyCode(REPLY_NOT_OPEN);
        held.release()->ReturnToSender();
        return;
    }
    command->setAck(1);
    switch (command->getToken())
    {
    case TOKEN_STOP:
        unit->stopMonitoring();
        break;
    case TOKEN_START:
        if (heldStart != nullptr || !convertStart(*command))
        {
            command->setAck(0);
            command->setReplyCode(REPLY_REFUSED);
            break;
        }
        heldStart = std::move(held);
        return;
    case TOKEN_INSTRUCTIONS:
    {
        bool allActual = true;
        for (int32_t i = 0; i < command->repeatCount(1); ++i)
        {
            const TotabSignal* query = command->getInstr(1, static_cast<uint32_t>(i));
            allActual = allActual && query != nullptr && isActualQuery(query->getInstruction());
        }
        if (allActual)
            unit->startMonitoring(*command);
        else
        {
            TRACE_STREAM(processScope, 1, "MoCuProcess:      syntax failure actuals. " << "must start with 'ACT:'");
            command->setAck(0);
            command->setReplyCode(REPLY_REFUSED);
        }
        break;
    }
    case TOKEN_STATUS:
        unit->status(*command);
        break;
    default:
        TRACE_STREAM(processScope, 1, "MoCuProcessTrace:      actual back");
        unit->handleReceivedActual(*command);
        return;
    }
    held.release()->ReturnToSender();
}

void MoCuProcess::onInstructionBack(InstructionSignal* instruction)
{
    SignalHandle<InstructionSignal> held(instruction);
    TRACE_STREAM(processScope, 1, "MoCuProcessTrace: got back 'moni:instr' " << instruction->getReplyText());
    if (heldStart == nullptr)
        return;
    heldStart->setAck(instruction->isAccepted());
    heldStart->setReplyCode(instruction->getReplyCode());
    heldStart.release()->ReturnToSender();
}

void MoCuProcess::onTimer(TimeOverSignal* signal)
{
    SignalHandle<TimeOverSignal> held(signal);
    TRACE_STREAM(processScope, 1, "MoCuProcess: rcvd TimeOverSignal");
    if (MoCu* unit = findMoCu(static_cast<int32_t>(signal->getCookie())))
    {
        unit->collectActuals();
        return;
    }
    OSUtil::StopTimer(signal->getTimer());
    TRACE_STREAM(processScope, 1, "MoCuProcess:      MoCu not found. Stop timer.");
}
