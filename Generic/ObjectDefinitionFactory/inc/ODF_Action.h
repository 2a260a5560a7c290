#pragma once

#include "OpSeqActionGeneric.h"

#include <cstdint>
#include <string>

class TotabSignal;

// The base of the transactions of the object-definition device. A requester either sends one to the
// factory process (the direct route: the transaction runs there at once and the signal comes back when
// a reply is requested, else it is deleted) or executes it as an action, which queues it on the
// device's channel and returns it when done. The transaction's reply code is in result (and in the
// action's reply on the action route). Like every signal it is used by the thread that holds it.
class ODF_Action : public OpSeqActionGeneric
{
    TYPED_OBJECT(ODF_Action)

public:
    static constexpr int32_t CODE_UNKNOWN = 0;
    static constexpr int32_t CODE_INTERNAL_DEF_DONE = 1;
    static constexpr int32_t CODE_OBJECT_DEFINITION = 10;
    static constexpr int32_t CODE_DB_QUERY = 11;
    static constexpr int32_t CODE_OBJECT_QUERY = 12;
    static constexpr int32_t CODE_DB_DELETE = 13;
    static constexpr int32_t CODE_UPDATE_SUBSCRIPTION = 14;
    static constexpr int32_t CODE_LIST = 90;

    ODF_Action(int32_t actionCode, bool replyRequested);
    // A command still held is freed unanswered.
    ~ODF_Action() override;

    // Marks the signal executed and sends it to the host process of the device that serves the calling
    // block, addressed to that device.
    void execute() override;
    int32_t getActionCode() override { return actionCode; }
    // The base description, "." and the name of the action code.
    std::string describe() override;
    std::string printParams(const std::string& indent) override;

    bool isExecuted() const { return executed; }
    bool isReplyRequested() const { return replyRequested; }
    void setReplyRequested(bool value) { replyRequested = value; }
    bool raisesEvents() const { return raiseEvents; }
    void setRaiseEvents(bool value) { raiseEvents = value; }
    // The parser command answered when the action finishes; the action holds it until then.
    TotabSignal* getCommand() const { return command; }
    void setCommand(TotabSignal* value) { command = value; }
    TotabSignal* takeCommand();
    int32_t getResult() const { return result; }
    void setResult(int32_t value) { result = value; }

protected:
    // The end of execute: to the device's host process with the device as receiver object.
    virtual void sendToExecutingDevice();

private:
    int32_t actionCode;
    bool executed = false;
    bool replyRequested;
    bool raiseEvents = false;
    TotabSignal* command = nullptr;
    int32_t result = 0;
};
