#pragma once

// Records that list their stored fields once get their JSON form and their equality from that list.
//
//   struct Slice {
//     std::string label; double value = 0; std::uint32_t hex = 0;
//     static constexpr auto fields() {
//       return std::tuple{field("label", &Slice::label), field("value", &Slice::value), field("hex", &Slice::hex)};
//     }
//   };
//
// The JSON form is one object with a member per listed field, named as listed: a std::optional field is
// left out when absent and reads a missing or null member as absent; every other field is required.
// Equality compares the listed fields in order with core::equivalent (canonical text equivalence,
// numeric doubles). Records with extra rules (approvals, messages) write their own coders instead.

#include "core/records/Equivalence.h"
#include "core/json/JsonCoding.h"

#include <string_view>
#include <tuple>
#include <type_traits>

namespace brisel::core {

template <class R, class T>
struct Field {
  std::string_view name;
  T R::*member;
};

template <class R, class T>
constexpr Field<R, T> field(std::string_view name, T R::*member) {
  return {name, member};
}

template <class R>
concept ListedRecord = requires {
  R::fields();
};

template <ListedRecord R>
void writeFields(Json& j, const R& record) {
  ObjectWriter writer;
  std::apply([&](const auto&... f) { (writer.put(f.name, record.*(f.member)), ...); }, R::fields());
  j = writer.take();
}

template <ListedRecord R>
void readFields(const Json& j, R& record) {
  const ObjectReader reader(j);
  const auto readOne = [&]<class T>(const Field<R, T>& f) {
    if constexpr (detail::IsOptional<T>::value) {
      record.*(f.member) = reader.optional<typename T::value_type>(f.name);
    } else {
      record.*(f.member) = reader.required<T>(f.name);
    }
  };
  std::apply([&](const auto&... f) { (readOne(f), ...); }, R::fields());
}

// Field by field in declaration order; the first unequal field decides.
template <ListedRecord R>
bool fieldsEqual(const R& a, const R& b) {
  return std::apply([&](const auto&... f) { return (equivalent(a.*(f.member), b.*(f.member)) && ...); },
                    R::fields());
}

}  // namespace brisel::core

// Inside a record that lists its fields: equality and the JSON coders, as hidden friends.
#define BRISEL_LISTED_RECORD(Record)                                                                   \
  bool operator==(const Record& o) const { return ::brisel::core::fieldsEqual(*this, o); }             \
  friend void to_json(::brisel::core::Json& j, const Record& v) { ::brisel::core::writeFields(j, v); } \
  friend void from_json(const ::brisel::core::Json& j, Record& v) { ::brisel::core::readFields(j, v); }
