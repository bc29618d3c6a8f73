#pragma once

// Structural equality of records, field by field in declaration order:
//  - texts compare by Unicode canonical equivalence (precomposed "é" equals "e" + combining acute);
//  - floating-point values compare numerically (0 equals -0, NaN equals nothing);
//  - optionals: both absent are equal; lists: same length and equal element by element;
//  - anything else by its own operator==.
// A record writes `bool operator==(const R& o) const { return core::equivalentFields(tie(), o.tie()); }`.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace brisel::core {

// Canonical equivalence of two UTF-8 texts (NFD forms compared). Case-sensitive.
bool canonicallyEqual(std::string_view a, std::string_view b);

// The NFC form of a UTF-8 text; invalid UTF-8 is returned unchanged.
std::string nfc(std::string_view text);

inline bool equivalent(const std::string& a, const std::string& b) { return canonicallyEqual(a, b); }

// All overloads are declared before any is defined, so that nested containers find each other.
template <class T>
bool equivalent(const T& a, const T& b);
template <class T>
bool equivalent(const std::optional<T>& a, const std::optional<T>& b);
template <class T, class A>
bool equivalent(const std::vector<T, A>& a, const std::vector<T, A>& b);
template <class... Ts>
bool equivalent(const std::variant<Ts...>& a, const std::variant<Ts...>& b);
template <class K, class V, class C, class A>
bool equivalent(const std::map<K, V, C, A>& a, const std::map<K, V, C, A>& b);

template <class T>
bool equivalent(const std::optional<T>& a, const std::optional<T>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || equivalent(*a, *b);
}

template <class T, class A>
bool equivalent(const std::vector<T, A>& a, const std::vector<T, A>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!equivalent(a[i], b[i])) return false;
  }
  return true;
}

template <class... Ts>
bool equivalent(const std::variant<Ts...>& a, const std::variant<Ts...>& b) {
  if (a.index() != b.index()) return false;
  return std::visit(
      [&](const auto& x) {
        using X = std::decay_t<decltype(x)>;
        return equivalent(x, std::get<X>(b));
      },
      a);
}

template <class K, class V, class C, class A>
bool equivalent(const std::map<K, V, C, A>& a, const std::map<K, V, C, A>& b) {
  if (a.size() != b.size()) return false;
  for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
    if (!equivalent(ia->first, ib->first) || !equivalent(ia->second, ib->second)) return false;
  }
  return true;
}

template <class T>
bool equivalent(const T& a, const T& b) {
  return a == b;  // numbers (IEEE comparison), flags, enums and records with their own ==
}

// Compares two std::tie() tuples of fields in order.
template <class... Ts>
bool equivalentFields(const std::tuple<const Ts&...>& a, const std::tuple<const Ts&...>& b) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return (equivalent(std::get<I>(a), std::get<I>(b)) && ...);
  }
  (std::index_sequence_for<Ts...>{});
}

}  // namespace brisel::core
