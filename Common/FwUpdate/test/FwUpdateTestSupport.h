#pragma once

#include "FwUpdateHandle.h"
#include "FwUpdateSig.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "RunnableObject.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"
#include "VeltoBibop.h"
#include "VersionInfo.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using Report = std::pair<int, int>;

// The receiver of the state reports: it records every FwUpdateSig; a report of (-1, -1) is the
// marker that a test sends after the reports it waits for. Its handler runs on its own thread.
class ReportCollector : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override
    {
        if (auto* report = signalCast<FwUpdateSig>(signal))
        {
            std::lock_guard<std::mutex> guard(mutex);
            reports.emplace_back(report->GetState(), report->GetError());
        }
        signal->free();
    }
    std::vector<Report> Take()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return std::exchange(reports, {});
    }
    bool HasMarker()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return !reports.empty() && reports.back() == Report(-1, -1);
    }
    // Whether the report has come since the last Take.
    bool Has(Report report)
    {
        std::lock_guard<std::mutex> guard(mutex);
        return std::find(reports.begin(), reports.end(), report) != reports.end();
    }

private:
    std::mutex mutex;
    std::vector<Report> reports;
};

// The boot link of the bus device, failing one command with a status when told to.
class ScriptedBibop : public VeltoBibop
{
public:
    ScriptedBibop() : VeltoBibop(0) {}
    bool transferMessage(uint8_t command, const uint8_t* request, uint32_t requestLength, uint8_t* answer,
                         uint32_t* answerLength) override
    {
        if ((command & 0xF0) == failCommand)
        {
            answer[0] = static_cast<uint8_t>(failStatus >> 8);
            answer[1] = static_cast<uint8_t>(failStatus);
            *answerLength = 2;
            return true;
        }
        return VeltoBibop::transferMessage(command, request, requestLength, answer, answerLength);
    }
    int failCommand = -1;
    int failStatus = 0;
};

// A block with a trace output, a root folder, the version information of a main core (product
// P5112K, target LC, main list M1, resident list R1, features F1 F2), the bus device's boot link, a
// report collector and the update process, whose waits are recorded instead of waited.
class FwUpdateFixture : public ::testing::Test
{
protected:
    FwUpdateFixture()
    {
        reportPid = OSUtil::CreateProcess(&collector, "FwUpdReports", 8000, 20, block.block, 0);
        OSUtil::StartProcess(reportPid);
        block.Run([&] {
            VersionInfo::Init(VersionInfo::CORE_MAIN);
            VersionInfo::LoadType("P5112K");
            VersionInfo::SetBoardInfo("MAIN=M1,RESIDENT=R1,TARGET=LC,FEATURE=F1 F2");
            handle = new FwUpdateHandle(reportPid, [this](uint32_t ms) { RecordWait(ms); });
            handle->start();
        });
        EXPECT_EQ(Reports(), (std::vector<Report>{{0, 0}}));
    }
    ~FwUpdateFixture() override
    {
        block.Run([&] {
            delete handle;
            VersionInfo::Deinit();
        });
        (void)OSUtil::KillProcess(reportPid);
    }

    // Feeds the pieces in order, each waited for.
    void Feed(const std::vector<std::string>& pieces)
    {
        block.Run([&] {
            for (const std::string& piece : pieces)
                handle->sendData(reinterpret_cast<const uint8_t*>(piece.data()), static_cast<uint16_t>(piece.size()));
        });
    }
    // The reports since the last call: the marker follows the reports already sent.
    std::vector<Report> Reports()
    {
        block.Run([&] { OSUtil::Send(new FwUpdateSig(-1, -1), reportPid); });
        EXPECT_TRUE(WaitUntil([&] { return collector.HasMarker(); }));
        std::vector<Report> reports = collector.Take();
        reports.pop_back();
        return reports;
    }
    void RecordWait(uint32_t ms)
    {
        std::lock_guard<std::mutex> guard(waitMutex);
        waits.push_back(ms);
    }
    std::vector<uint32_t> Waits()
    {
        std::lock_guard<std::mutex> guard(waitMutex);
        return std::exchange(waits, {});
    }
    // The "FwUpdProc" lines that feeding the pieces traced.
    std::vector<std::string> TracedFeed(const std::vector<std::string>& pieces)
    {
        block.Run([] { TraceServer::ExecuteCommand("set FwUpdProc stream 1"); });
        std::vector<std::string> lines;
        for (const std::string& line : block.RunAndCollect([&] {
                 for (const std::string& piece : pieces)
                     handle->sendData(reinterpret_cast<const uint8_t*>(piece.data()),
                                      static_cast<uint16_t>(piece.size()));
             }))
            if (line.find("FwUpdProc:") != std::string::npos || line.find("delete file") != std::string::npos)
                lines.push_back(line);
        block.Run([] { TraceServer::ExecuteCommand("clear FwUpdProc all"); });
        return lines;
    }

    TraceServerFixture server;
    TraceTestBlock block{"FwUpdTestBlock"};
    ScriptedBibop bibop;
    ReportCollector collector;
    int32_t reportPid = 0;
    FwUpdateHandle* handle = nullptr;
    std::mutex waitMutex;
    std::vector<uint32_t> waits;
};
