#include "CADataFile.h"

#include "CAAesCipher.h"
#include "CAVariant.h"
#include "DataFileHeader.h"
#include "DataFileKey.h"
#include "DataFileText.h"
#include "DataFileVariantText.h"
#include "FileSystem.h"
#include "FileReplacement.h"
#include "Trace.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

TraceScope DataFile_Openfile_READ("DataFile_Openfile_READ");

namespace
{
constexpr size_t kChunkBytes = 128;
constexpr int32_t kChunkBits = kChunkBytes * 8;
const char* const kVersionElement = "DF_VER_INFO";
const char* const kVersionAttribute = "DFVer";
const char* const kVersion = "1.1";
const char* const kHeaderElement = "DFHeader";
const char* const kHistoryElement = "DFHistory";
const char* const kKeyAttribute = "DFKey";

FileSystem::Drive AsDrive(int32_t drive)
{
    return static_cast<FileSystem::Drive>(drive);
}

// Element names end at a blank (space or tab), "/" or ">"; a name that merely begins another one is not
// a match.
bool EndsElementName(char character)
{
    return character == ' ' || character == '\t' || character == '/' || character == '>';
}

enum class AttributeSearch
{
    FOUND,
    MISSING,
    UNCLOSED,
};

// Walks the attributes of an attribute text in order (blanks, name, "=\"", value, "\"") and finds the
// one named exactly name, so that neither a longer name ending in name nor a value that contains
// name="..." is taken for it. begin and end delimit the (escaped) value.
AttributeSearch FindAttribute(const std::string& attributes, const std::string& name, size_t& begin, size_t& end)
{
    size_t position = 0;
    while (true)
    {
        position = DataFileText::SkipBlanks(attributes, position);
        const size_t equals = attributes.find('=', position);
        if (position >= attributes.size() || equals == std::string::npos || equals + 1 >= attributes.size() ||
            attributes[equals + 1] != '"')
            return AttributeSearch::MISSING;
        const size_t valueBegin = equals + 2;
        const size_t close = attributes.find('"', valueBegin);
        if (attributes.compare(position, equals - position, name) == 0)
        {
            if (close == std::string::npos)
                return AttributeSearch::UNCLOSED;
            begin = valueBegin;
            end = close;
            return AttributeSearch::FOUND;
        }
        if (close == std::string::npos)
            return AttributeSearch::MISSING;
        position = close + 1;
    }
}

// The line with the value of every DFKey attribute replaced by twelve asterisks (everything after the
// opening quote when the closing one is missing).
std::string MaskKey(const std::string& line)
{
    static const std::string opening = std::string(kKeyAttribute) + "=\"";
    static const std::string mask(12, '*');
    std::string masked = line;
    size_t position = 0;
    while ((position = masked.find(opening, position)) != std::string::npos)
    {
        const size_t valueBegin = position + opening.size();
        const size_t close = masked.find('"', valueBegin);
        masked.replace(valueBegin, close == std::string::npos ? std::string::npos : close - valueBegin, mask);
        position = valueBegin + mask.size();
    }
    return masked;
}
}  // namespace

CADataFile::CADataFile(int32_t drive, const std::string& path, int32_t mode)
    : cursor(0), mode(mode), errorFlags(0), enciphered(false), valid(true), file(nullptr), drive(drive),
      path(path), current{"root", true}
{
    if (drive != FileSystem::NONE && !path.empty())
    {
        if (mode == MODE_WRITE)
        {
            replacement = std::make_unique<FileReplacement>(AsDrive(drive), path, FileReplacement::PER_CORE, "wb");
            file = replacement->File();
        }
        else
            file = FileSystem::fopen(AsDrive(drive), path, "rb");
    }
    if (file == nullptr)
    {
        valid = false;
        return;
    }
    if (mode == MODE_WRITE)
    {
        beginElement(kVersionElement);
        putAttribute(kVersionAttribute, kVersion);
        endElement(kVersionElement);
    }
    else
    {
        load();
    }
}

CADataFile::~CADataFile()
{
    if (mode == MODE_WRITE && file != nullptr)
        storeOutput();
}

bool CADataFile::close()
{
    return mode == MODE_WRITE && file != nullptr && storeOutput();
}

bool CADataFile::setEnciphered()
{
    if (mode != MODE_WRITE)
        return false;
    enciphered = true;
    return true;
}

bool CADataFile::mayRead() const
{
    return valid && mode != MODE_WRITE;
}

