#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// The signals between the remote-interface process "DQNProcess" and its clients.

// Registers a client process with the remote-interface process. Not answered. Only the thread that holds
// it touches it: its maker until it is sent, then its receiver.
class DQNClientRegSig : public SigBase
{
    TYPED_OBJECT(DQNClientRegSig)

public:
    explicit DQNClientRegSig(int32_t clientPid) : clientPid(clientPid) {}
    int32_t getClientPid() const { return clientPid; }

private:
    int32_t clientPid;
};

// The kind word of a DQNClientInfoSig. The remote-interface process also sends kind 0, and a receiver
// ignores every kind it does not know.
enum class DQNClientInfoKind : int32_t
{
    // The no-device notice when the connector is not in device mode.
    NOT_DEVICE_MODE = 0,
    DEVICE_CAME = 1,
    DEVICE_WENT = 2,
};

// What the remote-interface process found on its connector: the kind, the device's model text, its
// serial number and a third text. Not answered. Only the thread that holds it touches it: its maker until
// it is sent, then its receiver.
class DQNClientInfoSig : public SigBase
{
    TYPED_OBJECT(DQNClientInfoSig)

public:
    DQNClientInfoSig(DQNClientInfoKind kind, const std::string& model, const std::string& serial,
                     const std::string& extra)
        : kind(kind), model(model), serial(serial), extra(extra)
    {
    }
    DQNClientInfoKind getKind() const { return kind; }
    const std::string& getModel() const { return model; }
    const std::string& getSerial() const { return serial; }
    const std::string& getExtra() const { return extra; }

private:
    DQNClientInfoKind kind;
    std::string model;
    std::string serial;
    std::string extra;
};
