#include "RunningHost.h"
#include "ShellFunctionList.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The calibration store of the running program: what the registry keeps of a permanent slot is loaded at
// the start, and the shell's dump shows it.
namespace
{
// A registry value as the group's file writes it: the object kind, its length and its JSON text, with
// the quotes of the attribute's value written as entities.
std::string ObjectValue(const std::string& json)
{
    std::string escaped;
    for (char c : json)
        escaped += c == '"' ? std::string("&quot;") : std::string(1, c);
    return "{o" + std::to_string(json.size()) + "|" + escaped + "}";
}

std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
    return quoted + "\"";
}

TEST(PelkoHostCalibStoreTest, AKeptServiceCalibrationIsLoadedAtTheStartAndDumpedByTheShell)
{
    TestFolder root("PelkoHostCalibStore");
    // The service slot of domain (1, 1): one measured mark, kept as the store's object container keeps it.
    const std::string object =
        R"({".KEYS":{"NAMEKEY":"RMD_11_SVC_PER","TYPENAME":"robotcalib","dbvolume":"robotcalibupdate","objectid":1,)"
        R"("usercookie":""},"robotcalib":{"secsince1970":1700000000,"datetime":"2023-11-14T22-13-20","clsdhsng":0,)"
        R"("cmrs":[{"pid":1001,"xy_nom":[-50000,200000],"z_nom":-28.6,"yt":[0,0],"xy":[-50000,200000],"iscal":1,)"
        R"("ech":1,"eap":0}],"cmrsap":[],"rtp":{"theta":8.68,"radius":152600},"rcp":{"theta":0.5,"radius":120}}})";
    const std::string kept = R"({"EmuEmpEnt":0,"JSONData":)" + Quoted(object) + R"(,"KeyName":"RMD_11_SVC_PER"})";
    const std::string folder = root.Path() + "/FLASH/" + RunningHost::FIRST_CORE_TYPE + "_Local/Registry";
    std::filesystem::create_directories(folder);
    TestFolder::Write(folder + "/Reg_Robot.REG", "<DF_VER_INFO DFVer=\"1.1\"/>\n<DFHeader DFVer=\"1\" DFCom=\"\" DFKey=\"\"/>\n"
                                                "<RC_D11_ManSvc p=\"" + ObjectValue(kept) + "\"/>\n");

    RunningHost host(root, 219);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    const std::string output = RunningHost::ShellCallsOutput(program, {"call DevRCS_State(1, 1)", "call DevRCS_State()"});

    const std::string domain = ShellAnswer(output, "call DevRCS_State(1, 1)");
    EXPECT_EQ("", MissingInOrder(domain, {"RobotCalibStoreDomainState: KB=1,KD=1:", "|CQL=0(Perm/Service):",
                                          "|RCSDDB: KB=1,KD=1,Def=1:", "|.DT=2023-11-14T22-13-20,RFCH=0,S=",
                                          "|..NormPose CMR[0]:", "PID=1001", "XYZ_Nom=(X=-50, Y=200, Z=-28.6)",
                                          "|.CMRS_COH=1,CMRS_CCH=1,CMRSAP_COH=0,CMRSAP_CCH=0",
                                          "|.RCP(Theta_corr=0.5deg,Radius_corr=120um)", "|CQL=1(Perm/On-the-fly):",
                                          "|RCSDDB: KB=1,KD=1,Def=0:", "Successfully executed"}))
        << domain;

    const std::string table = ShellAnswer(output, "call DevRCS_State()");
    EXPECT_EQ("", MissingInOrder(table, {" B D|_SVC_PER              |", " 0 1|[UNKNOWN]             |",
                                         " 1 1|2023-11-14T22-13-20   |[UNKNOWN]             |",
                                         "  NP|#COH= 1/ 1 #CCH= 1/ 1 |", " 3 2|[UNKNOWN]", "Successfully executed"}))
        << table;
    host.Stop();
}
}  // namespace
