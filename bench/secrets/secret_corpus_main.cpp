// vornic_secret_corpus: how well the secret detector does on a synthetic corpus. Prints, per kind of
// secret, how many were found (and how many under their own kind), and per kind of ordinary clip how
// many were taken for a secret, with a few examples of each miss and false alarm. Exits 1 when fewer
// than 99% of the secrets are found or more than 0.5% of the ordinary clips are flagged.
//   vornic_secret_corpus [secrets-per-kind=1000] [ordinary-per-category=1000] [seed=2027]
#include <fmt/format.h>

#include <cstdlib>
#include <map>
#include <string>

#include "secrets/detect_secret.hpp"
#include "secrets/secret_corpus.hpp"

using namespace vornic;
using namespace vornic::bench;

namespace {

std::string shown(const std::string& text) {
    std::string s = text.substr(0, 100);
    for (char& c : s)
        if (c == '\n') c = '|';
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t per_kind = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000;
    const size_t per_category = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1000;
    std::mt19937_64 rng(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 2027);

    const auto secrets = make_secret_samples(rng, per_kind);
    const auto ordinary = make_ordinary_samples(rng, per_category);

    struct Tally {
        size_t n = 0, found = 0, own_kind = 0;
        std::vector<std::string> examples;
    };
    std::map<std::string, Tally> by_kind;
    size_t found = 0;
    for (const auto& s : secrets) {
        auto& t = by_kind[std::string(secret_kind_name(s.kind))];
        ++t.n;
        const auto hit = detect_secret(s.text);
        if (hit) {
            ++found;
            ++t.found;
            if (hit->kind == s.kind) ++t.own_kind;
        } else if (t.examples.size() < 3) {
            t.examples.push_back(shown(s.text));
        }
    }
    fmt::print("{:<12} {:>6} {:>8} {:>8} {:>9}\n", "secret", "n", "found", "recall", "own kind");
    for (const auto& [name, t] : by_kind) {
        fmt::print("{:<12} {:>6} {:>8} {:>7.2f}% {:>8.2f}%\n", name, t.n, t.found, 100.0 * t.found / t.n,
                   100.0 * t.own_kind / t.n);
        for (const auto& e : t.examples)
            fmt::print("    missed: {}\n", e);
    }

    std::map<std::string, Tally> by_category;
    size_t flagged = 0;
    for (const auto& o : ordinary) {
        auto& t = by_category[o.category];
        ++t.n;
        if (const auto hit = detect_secret(o.text)) {
            ++flagged;
            ++t.found;
            if (t.examples.size() < 3)
                t.examples.push_back(fmt::format("[{}] {}", secret_kind_name(hit->kind), shown(o.text)));
        }
    }
    fmt::print("\n{:<12} {:>6} {:>8} {:>9}\n", "ordinary", "n", "flagged", "rate");
    for (const auto& [name, t] : by_category) {
        fmt::print("{:<12} {:>6} {:>8} {:>8.2f}%\n", name, t.n, t.found, 100.0 * t.found / t.n);
        for (const auto& e : t.examples)
            fmt::print("    flagged: {}\n", e);
    }
    const double recall = 100.0 * found / secrets.size();
    const double false_alarms = 100.0 * flagged / ordinary.size();
    fmt::print("\nall secrets: {} of {} found ({:.2f}%); ordinary clips: {} of {} flagged ({:.2f}%)\n", found,
               secrets.size(), recall, flagged, ordinary.size(), false_alarms);
    return recall >= 99.0 && false_alarms <= 0.5 ? 0 : 1;
}
