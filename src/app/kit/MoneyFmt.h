#pragma once

// The money texts of every page: token amounts, dollars, signed dollar changes and percentages,
// always in US English ("," groups thousands, "." is the decimal point) whatever the user's locale,
// so the same amount reads the same everywhere. Negative money takes the minus sign U+2212 ("−"),
// never the hyphen; the plus is "+". Ties round to even. NaN and the infinities give "—".
// Pure, and safe on any thread.

#include <string>

namespace brisel::app::MoneyFmt {

// A token amount, without unit: "0" for zero; from a million, millions with up to one fraction
// digit and "M" ("1.2M"); from 1,000 no fraction ("2,500"); from 1 up to two fraction digits
// ("12.35"); below 0.000001 (every negative amount included) "<0.000001"; else 1 to 3 significant
// digits ("0.000123").
std::string amount(double value);

// "$" and the magnitude with exactly `digits` fraction digits, grouped, never compact; "−$" before
// it when the value is below zero before rounding (−0.004 is "−$0.00"; negative zero is zero).
std::string usd(double value, int digits);

// usd() with no fraction digits for a whole number or a magnitude of 100 or more, else two.
std::string usd(double value);

// The fraction digits usd(value) uses.
int usdDigits(double value);

// A dollar change that always carries its sign: "−" below zero, else "+" (zero too), then the
// magnitude as usd(value) writes it ("+$12.50", "−$250", "+$0").
std::string signedUsd(double value);

// A percentage in percent units (5.2 is 5.2 %): "+" above zero, "−" below, nothing at zero, then the
// magnitude with exactly two fraction digits and "%" ("+3.46%", "0.00%").
std::string pct(double value);

}  // namespace brisel::app::MoneyFmt
