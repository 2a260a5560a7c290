#include "VeltoCtrl.h"

#include "VeltoIf.h"

bool VeltoCtrl::Attach(VeltoIf*)
{
    return false;
}

int VeltoCtrl::Supervise()
{
    return VeltoIf::STATE_OFFLINE;
}

bool VeltoCtrl::Send(const VeltoMessage&)
{
    return false;
}

void VeltoCtrl::Start() {}
