/*
 * Runs the "text" action of commit_capture on a fake world and a real history store, with a
 * scripted reader doing the recognition. A test sets the reader's answer, opens a session by hand
 * and commits a small PNG under that session's id. The outcome is then read from the fake
 * clipboard, the shell's windows and notifications, and the history. The fixture and the state's
 * services share one reader, so a test can change the answer between two commits.
 */
#include <gtest/gtest.h>

#include "capture/capture_session.hpp"
#include "capture/commit_capture.hpp"
#include "clipboard/ingest.hpp"
#include "fakes/scripted_source.hpp"
#include "fakes/test_app.hpp"
#include "history/history_queries.hpp"
#include "history/history_store.hpp"
#include "image/png.hpp"
#include "runtime/app_state.hpp"

namespace vornic {
namespace {

// Answers what it is told to, and remembers the picture and languages it was asked about.
class ScriptedReader final : public TextRecognizer {
public:
    // The request is noted before the outcome is chosen, so seen and asked_languages are filled on
    // a failure too. A set failure wins over answer.
    OsResult<RecognizedContent> recognize(const RgbaImage& image, const std::vector<std::string>& languages) override {
        seen = image;
        asked_languages = languages;
        if (failure) return os_error(*failure);
        return answer;
    }
    RecognizedContent answer;
    std::optional<std::string> failure;
    RgbaImage seen;
    std::vector<std::string> asked_languages;
};

// "Copy text" in the overlay: the region's words go on the clipboard; the picture goes nowhere.
struct CaptureText : ::testing::Test {
    testing::FakeWorld world;
    std::unique_ptr<AppState> state;
    std::shared_ptr<ScriptedReader> reader = std::make_shared<ScriptedReader>();
    // 4 * 2 pixels of 4 bytes make the 32 bytes. It has to stay declared before png, whose
    // initialiser encodes it.
    RgbaImage picture{4, 2, std::vector<uint8_t>(32, 0x5a)};
    std::vector<uint8_t> png = *encode_png(picture);

    void SetUp() override {
        auto store = open_history_store(world.dir / "data");
        ASSERT_TRUE(store) << store.error().message();
        Settings settings;
        settings.capture.save_to_disk = true;  // nothing of it applies to the text
        settings.history.recognition_languages = {"eng"};
        state = world.make_state(settings, *store);
        state->services.recognizer = reader;
    }
    std::string open_session() {
        auto session = std::make_shared<CaptureSession>();
        session->id = "0b7e5c4a-2f1d-4e3c-8b9a-112233445566";
        session->mode = CaptureMode::Region;
        state->capture_session.replace(session);
        (void)world.shell.create_window("overlay", WindowKind::Overlay);
        return session->id;
    }
};

TEST_F(CaptureText, CopiesTheWordsOfTheRegionAndNothingElse) {
    reader->answer = RecognizedContent{"Total Rp 150.000\nTerima kasih", {}};
    auto r = commit_capture(*state, open_session(), "text", png);
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(reader->seen, picture);
    EXPECT_EQ(reader->asked_languages, (std::vector<std::string>{"eng"}));
    ASSERT_EQ(world.clipboard.writes.size(), 1u);
    EXPECT_EQ(std::get<std::string>(world.clipboard.writes[0]), "Total Rp 150.000\nTerima kasih");
    // Both are null although save_to_disk is on: the text action makes neither a clip nor a file.
    EXPECT_EQ(commit_result_json(*r).dump(), Json({{"clipId", nullptr}, {"filePath", nullptr}}).dump());
    EXPECT_FALSE(world.shell.window_exists("overlay"));
    EXPECT_FALSE(std::filesystem::exists(world.dir / "pictures" / "Vornic"));

    // The copy is the program's own: it is not recorded either.
    testing::ScriptedSource source(world.clock);
    source.event({"vornic", false}).quiet();
    // The clipboard holds the very words the commit wrote, so an ingest that took them for a
    // foreign copy would add a row and the list below would not be empty.
    world.clipboard.text = "Total Rp 150.000\nTerima kasih";
    run_clipboard_ingest(source, *state);
    EXPECT_TRUE(history_list(*state->history, std::nullopt, 0, 10)->empty());
}

TEST_F(CaptureText, AQrCodeGivesItsContent) {
    // With both words and a code in the region, the code's content is what gets copied; "Pindai"
    // is dropped.
    reader->answer = RecognizedContent{"Pindai", {"https://contoh.example/bayar"}};
    ASSERT_TRUE(commit_capture(*state, open_session(), "text", png));
    EXPECT_EQ(std::get<std::string>(world.clipboard.writes.at(0)), "https://contoh.example/bayar");
}

TEST_F(CaptureText, NothingReadIsToldAndLeavesTheClipboardAlone) {
    reader->answer = RecognizedContent{};
    auto r = commit_capture(*state, open_session(), "text", png);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), AppError::Kind::NotFound);
    EXPECT_TRUE(world.clipboard.writes.empty());
    ASSERT_EQ(world.shell.notifications.size(), 1u);

    // A reader that fails is an Internal error, unlike the NotFound of a reader that worked but
    // found nothing. Neither touches the clipboard.
    reader->failure = "no language data";
    r = commit_capture(*state, open_session(), "text", png);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), AppError::Kind::Internal);
    EXPECT_TRUE(world.clipboard.writes.empty());
}

}  // namespace
}  // namespace vornic
