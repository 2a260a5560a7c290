#include "CAAesCipher.h"

#include <array>
#include <cstring>

namespace
{
// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr uint8_t GfMultiply(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    while (b != 0)
    {
        if (b & 1)
        {
            product ^= a;
        }
        a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
        b >>= 1;
    }
    return product;
}

constexpr uint8_t RotateLeft8(uint8_t x, int n) { return static_cast<uint8_t>((x << n) | (x >> (8 - n))); }

constexpr uint32_t RotateRight32(uint32_t x, int n) { return n == 0 ? x : (x >> n) | (x << (32 - n)); }

constexpr uint32_t Word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    return (uint32_t{b0} << 24) | (uint32_t{b1} << 16) | (uint32_t{b2} << 8) | b3;
}

// The S-box, its inverse and the round tables, built at compile time from their definition: the S-box
// entry is the multiplicative inverse in GF(2^8) (0 for 0) under the affine map with constant 0x63.
// A round table entry is one column of MixColumns (or InvMixColumns) applied to one S-box output, the
// four tables of a direction being byte rotations of each other.
struct Tables
{
    std::array<uint8_t, 256> sbox{};
    std::array<uint8_t, 256> inverseSbox{};
    std::array<std::array<uint32_t, 256>, 4> encrypt{};
    std::array<std::array<uint32_t, 256>, 4> decrypt{};
};

constexpr Tables MakeTables()
{
    Tables t;
    for (int i = 0; i < 256; ++i)
    {
        const auto x = static_cast<uint8_t>(i);
        uint8_t inverse = 0;
        if (x != 0)
        {
            // x^254 is the inverse of x in GF(2^8).
            uint8_t power = x;
            inverse = 1;
            for (int e = 254; e != 0; e >>= 1)
            {
                if (e & 1)
                {
                    inverse = GfMultiply(inverse, power);
                }
                power = GfMultiply(power, power);
            }
        }
        const auto s = static_cast<uint8_t>(inverse ^ RotateLeft8(inverse, 1) ^ RotateLeft8(inverse, 2) ^
                                            RotateLeft8(inverse, 3) ^ RotateLeft8(inverse, 4) ^ 0x63);
        t.sbox[i] = s;
        t.inverseSbox[s] = x;
    }
    for (int i = 0; i < 256; ++i)
    {
        const uint8_t s = t.sbox[i];
        const uint8_t v = t.inverseSbox[i];
        const uint32_t e = Word(GfMultiply(s, 2), s, s, GfMultiply(s, 3));
        const uint32_t d = Word(GfMultiply(v, 14), GfMultiply(v, 9), GfMultiply(v, 13), GfMultiply(v, 11));
        for (int r = 0; r < 4; ++r)
        {
            t.encrypt[r][i] = RotateRight32(e, 8 * r);
            t.decrypt[r][i] = RotateRight32(d, 8 * r);
        }
    }
    return t;
}

constexpr Tables kTables = MakeTables();
constexpr const auto& kSbox = kTables.sbox;
constexpr const auto& kInverseSbox = kTables.inverseSbox;
constexpr const auto& kTe = kTables.encrypt;
constexpr const auto& kTd = kTables.decrypt;

constexpr uint8_t Byte(uint32_t w, int index) { return static_cast<uint8_t>(w >> (24 - 8 * index)); }

uint32_t Load(const uint8_t* p) { return Word(p[0], p[1], p[2], p[3]); }

void Store(uint32_t w, uint8_t* p)
{
    p[0] = Byte(w, 0);
    p[1] = Byte(w, 1);
    p[2] = Byte(w, 2);
    p[3] = Byte(w, 3);
}

uint32_t SubWord(uint32_t w)
{
    return Word(kSbox[Byte(w, 0)], kSbox[Byte(w, 1)], kSbox[Byte(w, 2)], kSbox[Byte(w, 3)]);
}

// InvMixColumns of one column: the decrypt tables hold InvMixColumns of an inverse S-box output, so
// they are indexed with the S-box output of each byte.
uint32_t InverseMixColumn(uint32_t w)
{
    return kTd[0][kSbox[Byte(w, 0)]] ^ kTd[1][kSbox[Byte(w, 1)]] ^ kTd[2][kSbox[Byte(w, 2)]] ^
           kTd[3][kSbox[Byte(w, 3)]];
}

