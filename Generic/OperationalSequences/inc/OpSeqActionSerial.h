#pragma once

#include <initializer_list>

#include "OpSeqActionComposite.h"

// A composite whose dependants run strictly one after another on the block's serial device. Used like
// every action by the thread that holds it.
class OpSeqActionSerial : public OpSeqActionComposite
{
    TYPED_OBJECT(OpSeqActionSerial)

public:
    static constexpr uint32_t CLASS_ID = 46;

    OpSeqActionSerial();
    // Adds first and the further actions up to the first null (nothing for a null first).
    explicit OpSeqActionSerial(OpSeqAction* first, std::initializer_list<OpSeqAction*> further = {});
    ~OpSeqActionSerial() override;

    // Goes to the serial device of the calling block.
    void execute() override;
    std::string printParams(const std::string& indent) override;
    OpSeqActionSerial* cloneAction() override;
};
