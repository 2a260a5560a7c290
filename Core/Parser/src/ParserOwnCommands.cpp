#include "Parser.h"

#include "CmdTable.h"
#include "GPInfoSignal.h"
#include "InstructionSignal.h"
#include "MemoryProbe.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilHost.h"
#include "OSUtilSignal.h"
#include "OccupyTable.h"
#include "ParElem.h"
#include "RunnableObject.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceForced.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
TraceScope ownCommandScope("ParserHandleInstruction");
TraceScope paramsScope("ParserParams");

enum OwnToken : int32_t
{
    TOKEN_DEB = 13800,
    TOKEN_SYNTAX,
    TOKEN_RANGE,
    TOKEN_CHECKMEM,
    TOKEN_WASTEMEM,
    TOKEN_EXCEPTION,
    TOKEN_ASSERTION,
    TOKEN_PANIC,
    TOKEN_ERROR,
    TOKEN_ALLOCSIG,
    TOKEN_ERROR_QUERY,
    TOKEN_HEX,
    TOKEN_DEC,
    TOKEN_OCPY,
    TOKEN_OCPY_QUERY,
    TOKEN_RLSE,
    TOKEN_AOCP_QUERY,
    TOKEN_ROCP,
    TOKEN_ROCP_QUERY,
    TOKEN_VERBOSE,
};

constexpr uint32_t NON_OFFICIALS = 0x400;
constexpr uint32_t QUERY = 0x1;

const SyntaxTableEntry OWN_COMMANDS[] = {
    {"~DEB <inout:Int_0_1><out:Int_0_1>", TOKEN_DEB, "Parser", nullptr, NON_OFFICIALS},
    {"~PARSER:SYNTAX <inout:str><out:str>", TOKEN_SYNTAX, "Parser", nullptr, NON_OFFICIALS},
    {"~PARSER:RANGE <inout:str><out:str>", TOKEN_RANGE, "Parser", nullptr, NON_OFFICIALS},
    {"~PARSER:CHECKMEM [<inout:int>] <out:int>", TOKEN_CHECKMEM, "Parser", nullptr, NON_OFFICIALS},
    {"~PARSER:WASTEMEM <inout:int>", TOKEN_WASTEMEM, "Parser", nullptr, NON_OFFICIALS},
    {"~PARSER:EXCEPTION <inout:int>", TOKEN_EXCEPTION, "Parser", nullptr, NON_OFFICIALS},
    {"~PARSER:ASSERTION <inout:int>", TOKEN_ASSERTION, "Parser", nullptr, NON_OFFICIALS},
    {"~PARSER:PANIC [<inout:str>[<inout:int>]]", TOKEN_PANIC, "Parser", nullptr, NON_OFFICIALS},
    {"~PARSER:ERROR [<inout:int>[<inout:int>]]", TOKEN_ERROR, "Parser", nullptr, NON_OFFICIALS},
    {"~PARSER:ALLOCSIG <inout:int>", TOKEN_ALLOCSIG, "Parser", nullptr, NON_OFFICIALS},
    {"~PARSER:ERROR? <out:str>", TOKEN_ERROR_QUERY, "Parser", nullptr, NON_OFFICIALS},
    {"~HEX", TOKEN_HEX, "Parser", nullptr, NON_OFFICIALS},
    {"~DEC", TOKEN_DEC, "Parser", nullptr, NON_OFFICIALS},
    {"OCPY <inout:int>", TOKEN_OCPY, "Parser", nullptr, 0},
    {"OCPY? <out:int>", TOKEN_OCPY_QUERY, "Parser", nullptr, QUERY},
    {"RLSE <inout:int>", TOKEN_RLSE, "Parser", nullptr, 0},
    {"AOCP? <out:int>", TOKEN_AOCP_QUERY, "Parser", nullptr, QUERY},
    {"ROCP <inout:Int_0_1>", TOKEN_ROCP, "Parser", nullptr, 0},
    {"ROCP? <out:Int_0_1>", TOKEN_ROCP_QUERY, "Parser", nullptr, QUERY},
    {"~PARSER:VERBOSE <inout:Int_0_1>", TOKEN_VERBOSE, "Parser", nullptr, NON_OFFICIALS},
};

// The largest block the memory commands take at once.
constexpr int32_t MAX_TEST_BLOCK = 8227664;
// The signals "~PARSER:ALLOCSIG" makes at most.
constexpr int32_t MAX_TEST_SIGNALS = 10000;
// The exit information of "~PARSER:ERROR" without a second argument.
constexpr int32_t DEFAULT_ERROR_INFO = 858997828;

// The signals of "~PARSER:ALLOCSIG", for every Parser of the program; they live until the next call or
// the end of the program, static destruction included.
std::mutex testSignalsLock;
std::vector<InstructionSignal*>& testSignals()
{
    static auto* signals = new std::vector<InstructionSignal*>;
    return *signals;
}

