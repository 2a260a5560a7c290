#pragma once

#include <cstdint>

#include "SigBase.h"

// The solvent selection valve's confirmed switch of one of its two selectors, to the module's main.
class SSVUpdateSignal : public SigBase
{
    TYPED_OBJECT(SSVUpdateSignal)

public:
    static constexpr uint8_t SELECTOR_A = 0;
    static constexpr uint8_t SELECTOR_B = 1;

    SSVUpdateSignal();
    SSVUpdateSignal(uint8_t selector, uint8_t channel);
    ~SSVUpdateSignal() override;

    uint8_t getSelector() const { return selector; }
    uint8_t getChannel() const { return channel; }

private:
    uint8_t selector = SELECTOR_A;
    uint8_t channel = 0;
};
