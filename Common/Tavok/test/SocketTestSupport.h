#pragma once

#include "OSUtilReceive.h"
#include "SignalHandle.h"
#include "TavokSig.h"

#include <cstring>
#include <string>
#include <vector>

// Units for the sockets' tests. The test's own process stands for both sides of a socket; a unit from
// the external side names another sender.
constexpr int32_t EXTERNAL_SENDER = 4242;

inline TavokSig* MakeUnit(const std::string& text, int32_t sender, int32_t kind = TavokSig::KIND_DATA)
{
    TavokSig* unit = new TavokSig();
    uint8_t* data = new uint8_t[text.size()];
    std::memcpy(data, text.data(), text.size());
    unit->setData(data, static_cast<uint16_t>(text.size()), true);
    unit->setKind(kind);
    unit->setSender(sender);
    return unit;
}

// The units that have reached the test's process, queued now (the sockets send at once).
inline std::vector<SignalHandle<TavokSig>> ReceivedUnits()
{
    std::vector<SignalHandle<TavokSig>> units;
    while (SignalHandle<TavokSig> unit = ReceiveSignal<TavokSig>(OSUtil::RECEIVE_NO_WAIT))
        units.push_back(std::move(unit));
    return units;
}
