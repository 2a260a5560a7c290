#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DataFile.h"
#include "FileSystem.h"

class FileReplacement;

// The method-data service's files on its drive: the markers naming the active, the error and the
// auto-on method and the annotation in "FileData/Admin", the method files in "FileData/Meth" and the
// data files in "FileData/Data". Names given by controllers become file names, so only plain file
// names are taken (isPlainName). Used by the service's thread only.
class MethodStore
{
public:
    enum MarkerKind
    {
        ACTIVE = 0,
        ERROR_METHOD = 1,
        AUTO_ON = 2,
    };
    static constexpr const char* ADMIN_FOLDER = "FileData/Admin";
    static constexpr const char* METHOD_FOLDER = "FileData/Meth";
    static constexpr const char* DATA_FOLDER = "FileData/Data";
    static constexpr const char* ANNOTATION_FILE = "actAnno.ano";

    // Removes what replacements cut short by the program's end left in the store's folders.
    explicit MethodStore(FileSystem::Drive drive);

    // 1 to 48 characters, no "/", "\" or control character, not "." or "..", not ending like the
    // temporary file of a replacement.
    static bool isPlainName(const std::string& name);

    // The name of the kind's marker (empty when none) and its first line.
    std::string findMarker(MarkerKind kind) const;
    std::string readMarker(MarkerKind kind) const;
    void setMarker(MarkerKind kind, const std::string& name, const std::string& content);
    // Clears the markers naming name; true when the active one was among them.
    bool clearMarkersNamed(const std::string& name);

    void writeAnnotation(const std::string& text);
    // The annotation of the file; a file that holds none is named in a forced trace line, and the
    // annotation is empty.
    std::string readAnnotation() const;

    // The method names in ascending byte-wise order.
    std::vector<std::string> methodNames() const;
    bool methodExists(const std::string& name) const;
    // The text of a method file; empty when it cannot be read.
    std::string methodText(const std::string& name) const;
    // The replacement of a method file, null when its temporary file cannot be created.
    std::unique_ptr<FileReplacement> replaceMethod(const std::string& name) const;
    bool deleteMethod(const std::string& name);
    bool methodInfo(const std::string& name, FileSystem::FindData& data) const;

    bool dataFileExists(const std::string& file) const;
    // The pairs of a data file; a file not read whole is named once in a forced trace line.
    DataFile::Pairs readDataFile(const std::string& file) const;
    bool writeDataFile(const std::string& file, const DataFile::Pairs& pairs);
    bool deleteDataFile(const std::string& file);
    // False when one of the data files could not be deleted.
    bool deleteAllDataFiles();

    // The text of a file of the drive, at most limit bytes of it; empty when it cannot be read.
    std::string readText(const std::string& path, size_t limit = std::string::npos) const;
    // Writes text whole in place of the file; false when that failed and the old file is kept.
    bool writeText(const std::string& path, const std::string& text);

private:
    static std::string pathOf(const char* folder, const std::string& name);
    std::vector<std::string> namesIn(const char* folder) const;

    FileSystem::Drive drive;
    // The data files named as not read whole since they were last written.
    mutable std::set<std::string> reportedDataFiles;
};
