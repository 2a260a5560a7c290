#pragma once

#include <cstdint>

#include "RemoteSig.h"

// A cluster event between the master and one slave of a cluster of fraction collectors, carried over
// their "FC_Cluster" connection (the socket id names it): the event and its parameter. Only the process
// that holds the signal touches it.
class FCClusterRemoteSig : public RemoteSig
{
    TYPED_OBJECT(FCClusterRemoteSig)

public:
    static constexpr uint32_t CLASS_ID = 61;
    static constexpr int32_t CLUSTER_EVENT = 1;

    explicit FCClusterRemoteSig(int32_t type = 0);

    // The RemoteSig part, the type and, for a cluster event, the event and its parameter. Another type
    // read from a peer is traced and nothing after it is read; written or counted it is a fault.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    void setEvent(int32_t newEvent, int32_t newParam1);
    void getEvent(int32_t& eventOut, int32_t& param1Out) const;
    // The type (TypedObject holds the name getType for the class record).
    int32_t getCommandType() const { return type; }

private:
    int32_t type;
    int32_t event = 0;
    int32_t param1 = 0;
};
