/*
 * Keeps methods, data files, the annotation and the active, error and auto-on markers as files in
 * three folders of one drive. A marker lives in a file name: the part before the extension names
 * the method, and the file's first line is its content. Files are written through FileReplacement,
 * so the constructor first clears away temporary files left from earlier. Most paths are built
 * from names as given, so callers have to test a name with isPlainName before they write or delete
 * with it.
 */
#include "MethodStore.h"

#include "AnnotationFile.h"
#include "FileReplacement.h"
#include "MethodText.h"
#include "StoredFileNotice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
constexpr size_t MAX_NAME_LENGTH = 48;
const char* const MARKER_EXTENSIONS[] = {"act", "err", "aon"};

bool endsWith(const std::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

std::string firstLine(const std::string& text)
{
    const std::vector<std::string> lines = MethodText::splitLines(text);
    return lines.empty() ? std::string() : lines.front();
}
}  // namespace

MethodStore::MethodStore(FileSystem::Drive drive) : drive(drive)
{
    // Names ending like a temporary file are no names of the store: such files are what replacements
    // cut short by the program's end left.
    for (const char* folder : {ADMIN_FOLDER, METHOD_FOLDER, DATA_FOLDER})
        FileReplacement::RemoveLeftovers(drive, folder, FileReplacement::PER_CORE);
}

bool MethodStore::isPlainName(const std::string& name)
{
    // A name of 48 bytes passes and one of 49 does not. The suffix of temporary files is refused
    // because the constructor would remove such a file at the next start.
    if (name.empty() || name.size() > MAX_NAME_LENGTH || name == "." || name == ".." ||
        endsWith(name, FileReplacement::SUFFIX))
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, a byte such as 0xE4 is negative and would count as a control
        // character without this cast.
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F;
    });
}

std::string MethodStore::pathOf(const char* folder, const std::string& name)
{
    // An empty name gives the folder's own path, without a slash at the end.
    return name.empty() ? std::string(folder) : std::string(folder) + "/" + name;
}

std::vector<std::string> MethodStore::namesIn(const char* folder) const
{
    std::vector<std::string> names;
    for (const std::string& name : FileSystem::listDirectory(drive, folder, "*"))
        if (name != "." && name != "..")
            names.push_back(name);
    // Byte order ("B" before "a") fixes which marker findMarker picks when several share an
    // extension, whatever order the directory is listed in.
    std::sort(names.begin(), names.end());
    return names;
}

std::string MethodStore::readText(const std::string& path, size_t limit) const
{
    // A file that cannot be opened reads as an empty text, so callers cannot tell it from an empty
    // file.
    FILE* file = FileSystem::fopen(drive, path, "rb");
    if (file == nullptr)
        return std::string();
    std::string text;
    char buffer[4096];
    size_t count = 0;
    // The size is tested before the read, so nothing is read once the limit is reached. A limit of
    // 5000 allows 4096 bytes, then at most 904.
    while (text.size() < limit &&
           (count = std::fread(buffer, 1, std::min(sizeof buffer, limit - text.size()), file)) > 0)
        text.append(buffer, count);
    (void)FileSystem::fclose(file);
    return text;
}

bool MethodStore::writeText(const std::string& path, const std::string& text)
{
    // The path must contain a slash, as those from pathOf with a name do; the part before the last
    // one is the folder to create.
    const std::string folder = path.substr(0, path.rfind('/'));
    FileSystem::mkdir(drive, folder);
    FileReplacement replacement(drive, path, FileReplacement::PER_CORE, "wb");
    if (replacement.File() == nullptr)
        return false;
    // A short write returns before Commit, so an incomplete text is not put in place of the file.
    if (std::fwrite(text.data(), 1, text.size(), replacement.File()) != text.size())
        return false;
    return replacement.Commit();
}

// An empty result means either that no marker file exists or that the first one is named by its
// extension alone, such as ".act", which is how a cleared marker is stored.
std::string MethodStore::findMarker(MarkerKind kind) const
{
    const std::string extension = std::string(".") + MARKER_EXTENSIONS[kind];
    for (const std::string& name : namesIn(ADMIN_FOLDER))
        if (endsWith(name, extension.c_str()))
            return name.substr(0, name.size() - extension.size());
    return std::string();
}

std::string MethodStore::readMarker(MarkerKind kind) const
{
    const std::string name = findMarker(kind);
    return firstLine(readText(pathOf(ADMIN_FOLDER, name + "." + MARKER_EXTENSIONS[kind])));
}

void MethodStore::setMarker(MarkerKind kind, const std::string& name, const std::string& content)
{
    const std::string extension = std::string(".") + MARKER_EXTENSIONS[kind];
    const std::string old = findMarker(kind);
    // The file itself has to be looked up, since an empty old name does not tell a cleared marker
    // from a missing one.
    const bool hadMarker = FileSystem::exists(drive, pathOf(ADMIN_FOLDER, old + extension));
    // The old file has to go when the name changes, or two markers of one kind would remain and
    // findMarker could return the old one. With the same name the write below replaces the
    // content.
    if (hadMarker && old != name)
        (void)FileSystem::remove(drive, pathOf(ADMIN_FOLDER, old + extension));
    (void)writeText(pathOf(ADMIN_FOLDER, name + extension), content + "\n");
}