// One output column of a round: the round tables of the four state bytes and the column's key word.
uint32_t RoundColumn(const std::array<std::array<uint32_t, 256>, 4>& tables, uint32_t a, uint32_t b, uint32_t c,
                     uint32_t d, uint32_t key)
{
    return tables[0][Byte(a, 0)] ^ tables[1][Byte(b, 1)] ^ tables[2][Byte(c, 2)] ^ tables[3][Byte(d, 3)] ^ key;
}

// One output column of the last round: the (inverse) S-box bytes and the column's key word.
uint32_t LastColumn(const std::array<uint8_t, 256>& box, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t key)
{
    return Word(box[Byte(a, 0)], box[Byte(b, 1)], box[Byte(c, 2)], box[Byte(d, 3)]) ^ key;
}

// One block through all rounds of one direction. Output column c takes its byte r from state column
// (c + r * step) % 4: step 1 is ShiftRows of the forward cipher, step 3 InvShiftRows of the inverse
// cipher. The last round uses the plain (inverse) S-box instead of the round tables. The step is a
// template argument so that the state stays in four registers.
template <int step>
void CipherBlock(const std::array<std::array<uint32_t, 256>, 4>& tables, const std::array<uint8_t, 256>& box,
                 int rounds, const uint32_t* key, const uint8_t* in, uint8_t* out)
{
    constexpr int one = step % 4;
    constexpr int three = 3 * step % 4;
    uint32_t s[4] = {Load(in) ^ key[0], Load(in + 4) ^ key[1], Load(in + 8) ^ key[2], Load(in + 12) ^ key[3]};
    for (int round = 1; round < rounds; ++round)
    {
        key += 4;
        const uint32_t t0 = RoundColumn(tables, s[0], s[one], s[2], s[three], key[0]);
        const uint32_t t1 = RoundColumn(tables, s[1], s[(1 + one) % 4], s[3], s[(1 + three) % 4], key[1]);
        const uint32_t t2 = RoundColumn(tables, s[2], s[(2 + one) % 4], s[0], s[(2 + three) % 4], key[2]);
        const uint32_t t3 = RoundColumn(tables, s[3], s[(3 + one) % 4], s[1], s[(3 + three) % 4], key[3]);
        s[0] = t0;
        s[1] = t1;
        s[2] = t2;
        s[3] = t3;
    }
    key += 4;
    Store(LastColumn(box, s[0], s[one], s[2], s[three], key[0]), out);
    Store(LastColumn(box, s[1], s[(1 + one) % 4], s[3], s[(1 + three) % 4], key[1]), out + 4);
    Store(LastColumn(box, s[2], s[(2 + one) % 4], s[0], s[(2 + three) % 4], key[2]), out + 8);
    Store(LastColumn(box, s[3], s[(3 + one) % 4], s[1], s[(3 + three) % 4], key[3]), out + 12);
}

void XorBlock(uint8_t* target, const uint8_t* other)
{
    for (int i = 0; i < CAAesCipher::kBlockBytes; ++i)
    {
        target[i] ^= other[i];
    }
}
} // namespace

CAAesCipher::CAAesCipher()
    : valid(false), mode(MODE_ECB), direction(DIR_DECRYPT), initialVector{}, rounds(0), roundKeys{}
{
}

