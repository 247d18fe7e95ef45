#include "commands/dispatcher.hpp"

#include <fmt/format.h>

#include <limits>

#include "text/ascii.hpp"
#include "text/utf8.hpp"

namespace vornic {
namespace {

// A wrong string argument is quoted in the error, but only its start: a page that sends megabytes of
// text in the wrong place gets a short answer, not its text back.
constexpr size_t kQuotedStringBytes = 64;

// The replace handler matters here: a plain dump throws on invalid UTF-8, and this text is itself
// part of an error message.
std::string quoted(const std::string& s) {
    if (s.size() <= kQuotedStringBytes) return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
    size_t cut = kQuotedStringBytes;
    // Backs up to the start of a character so the cut does not split one. A three-byte character
    // at bytes 63 to 65 makes s[64] a continuation byte, so cut drops to 63.
    while (cut > 0 && is_utf8_continuation(s[cut]))
        --cut;
    return fmt::format("{}… ({} bytes)", Json(s.substr(0, cut)).dump(-1, ' ', false, Json::error_handler_t::replace),
                       s.size());
}

std::string describe(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
        case Json::value_t::string: return fmt::format("string {}", quoted(v.get_ref<const std::string&>()));
        case Json::value_t::number_integer: return fmt::format("integer `{}`", v.get<int64_t>());
        case Json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<uint64_t>());
        case Json::value_t::number_float: return fmt::format("floating point `{}`", v.dump());
        case Json::value_t::array: return "a sequence";
        case Json::value_t::object: return "a map";
        default: return "an unsupported value";
    }
}

std::string_view expected_text(ArgType t) {
    switch (t) {
        case ArgType::U32: return "an unsigned 32-bit integer";
        case ArgType::I64: return "a signed 64-bit integer";
        case ArgType::Bool: return "a boolean";
        case ArgType::String: return "a string";
        case ArgType::OptString: return "a string or null";
        case ArgType::AnyJson: return "any JSON value";
    }
    return "a value";
}

// Allows tab and bytes 32 to 126. The unsigned char loop variable makes UTF-8 bytes compare as 128
// and up instead of as negative numbers.
bool visible_header_value(std::string_view v) {
    for (unsigned char c : v) {
        if (c == '\t') continue;
        if (c < 32 || c > 126) return false;
    }
    return true;
}

Reply shell_error(std::string text) {
    Reply r;
    r.kind = Reply::Kind::ShellError;
    r.shell_error = std::move(text);
    return r;
}

// A command's own failure travels as its error payload in value; shell_error stays empty, and
// to_wire picks the field by kind.
Reply from_result(const Result<Json>& result) {
    Reply r;
    if (result) {
        r.kind = Reply::Kind::Ok;
        r.value = *result;
    } else {
        r.kind = Reply::Kind::Err;
        r.value = result.error().payload();
    }
    return r;
}

}  // namespace

// Returns nullopt when the value fits and the error text when it does not. A null pointer means
// the key is absent, which differs from a JSON null: a String argument reports "missing required
// key" for the first and "invalid type: null, expected a string" for the second.
std::optional<std::string> check_arg(const Json* value, ArgType type) {
    if (value == nullptr) {
        if (type == ArgType::OptString) return std::nullopt;
        return std::string("missing required key");
    }
    const Json& v = *value;
    bool ok = false;
    switch (type) {
        case ArgType::U32:
            // 4294967295 passes and 4294967296 is refused, so the later get<uint32_t> cannot wrap.
            // A float such as 1.0 is refused too, as it is not stored as an integer.
            ok = v.is_number_unsigned() && v.get<uint64_t>() <= std::numeric_limits<uint32_t>::max();
            // A non-negative integer the parser stored as signed (constructed in code) is fine too.
            if (!ok && v.is_number_integer() && !v.is_number_unsigned())
                ok = v.get<int64_t>() >= 0 && v.get<int64_t>() <= std::numeric_limits<uint32_t>::max();
            break;
        case ArgType::I64:
            // is_number_integer is also true for unsigned values, so those above the int64_t
            // maximum need their own check or they would turn negative when read.
            ok = v.is_number_integer() &&
                 (!v.is_number_unsigned() ||
                  v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()));
            break;
        case ArgType::Bool: ok = v.is_boolean(); break;
        case ArgType::String: ok = v.is_string(); break;
        case ArgType::OptString: ok = v.is_null() || v.is_string(); break;
        case ArgType::AnyJson: ok = true; break;
    }
    if (ok) return std::nullopt;
    return fmt::format("invalid type: {}, expected {}", describe(v), expected_text(type));
}

