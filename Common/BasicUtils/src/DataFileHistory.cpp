#include "DataFileHistory.h"

#include "OSUtilClock.h"

DataFileHistory::DataFileHistory(const std::string& user, const std::string& text)
    : DataFileHistory(static_cast<uint32_t>(OSUtil::GetTime()), user, text)
{
}

DataFileHistory::DataFileHistory(uint32_t time, const std::string& user, const std::string& text)
    : time(time), user(user), text(text)
{
}