int32_t CAAesCipher::Setup(int32_t newMode, int32_t newDirection, const uint8_t* key, int32_t keyLength,
                           const uint8_t* newInitialVector)
{
    valid = false;
    if (newMode < MODE_ECB || newMode > MODE_CFB1)
    {
        return ERR_MODE;
    }
    if (newDirection != DIR_ENCRYPT && newDirection != DIR_DECRYPT)
    {
        return ERR_DIRECTION;
    }
    mode = newMode;
    direction = newDirection;
    if (newInitialVector != nullptr)
    {
        std::memcpy(initialVector, newInitialVector, kBlockBytes);
    }
    else
    {
        std::memset(initialVector, 0, kBlockBytes);
    }
    if (keyLength < KEY_128 || keyLength > KEY_256)
    {
        return ERR_KEY_LENGTH;
    }
    if (key == nullptr)
    {
        return ERR_KEY_ABSENT;
    }

    const int keyWords = 4 + 2 * keyLength;
    rounds = keyWords + 6;
    const int totalWords = 4 * (rounds + 1);
    for (int i = 0; i < keyWords; ++i)
    {
        roundKeys[i] = Load(key + 4 * i);
    }
    uint8_t roundConstant = 1;
    for (int i = keyWords; i < totalWords; ++i)
    {
        uint32_t temp = roundKeys[i - 1];
        if (i % keyWords == 0)
        {
            temp = SubWord(RotateRight32(temp, 24)) ^ (uint32_t{roundConstant} << 24);
            roundConstant = GfMultiply(roundConstant, 2);
        }
        else if (keyWords > 6 && i % keyWords == 4)
        {
            temp = SubWord(temp);
        }
        roundKeys[i] = roundKeys[i - keyWords] ^ temp;
    }

    // CFB runs the forward cipher in both directions, so only ECB and CBC decryption take the keys of
    // the equivalent inverse cipher: the round keys in reverse order, InvMixColumns applied to all but
    // the first and the last.
    if (direction == DIR_DECRYPT && mode != MODE_CFB1)
    {
        for (int low = 0, high = totalWords - 4; low < high; low += 4, high -= 4)
        {
            for (int j = 0; j < 4; ++j)
            {
                const uint32_t swap = roundKeys[low + j];
                roundKeys[low + j] = roundKeys[high + j];
                roundKeys[high + j] = swap;
            }
        }
        for (int i = 4; i < totalWords - 4; ++i)
        {
            roundKeys[i] = InverseMixColumn(roundKeys[i]);
        }
    }
    valid = true;
    return 0;
}

void CAAesCipher::EncryptBlock(const uint8_t* in, uint8_t* out) const
{
    CipherBlock<1>(kTe, kSbox, rounds, roundKeys, in, out);
}

void CAAesCipher::DecryptBlock(const uint8_t* in, uint8_t* out) const
{
    CipherBlock<3>(kTd, kInverseSbox, rounds, roundKeys, in, out);
}

void CAAesCipher::EncryptWholeBlocks(const uint8_t* input, int32_t blocks, uint8_t* output,
                                     uint8_t* chain) const
{
    for (int32_t b = 0; b < blocks; ++b, input += kBlockBytes, output += kBlockBytes)
    {
        if (mode == MODE_CBC)
        {
            XorBlock(chain, input);
            EncryptBlock(chain, output);
            std::memcpy(chain, output, kBlockBytes);
        }
        else
        {
            EncryptBlock(input, output);
        }
    }
}

void CAAesCipher::DecryptWholeBlocks(const uint8_t* input, int32_t blocks, uint8_t* output,
                                     uint8_t* chain) const
{
    for (int32_t b = 0; b < blocks; ++b, input += kBlockBytes, output += kBlockBytes)
    {
        if (mode == MODE_CBC)
        {
            uint8_t cipherBlock[kBlockBytes];
            std::memcpy(cipherBlock, input, kBlockBytes);
            DecryptBlock(cipherBlock, output);
            XorBlock(output, chain);
            std::memcpy(chain, cipherBlock, kBlockBytes);
        }
        else
        {
            DecryptBlock(input, output);
        }
    }
}

// CFB with 1-bit segments: each bit is the input bit XOR the first bit of the enciphered shift register,
// and the cipher-text bit is shifted into the register. Bits run from the most significant bit of each
// byte.
void CAAesCipher::Cfb1(const uint8_t* input, int32_t blocks, uint8_t* output, bool decrypt) const
{
    uint8_t shift[kBlockBytes];
    std::memcpy(shift, initialVector, kBlockBytes);
    for (int32_t i = 0; i < blocks * kBlockBytes; ++i)
    {
        const uint8_t in = input[i];
        uint8_t out = 0;
        for (int bit = 7; bit >= 0; --bit)
        {
            uint8_t keyStream[kBlockBytes];
            EncryptBlock(shift, keyStream);
            const int inBit = (in >> bit) & 1;
            const int outBit = inBit ^ (keyStream[0] >> 7);
            out = static_cast<uint8_t>(out | (outBit << bit));
            const int cipherBit = decrypt ? inBit : outBit;
            for (int j = 0; j < kBlockBytes - 1; ++j)
            {
                shift[j] = static_cast<uint8_t>((shift[j] << 1) | (shift[j + 1] >> 7));
            }
            shift[kBlockBytes - 1] = static_cast<uint8_t>((shift[kBlockBytes - 1] << 1) | cipherBit);
        }
        output[i] = out;
    }
}

