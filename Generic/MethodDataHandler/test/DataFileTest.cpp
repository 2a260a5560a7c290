#include "DataFile.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A text read whole gives no fault; one that ends in a line that is no key line, in a key without its
// value line or without its last line end says so, and keeps the pairs before.
TEST(DataFileTest, AReadSaysWhyATextWasNotReadWhole)
{
    const struct
    {
        const char* what;
        std::string text;
        size_t pairs;
        std::string fault;
    } cases[] = {
        {"empty", "", 0, ""},
        {"whole", "@@A\n1\n@@B\n2\n", 2, ""},
        {"carriage returns", "@@A\r\n1\r\n", 1, ""},
        {"garbage first", "garbage\n@@A\n1\n", 0, "its line 1 is no key line"},
        {"garbage after a pair", "@@A\n1\nx\n", 1, "its line 3 is no key line"},
        {"key without value", "@@A\n1\n@@B\n", 1, "its key line 3 has no value line"},
        {"cut value", "@@A\n1\n@@B\n2", 2, "its last line has no line end (cut)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string fault = "not set";
        EXPECT_EQ(c.pairs, DataFile::read(c.text, &fault).size());
        EXPECT_EQ(c.fault, fault);
        EXPECT_EQ(c.pairs, DataFile::read(c.text).size());
    }
}
}  // namespace
