#pragma once

#include <string_view>

// The check rules of numbers that carry one. Each takes the number's characters without spaces or
// separators and is false for anything of the wrong length or alphabet.
namespace vornic {

// The Luhn check of payment card numbers: doubling every second digit from the right, the digit sum
// is a multiple of 10. Catches every single-digit typo, so an ordinary number passes 1 time in 10.
bool luhn_valid(std::string_view digits);

// A card number: 12 to 19 digits whose leading digits belong to a card network that issues numbers of
// that length (Visa, Mastercard, American Express, Discover, JCB, UnionPay, Diners), and the Luhn check.
bool card_number_valid(std::string_view digits);

// An IBAN: a country this knows with the length it has there, then the ISO 7064 check (the number,
// with its first four characters moved to the end and letters as 10 to 35, leaves 1 modulo 97).
// Letters must be upper case.
bool iban_valid(std::string_view compact);

// An Indonesian NIK: 16 digits, a province that exists, regency and district codes that are not 00,
// a birth date DDMMYY that is a real day (women's days are given 40 more), and a serial that is not
// 0000.
bool nik_valid(std::string_view digits);

}  // namespace vornic
