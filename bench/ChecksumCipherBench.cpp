// Throughput of the CRC-32 checksum and of the AES cipher (256-bit key, the data files' set-up) over
// buffers of the sizes the firmware hands them: a variant's text, a 128-byte data-file chunk, a file.

#include "CAAesCipher.h"
#include "Checksum.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
// Measures CRC and AES throughput on repeatable bytes made by this function, which also fills the
// key, so runs work on the same input. Each benchmark builds its buffers, and for AES sets up the
// cipher, before its loop, which leaves only the checksum or cipher calls timed. Bytes processed
// are set after the loop from the iteration count and the buffer size.
std::vector<uint8_t> Data(size_t size)
{
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i)
    {
        // The cast keeps the low eight bits: i = 0, 1, 2 give 7, 138 and 269 - 256 = 13. As 131 is
        // odd, 256 consecutive bytes hold every value once.
        data[i] = static_cast<uint8_t>(i * 131 + 7);
    }
    return data;
}

// 32 bytes make the 256 bits that KEY_256 asks for.
const std::vector<uint8_t> kKey = Data(32);

void Crc32Throughput(benchmark::State& state)
{
    const std::vector<uint8_t> data = Data(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        // DoNotOptimize keeps the result alive, so the compiler cannot drop the call as unused.
        benchmark::DoNotOptimize(Crc32(data.data(), data.size(), 0xFFFFFFFFu));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(Crc32Throughput)->Arg(128)->Arg(64 * 1024);

void Crc16Throughput(benchmark::State& state)
{
    const std::vector<uint8_t> data = Data(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Crc16(data.data(), data.size(), 0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(Crc16Throughput)->Arg(64 * 1024);

void AesBlocks(benchmark::State& state, int32_t mode, int32_t direction)
{
    const auto size = static_cast<int32_t>(state.range(0));
    const std::vector<uint8_t> in = Data(static_cast<size_t>(size));
    std::vector<uint8_t> out(in.size());
    CAAesCipher cipher;
    cipher.Setup(mode, direction, kKey.data(), CAAesCipher::KEY_256);
    for (auto _ : state)
    {
        // The length goes in as bits: 128 bytes become 1024. The product is an int32_t, so a size
        // argument must stay below 268,435,456 bytes.
        const int32_t bits = direction == CAAesCipher::DIR_ENCRYPT
                                 ? cipher.EncryptBlocks(in.data(), size * 8, out.data())
                                 : cipher.DecryptBlocks(in.data(), size * 8, out.data());
        benchmark::DoNotOptimize(bits);
        // Makes the compiler assume that memory is read here, so the writes to out count as used.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

void AesEcbEncrypt(benchmark::State& state) { AesBlocks(state, CAAesCipher::MODE_ECB, CAAesCipher::DIR_ENCRYPT); }
void AesEcbDecrypt(benchmark::State& state) { AesBlocks(state, CAAesCipher::MODE_ECB, CAAesCipher::DIR_DECRYPT); }
void AesCbcEncrypt(benchmark::State& state) { AesBlocks(state, CAAesCipher::MODE_CBC, CAAesCipher::DIR_ENCRYPT); }
BENCHMARK(AesEcbEncrypt)->Arg(128)->Arg(64 * 1024);
BENCHMARK(AesEcbDecrypt)->Arg(128)->Arg(64 * 1024);
BENCHMARK(AesCbcEncrypt)->Arg(64 * 1024);

void AesEncryptPadded(benchmark::State& state)
{
    const auto size = static_cast<int32_t>(state.range(0));
    const std::vector<uint8_t> in = Data(static_cast<size_t>(size));
    // Padding can lengthen the output, so out has one block more than the input.
    std::vector<uint8_t> out(in.size() + CAAesCipher::kBlockBytes);
    CAAesCipher cipher;
    cipher.Setup(CAAesCipher::MODE_ECB, CAAesCipher::DIR_ENCRYPT, kKey.data(), CAAesCipher::KEY_256);
    for (auto _ : state)
    {
        // Unlike the block calls above, this one is given the size without the factor of 8.
        benchmark::DoNotOptimize(cipher.EncryptPadded(in.data(), size, out.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(AesEncryptPadded)->Arg(64 * 1024);
} // namespace

BENCHMARK_MAIN();
