#include "HostListings.h"
#include "RunningHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

// A controller on port 9100 finds the module core's active method, and whether it was modified since
// it was saved or loaded, as it left them when the program last ran over the same root folder.
namespace
{
// The program over root for one run, with an IN unit on its first module core.
class MethodDataRun
{
public:
    MethodDataRun(const TestFolder& root, unsigned last) : host(root, last), controller(host), units(controller) {}
    bool Ready() const { return host.Ready() && units.Opened(); }
    std::string Ask(const std::string& line) { return units.Ask(line); }
    // Whether "FILE:STAT?" answers the state, once the core has read what the last run left (its
    // start-up, which a command can overtake).
    bool StateAfterStart(const std::string& state)
    {
        return WaitUntil([&] { return Ask("FILE:STAT?") == "RA 00000 FILE:STAT " + state; });
    }
    // Ends the run; true when the program ended by itself with status 0.
    bool Stop()
    {
        const int exit = host.Stop();
        return WIFEXITED(exit) && WEXITSTATUS(exit) == 0;
    }
    std::string Errors() { return host.Program().ErrorOutput(); }

private:
    RunningHost host;
    HostController controller;
    Listings units;
};

TEST(PelkoHostMethodDataTest, TheActiveMethodsModifiedStateOutlivesARestart)
{
    TestFolder root("PelkoHostMethodData");
    {
        MethodDataRun run(root, 204);
        ASSERT_TRUE(run.Ready()) << run.Errors();
        EXPECT_EQ("RA 00000 FILE:STAT \"\",0,102400,32400,0", run.Ask("FILE:STAT?"));
        EXPECT_EQ("RA 00000", run.Ask("FILE:SAVE \"m1\",\"HOME\"").substr(0, 8));
        // The file is written, and the method made active and unmodified, once the save's list jobs
        // are answered.
        EXPECT_TRUE(WaitUntil([&] { return run.Ask("FILE:STAT?") == "RA 00000 FILE:STAT \"m1\",0,102400,32400,1"; }));
        EXPECT_EQ("RA 00000 FILE:ANNO \"changed\"", run.Ask("FILE:ANNO \"changed\""));
        EXPECT_EQ("RA 00000 FILE:STAT \"m1\",1,102400,32400,1", run.Ask("FILE:STAT?"));
        EXPECT_TRUE(run.Stop()) << run.Errors();
    }
    {
        MethodDataRun run(root, 205);
        ASSERT_TRUE(run.Ready()) << run.Errors();
        EXPECT_TRUE(run.StateAfterStart("\"m1\",1,102400,32400,1")) << run.Ask("FILE:STAT?");
        EXPECT_EQ("RA 00000 FILE:ANNO \"changed\"", run.Ask("FILE:ANNO?"));
        EXPECT_EQ("RE 00201", run.Ask("FILE:LOAD \"m1\"").substr(0, 8)) << "a modified method is not replaced";
        EXPECT_EQ("RA 00000", run.Ask("FILE:FLOD \"m1\"").substr(0, 8));
        EXPECT_TRUE(WaitUntil([&] { return run.Ask("FILE:STAT?") == "RA 00000 FILE:STAT \"m1\",0,102400,32400,1"; }));
        EXPECT_TRUE(run.Stop()) << run.Errors();
    }
    MethodDataRun run(root, 206);
    ASSERT_TRUE(run.Ready()) << run.Errors();
    EXPECT_TRUE(run.StateAfterStart("\"m1\",0,102400,32400,1")) << run.Ask("FILE:STAT?");
    EXPECT_EQ("RA 00000 FILE:ANNO \"\"", run.Ask("FILE:ANNO?"));
}

// A data-file key is a line inside the data file that the file name picks, never a path of its own:
// keys that look like paths are kept and read back as any other, and the data folder holds the data file
// alone.
TEST(PelkoHostMethodDataTest, KeysThatLookLikePathsAreLinesOfTheirDataFile)
{
    TestFolder root("PelkoHostDataKeys");
    MethodDataRun run(root, 234);
    ASSERT_TRUE(run.Ready()) << run.Errors();
    for (const char* key : {"../K", "/", "..", ".", "A/B", "..\\\\C"})
    {
        SCOPED_TRACE(key);
        const std::string set = std::string("FILE:DATA \"D\",\"") + key + "\",\"v\"";
        EXPECT_EQ("RA 00000 " + set, run.Ask(set));
        EXPECT_EQ(std::string("RA 00000 FILE:DATA \"D\",\"") + key + "\",\"v\"",
                  run.Ask(std::string("FILE:DATA? \"D\",\"") + key + "\""));
    }
    EXPECT_EQ("RE 00205 FILE:DATA \"../D\",\"K\",\"v\"", run.Ask("FILE:DATA \"../D\",\"K\",\"v\""));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Path()))
        if (entry.is_regular_file() && entry.path().string().find("FileData/Data") != std::string::npos)
            files.push_back(std::filesystem::relative(entry.path(), root.Path()).string());
    EXPECT_EQ(std::vector<std::string>{"FLASH/P5162K_Local/FileData/Data/D"}, files);
}
}  // namespace
