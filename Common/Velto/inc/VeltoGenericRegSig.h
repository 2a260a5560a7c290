#pragma once

#include "VeltoClientRegSig.h"

// The registration of a generic client: arriving transfers come back as VeltoGenericDataSig, node
// events as VeltoGenericNetSig.
//
// Threads: as its base (the network-management process once sent).
class VeltoGenericRegSig : public VeltoClientRegSig
{
    TYPED_OBJECT(VeltoGenericRegSig)

public:
    using VeltoClientRegSig::VeltoClientRegSig;
    using VeltoClientRegSig::NetworkNotice;

    VeltoClientDataSig* CreateDataSig() override;
    void NetworkNotice(uint32_t kind, uint32_t node, uint32_t attributes, const std::string& type,
                       const std::string& serial, uint32_t reason) override;
};
