#include <gtest/gtest.h>

#include "clipboard/ingest.hpp"
#include "fakes/scripted_source.hpp"
#include "fakes/test_app.hpp"
#include "history/history_queries.hpp"
#include "history/history_store.hpp"
#include "history/record_clip.hpp"
#include "paste/history_activate.hpp"
#include "runtime/app_state.hpp"

namespace vornic {
namespace {

// A text kept with its HTML goes back on the clipboard with both forms, in paste and in copy mode;
// a text without HTML goes back as text alone. Either way the write is the program's own.
TEST(ActivateHtml, BothFormsGoBackAndTheWriteIsNotRecordedAgain) {
    testing::FakeWorld world;
    auto store = open_history_store(world.dir / "data");
    ASSERT_TRUE(store) << store.error().message();
    auto state = world.make_state(Settings{}, *store);
    auto rich = record_clip(**store, world.clock, ClipText{"tebal", "<b>tebal</b>"}, "chromium", 100);
    auto plain = record_clip(**store, world.clock, ClipText{"polos"}, "xterm", 100);
    ASSERT_TRUE(rich && plain);

    for (const char* mode : {"paste", "copy"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(world.shell.create_window("popup", WindowKind::Popup));
        world.journal.clear();
        ASSERT_TRUE(history_activate(*state, rich->id, mode));
        EXPECT_EQ(world.journal.only({"write_"}), std::vector<std::string>{"write_text_and_html:tebal"});
        EXPECT_EQ(world.clipboard.text, "tebal");
        EXPECT_EQ(world.clipboard.html, "<b>tebal</b>");

        testing::ScriptedSource source(world.clock);
        source.event({"vornic", false}).quiet();
        run_clipboard_ingest(source, *state);
        EXPECT_EQ(history_list(**store, std::nullopt, 0, 10)->size(), 2u);
    }

    ASSERT_TRUE(world.shell.create_window("popup", WindowKind::Popup));
    world.journal.clear();
    ASSERT_TRUE(history_activate(*state, plain->id, "copy"));
    EXPECT_EQ(world.journal.only({"write_"}), std::vector<std::string>{"write_text:polos"});
    EXPECT_EQ(world.clipboard.html, std::nullopt);
}

}  // namespace
}  // namespace vornic
