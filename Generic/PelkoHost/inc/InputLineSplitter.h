#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Cuts the bytes of an input into lines as they come, holding at most MAX_LINE_BYTES of one line: the
// rest of a longer line is dropped as it comes, and its end reports the line as too long instead of
// handing it on, so that a line however long holds no more than that. Used on one thread.
class InputLineSplitter
{
public:
    // Well above the longest line the debug shell takes (100 words of 99 characters).
    static constexpr size_t MAX_LINE_BYTES = 64 * 1024;

    using LineHandler = std::function<void(const std::string& line)>;
    using TooLongHandler = std::function<void()>;

    InputLineSplitter(LineHandler line, TooLongHandler tooLong);

    // The next bytes of the input: each line they end goes to the handlers, in order.
    void Add(const char* bytes, size_t count);
    // The end of the input: a last line without its line end is a line too.
    void End();
    // The room held for the line being read.
    size_t HeldBytes() const { return pending.capacity(); }

private:
    void EndLine();

    LineHandler line;
    TooLongHandler tooLong;
    std::string pending;
    bool dropping = false;
};
