#pragma once

#include "CAAesCipher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Fixed material for the data-file tests.
namespace DataFileTestData
{
// The 256-bit key of the cipher standard's example (bytes 0x00 to 0x1f).
inline std::string Key()
{
    std::string key;
    for (int byte = 0; byte < 32; ++byte)
        key += static_cast<char>(byte);
    return key;
}

// Another key, for files read with the wrong one.
inline std::string OtherKey()
{
    std::string key;
    for (int byte = 0; byte < 32; ++byte)
        key += static_cast<char>(0xA5 ^ (byte * 7));
    return key;
}
// The text enciphered as the data-file format gives it: AES-256 in ECB mode with PKCS#7 padding, in
// one piece.
inline std::string Encipher(const std::string& plain, const std::string& key)
{
    CAAesCipher cipher;
    EXPECT_EQ(cipher.Setup(CAAesCipher::MODE_ECB, CAAesCipher::DIR_ENCRYPT,
                           reinterpret_cast<const uint8_t*>(key.data()), CAAesCipher::KEY_256),
              0);
    std::vector<uint8_t> out(plain.size() + 16);
    const int32_t bytes = cipher.EncryptPadded(reinterpret_cast<const uint8_t*>(plain.data()),
                                               static_cast<int32_t>(plain.size()), out.data());
    EXPECT_GT(bytes, 0);
    return std::string(reinterpret_cast<const char*>(out.data()), bytes > 0 ? static_cast<size_t>(bytes) : 0);
}

// Whether one of the first 16 bytes has its top bit set: the mark of an enciphered file.
inline bool HasMark(const std::string& bytes)
{
    for (size_t index = 0; index < bytes.size() && index < 16; ++index)
    {
        if ((static_cast<unsigned char>(bytes[index]) & 0x80) != 0)
            return true;
    }
    return false;
}
}  // namespace DataFileTestData