const Json& Invocation::at(std::string_view name) const {
    // Static because at returns a reference, which must stay valid after the call. For a name
    // without a rule, the typed getters throw on this null, and dispatch turns that into an Err
    // reply.
    static const Json null_value;
    auto it = args_.find(name);
    return it == args_.end() ? null_value : *it;
}

std::string Invocation::header(std::string_view name) const {
    // dispatch stores header names in lower case, so the lookup has to fold the asked name the
    // same way.
    auto it = headers_.find(ascii_lowercase(name));
    if (it == headers_.end() || !visible_header_value(it->second)) return "";
    return it->second;
}

std::string Reply::to_wire() const {
    Json wire = Json::object();
    switch (kind) {
        case Kind::Ok: wire["ok"] = value; break;
        case Kind::Err: wire["err"] = value; break;
        case Kind::ShellError: wire["err"] = shell_error; break;
    }
    try {
        // The default dump is strict and throws on invalid UTF-8, which leads to the fallback
        // below.
        return wire.dump();
    } catch (const Json::exception& e) {
        // A result the serialiser cannot write (for example a string that is not UTF-8) is the shell's
        // own serialisation error, never a half-written answer.
        Json err = Json::object();
        err["err"] = fmt::format("failed to serialize response: {}", e.what());
        return err.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

void Dispatcher::add(CommandEntry command) {
    // The name is copied out first because command, which holds it, is moved in the same call.
    // Adding a name again replaces the earlier entry.
    auto name = command.name;
    table_.insert_or_assign(std::move(name), std::move(command));
}

void Dispatcher::dispatch(Call call, std::function<void(Reply)> done) const {
    auto it = table_.find(call.command);
    if (it == table_.end()) {
        done(shell_error(fmt::format("command {} not found", call.command)));
        return;
    }
    const CommandEntry& command = it->second;

    Invocation inv;
    inv.window_label_ = std::move(call.window_label);
    for (auto& [k, v] : call.headers)
        inv.headers_[ascii_lowercase(k)] = v;

    if (command.raw_body) {
        if (auto* raw = std::get_if<std::vector<uint8_t>>(&call.body)) {
            inv.raw_body_ = std::make_shared<const std::vector<uint8_t>>(std::move(*raw));
        } else {
            done(from_result(fail(AppError::internal(fmt::format("{} expects a raw body", command.name)))));
            return;
        }
    } else {
        const Json* args = std::get_if<Json>(&call.body);
        if (args == nullptr) {
            done(shell_error(
                fmt::format("invalid args for command `{}`: expected a JSON object, found raw bytes", command.name)));
            return;
        }
        if (!args->is_null() && !args->is_object()) {
            done(shell_error(fmt::format("invalid args for command `{}`: expected a JSON object, found {}",
                                         command.name, describe(*args))));
            return;
        }
        for (const ArgRule& a : command.args) {
            const Json* value = nullptr;
            if (args->is_object()) {
                auto m = args->find(a.name);
                if (m != args->end()) value = &*m;
            }
            if (auto err = check_arg(value, a.type)) {
                done(shell_error(fmt::format("invalid args `{}` for command `{}`: {}", a.name, command.name, *err)));
                return;
            }
            inv.args_[a.name] = value ? *value : Json();
        }
    }

    auto task = [body = command.body, inv = std::move(inv), done = std::move(done)]() {
        Result<Json> result = fail(AppError::internal("command did not run"));
        try {
            result = body(inv);
        } catch (const std::exception& e) {
            result = fail(AppError::internal(e.what()));
        } catch (...) {
            result = fail(AppError::internal("command failed"));
        }
        done(from_result(result));
    };
    if (command.pool == CommandPool::Blocking)
        executor_.spawn_blocking(std::move(task));
    else
        executor_.spawn(std::move(task));
}

}  // namespace vornic
