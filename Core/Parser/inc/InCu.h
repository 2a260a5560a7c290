#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "CuBase.h"
#include "SignalHandle.h"

class InCuProcess;
class TavokSig;

// One input socket of a controller: it takes instruction lines, hands the instructions one after the
// other to the "Parser" (the first rejected one ends the line) and writes one answer line back, "RA" or
// "RE", the five-digit reply code and as much of the replies as the line's end marker asks for. A line
// waits while the answer to the previous one is not confirmed. Runs on its process's thread.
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

    // The mode that the line's last character selects; a marker becomes a blank and the line ends after
    // its last character that is not a blank, a tab or a newline.
    static AnswerMode answerMode(std::string& line);

    int32_t getFreeOutBuffers() const { return freeOutBuffers; }

private:
    void handleIndication(SignalHandle<TavokSig> signal);
    // Sends one instruction to the Parser and waits for its answer: the head ("RA"/"RE" and the code)
    // and the reply; false when it was rejected.
    bool sendInstruction(const std::string& text, std::string& head, std::string& reply);
    void sendIndication(const std::string& text);
    // Reports the handled line to the watchdog, when there is one.
    void reportToWatchdog();

    InCuProcess& process;
    std::deque<SignalHandle<TavokSig>> waitingLines;
    int32_t parserPid;
    int32_t dynamicMiscMainPid;
    int32_t parameterHandlerPid;
    int32_t freeOutBuffers = 1;
};
