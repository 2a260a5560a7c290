#pragma once

#include <string>

// The host dialog's receiver of the module's id text, which the static core hands over in INIT phase 1.
// Slot: ServiceSlot<IdTextReceiver>. Called on the static core manager's thread.
class IdTextReceiver
{
public:
    virtual void receiveIdText(const std::string& idText) = 0;

protected:
    ~IdTextReceiver() = default;
};
