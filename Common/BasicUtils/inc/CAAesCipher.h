#pragma once
// AES block cipher (128-, 192- and 256-bit keys) with the ECB and CBC modes and PKCS#7 padding; the
// cipher of the encrypted data files. CFB with 1-bit segments is offered by the block operations.
//
// The object owns nothing on the heap. The decrypt direction keeps its round keys in the form of the
// equivalent inverse cipher, so that decryption runs the same table-driven rounds as encryption. Each
// object is used by one thread at a time. Each object is used by one thread at a time.

#include <cstdint>

class CAAesCipher
{
public:
    enum Mode : int32_t
    {
        MODE_ECB = 0,
        MODE_CBC = 1,
        MODE_CFB1 = 2,
    };

    enum Direction : int32_t
    {
        DIR_ENCRYPT = 0,
        DIR_DECRYPT = 1,
    };

    enum KeyLength : int32_t
    {
        KEY_128 = 0,
        KEY_192 = 1,
        KEY_256 = 2,
    };

    // Negative answers of Setup and of the data operations.
    enum Error : int32_t
    {
        ERR_MODE = -1,        // mode not supported
        ERR_DIRECTION = -2,   // direction code other than encrypt and decrypt
        ERR_KEY_LENGTH = -3,  // key-length code other than 0, 1 and 2
        ERR_KEY_ABSENT = -4,  // no key given
        ERR_NOT_VALID = -5,   // not set up (or set up for the other direction, for EncryptPadded)
        ERR_WRONG_DIR = -6,   // set up for the other direction
        ERR_BAD_INPUT = -7,   // padded input of a wrong length or with bad padding
    };

    static constexpr int kBlockBytes = 16;

    CAAesCipher();

    // Prepares the object for one mode and direction; the initial vector (16 bytes) may be absent,
    // which means all zero. Answers 0 or an error code; after an error the object is not valid.
    int32_t Setup(int32_t mode, int32_t direction, const uint8_t* key, int32_t keyLength,
                  const uint8_t* initialVector = nullptr);

    // Whole 16-byte blocks of the input, whose length is given in bits; a rest below 128 bits is
    // ignored. Answer: the number of bits processed, 0 for no input, or an error code.
    int32_t EncryptBlocks(const uint8_t* input, int32_t inputBits, uint8_t* output);
    int32_t DecryptBlocks(const uint8_t* input, int32_t inputBits, uint8_t* output);

    // PKCS#7 padded operations (ECB and CBC). The output of EncryptPadded needs room for the length
    // + 16 bytes. Answer: the number of bytes written, 0 for no input, or an error code.
    int32_t EncryptPadded(const uint8_t* input, int32_t inputBytes, uint8_t* output);
    int32_t DecryptPadded(const uint8_t* input, int32_t inputBytes, uint8_t* output);

private:
    static constexpr int kMaxRounds = 14;
    static constexpr int32_t kGoOn = 1;

    void EncryptBlock(const uint8_t* in, uint8_t* out) const;
    void DecryptBlock(const uint8_t* in, uint8_t* out) const;
    // Runs the mode over whole blocks; in-place operation (input == output) is allowed.
    void EncryptWholeBlocks(const uint8_t* input, int32_t blocks, uint8_t* output, uint8_t* chain) const;
    void DecryptWholeBlocks(const uint8_t* input, int32_t blocks, uint8_t* output, uint8_t* chain) const;
    void Cfb1(const uint8_t* input, int32_t blocks, uint8_t* output, bool decrypt) const;
    // The checks that both padded operations make before any data is touched: kGoOn, or the answer
    // (0, or an error code; wrongDirectionAnswer when the object is set up for the other direction).
    int32_t CheckPadded(const uint8_t* input, int32_t inputBytes, int32_t requiredDirection,
                        int32_t wrongDirectionAnswer) const;

    bool valid;
    int32_t mode;
    int32_t direction;
    uint8_t initialVector[kBlockBytes];
    int32_t rounds;
    uint32_t roundKeys[4 * (kMaxRounds + 1)];
};