bool CADataFile::mayWrite() const
{
    return valid && mode == MODE_WRITE;
}

// ---- Loading ----

void CADataFile::load()
{
    std::vector<uint8_t> first(kChunkBytes);
    first.resize(std::fread(first.data(), 1, kChunkBytes, file));
    enciphered = DataFileKey::MarksEnciphered(first.data(), first.size());
    bool loaded = true;
    if (enciphered)
    {
        // Every data file is plain text at its start, so a deciphered text with the mark there was
        // enciphered with another key (or is no data file): it is refused rather than read as garbage.
        loaded = loadEnciphered(first) &&
                 !DataFileKey::MarksEnciphered(reinterpret_cast<const uint8_t*>(content.data()), content.size());
    }
    else
    {
        content.assign(first.begin(), first.end());
        char chunk[kChunkBytes];
        size_t got;
        while ((got = std::fread(chunk, 1, kChunkBytes, file)) > 0)
            content.append(chunk, got);
    }
    (void)FileSystem::fclose(file);  // read only: a failed close loses nothing
    file = nullptr;
    if (!loaded)
    {
        content.clear();
        cursor = NO_POSITION;
        errorFlags |= ERROR_DECIPHER;
        valid = false;
        return;
    }
    traceContent();
    cursor = 0;
    if (mode == MODE_READ)
    {
        std::string attributes;
        if (findElementFromStart(kVersionElement, attributes))
        {
            std::string version;
            getAttribute(attributes, kVersionAttribute, version, "error");
            if (version != kVersion)
            {
                errorFlags |= ERROR_VERSION;
                valid = false;
            }
        }
    }
}

// Deciphers chunk by chunk: every chunk followed by more data as whole blocks, the last one with its
// padding removed.
bool CADataFile::loadEnciphered(const std::vector<uint8_t>& first)
{
    uint8_t key[DataFileKey::KEY_BYTES];
    CAAesCipher cipher;
    bool ready = DataFileKey::Get(key, DataFileKey::READ_ONLY) &&
                 cipher.Setup(CAAesCipher::MODE_ECB, CAAesCipher::DIR_DECRYPT, key, CAAesCipher::KEY_256) == 0;
    std::memset(key, 0, sizeof key);
    if (!ready)
        return false;
    std::vector<uint8_t> chunk = first;
    std::vector<uint8_t> next(kChunkBytes);
    uint8_t plain[kChunkBytes];
    while (true)
    {
        next.resize(kChunkBytes);
        next.resize(std::fread(next.data(), 1, kChunkBytes, file));
        if (next.empty())
        {
            int32_t bytes = cipher.DecryptPadded(chunk.data(), static_cast<int32_t>(chunk.size()), plain);
            if (bytes < 0)
                return false;
            content.append(reinterpret_cast<const char*>(plain), static_cast<size_t>(bytes));
            return true;
        }
        if (chunk.size() != kChunkBytes || cipher.DecryptBlocks(chunk.data(), kChunkBits, plain) != kChunkBits)
            return false;
        content.append(reinterpret_cast<const char*>(plain), kChunkBytes);
        chunk.swap(next);
    }
}

void CADataFile::traceContent() const
{
    if (!TRACE_BLOCK_ENABLED(DataFile_Openfile_READ))
        return;
    const std::string stars(78, '*');
    TRACE_STREAM(DataFile_Openfile_READ, 1, stars);
    TRACE_STREAM(DataFile_Openfile_READ, 1, "DataFile :" << drive << "/" << path);
    size_t begin = 0;
    while (begin < content.size())
    {
        size_t end = content.find('\n', begin);
        if (end == std::string::npos)
            end = content.size();
        TRACE_STREAM(DataFile_Openfile_READ, 1, MaskKey(content.substr(begin, end - begin)));
        begin = end + 1;
    }
    TRACE_STREAM(DataFile_Openfile_READ, 1, stars);
}

// ---- Reading ----

