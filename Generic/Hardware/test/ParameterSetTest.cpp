#include "ContinuousMonitorConfig.h"
#include "DynamicControllerParams.h"
#include "ParameterAccess.h"
#include "ThermalSimulationConfig.h"
#include "TransientMonitorConfig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
}  // namespace

TEST(ParameterSet, TheParameterLineShowsNameValueAndRange)
{
    TransientMonitorConfig config;
    EXPECT_EQ(" 1000: '             DropZoneSize_cnts'=          40 [            1...       10000 ]",
              config.accessText(1000, false, 0.0));
    EXPECT_EQ(" 1001: '       DropZoneSpeed_cntsPerMs'=         0.5 [          0.1...        1000 ]",
              config.accessText(1001, false, 0.0));
    DynamicControllerParams gains;
    EXPECT_EQ(" 1500: '       POS_P_GAIN_SHIFT_Steady'=       10000 [            0...    7fffffff ]",
              gains.accessText(1500, false, 0.0));
}

TEST(ParameterSet, SetRequestsRoundIntsAndRefuseWhatIsOutOfRangeOrReadOnly)
{
    struct Case
    {
        uint32_t id;
        double value;
        int32_t TransientMonitorConfig::*field;
        int32_t stored;
        std::string error;
    };
    const Case cases[] = {
        {1000, 39.6, &TransientMonitorConfig::DropZoneSize_cnts, 40, ""},
        {1002, -0.7, &TransientMonitorConfig::DoSettleCtrlr, 0, ""},
        {1002, 1.0, &TransientMonitorConfig::DoSettleCtrlr, 1, ""},
        // The default of 1009 is above the range that a set accepts.
        {1009, 1500.0, &TransientMonitorConfig::CtrlDecay_CurrentLimit_mA, 1500,
         "\nERROR: set val 1500 out of range! [            1...        1000 ]"},
        {1012, 1e30, &TransientMonitorConfig::EncoderNoiseThreshold, 12,
         "\nERROR: set val 1e+30 out of range! [            0...        1000 ]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        TransientMonitorConfig config;
        config.DoSettleCtrlr = 1;
        const std::string before = config.accessText(c.id, false, 0.0);
        const std::string line = config.accessText(c.id, true, c.value);
        EXPECT_EQ(c.stored, config.*(c.field));
        if (c.error.empty())
            EXPECT_EQ(std::string::npos, line.find("ERROR"));
        else
            EXPECT_EQ(before + c.error, line);
    }

    ThermalSimulationConfig thermal;
    const std::string line = thermal.accessText(2505, true, 1.0);
    EXPECT_NE(std::string::npos, line.find(" RO\nERROR: read only!")) << line;
    EXPECT_EQ(0.0, thermal.ISqrToDegPerTick);

    ContinuousMonitorConfig continuous;
    continuous.accessText(2001, true, 49.9);
    EXPECT_EQ(5000.0, continuous.PosDevTimeout_ms);
    continuous.accessText(2001, true, 50.0);
    EXPECT_EQ(50.0, continuous.PosDevTimeout_ms);
}

TEST(ParameterSet, AnUnknownIdNamesTheSetsRange)
{
    TransientMonitorConfig transient;
    EXPECT_EQ("ERROR: param with ID 1500 not found, (Range 1000...1012)", transient.accessText(1500, false, 0.0));
    DynamicControllerParams gains;
    EXPECT_EQ("ERROR: param with ID 1512 not found, (Range 1500...1511)", gains.accessText(1512, true, 1.0));
    ParameterAccess range(0, false, 0.0);
    EXPECT_FALSE(ContinuousMonitorConfig().access(range));
    EXPECT_EQ(2000u, range.firstId);
    EXPECT_EQ(2002u, range.lastId);
}

TEST(ParameterSet, DumpListsEveryIdOfTheSet)
{
    ThermalSimulationConfig thermal;
    const std::string dump = thermal.dump();
    EXPECT_EQ(0u, dump.find("Thermal simulation config:\n 2500: "));
    EXPECT_EQ(8u, Count(dump, "\n 25"));
    EXPECT_NE(std::string::npos, dump.find(" 2507: "));
    EXPECT_EQ(3u, Count(dump, " RO\n"));
    EXPECT_EQ(0u, Count(dump, "ERROR"));
}

TEST(ParameterSet, FillFromDefaultsReplacesNegativeFieldsButNotTheFlags)
{
    TransientMonitorConfig passed;
    passed.ExpectBlocking = true;
    passed.DropZoneSize_cnts = -1;
    passed.DropZoneSpeed_cntsPerMs = -1.0;
    passed.BlockTimeout_ms = 77;
    passed.EncoderNoiseThreshold = -1;
    TransientMonitorConfig defaults;
    defaults.DropZoneSize_cnts = 55;
    passed.fillFromDefaults(defaults);
    EXPECT_TRUE(passed.ExpectBlocking);
    EXPECT_EQ(55, passed.DropZoneSize_cnts);
    EXPECT_EQ(0.5, passed.DropZoneSpeed_cntsPerMs);
    EXPECT_EQ(77, passed.BlockTimeout_ms);
    EXPECT_EQ(12, passed.EncoderNoiseThreshold);
}

TEST(ParameterSet, TextForms)
{
    EXPECT_EQ("ExpectBlocking=0, DropZoneSize_cnts=40, DropZoneSpeed_cntsPerMs=0.5, DoSettleCtrlr=0, "
              "SettlingZoneSize_Cnts=160\n"
              "    StartupTimeout_ms=401, BlockTimeout_ms=401, BlockDetSpeed_cntsPerMs=1\n"
              "    DoCheckCtrlDecay=0, CtrlDecayTimeoutBlock_ms=401, CtrlDecayTimeoutDecay_ms=201, "
              "CtrlDecay_currentLimit_mA=1500\n"
              "    CurrentLowTimeOut_ms=501, CurrentLow_Limit_mA=20, EncoderNoiseThreshold=12",
              TransientMonitorConfig().text());
    EXPECT_EQ("PosDevDetectionMode=1, PosDevTimeout_ms=5000, PosDev_CurrentLimit_mA=500",
              ContinuousMonitorConfig().text());
    EXPECT_EQ("ProtectOverTemp=1, ISqrToDegPerSec=3.33333e-08, ExpDecayTimeConst=600\n"
              " TempThresOverTemp=70, TempThresNormal=55\n"
              " ISqrToDegPerTick=0, ExpDecayTimeConstTicks=0, DecayConst=0",
              ThermalSimulationConfig().text());
    const std::string gains = DynamicControllerParams().text();
    EXPECT_EQ(0u,
              gains.find("POS_P_GAIN_SHIFT_Steady=65536, POS_D_GAIN_SHIFT_Steady=65536\n SPD_P_GAIN_SHIFT_Steady="));
    EXPECT_EQ(5u, Count(gains, "\n "));
}
