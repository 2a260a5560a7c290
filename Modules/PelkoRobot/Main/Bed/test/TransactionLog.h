#pragma once

#include "AsyncTraceLines.h"
#include "StoreCell.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <vector>

// The bed configuration manager's transaction log as its trace in the cell's block shows it while the
// object lives: the line of each job that ended ("<id>,<job name>,<result>") and the job's detail lines
// ("<id>,+,<detail>"), job by job in the order they ended. Made and read on the test's thread; the
// manager's thread traces.
class TransactionLog
{
public:
    // One job as logged: its id, its line and its detail lines, each without the id.
    struct Job
    {
        int32_t id = 0;
        std::string line;
        std::vector<std::string> details;
    };

    explicit TransactionLog(StoreCell& cell) : cell(cell)
    {
        // The trace's receiver and masks are those of the block that sets them.
        cell.Run([this] { trace = std::make_unique<AsyncTraceLines>(std::initializer_list<const char*>{"DeviceBedConfigMgr"},
                                                                    TraceScope::ASYNC | TraceScope::LEVEL1); });
    }
    ~TransactionLog()
    {
        cell.Run([this] { trace.reset(); });
    }
    TransactionLog(const TransactionLog&) = delete;
    TransactionLog& operator=(const TransactionLog&) = delete;

    // The jobs that ended since the last call up to job id, that one included with its detailCount detail
    // lines; waits within a bound for them. Empty when they did not come.
    std::vector<Job> Until(int32_t id, size_t detailCount)
    {
        std::vector<Job> jobs;
        const bool complete = WaitUntil([&] {
            jobs = Parse(trace->Lines());
            for (size_t index = 0; index < jobs.size(); ++index)
                if (jobs[index].id == id)
                {
                    jobs.resize(index + 1);
                    return jobs.back().details.size() == detailCount;
                }
            return false;
        });
        EXPECT_TRUE(complete) << "job " << id << " with " << detailCount << " detail lines";
        if (!complete)
            return {};
        consumed += Count(jobs);
        return jobs;
    }

private:
    // The jobs of the log lines after those consumed.
    std::vector<Job> Parse(const std::vector<std::string>& lines) const
    {
        static const std::regex jobLine("([0-9]+),((JOB_[A-Z_]+|\\?\\?\\?),.*)");
        static const std::regex detailLine("([0-9]+),\\+,(.*)");
        std::vector<Job> jobs;
        size_t index = 0;
        for (const std::string& line : lines)
        {
            std::smatch match;
            const bool isJob = std::regex_match(line, match, jobLine);
            if (!isJob && !std::regex_match(line, match, detailLine))
                continue;
            if (index++ < consumed)
                continue;
            const int32_t id = std::stoi(match[1].str());
            if (isJob)
                jobs.push_back(Job{id, match[2].str(), {}});
            else if (!jobs.empty() && jobs.back().id == id)
                jobs.back().details.push_back(match[2].str());
        }
        return jobs;
    }
    static size_t Count(const std::vector<Job>& jobs)
    {
        size_t lines = 0;
        for (const Job& job : jobs)
            lines += 1 + job.details.size();
        return lines;
    }

    StoreCell& cell;
    std::unique_ptr<AsyncTraceLines> trace;
    // The log lines handed out by Until so far.
    size_t consumed = 0;
};