bool CADataFile::findElement(const std::string& name, std::string& attributes)
{
    if (!mayRead() || cursor == NO_POSITION || !current.open || name.empty())
        return false;
    const std::string start = "<" + name;
    size_t match = cursor;
    while ((match = content.find(start, match)) != std::string::npos)
    {
        const size_t after = match + start.size();
        if (after < content.size() && EndsElementName(content[after]))
            break;
        ++match;
    }
    // The match must lie inside the current element: walking the tags up to it, the nesting count may
    // not drop below the current element's level.
    const size_t limit = match == std::string::npos ? content.size() : match;
    int64_t level = 0;
    size_t position = cursor;
    while (true)
    {
        const size_t open = content.find('<', position);
        if (open == std::string::npos || open >= limit)
            break;
        level += (open + 1 < content.size() && content[open + 1] == '/') ? -1 : 1;
        if (level < 0)
            return false;
        const size_t close = content.find('>', open + 1);
        if (close == std::string::npos || close > limit)
            break;
        if (content[close - 1] == '/')
            --level;
        if (level < 0)
            return false;
        position = close + 1;
    }
    if (match == std::string::npos)
    {
        errorFlags |= ERROR_NOT_FOUND;
        cursor = NO_POSITION;
        return false;
    }
    const size_t after = match + start.size();
    const size_t close = content.find('>', after);
    if (close == std::string::npos)
    {
        errorFlags |= ERROR_NOT_FOUND;
        return false;
    }
    const bool open = !(close > after && content[close - 1] == '/');
    attributes = content.substr(after, (open ? close : close - 1) - after);
    stack.push_back(current);
    current = Element{name, open};
    cursor = close + 1;
    return true;
}

bool CADataFile::findElementFromStart(const std::string& name, std::string& attributes)
{
    if (!mayRead() || cursor == NO_POSITION)
        return false;
    ReadState before = saveState();
    cursor = 0;
    const bool found = findElement(name, attributes);
    if (found)
        leaveElement(name);
    restoreState(std::move(before));
    return found;
}

bool CADataFile::leaveElement(const std::string& name)
{
    if (!mayRead() || stack.empty() || current.name != name)
        return false;
    if (!current.open)
    {
        popElement();
        return true;
    }
    if (cursor == NO_POSITION)
        return false;
    const std::string endTag = "</" + name + ">";
    const size_t found = content.find(endTag, cursor);
    if (found == std::string::npos)
    {
        errorFlags |= ERROR_NOT_FOUND | ERROR_END_TAG;
        cursor = NO_POSITION;
        return false;
    }
    cursor = found + endTag.size();
    popElement();
    return true;
}

bool CADataFile::getAttribute(const std::string& attributes, const std::string& name, std::string& value,
                              const std::string& defaultValue)
{
    size_t begin = 0;
    size_t end = 0;
    switch (FindAttribute(attributes, name, begin, end))
    {
    case AttributeSearch::FOUND:
        value = DataFileText::Unescape(attributes.substr(begin, end - begin));
        return true;
    case AttributeSearch::UNCLOSED:
        return false;
    case AttributeSearch::MISSING:
        break;
    }
    value = defaultValue;
    errorFlags |= ERROR_NOT_FOUND;
    return false;
}

bool CADataFile::getIntAttribute(const std::string& attributes, const std::string& name, int32_t& value,
                                 int32_t defaultValue)
{
    std::string text;
    if (!getAttribute(attributes, name, text, ""))
    {
        value = defaultValue;
        errorFlags |= ERROR_NOT_FOUND;
        return false;
    }
    value = DataFileText::LeadingInt(text);
    return true;
}

bool CADataFile::getUIntAttribute(const std::string& attributes, const std::string& name, uint32_t& value,
                                  uint32_t defaultValue)
{
    std::string text;
    if (!getAttribute(attributes, name, text, ""))
    {
        value = defaultValue;
        errorFlags |= ERROR_NOT_FOUND;
        return false;
    }
    value = DataFileText::LeadingUInt(text);
    return true;
}

bool CADataFile::getDoubleAttribute(const std::string& attributes, const std::string& name, double& value,
                                    double defaultValue)
{
    std::string text;
    if (!getAttribute(attributes, name, text, ""))
    {
        value = defaultValue;
        errorFlags |= ERROR_NOT_FOUND;
        return false;
    }
    value = text.empty() ? defaultValue : DataFileText::LeadingDouble(text);
    return true;
}

bool CADataFile::getVariantAttribute(const std::string& attributes, const std::string& name, CAVariant& value,
                                     const CAVariant& defaultValue)
{
    std::string text;
    if (!getAttribute(attributes, name, text, "") || text.empty())
    {
        value = defaultValue;
        errorFlags |= ERROR_NOT_FOUND;
        return false;
    }
    CAVariant read;
    if (!DataFileVariantText::Read(text, read))
    {
        value = defaultValue;
        return false;
    }
    value.Take(read);
    return true;
}

