#include "util/blake3_impl.hpp"

namespace vornic::blake3_detail {

// The vector versions are compiled for x86 with GNU attributes only; elsewhere the portable one runs.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
std::vector<HashMany> supported_hash_many() {
    std::vector<HashMany> list{{hash_many_portable, 1, "portable"}};
    __builtin_cpu_init();
    const bool sse41 = __builtin_cpu_supports("sse4.1");
    const bool avx2 = sse41 && __builtin_cpu_supports("avx2");
    if (sse41) list.push_back({hash_many_sse41, 4, "sse4.1"});
    if (avx2) list.push_back({hash_many_avx2, 8, "avx2"});
    if (avx2 && __builtin_cpu_supports("avx512f")) list.push_back({hash_many_avx512, 16, "avx512"});
    return list;
}
#else
std::vector<HashMany> supported_hash_many() { return {{hash_many_portable, 1, "portable"}}; }
#endif

HashMany best_hash_many() { return supported_hash_many().back(); }

}  // namespace vornic::blake3_detail
