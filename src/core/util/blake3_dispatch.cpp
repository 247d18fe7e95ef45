#include "util/blake3_impl.hpp"

namespace vornic::blake3_detail {

HashMany best_hash_many() { return {hash_many_portable, 1}; }

}  // namespace vornic::blake3_detail
