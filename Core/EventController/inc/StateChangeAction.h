#pragma once

#include <cstdint>
#include <string>

struct EventControllerContext;
class SigBase;

// One small deed of the event controller: run when a rule fires or a state is left or entered, or sent
// directly. Module code makes actions on the heap and hands them to a rule or a state, which owns them
// from then on. Actions run only on the controller's thread.
class StateChangeAction
{
public:
    enum Kind : int32_t
    {
        KIND_EMPTY = 0,
        KIND_SET_CONDITION = 1,
        KIND_CLEAR_CONDITION = 2,
        KIND_TOGGLE_CONDITION = 3,
        KIND_SEND_EVENT = 4,
        KIND_SEND_INTERNAL_EVENT = 5,
        KIND_SEND_INTERNAL_TRIGGER = 6,
        KIND_SEND_EXTERNAL_TRIGGER = 7,
        KIND_SET_LED = 8,
        KIND_SEND_DIRECT_SIGNAL = 9,
        KIND_CALL_DIRECT_FUNCTION = 10,
    };

    virtual ~StateChangeAction();
    StateChangeAction(const StateChangeAction&) = delete;
    StateChangeAction& operator=(const StateChangeAction&) = delete;

    virtual void execute(EventControllerContext& context) = 0;
    // Run once before the controller starts; false stops the start.
    virtual bool prepare(EventControllerContext& context);

    const char* getTypeName() const { return typeName; }
    Kind getKind() const { return kind; }

protected:
    StateChangeAction(const char* typeName, Kind kind);

private:
    const char* typeName;
    Kind kind;
};

// Does nothing.
class EmptyAction : public StateChangeAction
{
public:
    EmptyAction();
    void execute(EventControllerContext& context) override;
};

// Sets condition n (1 to 699).
class SetCondition : public StateChangeAction
{
public:
    explicit SetCondition(int32_t condition);
    void execute(EventControllerContext& context) override;

private:
    int32_t condition;
};

// Clears condition n (1 to 699).
class ClearCondition : public StateChangeAction
{
public:
    explicit ClearCondition(int32_t condition);
    void execute(EventControllerContext& context) override;

private:
    int32_t condition;
};

// Inverts condition n (1 to 699).
class ToggleCondition : public StateChangeAction
{
public:
    explicit ToggleCondition(int32_t condition);
    void execute(EventControllerContext& context) override;

private:
    int32_t condition;
};

// A host event (type character, number, parameter) through the controller's event sending.
class SendEvent : public StateChangeAction
{
public:
    SendEvent(int32_t type, int32_t number, int32_t parameter);
    void execute(EventControllerContext& context) override;

private:
    int32_t type;
    int32_t number;
    int32_t parameter;
};

// An EventSignal to a named process; the process is looked up by prepare, and a missing one is fatal.
class SendInternalEvent : public StateChangeAction
{
public:
    SendInternalEvent(const std::string& processName, int32_t number, int32_t parameter, int32_t type);
    void execute(EventControllerContext& context) override;
    bool prepare(EventControllerContext& context) override;

private:
    std::string processName;
    int32_t pid = 0;
    int32_t type;
    int32_t number;
    int32_t parameter;
};

// A trigger of the same controller, handled after the current one and before the next signal.
class SendInternalTrigger : public StateChangeAction
{
public:
    explicit SendInternalTrigger(int32_t trigger);
    void execute(EventControllerContext& context) override;

private:
    int32_t trigger;
};

// A trigger sent to the block's controller: handled as a later signal.
class SendExternalTrigger : public StateChangeAction
{
public:
    explicit SendExternalTrigger(int32_t trigger);
    void execute(EventControllerContext& context) override;

private:
    int32_t trigger;
};

// Switches the host dialog's indicators of the mask on (on not 0) or off: bits 0x1, 0x2, 0x4, 0x8,
// 0x100 and 0x200 are indicators 1 to 6; other bits are ignored.
class SetLED : public StateChangeAction
{
public:
    SetLED(int32_t on, int32_t mask);
    void execute(EventControllerContext& context) override;

private:
    int32_t on;
    int32_t mask;
};

// A clone of the signal to a named process, looked up by prepare (a missing one is fatal); the action
// keeps and owns the signal.
class SendDirectSignal : public StateChangeAction
{
public:
    SendDirectSignal(const std::string& processName, SigBase* signal);
    ~SendDirectSignal() override;
    void execute(EventControllerContext& context) override;
    bool prepare(EventControllerContext& context) override;

private:
    SigBase* signal;
    std::string processName;
    int32_t pid = 0;
};

// Calls a function without arguments on the controller's thread (nothing for a null function).
class CallDirectFunction : public StateChangeAction
{
public:
    using Function = void (*)();
    explicit CallDirectFunction(Function function);
    void execute(EventControllerContext& context) override;

private:
    Function function;
};
