#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class StateChangeAction;
class State;
struct EventControllerContext;

// One rule of a block's event controller: when its trigger arrives while all its true states are current
// and none of its false states is, it runs its actions in order and may answer the command that fired
// the trigger (acknowledge flag and reply code). Built by module code, owned by the controller once
// registered; the state names are resolved into ids once, before the controller starts.
class RuleBaseEntry
{
public:
    // A state name to its id; 0 when no machine has it.
    using StateResolver = std::function<int32_t(const std::string& name)>;

    explicit RuleBaseEntry(int32_t trigger);
    virtual ~RuleBaseEntry();
    RuleBaseEntry(const RuleBaseEntry&) = delete;
    RuleBaseEntry& operator=(const RuleBaseEntry&) = delete;

    // Appends; the entry owns the action.
    void addAction(StateChangeAction* action);
    // Sets each condition above 0 and clears the negated others, in their order.
    void addConditionChanges(std::initializer_list<int32_t> signedConditions);
    void insertTrueState(const std::string& name);
    void insertFalseState(const std::string& name);
    // The answer given to the command that fired the trigger when the rule fires.
    void setReply(int32_t ack, int32_t replyCode);

    int32_t getTrigger() const { return trigger; }
    int32_t getAck() const { return ack; }
    int32_t getReplyCode() const { return replyCode; }
    bool hasReply() const { return replyGiven; }

    // ---- controller side ----

    // Resolves the state names (a name no machine has is fatal and left out) and prepares the actions;
    // false when an action fails to prepare.
    bool prepare(EventControllerContext& context, const StateResolver& resolver);
    // Whether the states hold for the machines' current states.
    bool check(const std::vector<State*>& currentStates) const;
    bool execute(EventControllerContext& context);

private:
    void insertTrueState(int32_t id, const std::string& name);
    void insertFalseState(int32_t id, const std::string& name);

    int32_t trigger;
    std::vector<int32_t> trueStates;
    std::vector<int32_t> falseStates;
    std::vector<std::string> trueStateNames;
    std::vector<std::string> falseStateNames;
    std::vector<std::unique_ptr<StateChangeAction>> actions;
    bool replyGiven = false;
    int32_t ack = 1;
    int32_t replyCode = 0;
};
