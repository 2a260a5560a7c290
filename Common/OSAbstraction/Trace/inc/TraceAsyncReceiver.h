#pragma once

#include <string>

// The receiver of a block's asynchronous trace lines (lines whose scope has the async bit for the
// block). A module above the trace layer installs one per block with TraceServer::SetAsyncReceiver;
// the tracing process calls it with the finished text of each such line. It is called on the thread of
// each tracing process, so any thread of the block may call it.
class TraceAsyncReceiver
{
public:
    virtual void receiveTraceLine(const std::string& text) = 0;

protected:
    ~TraceAsyncReceiver() = default;
};
