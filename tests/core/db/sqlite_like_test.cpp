/*
 * Checks a replacement for SQLite's LIKE by running the same expressions on two in-memory
 * connections, one with install_like and one without, and comparing the results. The built-in
 * operator is the reference, so few answers are written out by hand. Random patterns and texts
 * cover single evaluations, a table of 400 rows covers statements that run over many rows, and a
 * fixed list covers the edge cases. NULL results and error texts are compared as well as matches.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <random>
#include <string>
#include <vector>

#include "db/sqlite_like.hpp"

namespace vornic {
namespace {

// Evaluates "text LIKE pattern [ESCAPE escape]" on a connection: 1, 0, "null" or the error text.
struct LikeEvaluator {
    sqlite3* db = nullptr;
    sqlite3_stmt* plain = nullptr;
    sqlite3_stmt* with_escape = nullptr;

    explicit LikeEvaluator(bool ours) {
        sqlite3_open(":memory:", &db);
        // The replacement is installed before the statements are prepared, so both are compiled
        // against it. Without it the connection keeps the built-in LIKE.
        if (ours) {
            EXPECT_TRUE(install_like(db));
        }
        // The pattern is parameter 1 and the text parameter 2, although the text comes first in
        // the expression; eval binds them by these numbers.
        sqlite3_prepare_v2(db, "SELECT ?2 LIKE ?1", -1, &plain, nullptr);
        sqlite3_prepare_v2(db, "SELECT ?2 LIKE ?1 ESCAPE ?3", -1, &with_escape, nullptr);
    }
    ~LikeEvaluator() {
        // The statements go before the connection, because sqlite3_close refuses to close one that
        // still has unfinalized statements.
        sqlite3_finalize(plain);
        sqlite3_finalize(with_escape);
        sqlite3_close(db);
    }
    std::string eval(const std::string& pattern, const std::string& text, const std::string* escape) {
        sqlite3_stmt* s = escape ? with_escape : plain;
        // The length is passed explicitly, so a text with a NUL byte inside is bound whole.
        // SQLITE_TRANSIENT makes SQLite take its own copy.
        sqlite3_bind_text(s, 1, pattern.data(), static_cast<int>(pattern.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        if (escape) sqlite3_bind_text(s, 3, escape->data(), static_cast<int>(escape->size()), SQLITE_TRANSIENT);
        std::string out;
        // A step that gives no row is taken as an error and its message becomes the result, so a
        // bad ESCAPE has to fail with the same words on both connections.
        if (sqlite3_step(s) == SQLITE_ROW)
            out = sqlite3_column_type(s, 0) == SQLITE_NULL ? "null" : std::to_string(sqlite3_column_int(s, 0));
        else
            out = sqlite3_errmsg(db);
        // The statement is reset after the message is read and before the next call, since SQLite
        // refuses to bind to a statement that is still in the middle of a run.
        sqlite3_reset(s);
        return out;
    }
};

TEST(SqliteLike, AgreesWithSqlitesOwnLike) {
    LikeEvaluator builtin(false), ours(true);
    // Mixes letters in both cases, the wildcards, a backslash, multi-byte characters and bytes
    // that are not valid UTF-8, so that splitting a string into characters is tested as well as
    // matching.
    const std::vector<std::string> pieces = {
        "a",    "A",    "b", "z", "%",           "_", "\\", "\xc3\xa9", "\xc3\x89", " ", "\xf0\x9f\x98\x80",
        "\xff", "\x80", "5", "0", "\xed\xa0\x80"};
    const std::vector<std::string> escapes = {"\\", "%", "_", "a", "\xc3\xa9"};
    // The fixed seed makes each run draw the same strings, so a failure can be repeated.
    std::mt19937 rng(7);
    auto random_string = [&](size_t max_len) {
        std::string s;
        // The length counts pieces and not bytes, from 0 up to max_len, so empty patterns and
        // texts turn up too.
        for (size_t n = rng() % (max_len + 1); n > 0; --n)
            s += pieces[rng() % pieces.size()];
        return s;
    };
    for (int i = 0; i < 30000; ++i) {
        std::string pattern = random_string(6);
        std::string text = random_string(9);
        // One round in three has no ESCAPE. The others draw one from the list, which includes the
        // wildcards themselves and an ordinary letter.
        const std::string* escape = i % 3 == 0 ? nullptr : &escapes[rng() % escapes.size()];
        ASSERT_EQ(ours.eval(pattern, text, escape), builtin.eval(pattern, text, escape))
            << "pattern [" << pattern << "] text [" << text << "] escape [" << (escape ? *escape : "none") << "]";
    }
}

// One statement over many rows: a constant pattern is prepared once and kept between rows, which
// must never leak into a row whose pattern or escape differs.
TEST(SqliteLike, PatternsKeptAcrossRowsAgreeWithSqlitesOwnLike) {
    LikeEvaluator builtin(false), ours(true);
    const std::vector<std::string> pieces = {"a", "B", "%", "_", "\\", "x", "\xc3\xa9", " "};
    const std::vector<std::string> escapes = {"\\", "x", "%", "_"};
    std::mt19937 rng(11);
    auto random_string = [&](size_t max_len) {
        std::string s;
        for (size_t n = rng() % (max_len + 1); n > 0; --n)
            s += pieces[rng() % pieces.size()];
        return s;
    };
    std::string fill = "CREATE TABLE t (p TEXT, x TEXT, e TEXT); INSERT INTO t VALUES ";
    for (int i = 0; i < 400; ++i) {
        // Plain quotes are enough because none of the pieces contains an apostrophe. The text is
        // built once and run on both connections, so their tables are equal.
        auto quoted = [](const std::string& v) { return "'" + v + "'"; };
        fill += (i ? ", (" : "(") + quoted(random_string(4)) + ", " + quoted(random_string(8)) + ", " +
                quoted(escapes[rng() % escapes.size()]) + ")";
    }
    // Gives one character per row, '1', '0' or 'n' for NULL, and adds the error text if the
    // statement stops early.
    auto results = [&](LikeEvaluator& ev, const char* sql) {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(ev.db, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(ev.db);
        // The pattern reads %a\%B%, so it looks for "a%b" in either letter case. Statements
        // without these parameters refuse the bind, and that result is left unchecked on purpose
        // of using one helper for all six.
        sqlite3_bind_text(s, 1, "%a\\%B%", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 2, "\\", -1, SQLITE_STATIC);
        std::string out;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            out += sqlite3_column_type(s, 0) == SQLITE_NULL ? 'n' : static_cast<char>('0' + sqlite3_column_int(s, 0));
        if (rc != SQLITE_DONE) out += sqlite3_errmsg(ev.db);
        sqlite3_finalize(s);
        return out;
    };
    for (LikeEvaluator* ev : {&builtin, &ours})
        ASSERT_EQ(sqlite3_exec(ev->db, fill.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(ev->db);
    // The statements combine a pattern and an escape that stay the same for all rows with ones
    // that come from the row, so a kept pattern is tried with both kinds of change.
    for (const char* sql :
         {"SELECT x LIKE ?1 ESCAPE ?2 FROM t", "SELECT x LIKE '%a%' FROM t", "SELECT x LIKE p ESCAPE e FROM t",
          "SELECT x LIKE ?1 ESCAPE e FROM t", "SELECT x LIKE p ESCAPE ?2 FROM t", "SELECT x LIKE p FROM t"}) {
        std::string expected = results(builtin, sql);
        // Exactly 400 characters mean one result per row. An error in the built-in run would
        // change the length, and two equal failures could not pass as agreement.
        EXPECT_EQ(expected.size(), 400u) << sql << ": " << expected;
        EXPECT_EQ(results(ours, sql), expected) << sql;
    }
}

TEST(SqliteLike, SearchBoxPatternsAgreeWithSqlitesOwnLike) {
    // "%literal%" with escapes, as the history search builds them, against texts that often hold
    // the literal in another letter case or next to multi-byte characters.
    LikeEvaluator builtin(false), ours(true);
    const std::string backslash = "\\";
    const std::vector<std::string> literal_pieces = {"a", "B", "z", "5", " ", "\\%", "\\_", "\\\\", "q"};
    const std::vector<std::string> text_pieces = {"a", "A", "b",  "B", "z", "Z",        "5",    " ",
                                                  "%", "_", "\\", "q", "Q", "\xc3\xa9", "\xff", "\xe2\x80"};
    std::mt19937 rng(11);
    for (int i = 0; i < 30000; ++i) {
        std::string literal;
        // One to four pieces, so the literal is never empty, while the text below may have none
        // and has at most eleven.
        for (size_t n = 1 + rng() % 4; n > 0; --n)
            literal += literal_pieces[rng() % literal_pieces.size()];
        std::string text;
        for (size_t n = rng() % 12; n > 0; --n)
            text += text_pieces[rng() % text_pieces.size()];
        std::string pattern = "%" + literal + "%";
        ASSERT_EQ(ours.eval(pattern, text, &backslash), builtin.eval(pattern, text, &backslash))
            << "pattern [" << pattern << "] text [" << text << "]";
    }
}

TEST(SqliteLike, SearchPatternsAndEdgeCases) {
    LikeEvaluator builtin(false), ours(true);
    const std::string backslash = "\\";
    const std::string two = "ab";
    const std::string empty;
    struct Case {
        std::string pattern, text;
        const std::string* escape;
    };
    // In the first pair the escaped percent sign stands for itself, so "50% off" matches and "50
    // off" does not. The two long patterns lie on either side of SQLite's default limit of 50000
    // bytes for a LIKE pattern.
    const std::vector<Case> cases = {
        {"%50\\%%", "get 50% off", &backslash},
        {"%50\\%%", "get 50 off", &backslash},
        {"%abc%", "xAbCx", &backslash},
        {"%\xd0\x9f%", "\xd0\xbf", &backslash},  // Cyrillic: no case folding
        {"%a\\_b%", "a_b", &backslash},
        {"%a\\_b%", "axb", &backslash},
        {"%\\\\%", "back\\slash", &backslash},
        {"%x%", std::string("a\0x", 3), &backslash},  // text ends at NUL
        {"%x%", "x", &two},
        {"%x%", "x", &empty},
        {std::string(50001, '%'), "x", nullptr},
        {std::string(50000, '%'), "x", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ours.eval(c.pattern, c.text, c.escape), builtin.eval(c.pattern, c.text, c.escape))
            << c.pattern.substr(0, 20) << " / " << c.text;
    // These answers are written out, so the test does not rest on agreement alone.
    EXPECT_EQ(ours.eval("%50\\%%", "get 50% off", &backslash), "1");
    EXPECT_EQ(ours.eval("%x%", "x", &two), "ESCAPE expression must be a single character");

    // NULL operands give NULL, other types are compared as their text.
    sqlite3_stmt* s = nullptr;
    // The number matches because its text "12345" contains "23", and the blob because its bytes
    // spell "abc", which equals "ABC" without regard to case.
    sqlite3_prepare_v2(ours.db, "SELECT NULL LIKE 'a', 'a' LIKE NULL, 12345 LIKE '%23%', x'616263' LIKE 'ABC'", -1, &s,
                       nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_type(s, 0), SQLITE_NULL);
    EXPECT_EQ(sqlite3_column_type(s, 1), SQLITE_NULL);
    EXPECT_EQ(sqlite3_column_int(s, 2), 1);
    EXPECT_EQ(sqlite3_column_int(s, 3), 1);
    sqlite3_finalize(s);
}

}  // namespace
}  // namespace vornic
