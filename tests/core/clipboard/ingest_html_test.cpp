#include <gtest/gtest.h>

#include "clipboard/ingest.hpp"
#include "fakes/scripted_source.hpp"
#include "fakes/test_app.hpp"
#include "history/history_queries.hpp"
#include "history/history_store.hpp"
#include "runtime/app_state.hpp"

namespace vornic {
namespace {

// A copy from a browser or an editor that offers HTML beside its text (or instead of it).
struct IngestHtml : ::testing::Test {
    testing::FakeWorld world;
    std::unique_ptr<AppState> state;
    testing::ScriptedSource source{world.clock};

    void SetUp() override {
        auto store = open_history_store(world.dir / "data");
        ASSERT_TRUE(store) << store.error().message();
        state = world.make_state(Settings{}, *store);
    }
    void copy() {
        source.event({"chromium", false}).quiet();
        run_clipboard_ingest(source, *state);
    }
    Json newest() {
        auto list = history_list(*state->history, std::nullopt, 0, 1);
        EXPECT_TRUE(list && !list->empty());
        return list && !list->empty() ? (*list)[0] : Json();
    }
    StoredClip stored(const Json& item) {
        auto clip = get_clip(*state->history, item["id"].get<int64_t>());
        EXPECT_TRUE(clip);
        return clip.value_or(StoredClip{});
    }
    // No log line may quote the copied HTML.
    void expect_html_not_logged(const std::string& marker) {
        for (const auto& line : world.log.sink->lines())
            EXPECT_EQ(line.find(marker), std::string::npos) << line;
    }
};

TEST_F(IngestHtml, TheHtmlIsKeptBesideTheText) {
    world.clipboard.text = "tebal tautan";
    world.clipboard.html = "<b>tebal</b> <a href=\"https://contoh.id/\">tautan</a>";
    copy();
    const Json item = newest();
    EXPECT_EQ(item["kind"], "text");
    EXPECT_EQ(item["preview"], "tebal tautan");
    EXPECT_EQ(item["hasHtml"], true);
    EXPECT_EQ(item["byteSize"], 12) << "the size is the text's";
    const StoredClip clip = stored(item);
    EXPECT_EQ(clip.text, "tebal tautan");
    EXPECT_EQ(clip.html, "<b>tebal</b> <a href=\"https://contoh.id/\">tautan</a>");
    EXPECT_EQ(world.journal.only({"read_"}), (std::vector<std::string>{"read_files", "read_text", "read_html"}));
    expect_html_not_logged("contoh.id");

    // The same text copied again from a program without HTML is the same clip, its HTML kept.
    world.clipboard.clear();
    world.clipboard.text = "tebal tautan";
    copy();
    auto list = history_list(*state->history, std::nullopt, 0, 10);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 1u);
    EXPECT_EQ(stored(newest()).html, "<b>tebal</b> <a href=\"https://contoh.id/\">tautan</a>");
}

// Without a text, the HTML's own text is the clip's text; an HTML without visible text (a copied
// image's <img>) is no text, and the image of the same copy is recorded instead.
TEST_F(IngestHtml, HtmlWithoutTextGivesTheTextOfTheHtml) {
    world.clipboard.html = "<p>baris <i>satu</i></p><p>baris&nbsp;dua</p>";
    copy();
    Json item = newest();
    EXPECT_EQ(item["preview"], "baris satu\nbaris dua");
    EXPECT_EQ(item["hasHtml"], true);
    EXPECT_EQ(stored(item).html, "<p>baris <i>satu</i></p><p>baris&nbsp;dua</p>");

    world.clipboard.clear();
    world.clipboard.html = "<img src=\"https://contoh.id/a.png\">";
    world.clipboard.image = RgbaImage{1, 1, {1, 2, 3, 255}};
    copy();
    item = newest();
    EXPECT_EQ(item["kind"], "image");
    EXPECT_FALSE(item.contains("hasHtml"));
}

// The text and its HTML together count toward the text limit. A text that fits keeps its copy even
// when its HTML does not: it is recorded without the HTML. A text over the limit is skipped as before.
TEST_F(IngestHtml, TextAndHtmlTogetherCountTowardTheTextLimit) {
    state->settings.update([&](Settings& s) { s.history.max_text_bytes = 30; });
    struct Case {
        const char* name;
        std::optional<std::string> text;
        std::string html;
        bool recorded;
        bool with_html;
    };
    const Case cases[] = {
        {"both fit exactly", std::string(10, 'a'), "<b>" + std::string(13, 'x') + "</b>", true, true},
        {"one byte over together", std::string(10, 'b'), "<b>" + std::string(14, 'x') + "</b>", true, false},
        {"text over alone", std::string(31, 'c'), "<b>c</b>", false, false},
        {"html-only whose text fits, not with the html", std::nullopt, "<b>" + std::string(20, 'd') + "</b>", true,
         false},
        {"html-only whose text is over", std::nullopt, "<b>" + std::string(31, 'e') + "</b>", false, false},
    };
    int64_t last_id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.clipboard.clear();
        world.clipboard.text = c.text;
        world.clipboard.html = c.html;
        copy();
        auto list = history_list(*state->history, std::nullopt, 0, 1);
        ASSERT_TRUE(list);
        const int64_t id = list->empty() ? 0 : (*list)[0]["id"].get<int64_t>();
        EXPECT_EQ(id != last_id, c.recorded);
        if (c.recorded) {
            EXPECT_EQ(stored((*list)[0]).html.has_value(), c.with_html);
            EXPECT_EQ((*list)[0].contains("hasHtml"), c.with_html);
        }
        last_id = id;
    }
    EXPECT_EQ(
        world.log.sink->matching("html of 21 bytes beside a text of 10 bytes exceeds limit, text kept alone").size(),
        1u);
    EXPECT_EQ(world.log.sink->matching("text clip of 31 bytes exceeds limit, skipped").size(), 2u);
}

// An HTML that cannot be read, or a read that comes after the burst's deadline, costs only the HTML.
TEST_F(IngestHtml, AnUnreadableHtmlLeavesTheTextAlone) {
    for (ClipboardReadError e : {ClipboardReadError::ConversionFailed, ClipboardReadError::Busy}) {
        world.clipboard.text = "teks " + std::to_string(int(e));
        world.clipboard.html = "<b>never kept</b>";
        world.clipboard.html_errors = {e};
        copy();
        EXPECT_FALSE(stored(newest()).html) << int(e);
    }

    world.clipboard.text = "slow owner";
    world.clipboard.html = "<b>too late</b>";
    world.clipboard.on_read = [this] { world.clock.advance(2600); };
    world.journal.clear();
    copy();
    world.clipboard.on_read = nullptr;
    EXPECT_EQ(newest()["preview"], "slow owner");
    EXPECT_FALSE(stored(newest()).html);
    EXPECT_EQ(world.journal.only({"read_"}), (std::vector<std::string>{"read_files", "read_text"}));
    EXPECT_TRUE(world.log.sink->matching("change skipped").empty());
}

// Search looks at the plain text only: markup and addresses in the HTML are not found.
TEST_F(IngestHtml, SearchMatchesThePlainTextOnly) {
    world.clipboard.text = "tautan";
    world.clipboard.html = "<a href=\"https://rahasia.example/\">tautan</a>";
    copy();
    for (const char* query : {"rahasia", "href", "<a"}) {
        auto found = history_list(*state->history, std::string(query), 0, 10);
        ASSERT_TRUE(found);
        EXPECT_TRUE(found->empty()) << query;
    }
    auto found = history_list(*state->history, std::string("taut"), 0, 10);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 1u);
}

}  // namespace
}  // namespace vornic
