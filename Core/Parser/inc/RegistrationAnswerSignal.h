#pragma once

#include <cstdint>

#include "SigBase.h"

// The Parser's answer to a registration that asked for one: accepted, and the compressed fixed size of
// the command's parsed form (-1: none).
class RegistrationAnswerSignal : public SigBase
{
    TYPED_OBJECT(RegistrationAnswerSignal)

public:
    RegistrationAnswerSignal(bool accepted, int32_t fixedSize);
    ~RegistrationAnswerSignal() override;

    bool isAccepted() const { return accepted; }
    int32_t getFixedSize() const { return fixedSize; }

private:
    bool accepted;
    int32_t fixedSize;
};
