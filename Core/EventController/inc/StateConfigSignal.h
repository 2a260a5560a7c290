#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

class State;

// Carries one state to the block's event controller. Mode 1, a state alone: it is merged into the
// registered state of the same name. Mode 2, a state with a machine name: it is inserted into that
// machine before the named state (at the end when none is named or found). Sent within the program only.
class StateConfigSignal : public SigBase
{
    TYPED_OBJECT(StateConfigSignal)

public:
    static constexpr int32_t MODE_MERGE = 1;
    static constexpr int32_t MODE_INSERT = 2;

    explicit StateConfigSignal(State* state);
    // beforeName null or empty: append.
    StateConfigSignal(const std::string& machineName, const char* beforeName, State* state);
    // Deletes a state that was not taken.
    ~StateConfigSignal() override;

    int32_t getMode() const { return mode; }
    const std::string& getMachineName() const { return machineName; }
    // Null when no state is named.
    const char* getBeforeName() const { return beforeName.empty() ? nullptr : beforeName.c_str(); }
    // The state, which the signal no longer holds.
    State* take();

private:
    int32_t mode;
    State* state;
    std::string machineName;
    std::string beforeName;
};
