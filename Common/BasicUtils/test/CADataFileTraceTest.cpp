#include "CADataFile.h"
#include "CADataFileTestRoot.h"
#include "TraceAsyncReceiver.h"
#include "TraceRegistry.h"
#include "TraceScope.h"
#include "TraceServer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace
{
// Takes the lines of the loading trace scope, with its listing bit on, while it lives.
class LoadTraceLines : public TraceAsyncReceiver
{
public:
    LoadTraceLines() : scope(TraceRegistry::instance().findScope("DataFile_Openfile_READ")), previousPrefix(0)
    {
        TraceServer::Init();
        previousPrefix = TraceServer::GetPrefixFlags();
        TraceServer::SetPrefixFlags(0);
        TraceServer::SetAsyncReceiver(this);
        if (scope != nullptr)
            scope->updateMask(0, TraceScope::ASYNC | TraceScope::LEVEL1 | TraceScope::BLOCK);
    }
    ~LoadTraceLines()
    {
        if (scope != nullptr)
            scope->updateMask(TraceScope::ALL, 0);
        TraceServer::ClearAsyncReceiver();
        TraceServer::SetPrefixFlags(previousPrefix);
        TraceServer::DeInit();
    }

    void receiveTraceLine(const std::string& text) override
    {
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(text);
    }
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }

    TraceScope* const scope;

private:
    uint32_t previousPrefix;
    std::mutex lock;
    std::vector<std::string> lines;
};
}  // namespace

TEST(CADataFileTraceTest, TheLoadedFileIsListedWithoutItsKey)
{
    CADataFileTestRoot root;
    LoadTraceLines trace;
    ASSERT_NE(trace.scope, nullptr);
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
    trace.scope->updateMask(TraceScope::BLOCK, 0);
    CADataFile again(FileSystem::FLASH, "t.dat", CADataFile::MODE_READ);
    EXPECT_TRUE(trace.Take().empty());
}
