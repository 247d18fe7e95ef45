/*
 * Checks the queries over the stored clips: listing, search, previews, text lookup, pinning,
 * deletion, clearing and the list of source programs. Each test fills a store through the fixture,
 * moving a fake clock where order matters, and reads the result back through the same calls the
 * program uses. Some tests change the table directly with SQL to reach states that recording a
 * clip would not produce. Where a change should be announced, a fake shell collects the events.
 */
#include <gtest/gtest.h>

#include "fakes/fake_shell.hpp"
#include "fakes/history_fixture.hpp"
#include "history/history_queries.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;
using testing::HistoryFixture;

struct QueriesTest : HistoryFixture {
    Json list(std::optional<std::string> query = std::nullopt, uint32_t offset = 0, uint32_t limit = 200) {
        auto r = history_list(*store, query, offset, limit);
        EXPECT_TRUE(r) << r.error().message();
        // A failed listing has already been reported above; the empty array lets the test go on
        // without reading a missing value.
        return r.value_or(Json::array());
    }
    // The previews of a listing, in order.
    std::vector<std::string> previews(std::optional<std::string> query) {
        std::vector<std::string> out;
        for (const Json& item : list(query))
            out.push_back(item["preview"].get<std::string>());
        return out;
    }
    int64_t add(const std::string& text) {
        // Moving the clock first gives each added clip a later time than the one before, so the
        // order never rests on the ids alone.
        clock.advance(1);
        return record_text(text).id;
    }
};

TEST_F(QueriesTest, LimitIsClampedAndOffsetPages) {
    for (int i = 0; i < 205; ++i)
        add("clip " + std::to_string(i));
    // The limit is held between 1 and 200: 0 still returns one clip, and larger values return 200
    // of the 205.
    EXPECT_EQ(list(std::nullopt, 0, 0).size(), 1u);
    EXPECT_EQ(list(std::nullopt, 0, 1000).size(), 200u);
    EXPECT_EQ(list(std::nullopt, 0, UINT32_MAX).size(), 200u);
    // Skipping the 200 newest leaves clips 4 to 0, fewer than the 10 asked for.
    Json tail = list(std::nullopt, 200, 10);
    ASSERT_EQ(tail.size(), 5u);
    EXPECT_EQ(tail[4]["preview"], "clip 0");
    // An offset past the end is an empty page and not an error, even at the largest value the type
    // holds.
    EXPECT_TRUE(list(std::nullopt, UINT32_MAX, 10).empty());
}

