#pragma once

// How the local books keep a list in the user defaults: one JSON array under one key, rewritten whole
// on every change. A stored value that does not decode is never overwritten: it is copied aside under
// its key plus ".corrupt-" plus the Unix time (and "-2", "-3", ... when that key is taken), and the
// records that do decode, taken one by one, stay in the book.

#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brisel::wallet::books {

// A list as read: the records that decoded, and whether any part of the stored value did not.
template <class T>
struct ReadList {
  std::vector<T> records;
  bool damaged = false;
};

// Reads the array at `key`, decoding each element with `decodeOne` (which throws on a bad record).
template <class T>
ReadList<T> readList(const platform::UserDefaults& defaults, const std::string& key,
                     const std::function<T(const nlohmann::json&)>& decodeOne) {
  ReadList<T> out;
  const auto value = defaults.value(key);
  if (!value) return out;
  if (!value->is_array()) {
    out.damaged = true;
    return out;
  }
  for (const auto& element : *value) {
    try {
      out.records.push_back(decodeOne(element));
    } catch (const std::exception&) {
      out.damaged = true;
    }
  }
  return out;
}

// A key, not taken yet, to keep the value at `key` aside under.
inline std::string asideKey(const platform::UserDefaults& defaults, const std::string& key) {
  const std::string base = key + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string aside = base;
  for (int n = 2; defaults.value(aside); ++n) aside = base + "-" + std::to_string(n);
  return aside;
}

// Copies the value at `key` aside and returns the key it went to.
inline std::string setAside(platform::UserDefaults& defaults, const std::string& key) {
  const std::string aside = asideKey(defaults, key);
  defaults.set(aside, defaults.value(key).value_or(nlohmann::json()));
  platform::Log("wallet").error("A wallet book could not be read in full; kept it as " + aside);
  return aside;
}

// Reads the list for a change: a damaged value is set aside first, so the write that follows keeps
// the readable records and loses nothing.
template <class T>
std::vector<T> readForChange(platform::UserDefaults& defaults, const std::string& key,
                             const std::function<T(const nlohmann::json&)>& decodeOne) {
  auto list = readList<T>(defaults, key, decodeOne);
  if (list.damaged) setAside(defaults, key);
  return std::move(list.records);
}

}  // namespace brisel::wallet::books
