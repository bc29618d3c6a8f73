/*
 * Builds decoding errors that say what was wrong and where, and backs the object reader's checks.
 * An error starts at the value that failed and gains a path component at each level it is rethrown
 * through, so its path reads from the outermost member inwards.
 */
#include "core/json/JsonCoding.h"

namespace brisel::core {

namespace {
// Indices join without a dot: "a", "[2]", "b" gives a[2].b.
std::string joinPath(const std::vector<std::string>& path) {
  std::string out;
  for (const auto& component : path) {
    if (!out.empty() && component.front() != '[') out += '.';
    out += component;
  }
  return out;
}

std::string message(const std::string& description, const std::vector<std::string>& path) {
  if (path.empty()) return description;
  return description + " (at " + joinPath(path) + ")";
}
}  // namespace

// The base is initialised first, so message() reads both arguments before they are moved into the
// members.
DecodingError::DecodingError(Kind kind, std::string description, std::vector<std::string> codingPath)
    : std::runtime_error(message(description, codingPath)),
      kind_(kind),
      description_(std::move(description)),
      codingPath_(std::move(codingPath)) {}

std::string DecodingError::pathString() const { return joinPath(codingPath_); }

// Rebuilds from description_ rather than what(), which already contains the shorter path.
DecodingError DecodingError::nestedIn(std::string component) const {
  std::vector<std::string> path;
  path.reserve(codingPath_.size() + 1);
  path.push_back(std::move(component));
  path.insert(path.end(), codingPath_.begin(), codingPath_.end());
  return DecodingError(kind_, description_, std::move(path));
}

namespace detail {
std::string jsonTypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::object:
      return "a dictionary";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::boolean:
      return "bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "number";
    default:
      return "an unsupported value";
  }
}

void throwTypeMismatch(std::string_view expected, const Json& found) {
  throw DecodingError(
      DecodingError::Kind::typeMismatch,
      "Expected to decode " + std::string(expected) + " but found " + jsonTypeName(found) + " instead.");
}
}  // namespace detail

// Keeps a reference, not a copy: the JSON value must outlive the reader.
ObjectReader::ObjectReader(const Json& j) : json_(j) {
  if (!j.is_object()) detail::throwTypeMismatch("Dictionary<String, Any>", j);
}

// A null pointer means the member is missing; a member holding JSON null gives a valid pointer, so
// required() can report the two differently.
const Json* ObjectReader::find(std::string_view key) const {
  const auto it = json_.find(key);
  return it == json_.end() ? nullptr : &*it;
}

}  // namespace brisel::core
