#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "CuBase.h"
#include "SignalHandle.h"

class InCuLine;
class InCuProcess;
class SigBase;
class TavokSig;

// One input socket of a controller: it takes instruction lines, hands the instructions one after the
// other to the "Parser" (the first rejected one ends the line) and writes one answer line back, "RA" or
// "RE", the five-digit reply code and as much of the replies as the line's end marker asks for. A line
// waits while the answer to the previous one is not confirmed. The unit does not wait for the answer of
// an instruction: the process hands it over when it comes, so that a command answered only when its
// work ends (a move) holds no other unit of the process meanwhile. Runs on its process's thread.
class InCu : public CuBase
{
public:
    // How much of the answers goes back: the head alone, all replies, or the last reply.
    enum AnswerMode : int
    {
        MODE_HEAD = 0,
        MODE_ALL = 1,
        MODE_LAST = 2,
    };

    InCu(InCuProcess& process, int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize);
    ~InCu() override;

    void handle(TavokSig* signal) override;
    // Looks up "SWWatchdog" while it is not known.
    void onOpen() override;
    // Tells the holders of per-controller state when this was the controller's last open input unit,
    // and drops the waiting lines.
    void onClose() override;

    // Nobody is told of the close any more.
    void clearPids();

    // Takes the answer when it is that of the instruction this unit has sent last and goes on with the
    // line; false (the signal untouched) for any other signal.
    bool takeAnswer(SigBase* signal);

    // The mode that the line's last character selects; a marker becomes a blank and the line ends after
    // its last character that is not a blank, a tab or a newline.
    static AnswerMode answerMode(std::string& line);

    int32_t getFreeOutBuffers() const { return freeOutBuffers; }

private:
    // Handles the oldest waiting line when the unit may answer it and no line is in hand.
    void handleWaitingLine();
    void handleIndication(SignalHandle<TavokSig> signal);
    // Logs and sends the next instruction of the line in hand, or ends the instruction at once when
    // there is no Parser to answer it.
    void sendNextInstruction();
    // Sends one instruction to the Parser; its answer comes to takeAnswer.
    void sendInstruction(const std::string& text);
    // The instruction sent last is done: the line goes on with the next one, or ends when it was the
    // last or was not accepted.
    void instructionDone(bool accepted);
    // Writes the answer of the line in hand back, confirms the line and takes the next waiting one.
    void finishLine();
    void sendIndication(const std::string& text);
    // Reports the handled line to the watchdog, when there is one.
    void reportToWatchdog();

    InCuProcess& process;
    std::deque<SignalHandle<TavokSig>> waitingLines;
    // The line being handled, null when none; while it is, the unit awaits the answer of its instruction
    // sent last (only compared, never used: the signal belongs to the Parser or its owner until it comes back).
    std::unique_ptr<InCuLine> line;
    const SigBase* awaited = nullptr;
    int32_t parserPid;
    int32_t dynamicMiscMainPid;
    int32_t parameterHandlerPid;
    int32_t freeOutBuffers = 1;
};
