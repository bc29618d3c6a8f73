#pragma once

#include <string>
#include <string_view>

namespace brisel::app {

// The user's locale for numbers, as an ICU locale id ("de_DE"). A locale that the program made Qt's
// default (QLocale::setDefault) comes first: a host that shows every number in one locale whatever
// the desktop's, as the views' tests do, sets it there. Otherwise it is read afresh at each call the
// way Qt's system locale reads it: LC_ALL, else LC_NUMERIC, else LANG. The codeset and modifier are
// dropped ("de_DE.UTF-8@euro" is "de_DE"). The C and POSIX locales, an unset or empty setting and a
// value that is no locale name give "en_US".
std::string userLocale();

// The same reading of one setting's value.
std::string localeFromSetting(std::string_view value);

}  // namespace brisel::app
