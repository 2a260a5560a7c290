#pragma once

#include <string>
#include <vector>

#include "InCu.h"
#include "SignalHandle.h"
#include "TavokSig.h"

// The line an input unit is handling: its instructions, sent to the "Parser" one at a time, and the
// answers that have come back so far, from which the line's answer is made once its last instruction is
// answered or one is rejected. It holds the received signal, which becomes the line's confirmation.
// Used on the unit's process's thread.
class InCuLine
{
public:
    // The instructions of the line (at least one), the mode its end marker selects and the suffix of its
    // answer (";" when the line ends with one).
    InCuLine(SignalHandle<TavokSig> received, InCu::AnswerMode mode, std::vector<std::string> instructions,
             std::string suffix);

    bool hasNextInstruction() const { return next < instructions.size(); }
    // The index of the instruction that nextInstruction gives.
    size_t nextIndex() const { return next; }
    // The next instruction to send; the line moves on to the one after it.
    const std::string& nextInstruction() { return instructions[next++]; }

    // The answer of the instruction sent last: its head ("RA"/"RE" and the code) and its reply.
    void setAnswer(const std::string& answerHead, const std::string& answerReply);
    // The instruction sent last is done: its reply (the previous one when no answer came) joins the others.
    void instructionDone();
    const std::string& head() const { return lastHead; }
    const std::string& reply() const { return lastReply; }

    // The line's answer as the mode asks for it, cut to at most longest characters.
    std::string answer(size_t longest) const;
    // The received signal, for the confirmation.
    SignalHandle<TavokSig> takeReceived() { return std::move(received); }

private:
    SignalHandle<TavokSig> received;
    InCu::AnswerMode mode;
    std::vector<std::string> instructions;
    std::string suffix;
    size_t next = 0;
    std::string lastHead;
    std::string lastReply;
    std::string replies;
};
