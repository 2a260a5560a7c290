// Reads arbitrary bytes as a data file, as they stand and enciphered under the data-file key: the reader
// must refuse or accept without crashing, reading outside the bytes, recursing without limit or
// allocating far beyond the input, and every element, attribute and value it finds must read through.
#include "CAAesCipher.h"
#include "CADataFile.h"
#include "CAVariant.h"
#include "DataFileHeader.h"
#include "DataFileKey.h"
#include "FileSystem.h"
#include "support/FuzzRoot.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
const char* const kPath = "fuzz.dat";
uint8_t gKey[DataFileKey::KEY_BYTES];

bool WriteInput(const std::string& bytes)
{
    FILE* file = FileSystem::fopen(FileSystem::RAM, kPath, "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return FileSystem::fclose(file) && written;
}

bool Marked(const std::string& bytes)
{
    return DataFileKey::MarksEnciphered(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string Encipher(const std::string& plain)
{
    CAAesCipher cipher;
    if (cipher.Setup(CAAesCipher::MODE_ECB, CAAesCipher::DIR_ENCRYPT, gKey, CAAesCipher::KEY_256) != 0)
        std::abort();
    std::vector<uint8_t> out(plain.size() + CAAesCipher::kBlockBytes);
    const int32_t bytes = cipher.EncryptPadded(reinterpret_cast<const uint8_t*>(plain.data()),
                                               static_cast<int32_t>(plain.size()), out.data());
    if (bytes < 0)
        std::abort();
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(bytes));
}

// The words behind "<" (element names) or before "=\"" (attribute names) in a text, a few of them.
std::vector<std::string> Names(const std::string& text, bool attributes)
{
    std::vector<std::string> names;
    size_t position = 0;
    while (names.size() < 6 && position < text.size())
    {
        size_t begin = 0;
        size_t end = 0;
        if (attributes)
        {
            end = text.find("=\"", position);
            if (end == std::string::npos)
                break;
            begin = text.find_last_of(" \t\n\"", end);
            begin = begin == std::string::npos ? 0 : begin + 1;
            position = end + 2;
        }
        else
        {
            begin = text.find('<', position);
            if (begin == std::string::npos)
                break;
            ++begin;
            end = text.find_first_of(" \t\n/>", begin);
            if (end == std::string::npos)
                end = text.size();
            position = begin;
        }
        if (end > begin && end - begin <= 32)
            names.push_back(text.substr(begin, end - begin));
    }
    return names;
}

void ReadAttributes(CADataFile& file, const std::string& attributes)
{
    for (const std::string& name : Names(attributes, true))
    {
        std::string text;
        int32_t signedValue = 0;
        uint32_t unsignedValue = 0;
        double real = 0.0;
        CAVariant value;
        file.getAttribute(attributes, name, text, "");
        file.getIntAttribute(attributes, name, signedValue, 0);
        file.getUIntAttribute(attributes, name, unsignedValue, 0);
        file.getDoubleAttribute(attributes, name, real, 0.0);
        file.getVariantAttribute(attributes, name, value, CAVariant());
    }
}

// Enters every element of the names it finds, a few levels deep, within a budget of searches.
void Walk(CADataFile& file, const std::vector<std::string>& names, int depth, int& budget)
{
    for (const std::string& name : names)
    {
        std::string attributes;
        while (budget-- > 0 && file.findElement(name, attributes))
        {
            ReadAttributes(file, attributes);
            std::string text;
            file.readText(text);
            if (depth < 3)
                Walk(file, names, depth + 1, budget);
            file.leaveElement(name);
        }
    }
}

// Reads the file in both reading modes; answers whether the mode without the version check found it valid.
bool ReadBack(const std::vector<std::string>& names)
{
    bool valid = false;
    for (int32_t mode : {int32_t(CADataFile::MODE_READ), int32_t(CADataFile::MODE_READ_NO_VERSION)})
    {
        CADataFile file(FileSystem::RAM, kPath, mode);
        if (mode == CADataFile::MODE_READ_NO_VERSION)
            valid = file.isValid();
        if (!file.isValid())
        {
            // Only a version or a decipher failure makes a file that could be opened not valid.
            const uint32_t causes = CADataFile::ERROR_VERSION | CADataFile::ERROR_DECIPHER;
            if ((file.getErrorFlags() & causes) == 0)
                std::abort();
            continue;
        }
        DataFileHeader header;
        file.readHeader(header);
        std::string attributes;
        for (const std::string& name : names)
            file.findElementFromStart(name, attributes);
        int budget = 200;
        Walk(file, names, 0, budget);
    }
    return valid;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)MakeFuzzRoot("DataFileReadFuzz");
    // A fixed key, so that the enciphered form of an input reaches the text reader.
    for (size_t index = 0; index < sizeof gKey; ++index)
        gKey[index] = static_cast<uint8_t>(index * 37 + 11);
    std::ofstream(DataFileKey::HostPath(), std::ios::binary)
        .write(reinterpret_cast<const char*>(gKey), sizeof gKey);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> names = Names(input, false);

    // The bytes as a file: plain, or taken as enciphered by their first bytes.
    if (!WriteInput(input))
        std::abort();
    ReadBack(names);

    // The bytes as the plain text of an enciphered file: it reads when it could be a plain file. The
    // reader takes a file as enciphered by a mark in its first bytes, which a data file's fixed first
    // block always gives under the keys that are made; arbitrary bytes lack it about once in 65536
    // inputs, and are then read as the plain file they are.
    const std::string enciphered = Encipher(input);
    if (!WriteInput(enciphered))
        std::abort();
    if (ReadBack(names) == Marked(input) && Marked(enciphered))
        std::abort();

    // The bytes as a variant attribute value.
    CADataFile none(FileSystem::NONE, "", CADataFile::MODE_READ);
    CAVariant value;
    none.getVariantAttribute(" p=\"" + input + "\"", "p", value, CAVariant());
    FileSystem::remove(FileSystem::RAM, kPath);
    return 0;
}
