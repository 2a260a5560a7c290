#include "InCu.h"

#include "CuEventSignal.h"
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
}

void InCu::handle(TavokSig* received)
{
    SignalHandle<TavokSig> signal(received);
    switch (signal->getKind())
    {
    case TavokSig::KIND_DATA:
        if (freeOutBuffers != 0)
            handleIndication(std::move(signal));
        else
            waitingLines.push_back(std::move(signal));
        break;
    case TavokSig::KIND_DONE:
        TRACE_STREAM(receiveScope, 1, "InCu: recv TavokSig CONFIRMATION");
        ++freeOutBuffers;
        signal.reset();
        if (!waitingLines.empty())
        {
            SignalHandle<TavokSig> next = std::move(waitingLines.front());
            waitingLines.pop_front();
            handleIndication(std::move(next));
        }
        break;
    case TavokSig::KIND_TRANSMIT_ERROR:
        TRACE_STREAM(receiveScope, 1, "InCu: recv TavokSig TRANSMIT_ERROR");
        break;
    default:
        TRACE_STREAM(receiveScope, 1, "InCu: recv TavokSig -unexpected-");
        break;
    }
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
    std::string line;
    if (bytes != nullptr)
        line.assign(reinterpret_cast<const char*>(bytes.get()), length);
    bytes.reset();
    TRACE_STREAM(indicationScope, 1, "InCu: recv TavokSig INDICATION (len=" << length << ") buf='" << line << "'");

    const AnswerMode mode = answerMode(line);
    StringTokenizer instructions(line, ";", 0);
    unsigned count = instructions.Count();
    // The blank left where an end marker followed a ";" ("A;B;!") is no instruction of its own.
    if (count > 1 && isBlankOnly(instructions.At(count - 1)))
        --count;
    // A line without instructions (separators alone) is sent as one empty instruction, so that its
    // answer carries the Parser's head and code like every other.
    const unsigned sent = std::max(count, 1u);

    std::string head;
    std::string reply;
    std::string replies;
    for (unsigned i = 0; i < sent; ++i)
    {
        const std::string instruction = i < count ? instructions.At(i) : std::string();
        TRACE_STREAM(indicationScope, 2, "InCu: xxxx str" << i << "='" << instruction << "'");
        process.logInstruction(getControllerId(), instruction);
        const bool accepted = sendInstruction(instruction, head, reply);
        process.logInstruction(getControllerId(), head + " " + reply);
        if (!replies.empty())
            replies += ";";
        replies += reply;
        if (!accepted)
        {
            process.logRejected(getControllerId(), head + " " + reply);
            break;
        }
    }
    const std::string suffix =
        count > 0 && std::strchr(instructions.SeparatorAt(count), ';') != nullptr ? ";" : "";

    std::string answer;
    switch (mode)
    {
    case MODE_ALL:
        answer = head + " " + replies + suffix;
        break;
    case MODE_LAST:
        answer = head + " " + reply + suffix;
        break;
    case MODE_HEAD:
        answer = head;
        break;
    }
    const size_t longest = getOutBufferSize() > 0 ? getOutBufferSize() - 1u : 0u;
    if (answer.size() > longest)
        answer.resize(longest);
    TRACE_STREAM(indicationScope, 1, "InCu: send TavokSig INDICATION back (\"" << answer << "\")");
    sendIndication(answer);

    signal->setKind(TavokSig::KIND_DONE);
    TRACE_STREAM(indicationScope, 1, "InCu: send TavokSig CONFIRMATION back");
    signal.release()->ReturnToSender();

    reportToWatchdog();
}

bool InCu::sendInstruction(const std::string& text, std::string& head, std::string& reply)
{
    // After the start of the shut-down there is no Parser to wait for.
    if (parserPid == -1)
        return false;
    SigBase* signal = nullptr;
    {
        auto* instruction = new InstructionSignal(text);
        instruction->setOccupyCheck(1);
        instruction->setCuId(getControllerId());
        signal = instruction;
    }
    TRACE_STREAM(sendInstructionScope, 1, "InCu: send InstructionSignal to Parser '" << text << "'");
    process.sendSynchronousSignal(signal, parserPid, false, -1);
    SignalHandle<> answered(signal);
    auto* answer = signalCast<InstructionSignal>(answered.get());
    if (answer == nullptr)
        return false;
    const bool accepted = answer->isAccepted() != 0;
    char text5[32];
    std::snprintf(text5, sizeof text5, "%s %05d", accepted ? "RA" : "RE", static_cast<int>(answer->getReplyCode()));
    head = text5;
    reply = answer->getReplyText();
    return accepted;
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
