#include "SlaveImageWriter.h"

#include "SlaveImageFile.h"
#include "StoredFileNotice.h"

#include <utility>

SlaveImageWriter::SlaveImageWriter(std::string path, const char* writer) : file(std::move(path)), writer(writer) {}

bool SlaveImageWriter::write(const uint8_t* image, size_t size)
{
    const bool written = SlaveImageFile::Write(file, image, size);
    if (!written && !failing)
        StoredFileNotice::ReportUnwritten(writer, file);
    failing = !written;
    return written;
}
