#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The cipher key of the enciphered data files: 32 bytes of key material, the same for every data file
// of one root folder. It is configuration, kept in the key file directly under the file-system root
// (beside the drive folders, so that formatting a drive does not lose it). When the file is missing,
// the first use makes it from the host's random source, readable by the owner only. The key is never
// compiled in and never traced. Any thread may call it.
class DataFileKey
{
public:
    static constexpr size_t KEY_BYTES = 32;
    static const char* const FILE_NAME;

    // The host path of the key file of the current root folder; empty while no root is set.
    static std::string HostPath();

    // Whether Get may make a missing key file: only a writer of an enciphered file does; a reader
    // without key file cannot decipher anything.
    enum Use
    {
        READ_ONLY,
        MAKE_WHEN_MISSING,
    };

    // The key of the current root folder, made on first use when use allows it; false (key undefined)
    // when the key file can neither be read nor made, or does not hold exactly KEY_BYTES bytes.
    static bool Get(uint8_t (&key)[KEY_BYTES], Use use);
    // Whether one of the first 16 bytes has the top bit set: the mark of an enciphered file, which a
    // plain data file never has.
    static bool MarksEnciphered(const uint8_t* bytes, size_t size);
};
