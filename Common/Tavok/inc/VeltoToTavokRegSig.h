#pragma once

#include <cstdint>
#include <string>

#include "VeltoClientRegSig.h"

// The registration of a bus transport for its channel. The bus keeps it and calls it in its own
// process: for every transfer that arrives on the channel it makes the inbound signal with an empty
// unit of the transport's source, and every change of the network goes to the dispatcher as a
// NetworkSig of the transport's source.
//
// Threads: owned by the transport until sent, then by the bus, whose process alone calls it.
class VeltoToTavokRegSig : public VeltoClientRegSig
{
    TYPED_OBJECT(VeltoToTavokRegSig)

public:
    static constexpr uint32_t CHANNEL_MODULES = 9;
    static constexpr uint32_t CHANNEL_CONTROLLERS = 3;
    // Device attributes that tell what a node is.
    static constexpr uint32_t ATTRIBUTE_COMMAND_UNITS = 0x0002;
    static constexpr uint32_t ATTRIBUTE_SLAVE = 0x0004;

    VeltoToTavokRegSig();
    VeltoToTavokRegSig(int32_t clientPid, uint32_t channel, int32_t dispatcherPid, uint8_t source);
    ~VeltoToTavokRegSig() override;

    VeltoClientDataSig* CreateDataSig() override;
    using VeltoClientRegSig::NetworkNotice;
    void NetworkNotice(uint32_t kind, uint32_t node, uint32_t attributes, const std::string& type,
                       const std::string& serial) override;

    // A change of the network (0 this module got its node number, 1 it lost it, 2 a node joined, 3 a
    // node left) as a NetworkSig to the dispatcher, unless the node is none of this channel's.
    void networkChange(uint32_t change, uint32_t node, uint32_t attributes) const;

    int32_t getDispatcherPid() const { return dispatcherPid; }
    uint8_t getSource() const { return source; }

private:
    int32_t dispatcherPid = -1;
    uint8_t source = 255;
};
