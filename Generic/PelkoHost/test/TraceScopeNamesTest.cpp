#include "TraceRegistry.h"
#include "TraceScope.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// This program holds the whole framework, as the host program does: every scope a library defines has
// registered before main. Switching a scope on by name reaches only the scope registered last under that
// name, so a name that two scopes share leaves the other's lines dark.
namespace
{
// The scope names registered when the tests begin, before any test has run code of the framework.
class ScopesAtStart : public testing::Environment
{
public:
    void SetUp() override
    {
        for (const TraceScope* scope : TraceRegistry::instance().getScopes())
            names.insert(scope->getName());
    }

    std::set<std::string> names;
};

ScopesAtStart* const scopesAtStart = static_cast<ScopesAtStart*>(testing::AddGlobalTestEnvironment(new ScopesAtStart));
}  // namespace

TEST(TraceScopeNamesTest, EveryScopeNameOfTheFrameworkStandsForOneScope)
{
    EXPECT_EQ(std::vector<std::string>(), TraceRegistry::instance().getRepeatedNames());
}

// The scopes that their owners hand out through an accessor are built by its first call; each owner calls
// it before main, so that the shell lists the scope and can switch it on before the scope's code first runs.
TEST(TraceScopeNamesTest, TheScopesBehindAccessorsAreKnownFromTheStart)
{
    for (const char* name :
         {"BubbleSensor", "BubbleSensorChannel", "BubbleSensorSimulation", "BubbleSensorTemperature",
          "DeviceFractionCollection", "DiagProcessTrace", "DiagTrace", "DQNProcess", "FiCuHandleIndication",
          "FractionCollectionExecTrigger", "FractionCollectionExternalTriggerSource", "FractionCollectionPosition",
          "HybridCan", "InjectionValve", "LoadCuTrace", "ODF_Device", "ODF_LocalObjectContainer",
          "ParserRangeCheck", "PelkoRobot", "QTNLine", "RawDataSigMonTrace", "ResidentTrace", "TagEeprom",
          "TagHandler", "TagRfid", "TavokCmdCon", "TavokCmdCtl", "TavokCmdDsc", "TavokCmdNet", "TavokCmdOpn",
          "TavokCmdReg", "TavokCmdTmr", "TavokSocket", "TimerService"})
        EXPECT_EQ(1u, scopesAtStart->names.count(name)) << name;
}
