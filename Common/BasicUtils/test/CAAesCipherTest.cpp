/*
 * Runs CAAesCipher against published AES vectors and against the rules for padding, arguments and
 * direction that its callers depend on. Hex turns digit texts into bytes, and MadeCipher turns a
 * mode, a direction and such texts into an object that has been through Setup. That object then
 * takes one of two kinds of call: block calls, which count their data in bits and leave padding
 * alone, and padded calls, which count in bytes and add or remove it. Setup has to succeed before
 * either kind works, and the mode and direction given there decide which calls are refused.
 */
#include "CAAesCipher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Reads two digits per byte, so "2b7e" gives 0x2b and 0x7e. An empty text gives an empty vector,
// an odd last digit is dropped, and a pair such as "zz" makes std::stoi throw.
Bytes Hex(const std::string& text)
{
    Bytes bytes;
    // The bound is written i + 1 < size() because size() - 1 would wrap to a huge value for an
    // empty text, size_t being unsigned.
    for (size_t i = 0; i + 1 < text.size(); i += 2)
    {
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The three key texts have 32, 48 and 64 digits, so 16, 24 and 32 bytes. kBlockVectors copies
// these strings when it is initialised, and objects at this scope are initialised in the order of
// their definition, so they must stay above that table.
const std::string kKey128 = "2b7e151628aed2a6abf7158809cf4f3c";
const std::string kKey192 = "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b";
const std::string kKey256 = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
const std::string kIv = "000102030405060708090a0b0c0d0e0f";
// The adjacent literals join into 128 digits: 64 bytes, or four blocks. Several tests below use
// the first block alone, together with its ECB cipher text under kKey128.
const std::string kPlain = "6bc1bee22e409f96e93d7e117393172a"
                           "ae2d8a571e03ac9c9eb76fac45af8e51"
                           "30c81c46a35ce411e5fbc1191a0a52ef"
                           "f69f2445df4f9b17ad2b417be66c3710";

// Setup takes the key length as a code, not as a byte count: 16 bytes give 16 / 8 - 2 = 0, 24 give
// 1 and 32 give 2.
int32_t KeyLengthCode(const Bytes& key) { return static_cast<int32_t>(key.size() / 8 - 2); }

// One known answer. The plain and cipher texts must have the same length in whole blocks, since
// the test sizes its output from the plain text and the block calls add no padding.
struct BlockVector
{
    const char* name;
    int32_t mode;
    std::string key;
    std::string initialVector; // empty: none
    std::string plain;
    std::string cipher;
};

// The first three rows are single blocks, one for each key size. The others run four blocks, so
// the CBC rows also cover the chaining from one block to the next.
const BlockVector kBlockVectors[] = {
    {"FIPS-197 C.1", CAAesCipher::MODE_ECB, "000102030405060708090a0b0c0d0e0f", "",
     "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"FIPS-197 C.2", CAAesCipher::MODE_ECB, "000102030405060708090a0b0c0d0e0f1011121314151617", "",
     "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"FIPS-197 C.3", CAAesCipher::MODE_ECB,
     "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    {"SP 800-38A F.1.1", CAAesCipher::MODE_ECB, kKey128, "", kPlain,
     "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
     "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4"},
    {"SP 800-38A F.1.3", CAAesCipher::MODE_ECB, kKey192, "", kPlain,
     "bd334f1d6e45f25ff712a214571fa5cc974104846d0ad3ad7734ecb3ecee4eef"
     "ef7afd2270e2e60adce0ba2face6444e9a4b41ba738d6c72fb16691603c18e0e"},
    {"SP 800-38A F.1.5", CAAesCipher::MODE_ECB, kKey256, "", kPlain,
     "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
     "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7"},
    {"SP 800-38A F.2.1", CAAesCipher::MODE_CBC, kKey128, kIv, kPlain,
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
    {"SP 800-38A F.2.3", CAAesCipher::MODE_CBC, kKey192, kIv, kPlain,
     "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
     "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
    {"SP 800-38A F.2.5", CAAesCipher::MODE_CBC, kKey256, kIv, kPlain,
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
};

// Uses EXPECT_EQ because the ASSERT macros return without a value and cannot stand in a function
// that returns one. After a failed Setup the test is marked as failed but still goes on with the
// returned object. The key and vector bytes die here, so the tests also rely on the object needing
// neither buffer after Setup.
CAAesCipher MadeCipher(int32_t mode, int32_t direction, const std::string& key, const std::string& iv = "")
{
    CAAesCipher cipher;
    const Bytes keyBytes = Hex(key);
    const Bytes ivBytes = Hex(iv);
    // The text decides whether a null pointer is passed, because data() of an empty vector may or
    // may not be null.
    EXPECT_EQ(0, cipher.Setup(mode, direction, keyBytes.data(), KeyLengthCode(keyBytes),
                              iv.empty() ? nullptr : ivBytes.data()));
    return cipher;
}

// Length for the block calls: 16 bytes are 128 bits, and the four blocks of kPlain are 512.
int32_t Bits(const Bytes& bytes) { return static_cast<int32_t>(bytes.size() * 8); }
} // namespace

// Each row is enciphered twice with one object and then deciphered with another. The second object
// is needed because in ECB and CBC an encrypting object refuses DecryptBlocks.
TEST(CAAesCipherTest, BlockOperationsMatchTheStandardVectors)
{
    for (const BlockVector& v : kBlockVectors)
    {
        SCOPED_TRACE(v.name);
        const Bytes plain = Hex(v.plain);
        const Bytes cipherText = Hex(v.cipher);

        CAAesCipher encrypt = MadeCipher(v.mode, CAAesCipher::DIR_ENCRYPT, v.key, v.initialVector);
        Bytes out(plain.size());
        EXPECT_EQ(Bits(plain), encrypt.EncryptBlocks(plain.data(), Bits(plain), out.data()));
        EXPECT_EQ(cipherText, out);
        // The stored initial vector is the start of every call.
        EXPECT_EQ(Bits(plain), encrypt.EncryptBlocks(plain.data(), Bits(plain), out.data()));
        EXPECT_EQ(cipherText, out);

        CAAesCipher decrypt = MadeCipher(v.mode, CAAesCipher::DIR_DECRYPT, v.key, v.initialVector);
        Bytes back = cipherText;
        // With one buffer for input and output, CBC needs care: each cipher block is still needed
        // to decipher the block after it, so it has to be kept before the plain text overwrites
        // it.
        EXPECT_EQ(Bits(back), decrypt.DecryptBlocks(back.data(), Bits(back), back.data())); // in place
        EXPECT_EQ(plain, back);
    }
}

TEST(CAAesCipherTest, Cfb1MatchesTheStandardVectorsInBothDirections)
{
    // SP 800-38A F.3.1, F.3.3, F.3.5: 16 bits of plain text 0110101111000001. A cipher-text bit depends
    // only on the bits before it, so the vectors are the first two bytes of a whole processed block.
    const struct
    {
        // The key, and the first two cipher bytes expected under it. The other 14 bytes are
        // checked only by deciphering them again.
        std::string key;
        uint8_t first;
        uint8_t second;
    } cases[] = {{kKey128, 0x68, 0xB3}, {kKey192, 0x93, 0x59}, {kKey256, 0x90, 0x29}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        // The 16 bits of the vector, 0110 1011 1100 0001, are 0x6B and 0xC1. The filler 0x5A only
        // completes the block, as the call processes nothing shorter than 128 bits.
        Bytes plain(16, 0x5A);
        plain[0] = 0x6B;
        plain[1] = 0xC1;
        Bytes cipherText(16);
        CAAesCipher encrypt = MadeCipher(CAAesCipher::MODE_CFB1, CAAesCipher::DIR_ENCRYPT, c.key, kIv);
        EXPECT_EQ(128, encrypt.EncryptBlocks(plain.data(), 128, cipherText.data()));
        EXPECT_EQ(c.first, cipherText[0]);
        EXPECT_EQ(c.second, cipherText[1]);

        // CFB runs the cipher forwards both to encipher and to decipher, so DecryptBlocks has to
        // give the plain text back whichever direction Setup was given. This holds for CFB1 only;
        // ECB and CBC answer ERR_WRONG_DIR.
        for (const int32_t direction : {CAAesCipher::DIR_ENCRYPT, CAAesCipher::DIR_DECRYPT})
        {
            CAAesCipher decrypt = MadeCipher(CAAesCipher::MODE_CFB1, direction, c.key, kIv);
            Bytes back(16);
            EXPECT_EQ(128, decrypt.DecryptBlocks(cipherText.data(), 128, back.data()));
            EXPECT_EQ(plain, back);
        }
    }
}

TEST(CAAesCipherTest, BlockOperationsTakeWholeBlocksOnly)
{
    CAAesCipher cipher = MadeCipher(CAAesCipher::MODE_ECB, CAAesCipher::DIR_ENCRYPT, kKey128);
    const Bytes plain = Hex(kPlain);
    // The filler 0xEE shows which output bytes a call has left alone.
    Bytes out(plain.size(), 0xEE);
    // 200 bits hold one whole block. The call processes 128 bits and answers 128, and the
    // remaining 72 bits are neither enciphered nor reported as an error.
    EXPECT_EQ(128, cipher.EncryptBlocks(plain.data(), 200, out.data()));
    EXPECT_EQ(Hex("3ad77bb40d7a3660a89ecaf32466ef97"), Bytes(out.begin(), out.begin() + 16));
    EXPECT_EQ(Bytes(out.size() - 16, 0xEE), Bytes(out.begin() + 16, out.end()));

    // Less than a block, nothing, a negative length and a null input are all answered with 0, the
    // number of bits processed, and not with an error code.
    EXPECT_EQ(0, cipher.EncryptBlocks(plain.data(), 127, out.data()));
    EXPECT_EQ(0, cipher.EncryptBlocks(plain.data(), 0, out.data()));
    EXPECT_EQ(0, cipher.EncryptBlocks(plain.data(), -128, out.data()));
    EXPECT_EQ(0, cipher.EncryptBlocks(nullptr, 128, out.data()));
}

// Lengths 1 to 48 cover three blocks and each possible padding from 1 to 16 bytes. The encrypt and
// decrypt objects are shared by all lengths, so a chaining value left over from one call would
// spoil the next one in CBC.
TEST(CAAesCipherTest, PaddedRoundTripOfEveryLengthAroundTheBlockSize)
{
    for (const int32_t mode : {CAAesCipher::MODE_ECB, CAAesCipher::MODE_CBC})
    {
        CAAesCipher encrypt = MadeCipher(mode, CAAesCipher::DIR_ENCRYPT, kKey256, kIv);
        CAAesCipher decrypt = MadeCipher(mode, CAAesCipher::DIR_DECRYPT, kKey256, kIv);
        for (int32_t length = 1; length <= 48; ++length)
        {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", length " << length);
            Bytes plain(length);
            for (int32_t i = 0; i < length; ++i)
            {
                // The step 7 is odd, so no two of the up to 48 bytes are equal even after the cast
                // cuts them to 8 bits. A shifted or swapped byte therefore shows.
                plain[i] = static_cast<uint8_t>(i * 7 + 3);
            }
            // There is at least one padding byte: length 15 gives (0 + 1) * 16 = 16, but length 16
            // gives 32 and length 48 gives 64.
            const int32_t expectedBytes = (length / 16 + 1) * 16;
            // Padding adds at most 16 bytes, so length + 16 is enough room for the output.
            Bytes cipherText(length + 16);
            ASSERT_EQ(expectedBytes, encrypt.EncryptPadded(plain.data(), length, cipherText.data()));

            Bytes padded(expectedBytes);
            // The block call leaves the padding in place, which lets the test look at the padding
            // bytes themselves.
            CAAesCipher blocks = MadeCipher(mode, CAAesCipher::DIR_DECRYPT, kKey256, kIv);
            ASSERT_EQ(expectedBytes * 8,
                      blocks.DecryptBlocks(cipherText.data(), expectedBytes * 8, padded.data()));
            // Each padding byte holds the number of padding bytes. For length 20 that is 32 - 20 =
            // 12, so twelve bytes of value 12 must follow the plain text.
            const auto pad = static_cast<uint8_t>(expectedBytes - length);
            EXPECT_EQ(plain, Bytes(padded.begin(), padded.begin() + length));
            EXPECT_EQ(Bytes(pad, pad), Bytes(padded.begin() + length, padded.end()));

            // Padding bytes lie between 1 and 16 and so cannot equal 0xEE. If DecryptPadded copied
            // them out, the comparison of the tail below would fail.
            Bytes back(expectedBytes, 0xEE);
            ASSERT_EQ(length, decrypt.DecryptPadded(cipherText.data(), expectedBytes, back.data()));
            EXPECT_EQ(plain, Bytes(back.begin(), back.begin() + length));
            // Only the plain bytes are written.
            EXPECT_EQ(Bytes(expectedBytes - length, 0xEE), Bytes(back.begin() + length, back.end()));
        }
    }
}

// A full block still gets padding; without it the reader would take the last byte of the plain
// text for a padding count.
TEST(CAAesCipherTest, PaddingOfAWholeBlockIsAnExtraBlockOfSixteens)
{
    CAAesCipher encrypt = MadeCipher(CAAesCipher::MODE_ECB, CAAesCipher::DIR_ENCRYPT, kKey128);
    const Bytes plain = Hex("6bc1bee22e409f96e93d7e117393172a");
    Bytes out(32);
    EXPECT_EQ(32, encrypt.EncryptPadded(plain.data(), 16, out.data()));
    EXPECT_EQ(Hex("3ad77bb40d7a3660a89ecaf32466ef97"), Bytes(out.begin(), out.begin() + 16));
    // The parentheses matter: they make sixteen elements of value 16, where braces would make two
    // elements.
    const Bytes sixteens(16, 16);
    Bytes expectedLast(16);
    // ECB enciphers each block on its own, so the padding block can be computed alone and compared
    // with the second half of the output.
    EXPECT_EQ(128, encrypt.EncryptBlocks(sixteens.data(), 128, expectedLast.data()));
    EXPECT_EQ(expectedLast, Bytes(out.begin() + 16, out.end()));

    Bytes untouched(32, 0xEE);
    // Length 0 does not produce a block of pure padding. As with a null input, the answer is 0 and
    // the output stays untouched.
    EXPECT_EQ(0, encrypt.EncryptPadded(plain.data(), 0, untouched.data()));
    EXPECT_EQ(0, encrypt.EncryptPadded(nullptr, 16, untouched.data()));
    EXPECT_EQ(Bytes(32, 0xEE), untouched);
}

// Enciphers one block of plain bytes (already padded or not) for the decryption tests.
Bytes EncipheredBlock(int32_t mode, const Bytes& block)
{
    // Block calls add no padding, so a test can choose the last bytes freely, including 0 and 17,
    // which correct padding cannot contain.
    CAAesCipher encrypt = MadeCipher(mode, CAAesCipher::DIR_ENCRYPT, kKey128, kIv);
    Bytes out(16);
    EXPECT_EQ(128, encrypt.EncryptBlocks(block.data(), 128, out.data()));
    return out;
}

TEST(CAAesCipherTest, DecryptPaddedChecksLengthAndPadding)
{
    // Puts the tail over the end of a block of 0x41, so {3, 2, 3} gives thirteen 0x41 and then 3,
    // 2, 3. The tail must not be longer than the 16 bytes of the block.
    const auto blockEndingIn = [](std::initializer_list<uint8_t> tail) {
        Bytes block(16, 0x41);
        std::copy(tail.begin(), tail.end(), block.end() - static_cast<long>(tail.size()));
        return block;
    };
    // The last byte is the padding count: 3 leaves 16 - 3 = 13 bytes, and all three padding bytes
    // must hold 3, so {3, 2, 3} is refused. A count of 0 depends on the mode: ECB hands out all 16
    // bytes, while CBC answers ERR_BAD_INPUT.
    const struct
    {
        const char* name;
        int32_t mode;
        Bytes plainBlock;
        int32_t expected;
    } cases[] = {
        {"ECB pad 1", CAAesCipher::MODE_ECB, blockEndingIn({1}), 15},
        {"ECB pad 3", CAAesCipher::MODE_ECB, blockEndingIn({3, 3, 3}), 13},
        {"ECB pad 0 keeps the block", CAAesCipher::MODE_ECB, blockEndingIn({0}), 16},
        {"ECB pad 16", CAAesCipher::MODE_ECB, Bytes(16, 16), 0},
        {"ECB pad 17", CAAesCipher::MODE_ECB, blockEndingIn({17}), CAAesCipher::ERR_BAD_INPUT},
        {"ECB wrong pad byte", CAAesCipher::MODE_ECB, blockEndingIn({3, 2, 3}), CAAesCipher::ERR_BAD_INPUT},
        {"CBC pad 2", CAAesCipher::MODE_CBC, blockEndingIn({2, 2}), 14},
        {"CBC pad 0", CAAesCipher::MODE_CBC, blockEndingIn({0}), CAAesCipher::ERR_BAD_INPUT},
        {"CBC pad 17", CAAesCipher::MODE_CBC, blockEndingIn({17}), CAAesCipher::ERR_BAD_INPUT},
        {"CBC wrong pad byte", CAAesCipher::MODE_CBC, blockEndingIn({4, 4, 5, 4}), CAAesCipher::ERR_BAD_INPUT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes cipherText = EncipheredBlock(c.mode, c.plainBlock);
        CAAesCipher decrypt = MadeCipher(c.mode, CAAesCipher::DIR_DECRYPT, kKey128, kIv);
        Bytes out(16);
        const int32_t answer = decrypt.DecryptPadded(cipherText.data(), 16, out.data());
        EXPECT_EQ(c.expected, answer);
        // A block that is all padding answers 0 and leaves no bytes to compare.
        if (answer > 0)
        {
            EXPECT_EQ(Bytes(c.plainBlock.begin(), c.plainBlock.begin() + answer),
                      Bytes(out.begin(), out.begin() + answer));
        }
    }

    CAAesCipher decrypt = MadeCipher(CAAesCipher::MODE_ECB, CAAesCipher::DIR_DECRYPT, kKey128);
    Bytes in(32), out(32);
    // 20 bytes are not a whole number of blocks, which is bad input. Length 0 and a null input are
    // answered with 0 instead.
    EXPECT_EQ(CAAesCipher::ERR_BAD_INPUT, decrypt.DecryptPadded(in.data(), 20, out.data()));
    EXPECT_EQ(0, decrypt.DecryptPadded(in.data(), 0, out.data()));
    EXPECT_EQ(0, decrypt.DecryptPadded(nullptr, 16, out.data()));
}

// Rows with several wrong arguments fix the order of the checks: mode, direction, key length, key
// pointer. In the first row all four are wrong and the answer is ERR_MODE; with mode and direction
// right, a null key with length code 3 answers ERR_KEY_LENGTH, and only with code 2
// ERR_KEY_ABSENT.
TEST(CAAesCipherTest, SetupChecksItsArgumentsInOrder)
{
    // The longest key is used so that the rows with codes 0, 1 and 2 all have enough bytes to
    // read.
    const Bytes key = Hex(kKey256);
    const struct
    {
        int32_t mode;
        int32_t direction;
        const uint8_t* key;
        int32_t keyLength;
        int32_t expected;
    } cases[] = {
        {3, 7, nullptr, 9, CAAesCipher::ERR_MODE},
        {-1, 0, key.data(), 0, CAAesCipher::ERR_MODE},
        {0, 2, nullptr, 9, CAAesCipher::ERR_DIRECTION},
        {1, -1, key.data(), 0, CAAesCipher::ERR_DIRECTION},
        {0, 0, nullptr, 3, CAAesCipher::ERR_KEY_LENGTH},
        {0, 1, key.data(), -1, CAAesCipher::ERR_KEY_LENGTH},
        {0, 0, nullptr, 2, CAAesCipher::ERR_KEY_ABSENT},
        {2, 1, key.data(), 1, 0},
        {1, 0, key.data(), 2, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.direction << " " << c.keyLength);
        CAAesCipher cipher;
        // The object is valid before the call under test, so ERR_NOT_VALID afterwards shows that a
        // failed Setup takes an earlier success away.
        ASSERT_EQ(0, cipher.Setup(CAAesCipher::MODE_ECB, CAAesCipher::DIR_ENCRYPT, key.data(), 2));
        EXPECT_EQ(c.expected, cipher.Setup(c.mode, c.direction, c.key, c.keyLength));
        const Bytes in(32);
        // Room for the padded call: 32 bytes of input would become (32 / 16 + 1) * 16 = 48.
        Bytes out(48);
        // A failed set-up leaves the object not valid for every data operation.
        if (c.expected != 0)
        {
            EXPECT_EQ(CAAesCipher::ERR_NOT_VALID, cipher.EncryptBlocks(in.data(), 256, out.data()));
            EXPECT_EQ(CAAesCipher::ERR_NOT_VALID, cipher.DecryptBlocks(in.data(), 256, out.data()));
            EXPECT_EQ(CAAesCipher::ERR_NOT_VALID, cipher.EncryptPadded(in.data(), 32, out.data()));
            EXPECT_EQ(CAAesCipher::ERR_NOT_VALID, cipher.DecryptPadded(in.data(), 32, out.data()));
        }
    }
}

TEST(CAAesCipherTest, OperationsOfTheWrongDirectionOrModeAreRefused)
{
    const Bytes in(32);
    Bytes out(48);
    // No Setup at all gives the same answer as a failed one.
    CAAesCipher fresh;
    EXPECT_EQ(CAAesCipher::ERR_NOT_VALID, fresh.EncryptBlocks(in.data(), 256, out.data()));
    EXPECT_EQ(CAAesCipher::ERR_NOT_VALID, fresh.DecryptPadded(in.data(), 32, out.data()));

    for (const int32_t mode : {CAAesCipher::MODE_ECB, CAAesCipher::MODE_CBC})
    {
        SCOPED_TRACE(mode);
        // No initial vector is passed, and MadeCipher expects Setup to accept that in CBC too.
        CAAesCipher encrypt = MadeCipher(mode, CAAesCipher::DIR_ENCRYPT, kKey128);
        EXPECT_EQ(CAAesCipher::ERR_WRONG_DIR, encrypt.DecryptBlocks(in.data(), 256, out.data()));
        EXPECT_EQ(CAAesCipher::ERR_WRONG_DIR, encrypt.DecryptPadded(in.data(), 32, out.data()));
        CAAesCipher decrypt = MadeCipher(mode, CAAesCipher::DIR_DECRYPT, kKey128);
        EXPECT_EQ(CAAesCipher::ERR_WRONG_DIR, decrypt.EncryptBlocks(in.data(), 256, out.data()));
        // Unlike the other three refusals in this loop, EncryptPadded on a decrypting object
        // answers ERR_NOT_VALID. Code that tells the error values apart has to allow for this.
        EXPECT_EQ(CAAesCipher::ERR_NOT_VALID, decrypt.EncryptPadded(in.data(), 32, out.data()));
    }

    // The padded calls do not support CFB1. DecryptPadded on this encrypting object has both the
    // mode and the direction against it and answers ERR_MODE, so the mode is looked at first.
    CAAesCipher cfbEncrypt = MadeCipher(CAAesCipher::MODE_CFB1, CAAesCipher::DIR_ENCRYPT, kKey128);
    EXPECT_EQ(CAAesCipher::ERR_MODE, cfbEncrypt.EncryptPadded(in.data(), 32, out.data()));
    EXPECT_EQ(CAAesCipher::ERR_MODE, cfbEncrypt.DecryptPadded(in.data(), 32, out.data()));
    CAAesCipher cfbDecrypt = MadeCipher(CAAesCipher::MODE_CFB1, CAAesCipher::DIR_DECRYPT, kKey128);
    EXPECT_EQ(CAAesCipher::ERR_WRONG_DIR, cfbDecrypt.EncryptBlocks(in.data(), 256, out.data()));
    EXPECT_EQ(CAAesCipher::ERR_MODE, cfbDecrypt.DecryptPadded(in.data(), 32, out.data()));
}
