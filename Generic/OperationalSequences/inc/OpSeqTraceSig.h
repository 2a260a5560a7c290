#pragma once

#include <cstdint>
#include <string>

#include "SigContainer.h"

class OpSeqAction;

// One deferred trace line of the wait device for the block's OpSeqTraceProcess, with a copy of the
// action it is about. Only the thread that holds it touches it: its maker until it is sent, then the
// trace process.
class OpSeqTraceSig : public SigContainer
{
    TYPED_OBJECT(OpSeqTraceSig)

public:
    static constexpr size_t MAX_TEXT = 999;

    // Sends the signal at once when send is set.
    OpSeqTraceSig(int32_t level, const std::string& text, bool send);
    ~OpSeqTraceSig() override;

    // Carries a copy of the action, when it carries none yet.
    void attachAction(OpSeqAction* action, bool send);
    void appendText(const std::string& more, bool send);
    void appendNumber(int32_t value, bool send);

    int32_t getLevel() const { return level; }
    const std::string& getText() const { return text; }

private:
    // To the block's trace process, when asked to.
    void sendIf(bool send);

    int32_t level;
    std::string text;
};
