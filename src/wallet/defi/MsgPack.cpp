/*
 * Turns a MsgPack tree into the two forms the wallet needs: MessagePack bytes and JSON with the
 * same key order. Both conversions switch on the kind and recurse into lists and maps, so a nested
 * value follows the same rules as a top-level one. They differ on repeated map keys, which the
 * bytes keep and the JSON reduces to the first. Map order is never changed, because a different
 * order would give different bytes.
 */
#include "wallet/defi/MsgPack.h"

#include "wallet/WalletError.h"

// Only the packer is used; it needs nothing from Boost.
#define MSGPACK_NO_BOOST
#include <msgpack.hpp>

namespace brisel::wallet {

namespace {

constexpr std::size_t kLimit = 65535;

// Runs before each narrowing cast to 32 bits, so the cast can't cut a length short. 65535 passes
// and 65536 throws.
void checkLength(std::size_t n) {
  if (n > kLimit) throw WalletError::blocked("This action is too large to sign. Nothing was signed.");
}

// Writes depth first: a list or map header gives a count, and exactly that many items or pairs
// must follow it. A refusal deep in the tree leaves `out` half written, which does no harm because
// encoded() drops its local buffer.
void pack(msgpack::packer<msgpack::sbuffer>& out, const MsgPack& value) {
  switch (value.kind()) {
    case MsgPack::Kind::string: {
      const std::string& text = *value.asString();
      checkLength(text.size());
      out.pack_str(static_cast<std::uint32_t>(text.size()));
      out.pack_str_body(text.data(), static_cast<std::uint32_t>(text.size()));
      break;
    }
    case MsgPack::Kind::integer:
      // The packer picks the width from the value despite the call's name: 5 takes one byte, 200
      // two and 300 three.
      out.pack_uint64(*value.asInteger());
      break;
    case MsgPack::Kind::boolean:
      if (*value.asBoolean())
        out.pack_true();
      else
        out.pack_false();
      break;
    case MsgPack::Kind::array: {
      const auto& items = *value.asArray();
      checkLength(items.size());
      out.pack_array(static_cast<std::uint32_t>(items.size()));
      for (const auto& item : items) pack(out, item);
      break;
    }
    case MsgPack::Kind::map: {
      const auto& entries = *value.asMap();
      checkLength(entries.size());
      out.pack_map(static_cast<std::uint32_t>(entries.size()));
      for (const auto& [key, item] : entries) {
        checkLength(key.size());
        out.pack_str(static_cast<std::uint32_t>(key.size()));
        out.pack_str_body(key.data(), static_cast<std::uint32_t>(key.size()));
        pack(out, item);
      }
      break;
    }
    case MsgPack::Kind::null:
      out.pack_nil();
      break;
  }
}

}  // namespace

// Gives nothing for a value that isn't a map as well as for a missing key. The pointer leads into
// this value's own storage, so it must not outlive it or a change to it.
const MsgPack* MsgPack::find(std::string_view key) const {
  if (const Map* entries = asMap()) {
    for (const auto& [name, item] : *entries) {
      if (name == key) return &item;
    }
  }
  return nullptr;
}

platform::Bytes MsgPack::encoded() const {
  msgpack::sbuffer buffer;
  msgpack::packer<msgpack::sbuffer> packer(buffer);
  pack(packer, *this);
  const auto* begin = reinterpret_cast<const std::uint8_t*>(buffer.data());
  return platform::Bytes(begin, begin + buffer.size());
}

nlohmann::ordered_json MsgPack::json() const {
  switch (kind()) {
    case Kind::string:
      return *asString();
    case Kind::integer:
      return *asInteger();
    case Kind::boolean:
      return *asBoolean();
    case Kind::array: {
      auto out = nlohmann::ordered_json::array();
      for (const auto& item : *asArray()) out.push_back(item.json());
      return out;
    }
    case Kind::map: {
      auto out = nlohmann::ordered_json::object();
      for (const auto& [key, item] : *asMap()) {
        // Assigning without this test would let a later duplicate win: a=1, a=2 must give 1, as
        // find() does.
        if (!out.contains(key)) out[key] = item.json();
      }
      return out;
    }
    case Kind::null:
      break;
  }
  return nullptr;
}

}  // namespace brisel::wallet
