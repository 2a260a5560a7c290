#include "BLDCLogRecord.h"

const char* BLDCLogRecord::kindName(int32_t kind)
{
    switch (kind)
    {
    case KIND_START:
        return "start";
    case KIND_END:
        return "end";
    case KIND_OK:
        return "ok";
    default:
        return "FAIL";
    }
}

std::string BLDCLogRecord::csv() const
{
    return std::to_string(umid) + "," + kindName(kind) + "," + text1 + ",'" + text2 + "'," + text4;
}

std::string BLDCLogRecord::traceText() const
{
    std::string text = "UMID=" + std::to_string(umid) + ": " + kindName(kind) + ": " + text1 + ": '" + text2 + "'," + text4;
    if (!text3.empty())
        text += "\n'" + text3 + "'";
    return text;
}
