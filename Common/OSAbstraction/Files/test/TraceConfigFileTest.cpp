#include "Trace.h"
#include "TraceConfigFile.h"
#include "TraceServerCommands.h"
#include "TraceFunction.h"
#include "TraceRegistry.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>

namespace
{
TraceScope storedScope("CfgTestStored");
TraceScope elsewhereScope("CfgTestElsewhere");

// Sixty scopes for the store limit, named "CfgTestMany00" to "CfgTestMany59".
std::vector<TraceScope*>& ManyScopes()
{
    static std::vector<std::string> names;
    static std::deque<TraceScope> storage;
    static std::vector<TraceScope*> scopes;
    if (scopes.empty())
    {
        names.reserve(60);
        for (int index = 0; index < 60; ++index)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "CfgTestMany%02d", index);
            names.push_back(name);
        }
        for (const std::string& name : names)
            scopes.push_back(&storage.emplace_back(name.c_str()));
    }
    return scopes;
}
[[maybe_unused]] const std::vector<TraceScope*>& manyScopesRegistered = ManyScopes();

const char* const STORED = "\nTraceServer: configuration stored.";

class TraceConfigFileTest : public ::testing::Test
{
protected:
    std::string FileText()
    {
        std::ifstream file(server.root.Host("FLASH/System/TraceScopes.txt"));
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    void WriteFile(const std::string& text) { server.root.Write("FLASH/System/TraceScopes.txt", text); }

    // Runs the store in the block and answers its forced answer.
    std::string Store()
    {
        // Lines of earlier commands may still be on their way: the answer is the line that names the
        // configuration.
        auto answer = [&] {
            for (const std::string& line : block.Lines())
                if (line.find("TraceServer: configuration") != std::string::npos)
                    return line;
            return std::string();
        };
        block.output.Clear();
        block.Run([] { TraceConfigFile::Store(); });
        EXPECT_TRUE(WaitUntil([&] { return !answer().empty(); }));
        return answer();
    }

    TraceServerFixture server;
    TraceTestBlock block{"ConfigBlock"};
};
} // namespace

TEST_F(TraceConfigFileTest, StoreWritesTheCallingBlocksScopesAndSettings)
{
    TraceTestBlock other("ConfigOther");
    block.Run([] {
        storedScope.updateMask(0, 0x10001);
        TraceServer::ExecuteCommand("set Global stream flow");
    });
    other.Run([] { elsewhereScope.updateMask(0, 0x10001); });
    TraceServer::SetPrefixFlags(0x21);
    TraceServer::SetIntWarning(false);
    // The answer carries the prefix (block and time) like every line.
    EXPECT_TRUE(Store().ends_with(STORED));
    EXPECT_EQ("CfgTestStored 65537\nGlobal 65537\n_prefix-flags_ 33\n_int-warning_ 0\n", FileText());

    // Flood mode stores the union of the masks and says so.
    TraceServer::SetBlockMode(false);
    EXPECT_TRUE(Store().ends_with(STORED));
    TraceServer::SetBlockMode(true);
    EXPECT_EQ("CfgTestElsewhere 65537\nCfgTestStored 65537\nGlobal 65537\n_prefix-flags_ 33\n_block-mode_ 0\n"
              "_int-warning_ 0\n",
              FileText());
}

TEST_F(TraceConfigFileTest, StoreStopsAfterFiftyScopes)
{
    std::vector<TraceScope*>& many = ManyScopes();
    block.Run([&] {
        for (TraceScope* scope : many)
            scope->updateMask(0, 0x10001);
    });
    EXPECT_EQ("\nTraceServer: configuration store NOT COMPLETE (50 scopes stored)!", Store());
    std::string expected;
    for (int index = 0; index < 50; ++index)
        expected += std::string(many[index]->getName()) + " 65537\n";
    expected += "_prefix-flags_ 0\n_int-warning_ 1\n";
    EXPECT_EQ(expected, FileText());

    block.Run([&] {
        for (int index = 50; index < 60; ++index)
            many[index]->updateMask(TraceScope::ALL, 0);
    });
    EXPECT_EQ(STORED, Store());
    EXPECT_EQ(expected, FileText());
}

TEST_F(TraceConfigFileTest, LoadSetsTheCallingBlocksMasksAndSettings)
{
    WriteFile("CfgTestStored 65543\nNoSuchScope 5\n" + std::string(230, 'n') + " 7\n_prefix-flags_ 12\n"
              "_block-mode_ 0\n_int-warning_ 0\nstray words CfgTestElsewhere 131072\n");
    block.Run([] { TraceConfigFile::Load(TraceConfigFile::AT_RESTORE_COMMAND); });
    EXPECT_FALSE(TraceServer::GetBlockMode());
    EXPECT_EQ(12u, TraceServer::GetPrefixFlags());
    EXPECT_FALSE(TraceServer::GetIntWarning());
    EXPECT_EQ(0x10007u, storedScope.getBlockMask(block.block));
    EXPECT_EQ(0x20000u, elsewhereScope.getBlockMask(block.block));

    // A load never switches block mode back on.
    WriteFile("_block-mode_ 1\n");
    block.Run([] { TraceConfigFile::Load(TraceConfigFile::AT_RESTORE_COMMAND); });
    EXPECT_FALSE(TraceServer::GetBlockMode());
    EXPECT_EQ(0u, TraceServer::GetPrefixFlags());
    EXPECT_TRUE(TraceServer::GetIntWarning());
}

