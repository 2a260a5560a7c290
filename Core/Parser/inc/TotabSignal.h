#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "FixedPoint.h"
#include "ParsedCommand.h"
#include "SigBase.h"

class InstructionSignal;
class ParElem;
class SyncSignal;

// One parsed instrument command on its way from its issuer (the Parser, or internal code such as the
// sequencer) to the process that registered the command and back: the token, the matched mnemonic, the
// instruction text, the typed arguments, and the owner's reply (reply code, acknowledge flag, output
// values, free text). It owns its argument chain, its completion sync and the instruction signal it
// answers.
//
// Like every signal it is used by the thread of the process that holds it; the sync hooks are set once
// at start.
class TotabSignal : public SigBase, public ParsedCommand
{
    TYPED_OBJECT(TotabSignal)

public:
    static constexpr uint32_t CLASS_ID = 17;

    static constexpr int32_t ORIGIN_COMMAND_UNIT = 0;
    static constexpr int32_t ORIGIN_INTERNAL = 1;
    static constexpr int32_t ORIGIN_ANALYSIS = 2;

    TotabSignal();
    explicit TotabSignal(int32_t token);
    ~TotabSignal() override;

    // A clone carries the parent request as a plain reference; the serialised form carries it only as
    // a number, which never names an object when read back.
    SigBase* clone() override;
    // The argument chain, the completion sync and the instruction signal go to the new owner with it.
    void setOwner(int32_t newOwner, int32_t queuePid) override;
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    int32_t getToken() const override { return token; }
    void setToken(int32_t value) { token = value; }
    const char* getMnemonic() const { return mnemonic.c_str(); }
    void setMnemonic(const char* text) { mnemonic = text != nullptr ? text : ""; }
    const std::string& getInstruction() const { return instruction; }
    void setInstruction(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int32_t getCuId() const { return cuId; }
    void setCuId(int32_t id) { cuId = id; }

    bool isFromCommandUnit() const { return origin == ORIGIN_COMMAND_UNIT; }
    bool isInternal() const { return origin == ORIGIN_INTERNAL; }
    bool isFromAnalysis() const { return origin == ORIGIN_ANALYSIS; }
    void setOriginCommandUnit() { origin = ORIGIN_COMMAND_UNIT; }
    void setOriginInternal() { origin = ORIGIN_INTERNAL; }
    void setOriginAnalysis() { origin = ORIGIN_ANALYSIS; }

    void setReplyCode(int32_t code) override { replyCode = code; }
    int32_t getReplyCode() const { return replyCode; }
    void setAck(int32_t value) override { ack = value; }
    int32_t getAck() const { return ack; }
    // A failed command: the event words, no acknowledge, the reply code, and its sync discarded.
    void setError(int32_t code, int32_t event, int32_t eventParam);
    int32_t getErrorEvent() const { return errorEvent; }
    int32_t getErrorEventParam() const { return errorEventParam; }
    void setOutStr(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const std::string& getOutStr() const { return outStr; }
    void setRawReply(bool value) { rawReply = value; }
    bool isRawReply() const { return rawReply; }
    // The answer: outStr alone for a raw reply, else the mnemonic without its query mark and, when the
    // command has arguments, a blank and the given output values.
    void appendReplyText(std::string& text);

    SyncSignal* getSyncSignal() const { return syncSignal; }
    // The attached sync, detached; a new sync without number (which sending frees) when none is attached.
    SyncSignal* takeSyncSignal();
    SyncSignal* takeSyncSignalIfAny();
    // Attaches the sync, freeing a different one attached before.
    void setSyncSignal(SyncSignal* sync);

    void setInstructionSignal(InstructionSignal* signal);
    InstructionSignal* takeInstructionSignal();

    // Refused when a parent is attached or holderPid is 0.
    bool setParentSignal(TotabSignal* parent, int32_t holderPid);
    TotabSignal* getParentSignal() const { return parentSignal; }
    // Clears the holder when pid is the holder.
    bool releaseParentSignal(int32_t pid);
    int32_t getParentHolder() const { return parentHolder; }
    void setIssuerContext(uint32_t word) { issuerContext = word; }
    uint32_t getIssuerContext() const { return issuerContext; }

    // Arguments by parameter index and repetition. A getter of an argument that does not exist panics
    // and answers zero (or none).
    int32_t getInt(uint32_t index, uint32_t rep) override;
    float getFloat(uint32_t index, uint32_t rep);
    const char* getStr(uint32_t index, uint32_t rep);
    FixedPoint getFixedPoint(uint32_t index, uint32_t rep);
    TotabSignal* getInstr(uint32_t index, uint32_t rep);
    int32_t getScaled(uint32_t index, uint32_t rep);
    // The nested instruction, detached (the caller owns it).
    TotabSignal* takeInstr(uint32_t index, uint32_t rep);
    TotabSignal* cloneInstr(uint32_t index, uint32_t rep);

    // Setters answer false (nothing changed) for an argument that does not exist, an input parameter or
    // a value the parameter does not take. A non-zero repetition of a repeatable parameter that has no
    // such value yet appends one as its last value.
    bool setInt(int32_t value, uint32_t index, uint32_t rep) override;
    bool setFloat(float value, uint32_t index, uint32_t rep);
    bool setStr(const char* text, uint32_t index, uint32_t rep) override;
    bool setFixedPoint(const FixedPoint& value, uint32_t index, uint32_t rep);
    bool setScaled(int32_t raw, uint32_t index, uint32_t rep);
    // The list takes the instruction when the setter answers true; otherwise the caller keeps it.
    bool setInstr(TotabSignal* nested, uint32_t index, uint32_t rep);

    bool hasArg(uint32_t index) const;
    int32_t argType(uint32_t index) const;
    int32_t paramCount() const;
    int32_t argCount() const override;
    int32_t repeatCount(uint32_t index) const;

    ParElem* getArgList() const { return argList.get(); }
    void setArgList(std::unique_ptr<ParElem> chain);
    std::unique_ptr<ParElem> cloneArgList() const;
    void copyArgList(const TotabSignal& other);
    void appendArgText(std::string& text, int32_t direction) const;
    // Bytes of the compressed form when every parameter has a fixed width, else -1.
    int32_t fixedSize() const;

    // The base size of the compressed form (the token and the presence bits of the header).
    static constexpr int32_t FIXED_BASE_SIZE = 2;

private:
    // The element of value rep of parameter index, or none.
    ParElem* find(uint32_t index, uint32_t rep) const;
    // The element to write value rep of parameter index into, and whether it is to be appended; none when
    // the parameter does not exist or is an input.
    ParElem* target(uint32_t index, uint32_t rep, bool& append) const;
    ParElem* argumentOrPanic(uint32_t index, uint32_t rep, const char* kind) const;

    int32_t ack = 0;
    int32_t token = 0;
    SyncSignal* syncSignal = nullptr;
    int32_t origin = ORIGIN_INTERNAL;
    int32_t replyCode = 0;
    int32_t errorEvent = 0;
    int32_t errorEventParam = 0;
    int32_t cuId = 0;
    std::string mnemonic;
    std::string instruction;
    std::string outStr;
    bool rawReply = false;
    InstructionSignal* instructionSignal = nullptr;
    std::unique_ptr<ParElem> argList;
    TotabSignal* parentSignal = nullptr;
    int32_t parentHolder = 0;
    uint32_t issuerContext = 0;
};
