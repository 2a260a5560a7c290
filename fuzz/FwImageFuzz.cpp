// Reads arbitrary bytes as an update image's headers: the reader must never collect more than its
// limit, and every item of a header must read through. Every header value, and the input itself, taken
// as a path that the update accepts must name an entry strictly below its drive folder.
#include "FwHeaderReader.h"
#include "FwImageHeader.h"
#include "FwImagePath.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> headersOf(const uint8_t* data, size_t size)
{
    FwHeaderReader reader;
    std::vector<std::string> headers;
    for (size_t i = 0; i < size; ++i)
    {
        if (reader.Consume(data[i]) == FwHeaderReader::HEADER)
            headers.push_back(reader.Header());
        if (reader.Header().size() > FwHeaderReader::MAX_HEADER_LENGTH)
            std::abort();
    }
    return headers;
}

// Whether the path, "." dropped and ".." going up, stays strictly below the drive folder.
bool staysInside(const std::string& path)
{
    int depth = 0;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string component = path.substr(start, end - start);
        if (component == "..")
            --depth;
        else if (!component.empty() && component != ".")
            ++depth;
        if (depth < 0 || component.find('\\') != std::string::npos)
            return false;
        start = end + 1;
    }
    return depth > 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const std::string& text : headersOf(data, size))
    {
        FwImageHeader header(text);
        std::string value;
        uint32_t number = 0;
        header.Value("FILENAME=", value);
        if (FwImagePath::IsDrivePath(value) && !staysInside(value))
            std::abort();
        header.HexValue("START=", number);
        header.DecimalValue("FILELENGTH=", number);
        header.Value("FEATURE=", value);
        FwImageHeader::AllTokensAmong(value, text);
        header.ToUpper();
        if (header.Text().size() != text.size())
            std::abort();
    }
    const std::string path(reinterpret_cast<const char*>(data), size);
    if (FwImagePath::IsDrivePath(path) && !staysInside(path))
        std::abort();
    return 0;
}
