#pragma once

#include <cstdint>

#include "ParameterDescription.h"
#include "SyntaxTableEntry.h"

// The command rows that the dynamic misc main registers with the parser: its main table (rows of other
// owners among them), the fan rows, the web-server switch, the maintenance log, the board temperature,
// and the descriptions of the two parameters "REMC" and "~TESTPAR1", which go to the parameter handler.
namespace MiscMainCommandTable
{
enum Token : int32_t
{
    TOKEN_ITYP = 11600,
    TOKEN_INPR = 11602,
    TOKEN_INPR_QUERY = 11603,
    TOKEN_RUPR = 11604,
    TOKEN_RUPR_QUERY = 11605,
    TOKEN_POPR = 11606,
    TOKEN_POPR_QUERY = 11607,
    TOKEN_TYP1_QUERY = 11608,
    TOKEN_ERR = 11609,
    TOKEN_ERP = 11610,
    TOKEN_EV = 11611,
    TOKEN_LRDY_QUERY = 11612,
    TOKEN_RDY_QUERY = 11613,
    TOKEN_FAM_QUERY = 11615,
    TOKEN_SRDY_QUERY = 11616,
    TOKEN_CRDY = 11619,
    TOKEN_CRDY_QUERY = 11620,
    TOKEN_ACT_CRDY_QUERY = 11621,
    TOKEN_LOWER_RDY_QUERY = 11622,
    TOKEN_NRDY_QUERY = 11623,
    TOKEN_ACT_STAT_QUERY = 11624,
    TOKEN_WCTR = 11625,
    TOKEN_WCTR_QUERY = 11626,
    TOKEN_STOP_WCTR = 11627,
    TOKEN_STAT_QUERY = 11628,
    TOKEN_ITYP_QUERY = 11632,
    TOKEN_TESTMODE = 11634,
    TOKEN_SRDY_WORD_QUERY = 11635,
    TOKEN_SRY_QUERY = 11636,
    TOKEN_TESTMODE_QUERY = 11637,
    TOKEN_MTNC = 14200,
    TOKEN_TESTPAR1 = 14500,
    TOKEN_ACT_TESTPAR1_QUERY = 14502,
    TOKEN_BTMP_QUERY = 14600,
};

// The fan rows, "~WEBS:ENABLE" and the main table, in this order.
const SyntaxTableEntry* mainRows();
uint32_t mainRowCount();
const SyntaxTableEntry& boardTemperatureRow();
const SyntaxTableEntry& maintenanceRow();
const ParameterDescription& remoteConfigParameter();
const ParameterDescription& testModeParameter();
}  // namespace MiscMainCommandTable