int32_t CAAesCipher::EncryptBlocks(const uint8_t* input, int32_t inputBits, uint8_t* output)
{
    if (!valid)
    {
        return ERR_NOT_VALID;
    }
    if (direction != DIR_ENCRYPT)
    {
        return ERR_WRONG_DIR;
    }
    if (input == nullptr || inputBits <= 0)
    {
        return 0;
    }
    const int32_t blocks = inputBits / (8 * kBlockBytes);
    if (mode == MODE_CFB1)
    {
        Cfb1(input, blocks, output, false);
    }
    else
    {
        uint8_t chain[kBlockBytes];
        std::memcpy(chain, initialVector, kBlockBytes);
        EncryptWholeBlocks(input, blocks, output, chain);
    }
    return blocks * 8 * kBlockBytes;
}

int32_t CAAesCipher::DecryptBlocks(const uint8_t* input, int32_t inputBits, uint8_t* output)
{
    if (!valid)
    {
        return ERR_NOT_VALID;
    }
    if (direction != DIR_DECRYPT && mode != MODE_CFB1)
    {
        return ERR_WRONG_DIR;
    }
    if (input == nullptr || inputBits <= 0)
    {
        return 0;
    }
    const int32_t blocks = inputBits / (8 * kBlockBytes);
    if (mode == MODE_CFB1)
    {
        Cfb1(input, blocks, output, true);
    }
    else
    {
        uint8_t chain[kBlockBytes];
        std::memcpy(chain, initialVector, kBlockBytes);
        DecryptWholeBlocks(input, blocks, output, chain);
    }
    return blocks * 8 * kBlockBytes;
}

int32_t CAAesCipher::CheckPadded(const uint8_t* input, int32_t inputBytes, int32_t requiredDirection,
                                 int32_t wrongDirectionAnswer) const
{
    if (!valid)
    {
        return ERR_NOT_VALID;
    }
    if (mode == MODE_CFB1)
    {
        return ERR_MODE;
    }
    if (direction != requiredDirection)
    {
        return wrongDirectionAnswer;
    }
    if (input == nullptr || inputBytes <= 0)
    {
        return 0;
    }
    return kGoOn;
}

int32_t CAAesCipher::EncryptPadded(const uint8_t* input, int32_t inputBytes, uint8_t* output)
{
    const int32_t check = CheckPadded(input, inputBytes, DIR_ENCRYPT, ERR_NOT_VALID);
    if (check != kGoOn)
    {
        return check;
    }
    const int32_t wholeBlocks = inputBytes / kBlockBytes;
    const int32_t rest = inputBytes % kBlockBytes;
    uint8_t chain[kBlockBytes];
    std::memcpy(chain, initialVector, kBlockBytes);
    EncryptWholeBlocks(input, wholeBlocks, output, chain);

    uint8_t last[kBlockBytes];
    std::memcpy(last, input + wholeBlocks * kBlockBytes, rest);
    std::memset(last + rest, kBlockBytes - rest, kBlockBytes - rest);
    EncryptWholeBlocks(last, 1, output + wholeBlocks * kBlockBytes, chain);
    return (wholeBlocks + 1) * kBlockBytes;
}

int32_t CAAesCipher::DecryptPadded(const uint8_t* input, int32_t inputBytes, uint8_t* output)
{
    const int32_t check = CheckPadded(input, inputBytes, DIR_DECRYPT, ERR_WRONG_DIR);
    if (check != kGoOn)
    {
        return check;
    }
    if (inputBytes % kBlockBytes != 0)
    {
        return ERR_BAD_INPUT;
    }
    const int32_t leadingBlocks = inputBytes / kBlockBytes - 1;
    uint8_t chain[kBlockBytes];
    std::memcpy(chain, initialVector, kBlockBytes);
    DecryptWholeBlocks(input, leadingBlocks, output, chain);

    // The last block is deciphered aside, so that only the data before its padding reaches the output.
    uint8_t last[kBlockBytes];
    DecryptWholeBlocks(input + leadingBlocks * kBlockBytes, 1, last, chain);
    const int pad = last[kBlockBytes - 1];
    if (pad > kBlockBytes || (pad == 0 && mode == MODE_CBC))
    {
        return ERR_BAD_INPUT;
    }
    for (int i = kBlockBytes - pad; i < kBlockBytes; ++i)
    {
        if (last[i] != pad)
        {
            return ERR_BAD_INPUT;
        }
    }
    std::memcpy(output + leadingBlocks * kBlockBytes, last, kBlockBytes - pad);
    return inputBytes - pad;
}
