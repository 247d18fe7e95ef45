#pragma once

#include <optional>
#include <string_view>

#include "secrets/secret_hit.hpp"

// Secrets that the text around them announces: key blocks with their armour lines, and values given
// to a name that says it is a password, secret or token.
namespace vornic {

// "-----BEGIN RSA PRIVATE KEY-----", "-----BEGIN OPENSSH PRIVATE KEY-----", "-----BEGIN ENCRYPTED
// PRIVATE KEY-----", "-----BEGIN PGP PRIVATE KEY BLOCK-----" and the like. Public keys and
// certificates are published on purpose and are not taken. The hit runs to the END line, or to the
// end of the text when it is cut off.
std::optional<SecretHit> find_private_key_block(std::string_view text);

// A value given to a name that ends in password, passwd, pwd, pass, passphrase, secret, token,
// api_key/apikey, access_key, secret_key, private_key or sandi ("kata sandi"), with "=", ":", ":=" or
// "=>" between them, as in .env files, configuration, JSON, code and chat ("DB_PASSWORD=s3cr3t!",
// "\"token\": \"abc123def\"", "kata sandi: Mangga#77"). So that code is not taken for configuration,
// the value must be a literal: at least 6 characters; not a reference (a call, "${VAR}", "<name>",
// "a.b.c", a snake_case name, the name itself); not a placeholder ("null", "string", "******").
// Also the password of an address: "postgres://user:password@host".
std::optional<SecretHit> find_password(std::string_view text);

}  // namespace vornic
