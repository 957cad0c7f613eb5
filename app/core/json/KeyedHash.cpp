/*
 * Hashes strings with SipHash-2-4 under a 128-bit key drawn once per process. keyedHash fetches
 * the lazily made key and hands it to sipHash24, which reads the data as little-endian 64-bit
 * words, folds each into a four-word State with two rounds, and finishes with four more.
 */
#include "core/json/KeyedHash.h"

#include <bit>
#include <random>

namespace tandrel::json {

namespace {

struct Key {
    std::uint64_t k0;
    std::uint64_t k1;
};

Key processKey()
{
    std::random_device device;
    // Each 64-bit word joins two draws of the device, one shifted into the high half.
    auto draw = [&] { return (std::uint64_t(device()) << 32) ^ std::uint64_t(device()); };
    return Key{draw(), draw()};
}

std::uint64_t littleEndian(const unsigned char* bytes, std::size_t count)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value |= std::uint64_t(bytes[i]) << (8 * i);
    return value;
}

struct State {
    std::uint64_t v0, v1, v2, v3;

    void round()
    {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    void compress(std::uint64_t word)
    {
        v3 ^= word;
        round();
        round();
        v0 ^= word;
    }
};

} // namespace

std::uint64_t sipHash24(std::uint64_t key0, std::uint64_t key1, std::string_view data)
{
    State s{key0 ^ 0x736f6d6570736575ULL, key1 ^ 0x646f72616e646f6dULL, key0 ^ 0x6c7967656e657261ULL,
            key1 ^ 0x7465646279746573ULL};
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    // Whole 8-byte words go first and the 0 to 7 leftover bytes form the last word; for 11 bytes,
    // bytes 8 to 10 fill its low end and 11 sits in its top byte.
    const std::size_t whole = data.size() / 8 * 8;
    for (std::size_t i = 0; i < whole; i += 8)
        s.compress(littleEndian(bytes + i, 8));
    s.compress(littleEndian(bytes + whole, data.size() - whole) | (std::uint64_t(data.size()) << 56));
    s.v2 ^= 0xff;
    for (int i = 0; i < 4; ++i)
        s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::uint64_t keyedHash(std::string_view data)
{
    // Drawn on the first call only; the language runs this static's initialisation once even when
    // threads race to it.
    static const Key key = processKey();
    return sipHash24(key.k0, key.k1, data);
}

} // namespace tandrel::json
