#pragma once

#include "TraceAsyncReceiver.h"
#include "TraceRegistry.h"
#include "TraceScope.h"
#include "TraceServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

// An async receiver that keeps the lines it is given. Any tracing thread hands it lines; any thread may
// read them.
class TraceLineRecorder : public TraceAsyncReceiver
{
public:
    void receiveTraceLine(const std::string& text) override
    {
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(text);
    }
    // All lines taken so far.
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> guard(lock);
        return lines;
    }
    // The lines taken since the last call.
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }

private:
    std::mutex lock;
    std::vector<std::string> lines;
};

// Takes the trace lines of the named scopes, without prefix, while it lives: the trace server is
// started, this object is its async receiver and setBits are on in each scope for the calling block.
// At the end every bit of the scopes is cleared and the server is back as it was. A scope that is not
// registered fails the test. The test's thread makes and drops it; the tracing threads hand it their
// lines meanwhile.
class AsyncTraceLines : public TraceLineRecorder
{
public:
    AsyncTraceLines(std::initializer_list<const char*> scopeNames, uint32_t setBits)
    {
        TraceServer::Init();
        previousPrefix = TraceServer::GetPrefixFlags();
        TraceServer::SetPrefixFlags(0);
        TraceServer::SetAsyncReceiver(this);
        for (const char* name : scopeNames)
        {
            TraceScope* scope = TraceRegistry::instance().findScope(name);
            EXPECT_NE(scope, nullptr) << name;
            if (scope == nullptr)
                continue;
            scopes.push_back(scope);
            if (setBits != 0)
                scope->updateMask(0, setBits);
        }
    }
    virtual ~AsyncTraceLines()
    {
        for (TraceScope* scope : scopes)
            scope->updateMask(TraceScope::ALL, 0);
        TraceServer::ClearAsyncReceiver();
        TraceServer::SetPrefixFlags(previousPrefix);
        TraceServer::DeInit();
    }
    AsyncTraceLines(const AsyncTraceLines&) = delete;
    AsyncTraceLines& operator=(const AsyncTraceLines&) = delete;

    // The first named scope that is registered; nullptr when there is none.
    TraceScope* Scope() const { return scopes.empty() ? nullptr : scopes.front(); }

private:
    std::vector<TraceScope*> scopes;
    uint32_t previousPrefix = 0;
};
