#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "commands/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "fakes/test_app.hpp"
#include "fakes/test_log.hpp"
#include "runtime/app_state.hpp"

namespace vornic {
namespace {

// Turns the asynchronous dispatch into a blocking call. The callback holds a reference to the
// local promise, so this frame has to stay alive until the reply arrives, and waiting on the
// future ensures that. A command that gave no reply would hang the test instead of failing it.
Reply call(const Dispatcher& d, Call c) {
    std::promise<Reply> p;
    auto f = p.get_future();
    d.dispatch(std::move(c), [&p](Reply r) { p.set_value(std::move(r)); });
    return f.get();
}

// The arguments are parsed here, so malformed JSON throws in the test before anything is
// dispatched. The headers stay empty.
Call json_call(std::string name, std::string args) { return Call{std::move(name), Json::parse(args), {}, "popup"}; }

// A table with one command per argument type that echoes what it decoded.
struct EchoTable : ::testing::Test {
    testing::TestLog log;
    // Two worker and two blocking threads. The log comes before the executor and the executor
    // before the dispatcher, because members are built in this order, each from the one before it,
    // and destroyed in reverse.
    Executor executor{log.logger, 2, 2};
    Dispatcher d{executor};
    // Atomic, because command bodies change these on pool threads while the test thread reads
    // them.
    std::atomic<int> runs{0};
    std::atomic<bool> ran_on_caller{false};

