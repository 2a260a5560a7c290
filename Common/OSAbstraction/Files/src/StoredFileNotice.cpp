#include "StoredFileNotice.h"

#include "TraceForced.h"

void StoredFileNotice::Report(const std::string& reader, const std::string& path, const std::string& reason,
                              const std::string& kept)
{
    TRACE_FORCE_STREAM(reader << ": " << path << " is not read, " << reason << "; " << kept);
}

void StoredFileNotice::ReportUnwritten(const std::string& writer, const std::string& path)
{
    TRACE_FORCE_STREAM(writer << " : cannot write " << path);
}
