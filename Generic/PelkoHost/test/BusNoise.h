#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <vector>

// Seeded bus messages of one kind of noise, ten bytes each (descriptor high byte first, then the eight
// data bytes) as the LAN port carries them: random bytes; copies of recorded traffic with a bit or a
// byte changed, in the descriptor or in the data; the descriptors of recorded traffic with random data;
// or a mix of them (six of ten copies, two of ten each of the others). Used on one thread.
class BusNoise
{
public:
    using Message = std::array<uint8_t, 10>;
    enum class Kind
    {
        RANDOM_BYTES,
        MUTATED_COPIES,
        RANDOM_DATA,
        MIX
    };

    // The noise of kind from seed; recorded is the traffic the copies and the descriptors are taken from
    // (the kinds that need it send random bytes while it is empty).
    BusNoise(Kind noiseKind, uint32_t seed, std::vector<Message> recorded)
        : kind(noiseKind), random(seed), traffic(std::move(recorded))
    {
    }

    Message Next()
    {
        Kind next = kind;
        if (kind == Kind::MIX)
        {
            const uint32_t share = random() % 10;
            next = share < 6 ? Kind::MUTATED_COPIES : share < 8 ? Kind::RANDOM_DATA : Kind::RANDOM_BYTES;
        }
        if (traffic.empty() || next == Kind::RANDOM_BYTES)
            return Randomised(Message{}, 0);
        const Message& copy = traffic[random() % traffic.size()];
        return next == Kind::RANDOM_DATA ? Randomised(copy, DESCRIPTOR_SIZE) : Mutated(copy);
    }

private:
    static constexpr size_t DESCRIPTOR_SIZE = 2;

    // The message with every byte from the first given on random.
    Message Randomised(Message message, size_t first)
    {
        for (size_t at = first; at < message.size(); ++at)
            message[at] = static_cast<uint8_t>(random());
        return message;
    }
    // The message with one bit flipped or one byte replaced, in the descriptor or in the data.
    Message Mutated(Message message)
    {
        const size_t at = random() % message.size();
        if (random() % 2 == 0)
            message[at] = static_cast<uint8_t>(message[at] ^ (1u << (random() % 8)));
        else
            message[at] = static_cast<uint8_t>(random());
        return message;
    }

    Kind kind;
    std::mt19937 random;
    std::vector<Message> traffic;
};