    void SetUp() override {
        // googletest runs SetUp and the test body on one thread, so this id is also that of the
        // thread that later dispatches.
        auto caller = std::this_thread::get_id();
        d.add({.name = "history_list",
               .args = {{"query", ArgType::OptString}, {"offset", ArgType::U32}, {"limit", ArgType::U32}},
               .body = [this, caller](const Invocation& inv) -> Result<Json> {
                   ++runs;
                   if (std::this_thread::get_id() == caller) ran_on_caller = true;
                   Json out = Json::object();
                   // A missing string is echoed as an explicit null, so the key stays in the
                   // output and a test can look at it.
                   out["query"] = inv.opt_string("query") ? Json(*inv.opt_string("query")) : Json();
                   out["offset"] = inv.u32("offset");
                   out["limit"] = inv.u32("limit");
                   return out;
               }});
        d.add({.name = "history_set_pinned",
               .args = {{"id", ArgType::I64}, {"pinned", ArgType::Bool}},
               .body = [this](const Invocation&) -> Result<Json> {
                   ++runs;
                   return Json();
               }});
        d.add({.name = "history_get_text",
               .args = {{"id", ArgType::I64}},
               .body = [](const Invocation&) -> Result<Json> { return fail(AppError::not_found()); }});
        d.add({.name = "settings_update",
               .args = {{"patch", ArgType::AnyJson}},
               .body = [](const Invocation& inv) -> Result<Json> { return inv.json("patch"); }});
        // Takes no declared arguments; the body reads bytes and headers straight from the
        // invocation. It is also the one command here that asks for the blocking pool.
        d.add({.name = "capture_commit",
               .args = {},
               .body = [](const Invocation& inv) -> Result<Json> {
                   Json out = Json::object();
                   out["bytes"] = inv.raw_body().size();
                   out["session"] = inv.header("x-session-id");
                   out["action"] = inv.header("x-action");
                   return out;
               },
               .raw_body = true,
               .pool = CommandPool::Blocking});
        d.add({.name = "throws", .args = {}, .body = [](const Invocation&) -> Result<Json> {
                   throw std::runtime_error("boom");
               }});
    }
};

TEST_F(EchoTable, DecodesArgumentsAndRunsOffTheCallerThread) {
    Reply r = call(d, json_call("history_list", R"({"query": "abc", "offset": 0, "limit": 4294967295})"));
    ASSERT_EQ(r.kind, Reply::Kind::Ok);
    // 4294967295 is the largest 32-bit unsigned value and must come back unchanged. The text
    // comparison also fixes the member order: query, offset, limit is the order of insertion, not
    // the alphabetical one.
    EXPECT_EQ(r.to_wire(), R"({"ok":{"query":"abc","offset":0,"limit":4294967295}})");
    EXPECT_FALSE(ran_on_caller);
}

TEST_F(EchoTable, NullOrMissingOptionalStringIsNull) {
    for (const char* args : {R"({"query": null, "offset": 1, "limit": 2})", R"({"offset": 1, "limit": 2})"}) {
        Reply r = call(d, json_call("history_list", args));
        ASSERT_EQ(r.kind, Reply::Kind::Ok) << args;
        EXPECT_TRUE(r.value["query"].is_null());
    }
}

TEST_F(EchoTable, BadArgumentsAreRejectedBeforeTheBodyRuns) {
    struct Case {
        const char* command;
        const char* args;
        const char* names;  // the argument the error must name
    };
    // Numbers fail just outside their range: 4294967296 is one past the U32 maximum and
    // 9223372036854775808 one past the I64 maximum. 1e3 is a whole number in value, but JSON
    // parsing makes it floating point, so it is refused like 1.5. Strings are not converted to
    // numbers or booleans, and an AnyJson argument may hold any value but must be present.
    const Case cases[] = {
        {"history_list", R"({"query": null, "offset": 0, "limit": -1})", "`limit`"},
        {"history_list", R"({"query": null, "offset": 0, "limit": "5"})", "`limit`"},
        {"history_list", R"({"query": null, "offset": 0, "limit": 4294967296})", "`limit`"},
        {"history_list", R"({"query": null, "offset": 1.5, "limit": 5})", "`offset`"},
        {"history_list", R"({"query": 5, "offset": 0, "limit": 5})", "`query`"},
        {"history_list", R"({"query": null, "limit": 5})", "`offset`"},
        {"history_set_pinned", R"({"id": 1, "pinned": "true"})", "`pinned`"},
        {"history_set_pinned", R"({"id": 9223372036854775808, "pinned": true})", "`id`"},
        {"history_set_pinned", R"({"id": 1e3, "pinned": true})", "`id`"},
        {"history_set_pinned", R"({"pinned": true})", "`id`"},
        {"settings_update", R"({})", "`patch`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args);
        Reply r = call(d, json_call(c.command, c.args));
        ASSERT_EQ(r.kind, Reply::Kind::ShellError);
        EXPECT_NE(r.shell_error.find(c.names), std::string::npos) << r.shell_error;
        EXPECT_NE(r.shell_error.find(c.command), std::string::npos) << r.shell_error;
    }
    // The bodies of both history commands named in the table raise this counter, so zero shows
    // that decoding failed before either was entered.
    EXPECT_EQ(runs, 0);
}

TEST_F(EchoTable, AHugeWrongArgumentIsQuotedOnlyByItsStart) {
    // 64 bytes end inside the second "é" after the 61 "x": the quote stops before it.
    const std::string text = std::string(61, 'x') + "\u00e9\u00e9\u00e9" + std::string(4 << 20, 'y');
    Reply r = call(d, json_call("history_set_pinned", R"({"id": ")" + text + R"(", "pinned": true})"));
    ASSERT_EQ(r.kind, Reply::Kind::ShellError);
    // The cut falls at 63 bytes, 61 for the "x" run and 2 for the first "é", since a limit of 64
    // would split the next one. The size in brackets is that of the whole string: 61 + 6 + 4194304
    // = 4194371 bytes.
    EXPECT_EQ(r.shell_error, "invalid args `id` for command `history_set_pinned`: invalid type: string \"" +
                                 std::string(61, 'x') + "\u00e9\"… (" + std::to_string(61 + 6 + (4 << 20)) +
                                 " bytes), expected a signed 64-bit integer");
    // A short one is quoted whole.
    r = call(d, json_call("history_set_pinned", R"({"id": "42", "pinned": true})"));
    EXPECT_EQ(r.shell_error,
              "invalid args `id` for command `history_set_pinned`: invalid type: string \"42\", expected a signed "
              "64-bit integer");
    EXPECT_EQ(runs, 0);
}

TEST_F(EchoTable, NegativeSignedIdsAndAnyJsonPass) {
    // The smallest signed 64-bit value is the lower end of the accepted range.
    EXPECT_EQ(call(d, json_call("history_set_pinned", R"({"id": -9223372036854775808, "pinned": false})")).kind,
              Reply::Kind::Ok);
    // An explicit null counts as a present argument, whereas leaving out the key is an error.
    EXPECT_EQ(call(d, json_call("settings_update", R"({"patch": null})")).to_wire(), R"({"ok":null})");
}

TEST_F(EchoTable, UnknownAndWrongCaseNamesAreTheShellsError) {
    // Names are matched byte for byte: neither letter case nor a trailing space is forgiven, and
    // the error repeats the name as it was sent.
    for (const char* name : {"History_List", "history_list ", "nope"}) {
        Reply r = call(d, json_call(name, "{}"));
        EXPECT_EQ(r.kind, Reply::Kind::ShellError) << name;
        EXPECT_NE(r.shell_error.find(name), std::string::npos);
    }
}

TEST_F(EchoTable, FailuresAnswerTheErrorPayload) {
    // A failure returned by a body becomes an err object the page can inspect by code, unlike the
    // plain string of a ShellError.
    EXPECT_EQ(call(d, json_call("history_get_text", R"({"id": 7})")).to_wire(),
              R"({"err":{"code":"not_found","message":"not found"}})");
}

TEST_F(EchoTable, RawBodyCommandRejectsJsonAndCleansHeaders) {
    // The command exists, so a body of the wrong form is answered with an internal error payload
    // and not as a ShellError.
    Reply json_body = call(d, json_call("capture_commit", R"({"a": 1})"));
    EXPECT_EQ(json_body.to_wire(),
              R"({"err":{"code":"internal","message":"internal error: capture_commit expects a raw body"}})");

    // The body looks headers up in lower case, so finding the first one shows that the case of the
    // sent name does not matter. Its tab is kept, while the 0x7f byte in the other costs that
    // header its whole value.
    Call raw{"capture_commit",
             std::vector<uint8_t>{1, 2, 3},
             {{"X-Session-Id", "abc\tdef"}, {"x-action", "save\x7f"}},
             "overlay"};
    Reply r = call(d, std::move(raw));
    ASSERT_EQ(r.kind, Reply::Kind::Ok);
    EXPECT_EQ(r.value["bytes"], 3);
    EXPECT_EQ(r.value["session"], "abc\tdef");
    EXPECT_EQ(r.value["action"], "");  // a byte outside visible ASCII empties the value

    // An absent header reads as an empty string, the same as a rejected one.
    Call no_headers{"capture_commit", std::vector<uint8_t>{}, {}, "overlay"};
    EXPECT_EQ(call(d, std::move(no_headers)).value["session"], "");
}

TEST_F(EchoTable, AnExceptionInABodyIsInternal) {
    Reply r = call(d, json_call("throws", "{}"));
    EXPECT_EQ(r.to_wire(), R"({"err":{"code":"internal","message":"internal error: boom"}})");
}

TEST(Reply, UnserialisableResultIsTheShellsError) {
    Reply r;
    // These two bytes are not valid UTF-8, so the JSON library cannot write them out. The reply
    // must still be parseable JSON, with a plain string under err.
    r.value = std::string("\xff\xfe");
    std::string wire = r.to_wire();
    auto parsed = Json::parse(wire);
    ASSERT_TRUE(parsed["err"].is_string());
}

TEST(AppCommands, SettingsGetAndAppInfo) {
    testing::FakeWorld world;
    Settings s;
    s.history.max_items = 777;
    auto state = world.make_state(s);
    Dispatcher d(world.executor);
    register_all_commands(d, *state);

    Reply settings = call(d, json_call("settings_get", "null"));
    ASSERT_EQ(settings.kind, Reply::Kind::Ok);
    EXPECT_EQ(settings.value["history"]["maxItems"], 777);
    // The version key comes first, which holds only if the members keep their insertion order.
    EXPECT_EQ(settings.value.begin().key(), "version");

    // Changed after the commands were registered: the reply shows true because the command reads
    // the live state and not a copy taken at registration.
    state->paused = true;
    EXPECT_EQ(call(d, json_call("app_info", "{}")).to_wire(),
              R"({"ok":{"version":"0.1.0","os":"linux","paused":true}})");
}

}  // namespace
}  // namespace vornic