TEST_F(QueriesTest, OrderIsPinnedFirstThenMostRecentThenHigherId) {
    int64_t a = add("a");
    int64_t b = add("b");
    int64_t c = add("c");
    // d and e share one instant: the higher id lists first.
    int64_t d = record_text("d").id;
    int64_t e = record_text("e").id;
    ASSERT_TRUE(history_set_pinned(*store, a, true));
    EXPECT_EQ(previews(std::nullopt), (std::vector<std::string>{"a", "e", "d", "c", "b"}));
    // Unpinning puts it back at its old place in time; pinning does not touch the time.
    ASSERT_TRUE(history_set_pinned(*store, a, false));
    EXPECT_EQ(previews(std::nullopt), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
    // A refresh moves a clip to the top of the unpinned ones.
    clock.advance(10);
    // Recording a text that is already stored refreshes its row instead of adding one, so the list
    // below still has five clips.
    record_text("b");
    EXPECT_EQ(previews(std::nullopt), (std::vector<std::string>{"b", "e", "d", "c", "a"}));
    (void)b, (void)c, (void)d, (void)e;
}

TEST_F(QueriesTest, SearchMatchesLiterallyWithAsciiCaseFolding) {
    add("50% off");
    add("only 50 here");
    add("a_b");
    add("axb");
    add("back\\slash");
    add("xAbCx");
    add("ABC");
    add("ПРИВЕТ");
    add("привет");
    add("  spaced  ");
    record(ClipFiles{{"C:\\dir\\abc.txt"}});
    record(testing::test_image(4, 4));

    struct Case {
        std::optional<std::string> query;
        std::vector<std::string> expected;
    };
    // Results come newest first. The search reads the stored text while the result shows the
    // preview, so a backslash finds the file list although "abc.txt" contains none. The image has
    // no text and matches no search. "d s" is looked for as one piece, not as two words, and so
    // does not find "spaced".
    const std::vector<Case> cases = {
        {"50%", {"50% off"}},
        {"_", {"a_b"}},
        {"\\", {"abc.txt", "back\\slash"}},
        {"dir\\abc", {}},  // file lists are stored as JSON, with every backslash doubled
        {"abc", {"abc.txt", "ABC", "xAbCx"}},
        {"привет", {"привет"}},                           // no case folding beyond ASCII
        {" \t\u3000abc\n", {"abc.txt", "ABC", "xAbCx"}},  // trimmed by Unicode white space
        {"d s", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(previews(c.query), c.expected) << c.query.value_or("<null>");
    // Blank and missing queries list everything, images included.
    EXPECT_EQ(list("   ").size(), 12u);
    // Ten texts, one file list and one image make twelve.
    EXPECT_EQ(list(std::nullopt).size(), 12u);
    EXPECT_EQ(list("").size(), 12u);
}

TEST_F(QueriesTest, SearchPatternEscaping) {
    EXPECT_EQ(search_pattern(std::nullopt), std::nullopt);
    // A query of nothing but white space, here with a no-break space, gives no pattern at all, the
    // same as a missing query.
    EXPECT_EQ(search_pattern(" \u00a0 "), std::nullopt);
    // The outer percent signs are the wildcards that allow a match anywhere; the inner one is
    // escaped and stands for itself.
    EXPECT_EQ(search_pattern("50%"), "%50\\%%");
    // The backslash in the query must be escaped as well, or it would join with the escape of the
    // percent sign after it. Trimmed to a\%_b, the query becomes %a\\\%\_b%.
    EXPECT_EQ(search_pattern(" a\\%_b "), "%a\\\\\\%\\_b%");
}

TEST_F(QueriesTest, ItemsCarryTheListMembersInOrderAndLeaveAbsentOnesOut) {
    int64_t text_id = record(ClipText{"plain"}, 100, "editor.exe").id;
    clock.advance(1);
    int64_t img_id = record(testing::test_image(6, 3)).id;
    clock.advance(1);
    int64_t files_id = record(ClipFiles{{"C:\\Users\\me\\report.pdf", "C:\\b.txt", "/home/me/c"}}).id;

    Json items = list();
    ASSERT_EQ(items.size(), 3u);
    const int64_t t0 = 1'700'000'000'000;
    // The size of a file list is the length of its stored JSON: the quoted paths take 27, 11 and
    // 12 bytes, and two commas and two brackets bring that to 54. The literal is parsed and dumped
    // again so that both sides are laid out alike.
    EXPECT_EQ(items[0].dump(), Json::parse(R"({"id":)" + std::to_string(files_id) +
                                           R"(,"kind":"files","preview":"report.pdf","fileCount":3,"pinned":false,)"
                                           R"("byteSize":54,"createdAt":)" +
                                           std::to_string(t0 + 2) + R"(,"lastUsedAt":)" + std::to_string(t0 + 2) + "}")
                                   .dump());
    // An image counts its raw pixels, 6 * 3 * 4 = 72 bytes, and has a width and height where the
    // file list has a count.
    EXPECT_EQ(items[1].dump(), Json::parse(R"({"id":)" + std::to_string(img_id) +
                                           R"(,"kind":"image","preview":"","width":6,"height":3,"pinned":false,)"
                                           R"("byteSize":72,"createdAt":)" +
                                           std::to_string(t0 + 1) + R"(,"lastUsedAt":)" + std::to_string(t0 + 1) + "}")
                                   .dump());
    // Only this clip was recorded with a source program, so only here does "sourceApp" appear.
    EXPECT_EQ(items[2].dump(),
              Json::parse(R"({"id":)" + std::to_string(text_id) +
                          R"(,"kind":"text","preview":"plain","sourceApp":"editor.exe","pinned":false,)"
                          R"("byteSize":5,"createdAt":)" +
                          std::to_string(t0) + R"(,"lastUsedAt":)" + std::to_string(t0) + "}")
                  .dump());
}

TEST_F(QueriesTest, Previews) {
    // One character but four bytes in UTF-8. Standing as the 300th character, it shows that the
    // preview is cut by characters: a cut at 300 bytes would split it.
    std::string emoji = "\U0001F600";
    std::string long_text;
    for (int i = 0; i < 299; ++i)
        long_text += "x";
    long_text += emoji + "\n" + std::string(700, 'y');  // 1000 characters, the emoji is the 300th
    struct Case {
        ClipKind kind;
        std::optional<std::string> text;
        std::string preview;
    };
    // A file list shows the last part of its first path, with a trailing slash ignored. A drive
    // root or a bare network share has no such part and is shown whole. A list that is empty, is
    // not JSON or does not hold strings gives an empty preview.
    const std::vector<Case> cases = {
        {ClipKind::Text, long_text, long_text.substr(0, 299) + emoji},
        {ClipKind::Text, std::string(300, 'z'), std::string(300, 'z')},
        {ClipKind::Text, "  keeps\r\nspace  ", "  keeps\r\nspace  "},
        {ClipKind::Text, std::nullopt, ""},
        {ClipKind::Files, R"(["C:\\dir\\name.txt","x"])", "name.txt"},
        {ClipKind::Files, R"(["/home/me/folder/"])", "folder"},
        {ClipKind::Files, R"(["C:\\"])", "C:\\"},
        {ClipKind::Files, R"(["\\\\server\\share"])", "\\\\server\\share"},
        {ClipKind::Files, R"(["\\\\server\\share\\doc.txt"])", "doc.txt"},
        {ClipKind::Files, "[]", ""},
        {ClipKind::Files, "not json", ""},
        {ClipKind::Files, "[1]", ""},
        {ClipKind::Image, std::nullopt, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clip_preview(c.kind, c.text), c.preview) << c.text.value_or("<null>");

    // The same long text goes through a real listing too, which must cut it just as the direct
    // call does.
    int64_t id = record_text(long_text).id;
    Json items = list();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["id"], id);
    EXPECT_EQ(items[0]["preview"], long_text.substr(0, 299) + emoji);
}

TEST_F(QueriesTest, FileCountIsZeroForAnUnreadableListAndAbsentWithoutText) {
    int64_t id = record(ClipFiles{{"a"}}).id;
    exec("UPDATE clips SET text = 'broken' WHERE id = " + std::to_string(id));
    Json item = list()[0];
    EXPECT_EQ(item["fileCount"], 0);
    EXPECT_EQ(item["preview"], "");
    // Without text there is nothing to count, so the member is left out; text that cannot be read
    // as a list still counts as 0.
    exec("UPDATE clips SET text = NULL WHERE id = " + std::to_string(id));
    EXPECT_FALSE(list()[0].contains("fileCount"));
}

TEST_F(QueriesTest, ColumnsOfUnexpectedTypeFailTheListWithDb) {
    int64_t id = record(testing::test_image(2, 2)).id;
    // 4294967296 is 2^32, one more than an unsigned 32-bit width can hold; x'41' and x'00' are
    // blobs where text is expected.
    for (const char* change : {"width = 'wide'", "width = 4294967296", "height = -1", "byte_size = 1.5",
                               "created_at = 'yesterday'", "source_app = x'41'", "kind = x'00'"}) {
        SCOPED_TRACE(change);
        // Every round starts from a good row, so that only the one change can be the cause of the
        // failure.
        exec(
            "UPDATE clips SET width = 2, height = 2, byte_size = 16, created_at = 1, source_app = NULL, "
            "kind = 'image' WHERE id = " +
            std::to_string(id));
        ASSERT_TRUE(history_list(*store, std::nullopt, 0, 10));
        // With its check constraints on, the table could refuse such values before the listing
        // ever saw them.
        exec(std::string("PRAGMA ignore_check_constraints = 1; UPDATE clips SET ") + change +
             " WHERE id = " + std::to_string(id));
        auto r = history_list(*store, std::nullopt, 0, 10);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind(), AppError::Kind::Db);
    }
}

TEST_F(QueriesTest, GetTextReturnsStoredTextOrEmpty) {
    int64_t text = record_text("line\r\nend").id;
    int64_t files = record(ClipFiles{{"C:\\x"}}).id;
    int64_t image = record(testing::test_image(2, 2)).id;
    EXPECT_EQ(history_get_text(*store, text).value_or("?"), "line\r\nend");
    EXPECT_EQ(history_get_text(*store, files).value_or("?"), R"(["C:\\x"])");
    // An image gives an empty text, not an error. The "?" would appear only if the call had
    // failed, which keeps the two apart.
    EXPECT_EQ(history_get_text(*store, image).value_or("?"), "");
}

TEST_F(QueriesTest, UnknownIdsAreNotFound) {
    int64_t id = record_text("exists").id;
    // Only one clip was recorded, so the next id belongs to no row.
    int64_t unknown = id + 1;
    // A stray file named after the unknown id is removed by the delete attempt.
    std::ofstream(clip_image_path(*store, unknown)) << "stray";

    auto text = history_get_text(*store, unknown);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().kind(), AppError::Kind::NotFound);
    for (bool pinned : {true, false}) {
        auto pin = history_set_pinned(*store, unknown, pinned);
        ASSERT_FALSE(pin);
        EXPECT_EQ(pin.error().kind(), AppError::Kind::NotFound);
    }
    auto del = history_delete(*store, unknown);
    ASSERT_FALSE(del);
    EXPECT_EQ(del.error().kind(), AppError::Kind::NotFound);
    EXPECT_FALSE(fs::exists(clip_image_path(*store, unknown)));
    // Pinning an already pinned clip changes no value but is not "not found".
    EXPECT_TRUE(history_set_pinned(*store, id, true));
    EXPECT_TRUE(history_set_pinned(*store, id, true));
}

TEST_F(QueriesTest, DeleteRemovesTheRowAndItsFiles) {
    int64_t id = record(testing::test_image(5, 5)).id;
    ASSERT_TRUE(history_delete(*store, id));
    EXPECT_FALSE(fs::exists(clip_image_path(*store, id)));
    // An image clip has two files, the picture and its thumbnail, and both must go with the row.
    EXPECT_FALSE(fs::exists(clip_thumb_path(*store, id)));
    EXPECT_TRUE(list().empty());
}

TEST_F(QueriesTest, ClearKeepsExactlyThePinnedClipsAndTheirFilesAndSendsOneEvent) {
    testing::FakeShell shell;
    int64_t pinned_image = record(testing::test_image(5, 5, 1)).id;
    int64_t pinned_text = record_text("pinned").id;
    int64_t loose_image = record(testing::test_image(5, 5, 2)).id;
    record_text("loose");
    ASSERT_TRUE(history_set_pinned(*store, pinned_image, true));
    ASSERT_TRUE(history_set_pinned(*store, pinned_text, true));

    ASSERT_TRUE(history_clear(*store, shell, true));
    std::vector<int64_t> left;
    for (const Json& item : list())
        left.push_back(item["id"].get<int64_t>());
    // The image was pinned first, but the text was recorded later and so lists first.
    EXPECT_EQ(left, (std::vector<int64_t>{pinned_text, pinned_image}));
    EXPECT_TRUE(fs::exists(clip_image_path(*store, pinned_image)));
    EXPECT_TRUE(fs::exists(clip_thumb_path(*store, pinned_image)));
    EXPECT_FALSE(fs::exists(clip_image_path(*store, loose_image)));
    EXPECT_FALSE(fs::exists(clip_thumb_path(*store, loose_image)));
    auto events = shell.events_snapshot();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "history:changed");
    EXPECT_EQ(events[0].second, nlohmann::json({{"reason", "cleared"}}));

    // False clears the pinned clips as well.
    ASSERT_TRUE(history_clear(*store, shell, false));
    EXPECT_TRUE(list().empty());
    // The folder itself has to survive the clearing: is_empty throws for a path that does not
    // exist.
    EXPECT_TRUE(fs::is_empty(data_dir / "images"));
    // One event from each of the two clearings.
    EXPECT_EQ(shell.events_snapshot().size(), 2u);
}

