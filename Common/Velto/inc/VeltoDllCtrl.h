#pragma once

#include "VeltoCtrl.h"

// The bus controller inside the library: the program that loads the library is the bus. It hands
// messages in through the export VeltoSendMessage and takes the firmware's messages through the
// callback it sets with VeltoSetReceiveMessageFuncPtr (VeltoLibraryExports.h). The bus is online
// from the first supervision on.
//
// Threads: as VeltoCtrl; the host's calls come on any thread of the host.
class VeltoDllCtrl : public VeltoCtrl
{
public:
    VeltoDllCtrl();
    // Forgets the owner, so that the host's later messages are dropped.
    ~VeltoDllCtrl() override;

    bool Attach(VeltoIf* owner) override;
    int Supervise() override;
    // Only from the owner's transmit process while online: true when the host's callback answered above 0.
    bool Send(const VeltoMessage& message) override;
    void Start() override;
};
