#include "RegistryEntries.h"

#include "CARegEntry.h"

namespace RegistryEntries
{
CARegEntry SAMPLER_BSVolDist_ul(CAVariant(1100.0), "SAMPLER", "BSVolDist_ul");
CARegEntry SAMPLER_CalPeriPump_HighFlow_VolumerPerTurn_Nom(
    CAVariant(300.0), "SAMPLER", "CalPeriPump_HighFlow_VolumerPerTurn_Nom");
CARegEntry SAMPLER_CalPeriPump_Precision_PumpType(CAVariant(0), "SAMPLER", "CalPeriPump_Precision_PumpType");
CARegEntry SAMPLER_CalPeriPump_Precision_VolumerPerTurn_Nom(
    CAVariant(100.0), "SAMPLER", "CalPeriPump_Precision_VolumerPerTurn_Nom");
CARegEntry Sampler_InjectionValveAdjustAngle(CAVariant(0.0), "Sampler", "InjectionValveAdjustAngle");
CARegEntry Sampler_InjectionValveDriveType(CAVariant(0), "Sampler", "InjectionValveDriveType");
CARegEntry Sampler_InjectionValvePod(CAVariant(VARIANT_OBJECT), "Sampler", "InjectionValvePod");
CARegEntry Robot_EnclosureInstalled(CAVariant(1), "Robot", "EnclosureInstalled");
CARegEntry Robot_EnclosureStateStored(CAVariant(0), "Robot", "EnclosureStateStored");
CARegEntry Robot_BedConfig_D1B_Rot(CAVariant(2), "Robot", "BedConfig_D1B_Rot");
CARegEntry Robot_BedConfig_D1B_SBSPlate(CAVariant(VARIANT_OBJECT), "Robot", "BedConfig_D1B_SBSPlate");
CARegEntry Robot_BedConfig_D1F_Rot(CAVariant(2), "Robot", "BedConfig_D1F_Rot");
CARegEntry Robot_BedConfig_D1F_SBSPlate(CAVariant(VARIANT_OBJECT), "Robot", "BedConfig_D1F_SBSPlate");
CARegEntry Robot_BedConfig_D1M_Rot(CAVariant(2), "Robot", "BedConfig_D1M_Rot");
CARegEntry Robot_BedConfig_D1M_SBSPlate(CAVariant(VARIANT_OBJECT), "Robot", "BedConfig_D1M_SBSPlate");
CARegEntry Robot_BedConfig_D2B_Rot(CAVariant(2), "Robot", "BedConfig_D2B_Rot");
CARegEntry Robot_BedConfig_D2B_SBSPlate(CAVariant(VARIANT_OBJECT), "Robot", "BedConfig_D2B_SBSPlate");
CARegEntry Robot_BedConfig_D2F_Rot(CAVariant(2), "Robot", "BedConfig_D2F_Rot");
CARegEntry Robot_BedConfig_D2F_SBSPlate(CAVariant(VARIANT_OBJECT), "Robot", "BedConfig_D2F_SBSPlate");
CARegEntry Robot_BedConfig_D2M_Rot(CAVariant(2), "Robot", "BedConfig_D2M_Rot");
CARegEntry Robot_BedConfig_D2M_SBSPlate(CAVariant(VARIANT_OBJECT), "Robot", "BedConfig_D2M_SBSPlate");
CARegEntry Robot_BedConfig_D3B_Rot(CAVariant(2), "Robot", "BedConfig_D3B_Rot");
CARegEntry Robot_BedConfig_D3B_SBSPlate(CAVariant(VARIANT_OBJECT), "Robot", "BedConfig_D3B_SBSPlate");
CARegEntry Robot_BedConfig_D3F_Rot(CAVariant(2), "Robot", "BedConfig_D3F_Rot");
CARegEntry Robot_BedConfig_D3F_SBSPlate(CAVariant(VARIANT_OBJECT), "Robot", "BedConfig_D3F_SBSPlate");
CARegEntry Robot_BedConfig_D3M_Rot(CAVariant(2), "Robot", "BedConfig_D3M_Rot");
CARegEntry Robot_BedConfig_D3M_SBSPlate(CAVariant(VARIANT_OBJECT), "Robot", "BedConfig_D3M_SBSPlate");
CARegEntry Robot_BedConfig_VirtualPosRack(CAVariant(VARIANT_OBJECT), "Robot", "BedConfig_VirtualPosRack");
CARegEntry Robot_BedConfig_WashPortRack(CAVariant(VARIANT_OBJECT), "Robot", "BedConfig_WashPortRack");
CARegEntry Robot_RC_D01_ManSvc(CAVariant(VARIANT_OBJECT), "Robot", "RC_D01_ManSvc");
CARegEntry Robot_RC_D01_OTF(CAVariant(VARIANT_OBJECT), "Robot", "RC_D01_OTF");
CARegEntry Robot_RC_D11_ManSvc(CAVariant(VARIANT_OBJECT), "Robot", "RC_D11_ManSvc");
CARegEntry Robot_RC_D11_OTF(CAVariant(VARIANT_OBJECT), "Robot", "RC_D11_OTF");
CARegEntry Robot_RC_D12_ManSvc(CAVariant(VARIANT_OBJECT), "Robot", "RC_D12_ManSvc");
CARegEntry Robot_RC_D12_OTF(CAVariant(VARIANT_OBJECT), "Robot", "RC_D12_OTF");
CARegEntry Robot_RC_D21_ManSvc(CAVariant(VARIANT_OBJECT), "Robot", "RC_D21_ManSvc");
CARegEntry Robot_RC_D21_OTF(CAVariant(VARIANT_OBJECT), "Robot", "RC_D21_OTF");
CARegEntry Robot_RC_D22_ManSvc(CAVariant(VARIANT_OBJECT), "Robot", "RC_D22_ManSvc");
CARegEntry Robot_RC_D22_OTF(CAVariant(VARIANT_OBJECT), "Robot", "RC_D22_OTF");
CARegEntry Robot_RC_D31_ManSvc(CAVariant(VARIANT_OBJECT), "Robot", "RC_D31_ManSvc");
CARegEntry Robot_RC_D31_OTF(CAVariant(VARIANT_OBJECT), "Robot", "RC_D31_OTF");
CARegEntry Robot_RC_D32_ManSvc(CAVariant(VARIANT_OBJECT), "Robot", "RC_D32_ManSvc");
CARegEntry Robot_RC_D32_OTF(CAVariant(VARIANT_OBJECT), "Robot", "RC_D32_OTF");
CARegEntry Robot_CalibScanAlgorithm(CAVariant(1), "Robot", "CalibScanAlgorithm");
CARegEntry ConcurrentTransportAccess_FunctionalRackID(
    CAVariant("P5120-HomePos"), "ConcurrentTransportAccess", "FunctionalRackID");
CARegEntry ConcurrentTransportAccess_WashPortRackID(
    CAVariant("P5120-60415"), "ConcurrentTransportAccess", "WashPortRackID");
CARegEntry ROBOT_Y_Accel(CAVariant(4000.0), "ROBOT", "Y-Accel");
CARegEntry ROBOT_Y_Current(CAVariant(2500), "ROBOT", "Y-Current");
CARegEntry ROBOT_Y_Speed(CAVariant(500.0), "ROBOT", "Y-Speed");
CARegEntry ROBOT_Y_SpeedInit(CAVariant(100.0), "ROBOT", "Y-SpeedInit");
CARegEntry ROBOT_ThetaDriveParams(CAVariant(VARIANT_OBJECT), "ROBOT", "ThetaDriveParams");
CARegEntry ROBOT_Z_Accel(CAVariant(200.0), "ROBOT", "Z-Accel");
CARegEntry ROBOT_Z_Current(CAVariant(2000), "ROBOT", "Z-Current");
CARegEntry ROBOT_Z_CurrentHome(CAVariant(500), "ROBOT", "Z-CurrentHome");
CARegEntry ROBOT_Z_CurrentLeaveHome(CAVariant(3000), "ROBOT", "Z-CurrentLeaveHome");
CARegEntry ROBOT_Z_Speed(CAVariant(100.0), "ROBOT", "Z-Speed");
CARegEntry ROBOT_Z_SpeedInit(CAVariant(100.0), "ROBOT", "Z-SpeedInit");
}  // namespace RegistryEntries
