#pragma once

#include <cstdint>

// The test line that called a helper, for the failure the helper reports there. As a default argument,
// CallSite::current() takes the file and line of the call that uses that default, as
// CallSite::current() does; that one needs a builtin that clang 14 lacks, and the
// ThreadSanitizer tree builds the tests with clang.
class CallSite
{
public:
    static constexpr CallSite current(const char* file = __builtin_FILE(), uint_least32_t line = __builtin_LINE())
    {
        return CallSite(file, line);
    }

    constexpr const char* file_name() const { return mFile; }
    constexpr uint_least32_t line() const { return mLine; }

private:
    constexpr CallSite(const char* file, uint_least32_t line) : mFile(file), mLine(line) {}

    const char* mFile;
    uint_least32_t mLine;
};
