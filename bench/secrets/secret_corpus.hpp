#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "secrets/secret_kind.hpp"

// Synthetic clips for measuring the secret detector: secrets of every kind in the forms people copy
// them (alone, in a .env line, in a message), and ordinary clips of the kinds a history holds (prose
// in Indonesian and English, code, addresses, paths, UUIDs, hashes, phone numbers, prices, dates).
// The same seed gives the same corpus.
namespace vornic::bench {

struct SecretSample {
    SecretKind kind;
    std::string text;
};

struct OrdinarySample {
    std::string category;  // "prose_id", "code", "url", ...
    std::string text;
};

std::vector<SecretSample> make_secret_samples(std::mt19937_64& rng, size_t per_kind);
std::vector<OrdinarySample> make_ordinary_samples(std::mt19937_64& rng, size_t per_category);

}  // namespace vornic::bench
