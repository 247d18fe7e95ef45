/*
 * Checks how a page's call becomes a Call or an error text, and how its answer travels back. The
 * BridgeCall tests hand read_bridge_call plain texts and look at the parsed body, headers and
 * messages. The BridgeTest tests drive a Bridge over a Dispatcher and an Executor: invoke runs on
 * the test's thread, the command on a worker, and the answer comes back as JSON text in a future
 * that finishes on the test's thread. That thread must therefore turn its event loop before it
 * reads an answer. The commands leave their traces in ran_on_ or in locals, which show whether and
 * where they ran.
 */
#include <gtest/gtest.h>

#include <QFuture>
#include <QJsonValue>
#include <QThread>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bridge.hpp"
#include "bridge_call.hpp"
#include "executor/executor.hpp"
#include "fakes/test_log.hpp"
#include "qt_app.hpp"

namespace vornic {
namespace {

// Fits only calls read without a raw body: std::get throws std::bad_variant_access when the
// variant holds the bytes instead.
const Json& args_of(const Call& call) { return std::get<Json>(call.body); }

TEST(BridgeCall, ReadsArgumentsStrictly) {
    struct Case {
        const char* name;
        const char* args;
        bool ok;
        const char* error_part;
    };
    const Case cases[] = {
        {"object", R"({"query":null,"offset":0,"limit":200})", true, ""},
        {"empty text means no arguments", "", true, ""},
        {"duplicate member", R"({"id":1,"id":2})", false, "duplicate member \"id\""},
        {"duplicate inside the patch", R"({"patch":{"history":{"maxItems":5,"maxItems":6}}})", false, "duplicate"},
        {"two values", R"({} {})", false, "invalid args for command `history_list`"},
        {"not JSON", R"({query:1})", false, "invalid args for command `history_list`"},
        {"byte order mark", "\xEF\xBB\xBF{}", false, "byte order mark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto call = read_bridge_call("popup", "history_list", c.args, std::nullopt, "{}");
        EXPECT_EQ(call.has_value(), c.ok);
        // EXPECT_EQ lets the test go on after a mismatch, so a row that was wrongly accepted still
        // gets here; error() may not be asked of a result that holds a value.
        if (!c.ok && !call) {
            EXPECT_NE(call.error().find(c.error_part), std::string::npos) << call.error();
        }
    }
}

TEST(BridgeCall, KeepsASettingsPatchWhole) {
    // A list inside a section of the patch is four levels below the arguments object.
    auto call = read_bridge_call("settings", "settings_update",
                                 R"({"patch":{"history":{"ignoredApps":["keepassxc","1password"],"maxItems":50}}})",
                                 std::nullopt, "{}");
    ASSERT_TRUE(call) << call.error();
    EXPECT_EQ(args_of(*call)["patch"]["history"]["ignoredApps"], Json::array({"keepassxc", "1password"}));
    EXPECT_EQ(args_of(*call)["patch"]["history"]["maxItems"], 50);
    EXPECT_EQ(call->window_label, "settings");
    EXPECT_EQ(call->command, "settings_update");
}

TEST(BridgeCall, RawBodyAndHeaders) {
    // "\x89PNG\r\n" in base64.
    auto call = read_bridge_call("overlay", "capture_commit", "{}", std::string_view("iVBORw0K"),
                                 R"({"x-session-id":"abc","x-action":"copy"})");
    ASSERT_TRUE(call) << call.error();
    // The eight characters carry 48 bits, hence six bytes and no padding. get_if gives null for
    // the other alternative, so a body read as JSON fails the next check instead of throwing.
    const auto* body = std::get_if<std::vector<uint8_t>>(&call->body);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(*body, (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n'}));
    EXPECT_EQ(call->headers.at("x-session-id"), "abc");
    EXPECT_EQ(call->headers.at("x-action"), "copy");

    // An empty body is still a body: the variant holds a byte vector of length zero, not the
    // arguments object.
    auto empty = read_bridge_call("overlay", "capture_commit", "{}", std::string_view(""), "{}");
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_TRUE(std::get<std::vector<uint8_t>>(empty->body).empty());
}

TEST(BridgeCall, RefusesBrokenBodiesAndHeaders) {
    struct Case {
        const char* name;
        const char* body;
        const char* headers;
        const char* error_part;
    };
    // The broken body keeps its eight characters, so the '*' is what gets it refused and not the
    // length. The header rows send an empty body, which is valid, so their errors can come only
    // from the headers.
    const Case cases[] = {
        {"body not base64", "iVBO*w0K", "{}", "the body is not base64"},
        {"header not a string", "", R"({"x-action":1})", "header \"x-action\" is not a string"},
        {"header given twice", "", R"({"x-action":"copy","x-action":"save"})", "duplicate"},
        {"headers not an object", "", R"(["x-action"])", "expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto call = read_bridge_call("overlay", "capture_commit", "{}", std::string_view(c.body), c.headers);
        // Ends the whole test at a row that was accepted, since error() has nothing to give there;
        // the rows after it are then not tried.
        ASSERT_FALSE(call);
        EXPECT_NE(call.error().find(c.error_part), std::string::npos) << call.error();
    }
}

// The bridge as a page uses it: the answer arrives later, from the thread that ran the command.
class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::qt_app();
        dispatcher_.add({.name = "echo",
                         .args = {{"text", ArgType::String}},
                         .body = [this](const Invocation& inv) -> Result<Json> {
                             ran_on_ = std::this_thread::get_id();
                             return Json{{"text", inv.string("text")}, {"window", inv.window_label()}};
                         }});
        dispatcher_.add({.name = "fail", .args = {}, .body = [](const Invocation&) -> Result<Json> {
                             // A command's own AppError reaches the page as an object with code
                             // and message, unlike the shell's refusals, which are plain texts.
                             return fail(AppError::not_found());
                         }});
        dispatcher_.add({.name = "upload",
                         .args = {},
                         .body = [](const Invocation& inv) -> Result<Json> {
                             return Json{{"bytes", inv.raw_body().size()}, {"action", inv.header("x-action")}};
                         },
                         .raw_body = true});
    }

    std::string call(const QString& command, const QString& args, const QJsonValue& body = QJsonValue::Null,
                     const QString& headers = "{}") {
        QFuture<QString> future = bridge_.invoke(command, args, body, headers);
        // Answers are finished on the UI thread (this one).
        EXPECT_TRUE(testing::process_until([&] { return future.isFinished(); }));
        // result() blocks without running this thread's events, so the loop above has to finish
        // the future first.
        return future.result().toStdString();
    }

    // The order of these members matters: each of the executor, the dispatcher and the bridge is
    // built from one declared above it, and destruction runs the other way, the bridge first.
    testing::TestLog log_;
    Executor executor_{log_.logger, 2, 1};
    Dispatcher dispatcher_{executor_};
    bool own_page_ = true;
    // The lambda reads own_page_ when the bridge asks, so a test can change the page's standing
    // between two calls on the same bridge.
    Bridge bridge_{"popup", dispatcher_, [this] { return own_page_; }};
    // Written by echo on a worker without a lock; the tests read it only once the call's future
    // has finished.
    std::thread::id ran_on_;
};

TEST_F(BridgeTest, AnswersInTheWireForm) {
    EXPECT_EQ(call("echo", R"({"text":"hai"})"), R"({"ok":{"text":"hai","window":"popup"}})");
    EXPECT_NE(ran_on_, std::this_thread::get_id());
    EXPECT_EQ(call("fail", "{}"), R"({"err":{"code":"not_found","message":"not found"}})");
    // "AAECAw==" is the four bytes 0 to 3. The header goes out as X-Action and the command finds
    // it as x-action, so the case of its name does not matter.
    EXPECT_EQ(call("upload", "{}", QJsonValue("AAECAw=="), R"({"X-Action":"save"})"),
              R"({"ok":{"bytes":4,"action":"save"}})");
}

// A screenshot-sized body of every byte value arrives whole, as Qt's own encoder wrote it; text that
// is not base64 (here a letter beyond ASCII whose low byte is 'A') is refused before anything runs.
TEST_F(BridgeTest, ALargeBodyArrivesByteForByte) {
    std::vector<uint8_t> received;
    dispatcher_.add({.name = "keep",
                     .args = {},
                     .body = [&received](const Invocation& inv) -> Result<Json> {
                         received = inv.raw_body();
                         return Json(nullptr);
                     },
                     .raw_body = true});
    // One byte more than a multiple of three, so the base64 text ends in a padded group.
    QByteArray sent(3 * 1024 * 1024 + 1, Qt::Uninitialized);
    // Seven is odd, so each full run of 256 bytes holds every value once; i / 256 shifts each run
    // by one (byte 0 is 0, byte 256 is 1), so neighbouring runs that changed places would show.
    for (qsizetype i = 0; i < sent.size(); ++i)
        sent[i] = char((i * 7 + i / 256) & 0xFF);
    EXPECT_EQ(call("keep", "{}", QJsonValue(QString::fromLatin1(sent.toBase64()))), R"({"ok":null})");
    EXPECT_EQ(received, std::vector<uint8_t>(sent.begin(), sent.end()));

    // Emptied so that the last check proves the refused call never reached the command.
    received.clear();
    EXPECT_EQ(call("keep", "{}", QJsonValue(QString::fromUtf16(u"AAEC\u0141w=="))),
              R"({"err":"invalid body for command `keep`: the body is not base64"})");
    EXPECT_TRUE(received.empty());
}

TEST_F(BridgeTest, AnswersAreFinishedOnTheUiThreadWhereTheChannelWaitsForThem) {
    // The command runs on a worker; its future is finished on the UI thread, so a continuation the
    // channel attached there runs there too, never at the same moment on the worker.
    QThread* finished_on = nullptr;
    std::atomic<int> runs = 0;
    for (int i = 0; i < 50; ++i) {
        QFuture<QString> future = bridge_.invoke("echo", R"({"text":"hai"})", QJsonValue::Null, "{}");
        QFuture<void> then = future.then([&](const QString&) {
            finished_on = QThread::currentThread();
            ++runs;
        });
        // Waits for the continuation's own future: the first one finishing does not yet mean that
        // the continuation has run.
        ASSERT_TRUE(testing::process_until([&] { return then.isFinished(); }));
        EXPECT_EQ(finished_on, QCoreApplication::instance()->thread());
    }
    EXPECT_EQ(runs, 50);
    EXPECT_NE(ran_on_, std::this_thread::get_id());
}

TEST_F(BridgeTest, ShellErrorsAreTextsAndRunNothing) {
    // A default-made id stands for no thread. Echo is the one command that sets it, so finding it
    // unchanged at the end means that none of the refused echo calls ran.
    ran_on_ = {};
    // Column 13 is the opening quote of the second "text", counted from one: the first member and
    // its comma fill columns 2 to 12.
    EXPECT_EQ(call("echo", R"({"text":"a","text":"b"})"),
              R"({"err":"invalid args for command `echo`: document: duplicate member \"text\" at line 1, column 13"})");
    EXPECT_EQ(call("echo", R"({"text":5})"),
              R"({"err":"invalid args `text` for command `echo`: invalid type: integer `5`, expected a string"})");
    EXPECT_EQ(call("Echo", "{}"), R"({"err":"command Echo not found"})");
    EXPECT_EQ(call("upload", "{}", QJsonValue(42)), R"({"err":"the body must be base64 text or null"})");
    EXPECT_EQ(ran_on_, std::thread::id{});
}

TEST_F(BridgeTest, ADocumentOfAnotherOriginGetsNoAnswersAndNoEvents) {
    QStringList heard;
    QObject::connect(&bridge_, &Bridge::event, [&](const QString& name, const QString&) { heard << name; });
    bridge_.send_event("history:changed", R"({"reason":"cleared"})");

    own_page_ = false;
    ran_on_ = {};
    // "Echo" is no command, yet it gets the same refusal and not "not found": the page is checked
    // before the name is looked up.
    for (const char* command : {"echo", "fail", "Echo"})
        EXPECT_EQ(call(command, R"({"text":"hai"})"),
                  R"({"err":"commands are answered only for the program's own pages"})");
    EXPECT_EQ(call("upload", "{}", QJsonValue("AAECAw=="), R"({"x-action":"save"})"),
              R"({"err":"commands are answered only for the program's own pages"})");
    EXPECT_EQ(ran_on_, std::thread::id{});
    bridge_.send_event("settings:changed", "{}");

    // Back on its own page, the view's bridge answers again.
    own_page_ = true;
    EXPECT_EQ(call("echo", R"({"text":"hai"})"), R"({"ok":{"text":"hai","window":"popup"}})");
    // Looked at last, after further calls have turned the event loop: the event sent while the
    // page was foreign was dropped, not kept for its return.
    EXPECT_EQ(heard, QStringList{"history:changed"});
}

TEST_F(BridgeTest, HeldCommandsRunOnlyWhenReleased) {
    // What a prepared page asks for before its window is in use runs later, with the state of then.
    std::mutex mutex;
    std::vector<std::string> ran;
    dispatcher_.add(
        {.name = "note", .args = {{"text", ArgType::String}}, .body = [&](const Invocation& inv) -> Result<Json> {
             // Two workers may be in here at once. Adding and counting under one lock gives each
             // call its own number, 1 and 2, whichever comes first.
             std::lock_guard lock(mutex);
             ran.push_back(inv.string("text"));
             return Json(ran.size());
         }});
    bridge_.hold();
    QFuture<QString> first = bridge_.invoke("note", R"({"text":"first"})", QJsonValue::Null, "{}");
    QFuture<QString> second = bridge_.invoke("note", R"({"text":"second"})", QJsonValue::Null, "{}");
    // A call that cannot be read is refused at once, held or not.
    EXPECT_EQ(call("note", R"({"text":"a","text":"b"})"),
              R"({"err":"invalid args for command `note`: document: duplicate member \"text\" at line 1, column 13"})");
    // Here the timeout is the wanted outcome: the loop turns for 200 ms and neither held call may
    // finish.
    EXPECT_FALSE(testing::process_until([&] { return first.isFinished() || second.isFinished(); }, 200));
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(ran.empty());
    }

    bridge_.release();
    EXPECT_TRUE(testing::process_until([&] { return first.isFinished() && second.isFinished(); }));
    // The two run on the worker pool, in either order.
    const std::set<std::string> answers{first.result().toStdString(), second.result().toStdString()};
    EXPECT_EQ(answers, (std::set<std::string>{R"({"ok":1})", R"({"ok":2})"}));
    EXPECT_EQ(std::set<std::string>(ran.begin(), ran.end()), (std::set<std::string>{"first", "second"}));
    // Released for good: the next call runs at once.
    EXPECT_EQ(call("note", R"({"text":"third"})"), R"({"ok":3})");
}

}  // namespace
}  // namespace vornic
