/*
 * Checks the BLAKE3 hasher against fixed hashes, against its own one-block compression and, where
 * it is installed, against the b3sum program. The same input goes through the one-call function
 * and through a hasher fed in pieces, for each implementation the processor supports, and the
 * results must be equal. Inputs come from a byte pattern or from generators with fixed seeds, so a
 * failure can be repeated. The lengths and split points gather around block and chunk edges, where
 * buffering goes wrong most easily.
 */
#include "hash/blake3.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/temp_dir.hpp"
#include "hash/blake3_impl.hpp"

namespace vornic {
namespace {

std::vector<uint8_t> pattern_bytes(size_t n) {
    std::vector<uint8_t> data(n);
    // 251 shares no factor with the power-of-two block and chunk lengths, so neighbouring chunks
    // differ: byte 1024, the first of the second chunk, is 1024 % 251 = 20 and not 0. Chunks
    // swapped or hashed twice therefore change the result.
    for (size_t i = 0; i < n; ++i)
        data[i] = uint8_t(i % 251);
    return data;
}

using blake3_detail::HashMany;
using blake3_detail::supported_hash_many;

std::string hash_hex(const std::vector<uint8_t>& data) { return to_hex(blake3(data)); }
// Runs the input through one given implementation; the overload above names none.
std::string hash_hex(const std::vector<uint8_t>& data, const HashMany& impl) {
    return to_hex(blake3_detail::blake3(data, impl));
}

// Hashes with updates of the given sizes, cycling through them until the input is used up.
std::string hash_in_pieces(const std::vector<uint8_t>& data, const std::vector<size_t>& pieces, const HashMany& impl) {
    Blake3 hasher(impl);
    std::span<const uint8_t> rest(data);
    // An empty input makes no update at all, so finalize() is then tested on a fresh hasher. The
    // list of pieces needs at least one size above zero, or the rest would never shrink.
    for (size_t i = 0; !rest.empty(); ++i) {
        // With 150 bytes and pieces {63, 64, 65} the updates take 63, 64 and then the 23 bytes
        // that are left.
        const size_t take = std::min(rest.size(), pieces[i % pieces.size()]);
        hasher.update(rest.first(take));
        rest = rest.subspan(take);
    }
    return to_hex(hasher.finalize());
}

// The expected hashes come from the b3sum program (input byte i is i % 251).
struct Vector {
    size_t len;
    const char* hex;
};
// Most lengths are a whole number of 1024-byte chunks or one byte more, because the last chunk is
// finished differently from those before it and a full one may still turn out to be the last.
// 31744 bytes are 31 chunks, which split into subtrees of 16, 8, 4, 2 and 1.
const Vector kVectors[] = {
    {0, "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262"},
    {1, "2d3adedff11b61f14c886e35afa036736dcd87a74d27b5c1510225d0f592e213"},
    {1023, "10108970eeda3eb932baac1428c7a2163b0e924c9a9e25b35bba72b28f70bd11"},
    {1024, "42214739f095a406f3fc83deb889744ac00df831c10daa55189b5d121c855af7"},
    {1025, "d00278ae47eb27b34faecf67b4fe263f82d5412916c1ffd97c8cb7fb814b8444"},
    {2048, "e776b6028c7cd22a4d0ba182a8bf62205d2ef576467e838ed6f2529b85fba24a"},
    {2049, "5f4d72f40d7a5f82b15ca2b2e44b1de3c2ef86c426c95c1af0b6879522563030"},
    {3072, "b98cb0ff3623be03326b373de6b9095218513e64f1ee2edd2525c7ad1e5cffd2"},
    {3073, "7124b49501012f81cc7f11ca069ec9226cecb8a2c850cfe644e327d22d3e1cd3"},
    {4096, "015094013f57a5277b59d8475c0501042c0b642e531b0a1c8f58d2163229e969"},
    {4097, "9b4052b38f1c5fc8b1f9ff7ac7b27cd242487b3d890d15c96a1c25b8aa0fb995"},
    {5120, "9cadc15fed8b5d854562b26a9536d9707cadeda9b143978f319ab34230535833"},
    {5121, "628bd2cb2004694adaab7bbd778a25df25c47b9d4155a55f8fbd79f2fe154cff"},
    {6144, "3e2e5b74e048f3add6d21faab3f83aa44d3b2278afb83b80b3c35164ebeca205"},
    {6145, "f1323a8631446cc50536a9f705ee5cb619424d46887f3c376c695b70e0f0507f"},
    {7168, "61da957ec2499a95d6b8023e2b0e604ec7f6b50e80a9678b89d2628e99ada77a"},
    {7169, "a003fc7a51754a9b3c7fae0367ab3d782dccf28855a03d435f8cfe74605e7817"},
    {8192, "aae792484c8efe4f19e2ca7d371d8c467ffb10748d8a5a1ae579948f718a2a63"},
    {8193, "bab6c09cb8ce8cf459261398d2e7aef35700bf488116ceb94a36d0f5f1b7bc3b"},
    {16384, "f875d6646de28985646f34ee13be9a576fd515f76b5b0a26bb324735041ddde4"},
    {31744, "62b6960e1a44bcc1eb1a611a8d6235b6b4b78f32e7abc4fb4c6cdcce94895c47"},
    {102400, "bc3e3d41a1146b069abffad3c0d44860cf664390afce4d9661f7902e7943e085"},
};

TEST(Blake3, MatchesTheReferenceVectorsInOneUpdateAndInPieces) {
    for (const auto& v : kVectors) {
        SCOPED_TRACE(v.len);
        const auto data = pattern_bytes(v.len);
        EXPECT_EQ(hash_hex(data), v.hex);
        for (const auto& impl : supported_hash_many()) {
            SCOPED_TRACE(impl.name);
            EXPECT_EQ(hash_hex(data, impl), v.hex);
            // Single bytes pass through every fill level of the hasher's buffer.
            EXPECT_EQ(hash_in_pieces(data, {1}, impl), v.hex);
            // These pieces end at 63, 127 and 192, so updates stop just before a block edge as
            // well as on one.
            EXPECT_EQ(hash_in_pieces(data, {63, 64, 65}, impl), v.hex);
            // Here the updates end at 1024, 2047, 3072 and 3079: on a chunk edge, one byte short
            // of one, on one again and just past it.
            EXPECT_EQ(hash_in_pieces(data, {1024, 1023, 1025, 7}, impl), v.hex);
            // The second piece starts at byte 3000, inside the third chunk, and runs over several
            // whole chunks to byte 8000.
            EXPECT_EQ(hash_in_pieces(data, {3000, 5000}, impl), v.hex);
        }
    }
}

TEST(Blake3, FinalizeLeavesTheHasherUsable) {
    const auto data = pattern_bytes(5000);
    Blake3 hasher;
    // 2100 bytes are two whole chunks and 52 bytes of a third, so finalize() meets both finished
    // chunks and a partly filled block. It must work on a copy of that state, or the second call
    // and the later update would give other hashes.
    hasher.update(std::span<const uint8_t>(data).first(2100));
    const Hash32 partial = hasher.finalize();
    EXPECT_EQ(hasher.finalize(), partial);
    EXPECT_EQ(partial, blake3(std::span<const uint8_t>(data).first(2100)));
    hasher.update(std::span<const uint8_t>(data).subspan(2100));
    EXPECT_EQ(to_hex(hasher.finalize()), hash_hex(data));
}

TEST(Blake3, TextUpdateHashesTheBytesOfTheText) {
    Blake3 hasher;
    hasher.update(std::string_view("abc"));
    const std::vector<uint8_t> bytes = {'a', 'b', 'c'};
    EXPECT_EQ(hasher.finalize(), blake3(bytes));
    EXPECT_EQ(to_hex(blake3(bytes)).size(), 64u);
}

// Every implementation this processor runs must give the chaining values of one compression at a time,
// for chunks and for parents, for any number of inputs (whole groups of lanes and every remainder), and
// with the chunk counter crossing 2^32.
TEST(Blake3, EveryImplementationMatchesOneCompressionAtATime) {
    using namespace blake3_detail;
    std::mt19937_64 rng(7);
    // The extra block leaves room for the shifted starts below: an input begins at most 2 bytes
    // late and must still end inside the data.
    std::vector<uint8_t> data(40 * chunk_len + block_len);
    for (auto& b : data)
        b = uint8_t(rng());
    // The words all differ, so an implementation that loads them in the wrong order gives other
    // results.
    const uint32_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        size_t blocks;
        uint64_t counter;
        // True when the counter goes up by one with each input, as for chunks; false when all
        // inputs share it.
        bool increment;
        uint8_t flags, start, end;
    };
    // The second counter is 7 below 2^32, so inputs 0 to 6 fit in 32 bits and input 7 is the first
    // to need the high word. The third starts with the high word already set.
    const Case cases[] = {
        {16, 0, true, 0, chunk_start, chunk_end},
        {16, 0xFFFFFFF9ull, true, 0, chunk_start, chunk_end},
        {16, (uint64_t(5) << 32) + 3, true, 0, chunk_start, chunk_end},
        {1, 0, false, parent, 0, 0},
        {3, 0x123456789ull, false, root, chunk_start, 0},
    };
    const auto& impls = supported_hash_many();
    ASSERT_STREQ(impls.front().name, "portable");
    for (const auto& impl : impls) {
        for (const auto& c : cases) {
            for (size_t count = 1; count <= 40; ++count) {
                SCOPED_TRACE(std::string(impl.name) + " blocks " + std::to_string(c.blocks) + " count " +
                             std::to_string(count) + " counter " + std::to_string(c.counter));
                std::vector<const uint8_t*> inputs;
                // Multi-block inputs start 0, 2 or 1 bytes off in turn (5 * i % 3), so loads from
                // unaligned addresses are tested too.
                for (size_t i = 0; i < count; ++i)
                    inputs.push_back(data.data() + i * c.blocks * block_len + (c.blocks == 1 ? 0 : 5 * i % 3));
                std::vector<uint8_t> expected(32 * count), actual(32 * count);
                for (size_t i = 0; i < count; ++i) {
                    uint32_t cv[8];
                    std::copy(key, key + 8, cv);
                    for (size_t b = 0; b < c.blocks; ++b) {
                        // The start flag belongs to the first block and the end flag to the last;
                        // a one-block input gets both on the same compression.
                        const uint8_t flags = c.flags | (b == 0 ? c.start : 0) | (b + 1 == c.blocks ? c.end : 0);
                        compress_in_place(cv, inputs[i] + b * block_len, uint8_t(block_len),
                                          c.increment ? c.counter + i : c.counter, flags);
                    }
                    // Each input owns 32 bytes of output: word 3 of input 2 goes to byte 2 * 32 +
                    // 3 * 4 = 76.
                    for (int w = 0; w < 8; ++w)
                        store32(expected.data() + 32 * i + 4 * w, cv[w]);
                }
                impl.fn(inputs.data(), count, c.blocks, key, c.counter, c.increment, c.flags, c.start, c.end,
                        actual.data());
                ASSERT_EQ(actual, expected);
            }
        }
    }
}

std::filesystem::path find_b3sum() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const auto candidate = std::filesystem::path(dir) / "b3sum";
        // An empty entry, as between the colons of "/a::/b", is skipped, since it would turn into
        // a relative path and look in the working directory.
        if (!dir.empty() && std::filesystem::exists(candidate)) return candidate;
    }
    return {};
}

