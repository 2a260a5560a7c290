#include "AsyncTraceLines.h"
#include "CADataFile.h"
#include "CADataFileTestRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Takes the lines of the loading trace scope, with its listing bit on, while it lives.
class LoadTraceLines : public AsyncTraceLines
{
public:
    LoadTraceLines()
        : AsyncTraceLines({"DataFile_Openfile_READ"}, TraceScope::ASYNC | TraceScope::LEVEL1 | TraceScope::BLOCK)
    {
    }
};
}  // namespace

TEST(CADataFileTraceTest, TheLoadedFileIsListedWithoutItsKey)
{
    CADataFileTestRoot root;
    LoadTraceLines trace;
    ASSERT_NE(trace.Scope(), nullptr);
    root.WriteFlash("t.dat", "<DF_VER_INFO DFVer=\"1.1\"/>\n"
                             "<DFHeader DFVer=\"1\" DFCom=\"c\" DFKey=\"topsecret\"/>\n"
                             "<A DFKey=\"x\" b=\"2\"/><B DFKey=\"\"/>\n"
                             "<C DFKey=\"unclosed secret/>");
    {
        CADataFile file(FileSystem::FLASH, "t.dat", CADataFile::MODE_READ);
        EXPECT_TRUE(file.isValid());
    }
    const std::string stars(78, '*');
    const std::vector<std::string> expected = {
        stars,
        "DataFile :2/t.dat",
        "<DF_VER_INFO DFVer=\"1.1\"/>",
        "<DFHeader DFVer=\"1\" DFCom=\"c\" DFKey=\"************\"/>",
        "<A DFKey=\"************\" b=\"2\"/><B DFKey=\"************\"/>",
        "<C DFKey=\"************",
        stars,
    };
    EXPECT_EQ(trace.Take(), expected);

    // Without the listing bit nothing is listed.
    trace.Scope()->updateMask(TraceScope::BLOCK, 0);
    CADataFile again(FileSystem::FLASH, "t.dat", CADataFile::MODE_READ);
    EXPECT_TRUE(trace.Take().empty());
}
