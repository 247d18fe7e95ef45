#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/app_error.hpp"
#include "executor/executor.hpp"
#include "text/json.hpp"

namespace vornic {

// How one argument member of a command is decoded.
enum class ArgType {
    U32,        // unsigned 32-bit integer
    I64,        // signed 64-bit integer
    Bool,       // boolean
    String,     // string
    OptString,  // string or null (a missing member reads as null)
    AnyJson,    // any JSON value
};

struct ArgRule {
    std::string name;
    ArgType type;
};

// One call from a page: the command name, a JSON object of arguments or a raw byte body, the request
// headers and the label of the calling window.
struct Call {
    std::string command;
    std::variant<Json, std::vector<uint8_t>> body = Json();
    std::map<std::string, std::string> headers;
    std::string window_label;
};

// The decoded form a command body sees. Every member named in the table is present and of its type.
class Invocation {
public:
    uint32_t u32(std::string_view name) const { return at(name).get<uint32_t>(); }
    int64_t i64(std::string_view name) const { return at(name).get<int64_t>(); }
    bool boolean(std::string_view name) const { return at(name).get<bool>(); }
    std::string string(std::string_view name) const { return at(name).get<std::string>(); }
    std::optional<std::string> opt_string(std::string_view name) const {
        const Json& v = at(name);
        if (v.is_null()) return std::nullopt;
        return v.get<std::string>();
    }
    const Json& json(std::string_view name) const { return at(name); }

    const std::vector<uint8_t>& raw_body() const { return *raw_body_; }
    // The same bytes, for a command that hands them on without copying them.
    std::shared_ptr<const std::vector<uint8_t>> shared_raw_body() const { return raw_body_; }
    // A header value; "" when missing or when it holds bytes outside visible ASCII (tab allowed).
    std::string header(std::string_view name) const;
    const std::string& window_label() const { return window_label_; }

private:
    friend class Dispatcher;
    const Json& at(std::string_view name) const;

    Json args_ = Json::object();
    std::shared_ptr<const std::vector<uint8_t>> raw_body_ = std::make_shared<const std::vector<uint8_t>>();
    std::map<std::string, std::string> headers_;
    std::string window_label_;
};

using CommandBody = std::function<Result<Json>(const Invocation&)>;

enum class CommandPool { Worker, Blocking };

struct CommandEntry {
    std::string name;
    std::vector<ArgRule> args;
    CommandBody body;
    bool raw_body = false;                   // takes raw bytes and headers instead of a JSON object
    CommandPool pool = CommandPool::Worker;  // where the body runs
};

// The answer to one call. A shell error is the shell's own text (unknown command, bad argument,
// unserialisable result); the core never raises it.
struct Reply {
    enum class Kind { Ok, Err, ShellError };
    Kind kind = Kind::Ok;
    Json value;  // the result (Ok) or the ErrorPayload (Err)
    std::string shell_error;

    // {"ok": result} or {"err": ErrorPayload} or {"err": "shell text"}.
    std::string to_wire() const;
};

// The command table as data, and the dispatch of one call against it.
class Dispatcher {
public:
    explicit Dispatcher(Executor& executor) : executor_(executor) {}

    void add(CommandEntry command);
    bool has(std::string_view name) const { return table_.find(name) != table_.end(); }

    // Decodes the call on the caller's thread, runs the body as a task and answers through done, on
    // the thread that ran the body. Calls that fail to decode are answered at once.
    void dispatch(Call call, std::function<void(Reply)> done) const;

private:
    Executor& executor_;
    std::map<std::string, CommandEntry, std::less<>> table_;
};

// Reads one argument member by its type; the error text says what was expected and what was found.
std::optional<std::string> check_arg(const Json* value, ArgType type);

}  // namespace vornic