// The process of the panic and assertion tests: raises a panic with the text of a GPInfoSignal of
// non-zero value; frees every signal.
class ParserCheckProcess : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override
    {
        auto* info = signalCast<GPInfoSignal>(signal);
        if (info != nullptr && info->getValue() != 0)
            PANIC(info->getText().c_str());
        signal->free();
    }
};

void checkMemory(TotabSignal& signal)
{
    const int32_t n = signal.hasArg(0) ? signal.getInt(0, 0) : 0;
    if (n != 0)
    {
        const int32_t size = std::min(n, MAX_TEST_BLOCK);
        // A negative size is no block at all.
        const bool ok = size > 0 && MemoryProbe::canAllocate(static_cast<size_t>(size));
        signal.setOutStr(ok ? "PASR: exec PARSER:CHECKMEM %d ok" : "PASR: exec PARSER:CHECKMEM %d FAILED",
                         static_cast<int>(size));
        signal.setAck(ok ? 1 : 0);
        signal.setInt(1, 1, 0);
    }
    else
    {
        // On the PC every block fits into the address space; the probe ends at the free physical memory.
        uint64_t total = 0;
        uint64_t available = 0;
        OSUtil::GetMemoryStatus(total, available);
        const uint64_t largest = MemoryProbe::largestBlockMiB(available);
        signal.setInt(static_cast<int32_t>(std::min<uint64_t>(largest + 1, INT32_MAX)), 1, 0);
        signal.setAck(1);
    }
    TRACE_STREAM(ownCommandScope, 1, signal.getOutStr());
}

void wasteMemory(TotabSignal& signal)
{
    const int32_t n = signal.getInt(0, 0);
    signal.setAck(1);
    if (n == 0)
        return;
    const int32_t size = std::min(n, MAX_TEST_BLOCK);
    if (size <= 0 || MemoryProbe::keep(static_cast<size_t>(size)) == nullptr)
    {
        signal.setOutStr("PASR: exec PARSER:WASTEMEM %d FAILED", static_cast<int>(size));
        signal.setAck(0);
    }
    TRACE_STREAM(ownCommandScope, 1, signal.getOutStr());
}

void allocateSignals(TotabSignal& signal)
{
    std::lock_guard<std::mutex> guard(testSignalsLock);
    std::vector<InstructionSignal*>& held = testSignals();
    signal.setAck(1);
    if (!held.empty())
    {
        for (InstructionSignal* test : held)
            test->free();
        held.clear();
        return;
    }
    const int32_t n = signal.getInt(0, 0);
    if (n < 1 || n > MAX_TEST_SIGNALS)
    {
        signal.setOutStr("PASR: exec PARSER:ALLOCSIG %d refused, 1..%d signals", static_cast<int>(n),
                         static_cast<int>(MAX_TEST_SIGNALS));
        signal.setReplyCode(Parser::ERROR_RANGE);
        signal.setAck(0);
        return;
    }
    held.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        held.push_back(new InstructionSignal("abcdef"));
}

const char* typeColumn(int32_t type, bool further)
{
    switch (type)
    {
    case ParElem::TYPE_INT:
        return further ? "...int    " : "int       ";
    case ParElem::TYPE_FIXED:
        return further ? "...float  " : "float     ";
    case ParElem::TYPE_STR:
        return further ? "...str    " : "str       ";
    case ParElem::TYPE_INSTR:
        return further ? "...instr  " : "instr     ";
    default:
        return further ? "...?      " : "?         ";
    }
}
}  // namespace

void Parser::registerOwnCommands()
{
    registerSyntaxList(sizeof OWN_COMMANDS / sizeof OWN_COMMANDS[0], OWN_COMMANDS);
}

