#pragma once

class CARegEntry;

// The registry entries of the firmware, one per persistent setting, named group_key (a "-" of a key
// becomes "_"). They register in this order before main. Their meaning and units belong to the modules
// that use them.
namespace RegistryEntries
{
extern CARegEntry SAMPLER_BSVolDist_ul;
extern CARegEntry SAMPLER_CalPeriPump_HighFlow_VolumerPerTurn_Nom;
extern CARegEntry SAMPLER_CalPeriPump_Precision_PumpType;
extern CARegEntry SAMPLER_CalPeriPump_Precision_VolumerPerTurn_Nom;
extern CARegEntry Sampler_InjectionValveAdjustAngle;
extern CARegEntry Sampler_InjectionValveDriveType;
extern CARegEntry Sampler_InjectionValvePod;
extern CARegEntry Robot_EnclosureInstalled;
extern CARegEntry Robot_EnclosureStateStored;
extern CARegEntry Robot_BedConfig_D1B_Rot;
extern CARegEntry Robot_BedConfig_D1B_SBSPlate;
extern CARegEntry Robot_BedConfig_D1F_Rot;
extern CARegEntry Robot_BedConfig_D1F_SBSPlate;
extern CARegEntry Robot_BedConfig_D1M_Rot;
extern CARegEntry Robot_BedConfig_D1M_SBSPlate;
extern CARegEntry Robot_BedConfig_D2B_Rot;
extern CARegEntry Robot_BedConfig_D2B_SBSPlate;
extern CARegEntry Robot_BedConfig_D2F_Rot;
extern CARegEntry Robot_BedConfig_D2F_SBSPlate;
extern CARegEntry Robot_BedConfig_D2M_Rot;
extern CARegEntry Robot_BedConfig_D2M_SBSPlate;
extern CARegEntry Robot_BedConfig_D3B_Rot;
extern CARegEntry Robot_BedConfig_D3B_SBSPlate;
extern CARegEntry Robot_BedConfig_D3F_Rot;
extern CARegEntry Robot_BedConfig_D3F_SBSPlate;
extern CARegEntry Robot_BedConfig_D3M_Rot;
extern CARegEntry Robot_BedConfig_D3M_SBSPlate;
extern CARegEntry Robot_BedConfig_VirtualPosRack;
extern CARegEntry Robot_BedConfig_WashPortRack;
extern CARegEntry Robot_RC_D01_ManSvc;
extern CARegEntry Robot_RC_D01_OTF;
extern CARegEntry Robot_RC_D11_ManSvc;
extern CARegEntry Robot_RC_D11_OTF;
extern CARegEntry Robot_RC_D12_ManSvc;
extern CARegEntry Robot_RC_D12_OTF;
extern CARegEntry Robot_RC_D21_ManSvc;
extern CARegEntry Robot_RC_D21_OTF;
extern CARegEntry Robot_RC_D22_ManSvc;
extern CARegEntry Robot_RC_D22_OTF;
extern CARegEntry Robot_RC_D31_ManSvc;
extern CARegEntry Robot_RC_D31_OTF;
extern CARegEntry Robot_RC_D32_ManSvc;
extern CARegEntry Robot_RC_D32_OTF;
extern CARegEntry Robot_CalibScanAlgorithm;
extern CARegEntry ConcurrentTransportAccess_FunctionalRackID;
extern CARegEntry ConcurrentTransportAccess_WashPortRackID;
extern CARegEntry ROBOT_Y_Accel;
extern CARegEntry ROBOT_Y_Current;
extern CARegEntry ROBOT_Y_Speed;
extern CARegEntry ROBOT_Y_SpeedInit;
extern CARegEntry ROBOT_ThetaDriveParams;
extern CARegEntry ROBOT_Z_Accel;
extern CARegEntry ROBOT_Z_Current;
extern CARegEntry ROBOT_Z_CurrentHome;
extern CARegEntry ROBOT_Z_CurrentLeaveHome;
extern CARegEntry ROBOT_Z_Speed;
extern CARegEntry ROBOT_Z_SpeedInit;
}  // namespace RegistryEntries
