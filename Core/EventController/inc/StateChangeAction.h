#pragma once

#include <cstdint>
#include <string>

struct EventControllerContext;

// One small deed of the event controller: run when a rule fires or a state is left or entered, or sent
// directly. Module code makes actions on the heap and hands them to a rule or a state, which owns them
// from then on. Actions run only on the controller's thread.
class StateChangeAction
{
public:
    enum Kind : int32_t
    {
        KIND_SET_CONDITION = 1,
        KIND_CLEAR_CONDITION = 2,
        KIND_SEND_EVENT = 4,
        KIND_SEND_INTERNAL_EVENT = 5,
        KIND_SEND_INTERNAL_TRIGGER = 6,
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
