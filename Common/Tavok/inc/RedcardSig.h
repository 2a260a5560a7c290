#pragma once

#include <cstdint>

#include "SigBase.h"

// The dispatcher tells the command handler that a connection request came from a source and node.
//
// Threads: owned by one process at a time.
class RedcardSig : public SigBase
{
    TYPED_OBJECT(RedcardSig)

public:
    RedcardSig();
    ~RedcardSig() override;

    int32_t getSource() const { return source; }
    void setSource(int32_t value) { source = value; }
    uint8_t getNode() const { return node; }
    void setNode(uint8_t value) { node = value; }

private:
    int32_t source = -1;
    uint8_t node = 0;
};
