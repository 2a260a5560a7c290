#pragma once

#include "Assertion.h"

#include <mutex>
#include <string>
#include <vector>

// Installs a panic handler that records every report and returns, so that a test can check panics
// without ending the test program; the default handler is put back at the end of the scope. The panics
// of any thread reach it; the test's thread makes, reads and drops it.
class PanicRecorder
{
public:
    struct Report
    {
        std::string file;
        int line;
        std::string text;
    };

    PanicRecorder()
    {
        std::lock_guard<std::mutex> guard(lock());
        reports().clear();
        setPanicHandler(&record);
    }
    ~PanicRecorder() { setPanicHandler(defaultPanicHandler); }

    std::vector<Report> Reports() const
    {
        std::lock_guard<std::mutex> guard(lock());
        return reports();
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Report& report : Reports())
            texts.push_back(report.text);
        return texts;
    }

private:
    static int record(const char* file, int line, const char* text)
    {
        std::lock_guard<std::mutex> guard(lock());
        reports().push_back({file != nullptr ? file : "", line, text != nullptr ? text : ""});
        return 1;
    }
    static std::mutex& lock()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<Report>& reports()
    {
        static std::vector<Report> list;
        return list;
    }
};
