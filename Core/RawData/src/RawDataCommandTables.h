#pragma once

#include <cstdint>

#include "LibraryForm.h"

// The tokens of the raw-data command tables, counted from their base number; a command's token is
// COMMAND_TOKEN_OFFSET higher.
namespace RawDataTokens
{
constexpr int32_t SIG_UNIT = 10500;
constexpr int32_t SIG_FREQ = 10501;
constexpr int32_t AUX_ADD = 10502;
constexpr int32_t AUX_GET = 10503;
constexpr int32_t AUX_REM = 10504;
constexpr int32_t AUX_SET = 10505;
constexpr int32_t STAT = 10506;
constexpr int32_t CSIGMON_GET = 10507;
constexpr int32_t SSIGMON_GET = 10508;
constexpr int32_t SIGSTOR_GET = 10509;
constexpr int32_t SIG_INFO = 10510;
constexpr int32_t SIG_DATA = 10511;
constexpr int32_t SIGMON = 10512;
constexpr int32_t SSIGMON_REM = 10521;
constexpr int32_t SIGSTOR_SET = 10522;
constexpr int32_t SIGSTOR_ADD = 10523;
constexpr int32_t SIGSTOR_REM = 10524;
constexpr int32_t SIG_NAME = 10530;
constexpr int32_t SIG_SOURCE = 10531;
constexpr int32_t SIG_SOURCE_QUERY = 10532;
constexpr int32_t SCAN_UNIT = 10600;
constexpr int32_t SCAN_FREQ = 10601;
constexpr int32_t SCANSTOR_GET = 10602;
constexpr int32_t SCAN_INFO = 10603;
constexpr int32_t SCANMON = 10604;
constexpr int32_t SCANMON_SOURCE_QUERY = 10609;
constexpr int32_t SCANSTOR_SET = 10610;
constexpr int32_t SCANSTOR_ADD = 10611;
constexpr int32_t SCANSTOR_REM = 10612;
constexpr int32_t SCAN_NAME = 10617;
constexpr int32_t SCAN_SOURCE = 10618;
constexpr int32_t SCAN_SOURCE_QUERY = 10619;
}  // namespace RawDataTokens

// Registers the signal table (33 rows) and, with scan support, the scan table (20 rows) for the
// calling process with its core's parser.
void RegisterRawDataCommandTables(bool scanSupport);
