// Byte-level mutations from a fixed seed, for the mutation tests and the fuzz targets' seeds.
#pragma once
#include <cstdint>
#include <random>
#include <string>

namespace tlv::table::testing {

class Mutator {
public:
    explicit Mutator(uint32_t seed) : rng_(seed) {}

    // A copy of `in` with one of: a few bytes changed within the first `span` bytes, a 16- or
    // 32-bit field overwritten with an edge value, a cut, a zeroed 512-byte block, or a run of
    // garbage.
    std::string mutate(const std::string& in, size_t span) {
        std::string b = in;
        if (b.empty()) return b;
        if (span == 0 || span > b.size()) span = b.size();
        switch (rng_() % 6) {
        case 0:
        case 1: {
            int n = 1 + static_cast<int>(rng_() % 4);
            for (int i = 0; i < n; ++i) b[rng_() % span] = static_cast<char>(rng_());
            break;
        }
        case 2: {
            static const uint32_t edges[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0xFFFF, 0x10000,
                                             0x7FFFFFFF, 0xFFFFFFFF, 31, 32, 33, 512};
            uint32_t v = edges[rng_() % (sizeof edges / sizeof edges[0])];
            size_t at = rng_() % span;
            int width = rng_() % 2 ? 2 : 4;
            for (int i = 0; i < width && at + i < b.size(); ++i) b[at + i] = static_cast<char>(v >> (8 * i));
            break;
        }
        case 3: b.resize(rng_() % b.size()); break;
        case 4: {
            size_t blocks = b.size() / 512;
            if (blocks > 0) {
                size_t k = rng_() % blocks;
                for (size_t i = 0; i < 512; ++i) b[k * 512 + i] = 0;
            } else {
                b[rng_() % span] ^= 0x40;
            }
            break;
        }
        default: {
            size_t at = rng_() % span;
            size_t n = 1 + rng_() % 64;
            for (size_t i = 0; i < n && at + i < b.size(); ++i) b[at + i] = static_cast<char>(rng_());
            break;
        }
        }
        return b;
    }

private:
    std::mt19937 rng_;
};

}  // namespace tlv::table::testing
