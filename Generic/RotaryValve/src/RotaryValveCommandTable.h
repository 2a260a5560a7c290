#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ParameterDescription;

// The commands of the three valve indexes: the parameter records of the valve and of its pressure-limit
// cluster with their defaults, the valve's syntax list, and the default instructions a valve sends the
// parser when another valve head is mounted. Built at static initialisation; read-only afterwards.
namespace RotaryValveCommandTable
{
constexpr int32_t REPLY_OUT_OF_RANGE = 502;

// The process names of the valve indexes and their command prefixes ("", "VLV1:", "VLV2:").
const char* valveProcessName(int32_t valveIndex);
const char* prefix(int32_t valveIndex);

// The 41 parameters of the valve (POS first), in INIT phase 1 / DEINIT phase 5.
void registerValveParameters(int32_t valveIndex, const char* owner);
void unregisterValveParameters(int32_t valveIndex, const char* owner);
// The position parameter, managed with the flag text "ar".
const ParameterDescription* positionParameter(int32_t valveIndex);
// "PVC" and "DPLP" of the valve's pressure-limit cluster.
void registerClusterParameters(int32_t valveIndex, const char* owner);
void unregisterClusterParameters(int32_t valveIndex, const char* owner);
// "DVPM", the partner list of the valve's position cluster.
void registerPartnerParameter(int32_t valveIndex, const char* owner);
void unregisterPartnerParameter(int32_t valveIndex, const char* owner);
// The valve's syntax list: 33, 34 and 31 rows for the indexes 0, 1 and 2 (INIT phase 2).
void registerSyntaxList(int32_t valveIndex);
size_t syntaxListSize(int32_t valveIndex);
// "POS 1", "COPA 1", "APOS 0", "RPOS 0", "HPOS 0", "RHPO 0" and "AT:POS:DEL", with the valve's prefix.
std::vector<std::string> defaultInstructions(int32_t valveIndex);
}  // namespace RotaryValveCommandTable