bool CADataFile::readText(std::string& text)
{
    if (!mayRead() || cursor == NO_POSITION || !current.open)
        return false;
    const size_t next = content.find('<', cursor);
    if (next == std::string::npos)
    {
        errorFlags |= ERROR_NOT_FOUND;
        cursor = NO_POSITION;
        return false;
    }
    text = content.substr(cursor, next - cursor);
    cursor = next;
    return true;
}

bool CADataFile::readHeader(DataFileHeader& header)
{
    if (!mayRead() || cursor == NO_POSITION)
        return false;
    ReadState before = saveState();
    cursor = 0;
    header.history.clear();
    std::string attributes;
    if (!findElement(kHeaderElement, attributes))
    {
        header.version = -1;
        header.comment.clear();
        restoreState(std::move(before));
        return false;
    }
    getIntAttribute(attributes, "DFVer", header.version, -1);
    getAttribute(attributes, "DFCom", header.comment, "");
    getAttribute(attributes, kKeyAttribute, header.key, "");
    std::string entry;
    while (findElement(kHistoryElement, entry))
    {
        DataFileHistory history(0, "", "");
        getUIntAttribute(entry, "DFHTime", history.time, 0);
        getAttribute(entry, "DFHUser", history.user, "Error");
        getAttribute(entry, "DFHText", history.text, "");
        header.history.push_back(std::move(history));
        leaveElement(kHistoryElement);
    }
    leaveElement(kHeaderElement);
    const bool read = (errorFlags & ~static_cast<uint32_t>(ERROR_NOT_FOUND)) == 0;
    errorFlags &= ~static_cast<uint32_t>(ERROR_NOT_FOUND);
    restoreState(std::move(before));
    return read;
}

CADataFile::ReadState CADataFile::saveState() const
{
    return ReadState{cursor, current, stack};
}

void CADataFile::restoreState(ReadState&& state)
{
    cursor = state.cursor;
    current = std::move(state.current);
    stack = std::move(state.stack);
}

void CADataFile::popElement()
{
    current = std::move(stack.back());
    stack.pop_back();
}

// ---- Writing ----

void CADataFile::beginElement(const std::string& name)
{
    if (!mayWrite())
        return;
    if (!indent.empty())
    {
        output += ">\n";
        output += indent;
    }
    output += "<";
    output += name;
    indent += '\t';
    current.open = true;
    stack.push_back(current);
    current = Element{name, false};
}

void CADataFile::endElement(const std::string& name)
{
    if (!mayWrite() || stack.empty())
        return;
    indent.pop_back();
    if (current.open)
    {
        output += ">\n";
        output += indent;
        output += "</";
        output += name;
    }
    else
    {
        output += "/";
    }
    if (indent.empty())
        output += ">\n";
    popElement();
}

void CADataFile::putRawAttribute(const std::string& name, const std::string& text)
{
    if (!mayWrite())
        return;
    output += " ";
    output += name;
    output += "=\"";
    output += text;
    output += "\"";
}

void CADataFile::putIntAttribute(const std::string& name, int32_t value)
{
    putRawAttribute(name, std::to_string(value));
}

void CADataFile::putUIntAttribute(const std::string& name, uint32_t value)
{
    putRawAttribute(name, std::to_string(value));
}

void CADataFile::putDoubleAttribute(const std::string& name, double value)
{
    putRawAttribute(name, DataFileText::SixDigits(value));
}

void CADataFile::putAttribute(const std::string& name, const std::string& text)
{
    putRawAttribute(name, DataFileText::Escape(text));
}

void CADataFile::putVariantAttribute(const std::string& name, const CAVariant& value)
{
    if (!mayWrite())
        return;
    std::string text;
    DataFileVariantText::Append(value, text);
    putRawAttribute(name, DataFileText::Escape(text));
}

void CADataFile::writeHeader(const DataFileHeader& header)
{
    beginElement(kHeaderElement);
    putIntAttribute("DFVer", header.version);
    putAttribute("DFCom", header.comment);
    putAttribute(kKeyAttribute, header.key);
    for (const DataFileHistory& entry : header.history)
    {
        beginElement(kHistoryElement);
        putUIntAttribute("DFHTime", entry.time);
        putAttribute("DFHUser", entry.user);
        putAttribute("DFHText", entry.text);
        endElement(kHistoryElement);
    }
    endElement(kHeaderElement);
}