void Parser::handleOwnCommand(TotabSignal& signal)
{
    const uint32_t cuId = static_cast<uint32_t>(signal.getCuId());
    switch (signal.getToken())
    {
    case TOKEN_DEB:
        debugCount = signal.getInt(0, 0) != 0 ? debugCount + 1 : 0;
        signal.setInt(debugCount >= 2 ? 1 : 0, 1, 0);
        signal.setAck(1);
        break;
    case TOKEN_SYNTAX:
    {
        const int32_t index = cmdTable->lookup(signal.getStr(0, 0));
        signal.setStr(index != 0 ? cmdTable->getSyntaxText(index).c_str() : "<unknown keyword>", 1, 0);
        signal.setAck(1);
        break;
    }
    case TOKEN_RANGE:
        signal.setStr("<not implemented yet>", 1, 0);
        signal.setAck(1);
        break;
    case TOKEN_CHECKMEM:
        checkMemory(signal);
        break;
    case TOKEN_WASTEMEM:
        wasteMemory(signal);
        break;
    case TOKEN_EXCEPTION:
        signal.setAck(1);
        break;
    case TOKEN_ASSERTION:
        signal.setAck(1);
        if (signal.hasArg(0) && signal.getInt(0, 0) == 1)
            runCheckProcess("");
        break;
    case TOKEN_PANIC:
    {
        // The test panic comes from a controller or the shell, which may not end the program: its text is
        // traced, in the Parser or in the test process alike, and the command refused.
        const std::string text =
            signal.hasArg(0) ? signal.getStr(0, 0) : "Example of Panic message. Panic forced by user instruction.";
        TRACE_FORCE_STREAM(text);
        signal.setReplyCode(ERROR_RANGE);
        signal.setAck(0);
        break;
    }
    case TOKEN_ERROR:
        signal.setAck(1);
        fatalError(signal.hasArg(0) ? signal.getInt(0, 0) : 0,
                   signal.hasArg(1) ? signal.getInt(1, 0) : DEFAULT_ERROR_INFO);
    case TOKEN_ALLOCSIG:
        allocateSignals(signal);
        break;
    case TOKEN_ERROR_QUERY:
        signal.setStr(lastErrors.c_str(), 0, 0);
        signal.setAck(1);
        break;
    case TOKEN_HEX:
    case TOKEN_DEC:
    {
        const bool hex = signal.getToken() == TOKEN_HEX;
        signal.setOutStr(hex ? "PASR: ---- ~HEX" : "PASR: ---- ~DEC");
        setHexOutput(hex);
        signal.setAck(1);
        TRACE_STREAM(ownCommandScope, 1, signal.getOutStr());
        break;
    }
    case TOKEN_OCPY:
    case TOKEN_RLSE:
    {
        const bool occupying = signal.getToken() == TOKEN_OCPY;
        const int32_t mask = signal.getInt(0, 0);
        const bool ok = occupying ? occupyTable->occupy(static_cast<uint32_t>(mask), static_cast<int32_t>(cuId))
                                  : occupyTable->release(static_cast<uint32_t>(mask), static_cast<int32_t>(cuId));
        TRACE_STREAM(ownCommandScope, 1,
                     "Parser: exec " << (occupying ? "OCPY " : "RLSE ") << mask << (ok ? " ok" : " failed"));
        signal.setAck(ok ? 1 : 0);
        if (!ok)
        {
            signal.setReplyCode(ERROR_OCCUPY_FAILED);
            signal.setOutStr(occupying ? "OCPY %d -failed-" : "RLSE %d failed", static_cast<int>(mask));
        }
        break;
    }
    case TOKEN_OCPY_QUERY:
    case TOKEN_AOCP_QUERY:
    {
        const bool own = signal.getToken() == TOKEN_OCPY_QUERY;
        const uint32_t mask = occupyTable->occupiedMask(own ? static_cast<int32_t>(cuId) : 0);
        TRACE_STREAM(ownCommandScope, 1,
                     (own ? "Parser: exec OCPY? returns OCPY " : "Parser: exec AOCP? returns AOCP ") << mask);
        signal.setInt(static_cast<int32_t>(mask), 0, 0);
        signal.setAck(1);
        break;
    }
    case TOKEN_ROCP:
        releaseHold = signal.getInt(0, 0) != 0;
        signal.setAck(1);
        break;
    case TOKEN_ROCP_QUERY:
        signal.setInt(releaseHold ? 1 : 0, 0, 0);
        signal.setAck(1);
        break;
    case TOKEN_VERBOSE:
    {
        const int32_t value = signal.hasArg(0) ? signal.getInt(0, 0) : 1;
        signal.setInt(value, 0, 0);
        verbose = value != 0;
        signal.setAck(1);
        break;
    }
    default:
        // Not one of the Parser's commands: refused, never answered as done.
        signal.setReplyCode(ERROR_UNKNOWN);
        signal.setAck(0);
        break;
    }
}

void Parser::runCheckProcess(const std::string& text)
{
    ParserCheckProcess check;
    const int32_t pid = OSUtil::CreateProcess(&check, "parserCheckIntProcess", 1000, 5, 0, 0);
    OSUtil::StartProcess(pid);
    OSUtil::Delay(1000);
    OSUtil::Send(new GPInfoSignal(text.empty() ? 0 : 1, 0, text), pid);
    OSUtil::Delay(100);
    // Another process, no time limit: the object outlives its thread.
    (void)OSUtil::KillProcess(pid, OSUtil::WAIT_INFINITE);
}

void Parser::listParams(TotabSignal& signal)
{
    if (!TRACE_BLOCK_ENABLED(paramsScope))
        return;
    TRACE_FORCE_STREAM("PASR: ---- ParList: ---------------------------");
    TRACE_FORCE_STREAM("PASR: ----   typ opt  val------------------");
    const int32_t count = signal.paramCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t index = static_cast<uint32_t>(i);
        const int32_t type = signal.argType(index);
        const int32_t values = std::max(signal.repeatCount(index), 1);
        for (int32_t rep = 0; rep < values; ++rep)
            TRACE_FORCE_STREAM("PASR: ----   " << typeColumn(type, rep > 0)
                                               << signal.getStr(index, static_cast<uint32_t>(rep)));
    }
    TRACE_FORCE_STREAM("PASR: ---- ------------------------------------");
}
