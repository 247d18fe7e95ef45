#include "hash/blake3_impl.hpp"

namespace vornic::blake3_detail {

namespace {

// The vector versions are compiled for x86 with GNU attributes only; elsewhere the portable one runs.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
std::vector<HashMany> detect() {
    std::vector<HashMany> list{{hash_many_portable, portable_lanes, "portable"}};
    __builtin_cpu_init();
    const bool sse41 = __builtin_cpu_supports("sse4.1");
    const bool avx2 = sse41 && __builtin_cpu_supports("avx2");
    const bool avx512 = avx2 && __builtin_cpu_supports("avx512f");
    if (sse41) list.push_back({hash_many_sse41, 4, "sse4.1"});
    if (avx2) list.push_back({hash_many_portable_avx2, portable_avx2_lanes, "portable-avx2"});
    if (avx2) list.push_back({hash_many_avx2, 8, "avx2"});
    if (avx512 && __builtin_cpu_supports("avx512vl"))
        list.push_back({hash_many_portable_avx512, portable_avx512_lanes, "portable-avx512"});
    if (avx512) list.push_back({hash_many_avx512, 16, "avx512"});
    return list;
}
#else
std::vector<HashMany> detect() { return {{hash_many_portable, portable_lanes, "portable"}}; }
#endif

}  // namespace

const std::vector<HashMany>& supported_hash_many() {
    // The processor does not change while the program runs.
    static const std::vector<HashMany> list = detect();
    return list;
}

const HashMany& best_hash_many() { return supported_hash_many().back(); }

}  // namespace vornic::blake3_detail