bool CADataFile::storeOutput()
{
    const char* bytes = output.data();
    size_t size = output.size();
    std::vector<uint8_t> ciphered;
    bool stored = true;
    if (enciphered)
    {
        uint8_t key[DataFileKey::KEY_BYTES];
        CAAesCipher cipher;
        stored = output.size() <= static_cast<size_t>(std::numeric_limits<int32_t>::max() - CAAesCipher::kBlockBytes) &&
                 DataFileKey::Get(key, DataFileKey::MAKE_WHEN_MISSING) &&
                 cipher.Setup(CAAesCipher::MODE_ECB, CAAesCipher::DIR_ENCRYPT, key, CAAesCipher::KEY_256) == 0;
        std::memset(key, 0, sizeof key);
        if (stored)
        {
            ciphered.resize(output.size() + CAAesCipher::kBlockBytes);
            int32_t written = cipher.EncryptPadded(reinterpret_cast<const uint8_t*>(output.data()),
                                                   static_cast<int32_t>(output.size()), ciphered.data());
            stored = written >= 0;
            bytes = reinterpret_cast<const char*>(ciphered.data());
            size = stored ? static_cast<size_t>(written) : 0;
        }
    }
    stored = stored && std::fwrite(bytes, 1, size, file) == size;
    file = nullptr;
    stored = stored && replacement->Commit();
    replacement.reset();
    if (!stored)
    {
        TRACE_FORCE_STREAM("CADataFile::storeOutput(): writing failed, the file is unchanged: "
                           << drive << "/" << path);
    }
    return stored;
}

// ---- Whole files ----

std::string CADataFile::bodyAfterHeader()
{
    ReadState before = saveState();
    size_t bodyStart = 0;
    for (const char* element : {kHeaderElement, kVersionElement})
    {
        std::string attributes;
        restoreState(ReadState{0, before.current, before.stack});
        if (findElement(element, attributes) && leaveElement(element))
        {
            bodyStart = cursor;
            break;
        }
    }
    restoreState(std::move(before));
    while (bodyStart < content.size() && content[bodyStart] == '\n')
        ++bodyStart;
    return content.substr(bodyStart);
}

std::string CADataFile::copyToRam(int32_t drive, const std::string& path)
{
    const std::string copy = FileSystem::timeStampFileName("tmp");
    if (!FileSystem::copyFile(AsDrive(drive), path, FileSystem::RAM, copy))
        return std::string();
    return copy;
}

bool CADataFile::rewrite(int32_t drive, const std::string& path, const DataFileHeader& header, CADataFile& copy,
                         bool encipher)
{
    CADataFile target(drive, path, MODE_WRITE);
    if (!target.isValid())
        return false;
    target.writeHeader(header);
    target.output += copy.bodyAfterHeader();
    if (encipher)
        target.setEnciphered();
    return target.storeOutput();
}

bool CADataFile::replaceHeader(int32_t drive, const std::string& path, const DataFileHeader& header)
{
    const std::string copyPath = copyToRam(drive, path);
    if (copyPath.empty())
        return false;
    bool replaced = false;
    {
        CADataFile copy(FileSystem::RAM, copyPath, MODE_READ);
        if (copy.isValid())
            replaced = rewrite(drive, path, header, copy, copy.isEnciphered());
    }
    FileSystem::remove(FileSystem::RAM, copyPath);
    return replaced;
}

bool CADataFile::setProtection(int32_t drive, const std::string& path, bool encipher, const std::string& key,
                               const std::string& user, const std::string& text)
{
    const std::string copyPath = copyToRam(drive, path);
    if (copyPath.empty())
        return false;
    bool done = false;
    {
        CADataFile copy(FileSystem::RAM, copyPath, MODE_READ);
        if (copy.isValid() && copy.isEnciphered() == encipher)
        {
            done = true;
        }
        else if (copy.isValid())
        {
            DataFileHeader header;
            copy.readHeader(header);
            if (encipher || header.key == key)
            {
                header.key = encipher ? key : std::string();
                if (!user.empty())
                    header.history.emplace_back(user, text);
                done = rewrite(drive, path, header, copy, encipher);
            }
        }
    }
    FileSystem::remove(FileSystem::RAM, copyPath);
    return done;
}

bool CADataFile::readKey(int32_t drive, const std::string& path, std::string& key)
{
    key.clear();
    CADataFile file(drive, path, MODE_READ);
    if (!file.isValid())
    {
        // The answer stays true (as if protected); the line tells why.
        TRACE_FORCE_STREAM("CADataFile::readKey(): file is not valid: " << drive << "/" << path);
        return true;
    }
    DataFileHeader header;
    if (file.readHeader(header))
        key = header.key;
    return file.isEnciphered();
}
