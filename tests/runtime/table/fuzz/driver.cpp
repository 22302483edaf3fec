// A stand-in for libFuzzer where it is not at hand (the g++ build of CI): feeds the target its
// seeds and then mutations of them (tests/runtime/table/mutate.h) for a given time, under the
// address and undefined-behaviour sanitizers, and stops at the first failure (the sanitizers abort).
//   tlv_fuzz_NAME [-max_total_time=SECONDS] [-seed=N]
// With clang and TLV_FUZZ=ON the same target files link against libFuzzer instead.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../mutate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// The target's starting inputs.
std::vector<std::string> tlv_fuzz_seeds();

int main(int argc, char** argv) {
    double seconds = 3;
    uint32_t seed = 2019;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-max_total_time=", 16) == 0) seconds = std::atof(argv[i] + 16);
        else if (std::strncmp(argv[i], "-seed=", 6) == 0) seed = static_cast<uint32_t>(std::atol(argv[i] + 6));
    }
    const std::vector<std::string> seeds = tlv_fuzz_seeds();
    tlv::table::testing::Mutator m(seed);
    std::mt19937 pick(seed);
    for (const std::string& s : seeds) LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long runs = 0;
    std::string input;
    while (std::chrono::steady_clock::now() < end) {
        // Mutations pile up for a few rounds, then start again from a seed.
        if (runs % 8 == 0 || input.empty()) input = seeds[pick() % seeds.size()];
        input = m.mutate(input, input.size());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        ++runs;
    }
    std::printf("%ld inputs in %.0f s, no failure\n", runs + static_cast<long>(seeds.size()), seconds);
    return 0;
}
