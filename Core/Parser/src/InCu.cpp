#include "InCu.h"

#include "CuEventSignal.h"
#include "InCuLine.h"
#include "InCuProcess.h"
#include "InstructionSignal.h"
#include "OSUtilSignal.h"
#include "StringTokenizer.h"
#include "SWWatchdogLink.h"
#include "TavokSig.h"
#include "Trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
TraceScope openScope("InCuOpen");
TraceScope receiveScope("InCuTavokSigReceive");
TraceScope indicationScope("InCuHandleIndication");
TraceScope sendIndicationScope("InCuSendIndic");
TraceScope sendInstructionScope("InCuSendInstr");

// The value of the report of one handled line.

bool isLineSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

bool isBlankOnly(const std::string& text)
{
    return text.find_first_not_of(' ') == std::string::npos;
}
}  // namespace

InCu::InCu(InCuProcess& process, int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize)
    : CuBase(socketId, controllerId, process.getTavokPid(), outSize, inSize), process(process),
      parserPid(process.getParserPid()), dynamicMiscMainPid(process.getDynamicMiscMainPid()),
      parameterHandlerPid(process.getParameterHandlerPid())
{
}

InCu::~InCu() = default;

void InCu::clearPids()
{
    parserPid = -1;
    dynamicMiscMainPid = -1;
    parameterHandlerPid = -1;
}

void InCu::onOpen()
{
    TRACE_STREAM(openScope, 1, "InCu call sock=" << getSocketId() << " Tavok-OPEN");
    InCuProcess::watchdog().lookUp();
}

void InCu::onClose()
{
    // Only the controller's last open unit frees what the controller holds: a unit that was never
    // opened, or one beside another open one, leaves the occupations of the open one in place.
    const bool notify = parserPid != -1 || dynamicMiscMainPid != -1;
    if (notify && process.findCu(getSocketId()) == this && process.countCusOfController(getControllerId()) == 1)
    {
        for (int32_t receiver : {parserPid, dynamicMiscMainPid, parameterHandlerPid})
        {
            if (receiver != -1)
                OSUtil::Send(new CuEventSignal(getControllerId()), receiver);
        }
    }
    waitingLines.clear();
    // An answer still on its way finds no unit and is dropped by the process.
    line.reset();
    awaited = nullptr;
}

void InCu::handle(TavokSig* received)
{
    SignalHandle<TavokSig> signal(received);
    switch (signal->getKind())
    {
    case TavokSig::KIND_DATA:
        waitingLines.push_back(std::move(signal));
        handleWaitingLine();
        break;
    case TavokSig::KIND_DONE:
        TRACE_STREAM(receiveScope, 1, "InCu: recv TavokSig CONFIRMATION");
        ++freeOutBuffers;
        signal.reset();
        handleWaitingLine();
        break;
    case TavokSig::KIND_TRANSMIT_ERROR:
        TRACE_STREAM(receiveScope, 1, "InCu: recv TavokSig TRANSMIT_ERROR");
        break;
    default:
        TRACE_STREAM(receiveScope, 1, "InCu: recv TavokSig -unexpected-");
        break;
    }
}

void InCu::handleWaitingLine()
{
    if (freeOutBuffers == 0 || line != nullptr || waitingLines.empty())
        return;
    SignalHandle<TavokSig> next = std::move(waitingLines.front());
    waitingLines.pop_front();
    handleIndication(std::move(next));
}

InCu::AnswerMode InCu::answerMode(std::string& line)
{
    size_t last = line.size();
    while (last > 0 && isLineSpace(line[last - 1]))
        --last;
    // last is one past the last character that is not a blank; 0 when there is none.
    if (last <= 1)
        return MODE_LAST;
    AnswerMode mode = MODE_LAST;
    char& marker = line[last - 1];
    switch (marker)
    {
    case '!':
        mode = MODE_ALL;
        marker = ' ';
        break;
    case '&':
        mode = MODE_LAST;
        marker = ' ';
        break;
    case '*':
        mode = MODE_HEAD;
        marker = ' ';
        break;
    default:
        break;
    }
    line.resize(last);
    return mode;
}