TEST_F(TraceConfigFileTest, MissingFileGivesTheDefaults)
{
    TraceConfigFile::Remove();
    EXPECT_EQ(7u, TraceConfigFile::ReadSetting("_prefix-flags_", 7));
    TraceServer::SetPrefixFlags(3);
    TraceServer::SetIntWarning(false);
    block.Run([] { TraceConfigFile::Load(TraceConfigFile::AT_SERVER_START); });
    EXPECT_TRUE(TraceServer::GetBlockMode());
    EXPECT_EQ(0u, TraceServer::GetPrefixFlags());
    EXPECT_TRUE(TraceServer::GetIntWarning());
}

// A block that registers gets its stored masks through a restorer process of its own; the prefix
// flags are merged, the interrupt warning only switched off.
TEST_F(TraceConfigFileTest, RegisteringBlockRestoresItsConfiguration)
{
    WriteFile("CfgTestStored 65538\n_prefix-flags_ 4\n_int-warning_ 1\n");
    TraceServer::SetPrefixFlags(1);
    TraceServer::SetIntWarning(false);
    const int32_t registering = OSUtil::CreateBlock("RestoredBlock", 0, "", true);
    RunInTraceBlock(registering, [&] { TraceServer::RegisterBlock(registering, "RestoredBlock", TraceServer::BLOCK_CORE, false); });
    EXPECT_EQ(0x10002u, storedScope.getBlockMask(registering));
    EXPECT_EQ(0u, storedScope.getBlockMask(block.block));
    EXPECT_EQ(5u, TraceServer::GetPrefixFlags());
    EXPECT_FALSE(TraceServer::GetIntWarning());
    RunInTraceBlock(registering, [&] {
        storedScope.updateMask(TraceScope::ALL, 0);
        TraceServer::UnregisterBlock(registering);
    });
    OSUtil::KillBlock(registering);
}

TEST_F(TraceConfigFileTest, BlockResetClearsMasksAndRemovesTheFile)
{
    WriteFile("_prefix-flags_ 4\n");
    TraceServer::SetPrefixFlags(9);
    TraceServer::SetBlockMode(false);
    block.Run([] {
        storedScope.updateMask(0, 0x10001);
        TraceServer::ExecuteCommand("tbreset");
    });
    EXPECT_EQ(0u, storedScope.getBlockMask(block.block));
    EXPECT_TRUE(TraceServer::GetBlockMode());
    EXPECT_EQ(0u, TraceServer::GetPrefixFlags());
    EXPECT_FALSE(server.root.HostExists("FLASH/System/TraceScopes.txt"));
}

TEST_F(TraceConfigFileTest, RestoreCommandLoadsTheStoredConfiguration)
{
    WriteFile("CfgTestStored 65537\n_prefix-flags_ 0\n_int-warning_ 0\n");
    TraceServerCommands::SetRestoreWait(10);
    block.Run([] {
        elsewhereScope.updateMask(0, 0x20000);
        TraceServer::ExecuteCommand("restore");
    });
    TraceServerCommands::SetRestoreWait(TraceServerCommands::RESTORE_WAIT_MS);
    EXPECT_EQ(0x10001u, storedScope.getBlockMask(block.block));
    EXPECT_EQ(0u, elsewhereScope.getBlockMask(block.block));
    EXPECT_FALSE(TraceServer::GetIntWarning());
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<std::string> lines = block.Lines();
        return !lines.empty() && lines.back() == "\nTraceServer: configuration restored.";
    }));
}

namespace
{
int FirstTwin(StringTokenizer&)
{
    return 0;
}
int SecondTwin(StringTokenizer&)
{
    return 0;
}
TraceFunction firstTwin(&FirstTwin, "CfgTestTwin() - same usage");
TraceFunction secondTwin(&SecondTwin, "CfgTestTwin() - same usage");
} // namespace

TEST_F(TraceConfigFileTest, FunctionsAreSortedByUsageAndTwinsCollapse)
{
    const std::vector<TraceFunction*> functions = TraceRegistry::instance().getFunctions();
    EXPECT_TRUE(std::is_sorted(functions.begin(), functions.end(), [](TraceFunction* a, TraceFunction* b) {
        return std::string(a->getUsage()) < std::string(b->getUsage());
    }));
    EXPECT_EQ(functions.end(), std::find(functions.begin(), functions.end(), &firstTwin));
    EXPECT_NE(functions.end(), std::find(functions.begin(), functions.end(), &secondTwin));
}
