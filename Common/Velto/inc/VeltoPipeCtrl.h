#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "PipeClient.h"
#include "VeltoCtrl.h"

// The bus controller of the named pipe that simulators on one machine share: every pipe message is one
// bus message of 10 bytes (descriptor high byte first, then the eight data bytes). A message with
// descriptor 0 is a control message of the pipe's hub: data byte 0 = 3 online, 4 offline.
//
// Threads: as VeltoCtrl; received messages arrive on the pipe thread.
class VeltoPipeCtrl : public VeltoCtrl
{
public:
    static constexpr uint32_t PIPE_MESSAGE_SIZE = 10;

    VeltoPipeCtrl(const std::string& pipeName, uint32_t bufferSize);
    ~VeltoPipeCtrl() override;

    bool Attach(VeltoIf* owner) override;
    // While starting: drops what was received and counts 100 ms; offline after 1000 ms.
    int Supervise() override;
    // Only from the owner's transmit process while online; never a message with descriptor 0.
    bool Send(const VeltoMessage& message) override;
    void Start() override;

    // The wire form of a message, and back.
    static void Encode(const VeltoMessage& message, uint8_t* wire);
    static VeltoMessage Decode(const uint8_t* wire);

private:
    class Client : public PipeClient
    {
    public:
        Client(VeltoPipeCtrl& controller, const std::string& pipeName, uint32_t bufferSize);
        ~Client() override;

    protected:
        void OnData(const uint8_t* data, int count) override;
        void OnConnected() override;
        void OnDisconnected() override;

    private:
        VeltoPipeCtrl& controller;
    };

    void HandleData(const uint8_t* data, int count);

    std::atomic<VeltoIf*> owner;
    uint32_t startingCounter;
    Client client;
};
