#pragma once

#include <optional>
#include <string_view>

#include "secrets/secret_hit.hpp"

// Secrets that are numbers: payment cards, IBANs, the Indonesian NIK and NPWP, and one-time codes.
// A number counts only as a whole: digits or letters right before or after it make it part of
// something else (an id, a hash, a longer number).
namespace vornic {

// Card numbers, NIKs, NPWPs and IBANs, written together or in the groups they are printed in
// ("4111 1111 1111 1111", "4111-1111-1111-1111", "3782 822463 10005", "DE89 3704 0044 0532 0130 00",
// "01.234.567.8-901.000"). A bare 15-digit NPWP is taken only when the text says "NPWP".
std::optional<SecretHit> find_identity_number(std::string_view text);

// A code of 4 to 8 digits in a short text (at most 256 bytes, the length of a message that carries
// one) that speaks of a code: "OTP", "kode", "code", "verifikasi" ... Texts about postal, area,
// status or error codes do not count, and neither do times, dates, prices or decimals.
std::optional<SecretHit> find_one_time_code(std::string_view text);

}  // namespace vornic
