#include <gtest/gtest.h>

#include <set>

#include "letter_mending.hpp"

namespace vornic {
namespace {

TEST(LetterMending, AGReadForAQIsMendedOnlyWhereTheDictionaryKnowsTheMendedWord) {
    const std::set<std::string> known{"requested", "quickly", "quarterly", "going", "queue", "equal"};
    const auto is_word = [&](const std::string& w) { return known.count(w) > 0; };
    struct Case {
        const char* read;
        const char* stored;
    };
    for (const Case& c : {
             Case{"The client reguested it", "The client requested it"},
             Case{"Guickly, guarterly.", "Quickly, quarterly."},                        // case and punctuation kept
             Case{"going", "going"},                                                    // a known word with a g stays
             Case{"tanggung jawab", "tanggung jawab"},                                  // neither form known: as read
             Case{"gueue", "queue"},                                                    // one of two g's
             Case{"egual", "equal"}, Case{"reguested\nguickly", "requested\nquickly"},  // every line
             Case{"g gg", "g gg"},                                                      // too short to judge
             Case{"caf\xc3\xa9guickly", "caf\xc3\xa9guickly"},                          // part of a longer word
         })
        EXPECT_EQ(mend_q_read_as_g(c.read, is_word), c.stored) << c.read;
}

}  // namespace
}  // namespace vornic
