#include <gtest/gtest.h>

#include <string_view>

#include "secrets/number_checks.hpp"

namespace vornic {
namespace {

struct NumberCase {
    std::string_view number;
    bool valid;
};

TEST(NumberChecks, CardNumbersNeedANetworkTheirLengthAndTheLuhnCheck) {
    const NumberCase cases[] = {
        {"4111111111111111", true},
        {"4012888888881881", true},
        {"5555555555554444", true},
        {"2223000048400011", true},
        {"378282246310005", true},
        {"6011111111111117", true},
        {"3530111333300000", true},
        {"30569309025904", true},
        {"6200000000000005", true},
        {"4111111111111112", false},      // one digit off: the Luhn check fails
        {"378282246310006", false},       // Amex, last digit off
        {"1234567812345670", false},      // passes Luhn, but no network starts with 1
        {"5555555555554", false},         // a Mastercard prefix at 13 digits
        {"0812345678900", false},         // a phone number
        {"41111111111111111111", false},  // 20 digits
        {"4111-1111-1111-1111", false},   // separators are removed before the check
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(card_number_valid(c.number), c.valid) << c.number;
    EXPECT_TRUE(luhn_valid("79927398713"));
    EXPECT_FALSE(luhn_valid("79927398710"));
}

TEST(NumberChecks, IbansNeedTheirCountrysLengthAndCheckDigits) {
    const NumberCase cases[] = {
        {"DE89370400440532013000", true},  {"GB82WEST12345698765432", true},
        {"NL91ABNA0417164300", true},      {"FR1420041010050500013M02606", true},
        {"NO9386011117947", true},         {"DE88370400440532013000", false},  // check digits off by one
        {"DE8937040044053201300", false},                                      // a digit short for Germany
        {"XX89370400440532013000", false},                                     // no such country
        {"de89370400440532013000", false},                                     // lower case
        {"GB82WEST1234569876543!", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(iban_valid(c.number), c.valid) << c.number;
}

TEST(NumberChecks, NiksNeedARealProvinceCodesAndBirthDate) {
    const NumberCase cases[] = {
        {"3578015708900003", true},   // Surabaya, a woman born 17 August 1990
        {"3174021201950001", true},   // Jakarta Selatan, a man born 12 January 1995
        {"3578012902920001", true},   // 29 February of a leap year
        {"9978015708900003", false},  // province 99 does not exist
        {"3500015708900003", false},  // regency 00
        {"3578000108900003", false},  // district 00
        {"3578010013900003", false},  // day 00
        {"3578013202900003", false},  // day 32
        {"3578013002900003", false},  // 30 February
        {"3578012902910001", false},  // 29 February of 1991
        {"3578017208900003", false},  // day 72 (a woman's 32nd)
        {"3578011213900003", false},  // month 13
        {"3578015708900000", false},  // serial 0000
        {"357801570890000", false},   // 15 digits
    };
    for (const auto& c : cases)
        EXPECT_EQ(nik_valid(c.number), c.valid) << c.number;
}

}  // namespace
}  // namespace vornic