void InCu::handleIndication(SignalHandle<TavokSig> signal)
{
    --freeOutBuffers;
    uint8_t* data = nullptr;
    uint16_t length = 0;
    signal->takeData(data, length);
    std::unique_ptr<uint8_t[]> bytes(data);
    std::string text;
    if (bytes != nullptr)
        text.assign(reinterpret_cast<const char*>(bytes.get()), length);
    bytes.reset();
    TRACE_STREAM(indicationScope, 1, "InCu: recv TavokSig INDICATION (len=" << length << ") buf='" << text << "'");

    const AnswerMode mode = answerMode(text);
    StringTokenizer tokens(text, ";", 0);
    unsigned count = tokens.Count();
    // The blank left where an end marker followed a ";" ("A;B;!") is no instruction of its own.
    if (count > 1 && isBlankOnly(tokens.At(count - 1)))
        --count;
    // A line without instructions (separators alone) is sent as one empty instruction, so that its
    // answer carries the Parser's head and code like every other.
    std::vector<std::string> instructions;
    for (unsigned i = 0; i < std::max(count, 1u); ++i)
        instructions.push_back(i < count ? tokens.At(i) : std::string());
    std::string suffix = count > 0 && std::strchr(tokens.SeparatorAt(count), ';') != nullptr ? ";" : "";
    line = std::make_unique<InCuLine>(std::move(signal), mode, std::move(instructions), std::move(suffix));
    sendNextInstruction();
}

void InCu::sendNextInstruction()
{
    const size_t index = line->nextIndex();
    const std::string& instruction = line->nextInstruction();
    TRACE_STREAM(indicationScope, 2, "InCu: xxxx str" << index << "='" << instruction << "'");
    process.logInstruction(getControllerId(), instruction);
    // After the start of the shut-down there is no Parser to answer: the instruction is not accepted and
    // the head and reply stay as they were.
    if (parserPid == -1)
    {
        instructionDone(false);
        return;
    }
    sendInstruction(instruction);
}

void InCu::sendInstruction(const std::string& text)
{
    auto* instruction = new InstructionSignal(text);
    instruction->setOccupyCheck(1);
    instruction->setCuId(getControllerId());
    TRACE_STREAM(sendInstructionScope, 1, "InCu: send InstructionSignal to Parser '" << text << "'");
    awaited = instruction;
    OSUtil::Send(instruction, parserPid);
}

bool InCu::takeAnswer(SigBase* signal)
{
    auto* answer = signalCast<InstructionSignal>(signal);
    if (answer == nullptr || answer != awaited)
        return false;
    awaited = nullptr;
    SignalHandle<InstructionSignal> answered(answer);
    const bool accepted = answered->isAccepted() != 0;
    char head[32];
    std::snprintf(head, sizeof head, "%s %05d", accepted ? "RA" : "RE", static_cast<int>(answered->getReplyCode()));
    line->setAnswer(head, answered->getReplyText());
    answered.reset();
    instructionDone(accepted);
    return true;
}

void InCu::instructionDone(bool accepted)
{
    const std::string logged = line->head() + " " + line->reply();
    process.logInstruction(getControllerId(), logged);
    line->instructionDone();
    if (!accepted)
        process.logRejected(getControllerId(), logged);
    if (accepted && line->hasNextInstruction())
        sendNextInstruction();
    else
        finishLine();
}

void InCu::finishLine()
{
    const std::unique_ptr<InCuLine> done = std::move(line);
    const std::string answer = done->answer(getOutBufferSize() > 0 ? getOutBufferSize() - 1u : 0u);
    TRACE_STREAM(indicationScope, 1, "InCu: send TavokSig INDICATION back (\"" << answer << "\")");
    sendIndication(answer);

    SignalHandle<TavokSig> signal = done->takeReceived();
    signal->setKind(TavokSig::KIND_DONE);
    TRACE_STREAM(indicationScope, 1, "InCu: send TavokSig CONFIRMATION back");
    signal.release()->ReturnToSender();

    reportToWatchdog();
    handleWaitingLine();
}

void InCu::sendIndication(const std::string& text)
{
    const auto length = static_cast<uint16_t>(text.size());
    auto* data = new uint8_t[length + 1u];
    std::memcpy(data, text.c_str(), length + 1u);
    TRACE_STREAM(sendIndicationScope, 2, "InCu: ---- data: (" << length << ") '" << text << "'");
    auto* unit = new TavokSig();
    unit->setData(data, length, true);
    unit->setSid(getSocketId());
    char socket[16];
    std::snprintf(socket, sizeof socket, "%X", static_cast<unsigned>(getSocketId()));
    TRACE_STREAM(sendIndicationScope, 1,
                 "InCu: send TavokSig INDICATION (len=" << length << ") buf='" << text << "' socket=0x" << socket);
    unit->Send(getTavokPid());
}

void InCu::reportToWatchdog()
{
    SWWatchdogLink& watchdog = InCuProcess::watchdog();
    if (!watchdog.isKnown())
        return;
    TRACE_STREAM(indicationScope, 1, "InCu: send GPInfoSignal to SWWatchdog");
    // No answer in time: the watchdog is looked up again at the next open.
    if (watchdog.report(process))
        TRACE_STREAM(indicationScope, 1, "InCu: received GPInfoSignal from SWWatchdog");
}
