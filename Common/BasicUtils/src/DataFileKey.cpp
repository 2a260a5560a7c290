#include "DataFileKey.h"

#include "CAAesCipher.h"
#include "FileSystem.h"
#include "PrivateFile.h"
#include "SecureRandom.h"
#include "TraceForced.h"

#include <cstring>
#include <mutex>

const char* const DataFileKey::FILE_NAME = "DataFile.key";

namespace
{
// The key last loaded, with the root folder it belongs to.
struct LoadedKey
{
    std::mutex lock;
    std::string root;
    std::string material;
};

LoadedKey& Loaded()
{
    static LoadedKey loaded;
    return loaded;
}

// Every data file begins with these 16 bytes, and in ECB mode they always encipher to the same block.
// A reader takes a file as enciphered only when one of its first 16 bytes has the top bit set, so a
// key whose first block has none would make its files unreadable; such keys are never made.
const char kFirstPlainBlock[] = "<DF_VER_INFO DFV";

bool KeyMarksItsFiles(const uint8_t (&key)[DataFileKey::KEY_BYTES])
{
    static_assert(sizeof kFirstPlainBlock - 1 == CAAesCipher::kBlockBytes, "one cipher block");
    CAAesCipher cipher;
    uint8_t block[CAAesCipher::kBlockBytes];
    if (cipher.Setup(CAAesCipher::MODE_ECB, CAAesCipher::DIR_ENCRYPT, key, CAAesCipher::KEY_256) != 0 ||
        cipher.EncryptBlocks(reinterpret_cast<const uint8_t*>(kFirstPlainBlock), CAAesCipher::kBlockBytes * 8,
                             block) != CAAesCipher::kBlockBytes * 8)
        return false;
    return DataFileKey::MarksEnciphered(block, sizeof block);
}

// The key file's content, made first when there is none.
bool LoadOrMake(const std::string& path, std::string& material, DataFileKey::Use use)
{
    if (PrivateFile::Read(path, material, DataFileKey::KEY_BYTES + 1))
        return true;
    if (use == DataFileKey::READ_ONLY)
        return false;
    uint8_t fresh[DataFileKey::KEY_BYTES];
    do
    {
        if (!SecureRandom::Fill(fresh, sizeof fresh))
        {
            TRACE_FORCE_STREAM("DataFileKey: no random source for a new key file " << path);
            return false;
        }
    } while (!KeyMarksItsFiles(fresh));
    PrivateFile::CreateResult created = PrivateFile::CreateExclusive(path, fresh, sizeof fresh);
    std::memset(fresh, 0, sizeof fresh);
    if (created == PrivateFile::FAILED)
    {
        TRACE_FORCE_STREAM("DataFileKey: key file cannot be made: " << path);
        return false;
    }
    // Another creator may have won: its file is the key.
    return PrivateFile::Read(path, material, DataFileKey::KEY_BYTES + 1);
}
}  // namespace

std::string DataFileKey::HostPath()
{
    const std::string root = GetFileSystemRoot();
    return root.empty() ? std::string() : root + FILE_NAME;
}

bool DataFileKey::Get(uint8_t (&key)[KEY_BYTES], Use use)
{
    LoadedKey& loaded = Loaded();
    std::lock_guard<std::mutex> guard(loaded.lock);
    const std::string root = GetFileSystemRoot();
    if (root.empty())
        return false;
    if (loaded.root != root || loaded.material.size() != KEY_BYTES)
    {
        loaded.root.clear();
        const std::string path = HostPath();
        if (!LoadOrMake(path, loaded.material, use))
            return false;
        if (loaded.material.size() != KEY_BYTES)
        {
            TRACE_FORCE_STREAM("DataFileKey: key file does not hold " << KEY_BYTES << " bytes: " << path);
            loaded.material.clear();
            return false;
        }
        loaded.root = root;
    }
    std::memcpy(key, loaded.material.data(), KEY_BYTES);
    return true;
}

bool DataFileKey::MarksEnciphered(const uint8_t* bytes, size_t size)
{
    constexpr size_t PROBE_BYTES = 16;
    for (size_t index = 0; index < size && index < PROBE_BYTES; ++index)
    {
        if ((bytes[index] & 0x80) != 0)
            return true;
    }
    return false;
}