// Runs b3sum once over all files and returns one hash per file, in order.
std::vector<std::string> b3sum_hashes(const std::filesystem::path& b3sum,
                                      const std::vector<std::filesystem::path>& files) {
    std::string command = b3sum.string() + " --no-names";
    for (const auto& f : files)
        command += " '" + f.string() + "'";
    std::vector<std::string> hashes;
    FILE* pipe = popen(command.c_str(), "r");
    // An empty result is enough to report the failure: the caller compares the number of hashes
    // with the number of inputs.
    if (!pipe) return hashes;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        // fgets keeps the line end, which would make the comparison with the hex text fail.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        hashes.push_back(text);
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return hashes;
}

TEST(Blake3, AgreesWithB3sumOnRandomInputsOfManySizes) {
    const auto b3sum = find_b3sum();
    if (b3sum.empty()) GTEST_SKIP() << "b3sum is not installed: the comparison with it is skipped";

    std::mt19937_64 rng(20261215);
    const size_t KiB = 1024, MiB = 1024 * KiB;
    std::vector<size_t> sizes = {0,
                                 1,
                                 63,
                                 64,
                                 65,
                                 1023,
                                 1024,
                                 1025,
                                 2047,
                                 2048,
                                 2049,
                                 4095,
                                 4096,
                                 4097,
                                 16 * KiB,
                                 16 * KiB + 1,
                                 31 * KiB,
                                 64 * KiB - 1,
                                 256 * KiB,
                                 256 * KiB + 1,
                                 257 * KiB,
                                 511 * KiB + 63,
                                 MiB,
                                 MiB + 1,
                                 3 * MiB + 777,
                                 5 * MiB - 1};
    for (int i = 0; i < 24; ++i)
        sizes.push_back(rng() % (i < 16 ? 64 * KiB : 4 * MiB));

    testing::TempDir dir;
    std::vector<std::vector<uint8_t>> inputs;
    std::vector<std::filesystem::path> files;
    for (size_t i = 0; i < sizes.size(); ++i) {
        std::vector<uint8_t> data(sizes[i]);
        for (auto& b : data)
            b = uint8_t(rng());
        files.push_back(dir / ("input" + std::to_string(i)));
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before b3sum reads it.
        std::ofstream(files.back(), std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
        inputs.push_back(std::move(data));
    }
    const auto expected = b3sum_hashes(b3sum, files);
    // This has to stop the test on a mismatch, because the loop below uses one index for both
    // lists.
    ASSERT_EQ(expected.size(), inputs.size());

    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE("size " + std::to_string(sizes[i]));
        EXPECT_EQ(hash_hex(inputs[i]), expected[i]);
        // Odd split points: random piece sizes that cross block and chunk boundaries at different places.
        std::vector<size_t> pieces;
        // Odd turns give pieces of 1 to 300 bytes, even ones up to 70 KiB. Adding 1 rules out a
        // piece of zero bytes.
        for (int p = 0; p < 7; ++p)
            pieces.push_back(1 + rng() % (p % 2 ? 300 : 70 * KiB));
        for (const auto& impl : supported_hash_many()) {
            SCOPED_TRACE(impl.name);
            EXPECT_EQ(hash_hex(inputs[i], impl), expected[i]);
            EXPECT_EQ(hash_in_pieces(inputs[i], pieces, impl), expected[i]);
            // Byte by byte, the largest input would need over five million updates for each
            // implementation.
            if (inputs[i].size() <= 20 * KiB) {
                EXPECT_EQ(hash_in_pieces(inputs[i], {1}, impl), expected[i]);
            }
        }
    }
}

}  // namespace
}  // namespace vornic
