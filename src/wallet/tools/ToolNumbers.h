#pragma once

// Number texts of the money tools' cards and answers, written without the process locale (the app
// sets one whose decimal mark may be a comma): fixed decimals, and the shortest text that reads back
// as the same double.

#include <string>

namespace brisel::wallet::toolnumbers {

// `decimals` fixed fraction digits, rounded as printf rounds the double's exact value ("%.2f").
std::string fixed(double value, int decimals);
// The shortest plain decimal text (no exponent) that reads back as `value`; a whole number keeps one
// zero decimal: 65000.0, 0.5, 0.00001.
std::string shortest(double value);
// A plain decimal text for an amount the model sent as a JSON number: the shortest digits that read
// back as the value, no exponent, no trailing point (25, 0.5, 0.00000001, 100000000000000000000).
std::string amount(double value);

}  // namespace brisel::wallet::toolnumbers
