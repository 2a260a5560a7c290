#pragma once

#include <initializer_list>

#include "OpSeqActionComposite.h"

// A composite whose dependants are all started at once on the block's parallel device; it comes back
// when the last of them has come back. Used like every action by the thread that holds it.
class OpSeqActionParallel : public OpSeqActionComposite
{
    TYPED_OBJECT(OpSeqActionParallel)

public:
    static constexpr uint32_t CLASS_ID = 47;

    OpSeqActionParallel();
    // Adds first and the further actions up to the first null (nothing for a null first).
    explicit OpSeqActionParallel(OpSeqAction* first, std::initializer_list<OpSeqAction*> further = {});
    ~OpSeqActionParallel() override;

    // Goes to the parallel device of the calling block.
    void execute() override;
    std::string printParams(const std::string& indent) override;
    OpSeqActionParallel* cloneAction() override;
};