// Clears the markers of every kind that name this method, but returns true only if the active one
// was among them.
bool MethodStore::clearMarkersNamed(const std::string& name)
{
    bool activeCleared = false;
    for (const MarkerKind kind : {ACTIVE, ERROR_METHOD, AUTO_ON})
    {
        if (findMarker(kind) != name)
            continue;
        // Clearing leaves a file named by the extension alone, holding just a line end.
        setMarker(kind, "", "");
        activeCleared = activeCleared || kind == ACTIVE;
    }
    return activeCleared;
}

void MethodStore::writeAnnotation(const std::string& text)
{
    (void)writeText(pathOf(ADMIN_FOLDER, ANNOTATION_FILE), AnnotationFile::write(text));
}

std::string MethodStore::readAnnotation() const
{
    const std::string path = pathOf(ADMIN_FOLDER, ANNOTATION_FILE);
    // One byte beyond a good file's tells a longer one.
    std::string fault;
    const std::string annotation = AnnotationFile::read(readText(path, AnnotationFile::maxSize() + 1), fault);
    if (!fault.empty())
        StoredFileNotice::Report("MethodStore", path, fault, "the annotation is empty");
    return annotation;
}

std::vector<std::string> MethodStore::methodNames() const
{
    std::vector<std::string> names = namesIn(METHOD_FOLDER);
    // Temporary files of a save in progress or interrupted are no methods, nor are folders.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [this](const std::string& name) { return !methodExists(name); }),
                names.end());
    return names;
}

bool MethodStore::methodExists(const std::string& name) const
{
    return isPlainName(name) && FileSystem::isFile(drive, pathOf(METHOD_FOLDER, name));
}

std::string MethodStore::methodText(const std::string& name) const
{
    return readText(pathOf(METHOD_FOLDER, name));
}

// Hands the open replacement to the caller, who writes the text and commits it, so a save can
// spread over several steps while the old method stays readable. Null means it could not be
// opened.
std::unique_ptr<FileReplacement> MethodStore::replaceMethod(const std::string& name) const
{
    FileSystem::mkdir(drive, METHOD_FOLDER);
    auto replacement =
        std::make_unique<FileReplacement>(drive, pathOf(METHOD_FOLDER, name), FileReplacement::PER_CORE, "wb");
    if (replacement->File() == nullptr)
        return nullptr;
    return replacement;
}

bool MethodStore::deleteMethod(const std::string& name)
{
    return FileSystem::remove(drive, pathOf(METHOD_FOLDER, name));
}

bool MethodStore::methodInfo(const std::string& name, FileSystem::FindData& data) const
{
    // The name and file are checked first, so data is left untouched when there is no such method.
    return methodExists(name) && FileSystem::getFileInfo(drive, pathOf(METHOD_FOLDER, name), data);
}

bool MethodStore::dataFileExists(const std::string& file) const
{
    return FileSystem::isFile(drive, pathOf(DATA_FOLDER, file));
}

DataFile::Pairs MethodStore::readDataFile(const std::string& file) const
{
    const std::string path = pathOf(DATA_FOLDER, file);
    // A folder in a data file's place holds no keys.
    const bool folder = FileSystem::isDirectory(drive, path);
    std::string fault = folder ? "it is a folder" : "";
    DataFile::Pairs pairs = folder ? DataFile::Pairs() : DataFile::read(readText(path), &fault);
    // Named once, until the file is written or deleted.
    if (!fault.empty() && reportedDataFiles.insert(file).second)
        StoredFileNotice::Report("MethodStore", path, fault,
                                 folder ? "no key is read" : "the " + std::to_string(pairs.size()) + " keys before it are kept");
    return pairs;
}

bool MethodStore::writeDataFile(const std::string& file, const DataFile::Pairs& pairs)
{
    // Forgetting the file before the write lets a later fault in it be reported again, even if
    // this write fails.
    reportedDataFiles.erase(file);
    return writeText(pathOf(DATA_FOLDER, file), DataFile::write(pairs));
}

bool MethodStore::deleteDataFile(const std::string& file)
{
    reportedDataFiles.erase(file);
    return FileSystem::remove(drive, pathOf(DATA_FOLDER, file));
}

bool MethodStore::deleteAllDataFiles()
{
    reportedDataFiles.clear();
    // The remove call stands before "&& allDeleted", so one failure does not stop the remaining
    // files from being deleted; the result is true for an empty folder.
    bool allDeleted = true;
    for (const std::string& name : namesIn(DATA_FOLDER))
        allDeleted = FileSystem::remove(drive, pathOf(DATA_FOLDER, name)) && allDeleted;
    return allDeleted;
}
