#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "SigBase.h"

// One instruction line for the process "Parser", which sets the answer (accepted or rejected, a reply
// code and a reply text) and returns the signal to its sender, or deletes it when no answer is wanted.
// Only the thread that holds it touches it: its maker until it is sent, then the parser.
class InstructionSignal : public SigBase
{
    TYPED_OBJECT(InstructionSignal)

public:
    // The identifier of the debug shell as sending command unit.
    static constexpr int32_t SHELL_CU_ID = 55555;

    InstructionSignal();
    explicit InstructionSignal(const std::string& instruction);
    ~InstructionSignal() override;

    // Sends each line to the parser process with no answer wanted (a program's built-in lists, say).
    static void sendUnanswered(int32_t parserPid, const std::string& line);
    static void sendUnanswered(int32_t parserPid, std::span<const char* const> lines);

    const std::string& getInstruction() const { return instruction; }
    void setInstruction(const std::string& text) { instruction = text; }
    const std::string& getReplyText() const { return replyText; }
    void setReplyText(const std::string& text) { replyText = text; }
    int32_t isAccepted() const { return accepted; }
    void setAccepted(int32_t value) { accepted = value; }
    int32_t getReplyCode() const { return replyCode; }
    void setReplyCode(int32_t code) { replyCode = code; }
    int32_t getCuId() const { return cuId; }
    void setCuId(int32_t id) { cuId = id; }
    uint8_t getOccupyCheck() const { return occupyCheck; }
    void setOccupyCheck(uint8_t check) { occupyCheck = check; }
    uint8_t getNoAnswer() const { return noAnswer; }
    void setNoAnswer(uint8_t value) { noAnswer = value; }
    int32_t getTag() const { return tagValue; }
    // Attaches value under key; false (nothing changed) when a tag is set already or key is 0.
    bool setTag(int32_t value, int32_t key);
    // Removes the tag when key is the one it was attached under.
    bool clearTag(int32_t key);

private:
    std::string instruction;
    std::string replyText;
    int32_t accepted = 0;
    int32_t replyCode = 0;
    int32_t cuId = 0;
    uint8_t occupyCheck = 0;
    uint8_t noAnswer = 0;
    int32_t tagValue = 0;
    int32_t tagKey = 0;
};