TEST_F(QueriesTest, FailedClearSendsNoEvent) {
    testing::FakeShell shell;
    record_text("x");
    // Without its table the deletion fails inside the database, and pages must not be told of a
    // clearing that did not happen.
    exec("DROP TABLE clips");
    auto r = history_clear(*store, shell, true);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), AppError::Kind::Db);
    EXPECT_TRUE(shell.events_snapshot().empty());
}

TEST_F(QueriesTest, SourcesAreDistinctNonEmptyMostRecentFirstAndLimited) {
    using Sources = std::vector<std::string>;
    auto sources = [&](uint32_t limit) {
        auto r = history_sources(*store, limit);
        EXPECT_TRUE(r) << r.error().message();
        return r.value_or(Sources{});
    };
    // Each clip gets a later time than the last, since the sources are ordered by time of use.
    auto from = [&](const std::string& text, std::optional<std::string> source) {
        clock.advance(1);
        record(ClipText{text}, 1000, std::move(source));
    };
    EXPECT_EQ(sources(20), Sources{});
    from("a", "mousepad");
    from("b", "GIMP");
    from("c", std::nullopt);
    from("d", "");
    // The program's own screenshots are no program a user could ignore.
    from("shot", "vornic:capture");
    from("e", "mousepad");
    from("f", "xterm");
    // Each program once, placed by its latest clip; clips without a source name none.
    EXPECT_EQ(sources(20), (Sources{"xterm", "mousepad", "GIMP"}));
    // The limit counts programs and not clips: the newest two clips with a source name already
    // give these two, and GIMP falls off the end.
    EXPECT_EQ(sources(2), (Sources{"xterm", "mousepad"}));
    // Copying an old text again moves its program up, as the use does.
    from("b", "GIMP");
    EXPECT_EQ(sources(20), (Sources{"GIMP", "xterm", "mousepad"}));
    // Names differing in case are different sources as stored.
    from("g", "gimp");
    EXPECT_EQ(sources(20), (Sources{"gimp", "GIMP", "xterm", "mousepad"}));
}

}  // namespace
}  // namespace vornic
