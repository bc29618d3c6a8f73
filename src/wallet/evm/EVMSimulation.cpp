// The eth_simulateV1 request of a page's call and the reading of its answer.

#include "platform/Hex.h"
#include "platform/Text.h"
#include "wallet/WalletError.h"
#include "wallet/dapps/DappAbi.h"
#include "wallet/evm/BigEndian.h"
#include "wallet/evm/EVMClient.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace brisel::wallet {

namespace {

// These are compared as text with topics that have been lower-cased, so they have to stay lower
// case with the "0x" prefix; another spelling would never match and its logs would be passed over.
constexpr const char* kTransfer = "0xddf252ad1be2c89b69c2b068fc378daa952ba7f163c4a11628f55a4df523b3ef";
constexpr const char* kApproval = "0x8c5be1e5ebec7d5bd14f71427d1e84f3dd0314c0f7b2291e5b200ac8c7c3b925";
constexpr const char* kApprovalForAll = "0x17307eab39ab6107e8899845ad3d59bd9653f200f220920489ca2b5937696c31";
constexpr const char* kTransferSingle = "0xc3d58168c5ae7397731d063d5bbf3d657854427343f4c083240f7aacaa2d0f62";
constexpr const char* kTransferBatch = "0x4a39dc06d4c0dbc64b70af90fd698a233a518aa5d07e595d983b8c0526c8f7fb";

// A field of another type is treated as missing, so callers need one null check before get_ref,
// which throws on a type mismatch.
const JSON* typed(const JSON& object, std::string_view key, JSON::value_t kind) {
  const JSON* found = member(object, key);
  return found && found->type() == kind ? found : nullptr;
}

// Hex that may carry "0x"/"0X" and an odd digit count (read with a leading zero).
std::optional<platform::Bytes> lenientHex(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  // "0xabc" is read as "0abc", the two bytes 0a bc.
  if (text.size() % 2 == 1) return platform::hexDecode("0" + std::string(text));
  return platform::hexDecode(text);
}

// A topic as an address: 32 bytes whose first 12 are zero.
std::optional<EVMAddress> topicAddress(const std::string& topic) {
  // The topic keeps its full 32 bytes: 12 of padding, then the address at offset 12. A value with
  // anything in the padding is no address and must not be cut down to one.
  const auto bytes = lenientHex(topic);
  if (!bytes || bytes->size() != 32) return std::nullopt;
  if (!std::all_of(bytes->begin(), bytes->begin() + 12, [](std::uint8_t b) { return b == 0; }))
    return std::nullopt;
  return EVMAddress(std::span<const std::uint8_t>(bytes->data() + 12, 20));
}

// Copies from the front without a length check: longer input would run past the word, and shorter
// input would leave its zeros at the end and change the number.
EVMNFTTransfer::Word toWord(std::span<const std::uint8_t> bytes) {
  EVMNFTTransfer::Word out{};
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return out;
}

// The log's data as bytes; a bad answer when there is none.
platform::Bytes logData(const JSON& log) {
  const JSON* data = typed(log, "data", JSON::value_t::string);
  auto bytes = data ? lenientHex(data->get_ref<const std::string&>()) : std::nullopt;
  if (!bytes) throw WalletError::badResponse("eth_simulateV1 log");
  return std::move(*bytes);
}

// The ids and amounts an ERC-1155 TransferSingle (one id and amount in its data) or TransferBatch (two
// arrays of equal length) names, in its order. Anything else is a bad answer: a count the review
// can't tell is never shown as one it can.
std::vector<std::pair<EVMNFTTransfer::Word, EVMNFTTransfer::Word>> multiItems(const JSON& log, bool batch) {
  const platform::Bytes data = logData(log);
  std::vector<std::pair<EVMNFTTransfer::Word, EVMNFTTransfer::Word>> out;
  const std::span<const std::uint8_t> area(data);
  if (!batch) {
    // One id word followed by one amount word, with nothing before or after.
    if (data.size() != 64) throw WalletError::badResponse("eth_simulateV1 log");
    out.emplace_back(toWord(area.first(32)), toWord(area.subspan(32, 32)));
    return out;
  }
  const auto ids = DappAbi::wordArray(area, 0);
  const auto amounts = DappAbi::wordArray(area, 1);
  // Both arrays have to be readable and equally long before they are paired. Ids 7 and 9 with
  // amounts 1 and 5 give (7, 1) and (9, 5); with a single amount the whole answer is refused.
  if (!ids || !amounts || ids->size() != amounts->size())
    throw WalletError::badResponse("eth_simulateV1 log");
  for (std::size_t i = 0; i < ids->size(); ++i) out.emplace_back(toWord((*ids)[i]), toWord((*amounts)[i]));
  return out;
}

EVMAddress logContract(const JSON& log) {
  const JSON* address = typed(log, "address", JSON::value_t::string);
  // Lower-casing first means parse doesn't apply its mixed-case checksum rule, so a node may write
  // the address in any letter case.
  const auto parsed =
      address ? EVMAddress::parse(platform::asciiLowercased(address->get_ref<const std::string&>()))
              : std::nullopt;
  if (!parsed) throw WalletError::badResponse("eth_simulateV1 log");
  return *parsed;
}

}  // namespace

// Parsed once, on first use. The simulation requests transfer tracing, and the parser compares
// each transfer log's contract with this address to tell native coin from tokens.
const EVMAddress& EVMClient::nativeTransferPseudo() {
  static const EVMAddress pseudo = *EVMAddress::parse("0xeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee");
  return pseudo;
}

EVMSimulatedTransfers EVMClient::simulateDappTransfers(const EVMAddress& from, const EVMAddress& to,
                                                       std::span<const std::uint8_t> data, UInt128 value,
                                                       std::stop_token stop) const {
  JSON block = JSON::object();
  // A single block with a single call is sent, which is why the parser reads only the first entry
  // of each list.
  block["calls"] = JSON::array({callObject(to, data, from, value)});
  JSON options = JSON::object();
  options["blockStateCalls"] = JSON::array({block});
  options["traceTransfers"] = true;
  // Without validation the call is run in the manner of eth_call, so the request needs no nonce,
  // signature or fee fields.
  options["validation"] = false;
  const JSON result = rpc().call("eth_simulateV1", {options, "latest"}, stop);
  return parseSimulatedTransfers(result, from);
}

// Checks that the call succeeded, then walks its logs once and sorts them by first topic into
// approvals, NFT items sent and balance changes. Logs that don't concern the wallet are skipped.
// Once a transfer is known to concern it, unreadable details make the whole answer bad, because
// leaving the log out would understate what the call does.
EVMSimulatedTransfers EVMClient::parseSimulatedTransfers(const JSON& result, const EVMAddress& wallet) {
  if (!result.is_array() || result.empty() || !result[0].is_object() || result[0].empty())
    throw WalletError::badResponse("eth_simulateV1");
  const JSON* calls = typed(result[0], "calls", JSON::value_t::array);
  if (!calls || calls->empty()) throw WalletError::badResponse("eth_simulateV1");
  const JSON& call = (*calls)[0];
  if (!call.is_object() || call.empty()) throw WalletError::simulationFailed("the call reverts");
  const JSON* status = typed(call, "status", JSON::value_t::string);
  // The status has to be exactly "0x1"; a missing one counts as a failure too, so no transfers are
  // reported for a call not known to have succeeded. The node's own message is passed on when it
  // gives one.
  if (!status || status->get_ref<const std::string&>() != "0x1") {
    const JSON* error = typed(call, "error", JSON::value_t::object);
    const JSON* message = error ? typed(*error, "message", JSON::value_t::string) : nullptr;
    throw WalletError::simulationFailed(message ? message->get<std::string>() : "the call reverts");
  }

  EVMSimulatedTransfers out;
  std::vector<EVMBalanceChange> tokens;
  std::optional<EVMBalanceChange> native;
  const JSON* logs = typed(call, "logs", JSON::value_t::array);
  // A call that succeeded without a log list simply has no effects to report.
  if (!logs) return out;
  if (logs->size() > maxSimulatedLogs) throw WalletError::badResponse("eth_simulateV1");

  for (const JSON& log : *logs) {
    if (!log.is_object()) continue;
    std::vector<std::string> topics;
    if (const JSON* list = typed(log, "topics", JSON::value_t::array)) {
      for (const JSON& topic : *list) {
        if (topic.is_string())
          topics.push_back(platform::asciiLowercased(topic.get_ref<const std::string&>()));
      }
    }
    if (topics.empty()) continue;
    const std::string& kind = topics[0];

    if (kind == kApproval || kind == kApprovalForAll) {
      // Four topics are an approval of one NFT, whose id is the last topic. Three are either a
      // token allowance, with the amount in the data, or an operator approval, with a yes or no
      // there.
      if (topics.size() != 3 && topics.size() != 4) continue;
      const auto owner = topicAddress(topics[1]);
      if (!owner || *owner != wallet) continue;
      const auto spender = topicAddress(topics[2]);
      if (!spender) continue;
      bool granted = false;
      if (topics.size() == 4) {
        // Clearing an NFT approval names the zero address as the spender, so any nonzero byte
        // means a grant.
        granted =
            std::any_of(spender->bytes().begin(), spender->bytes().end(), [](std::uint8_t b) { return b; });
      } else {
        const JSON* data = typed(log, "data", JSON::value_t::string);
        const auto bytes = data ? lenientHex(data->get_ref<const std::string&>()) : std::nullopt;
        // An allowance set to zero and an operator being removed both have all-zero data; neither
        // is reported as a grant.
        granted = bytes && std::any_of(bytes->begin(), bytes->end(), [](std::uint8_t b) { return b; });
      }
      if (!granted) continue;
      out.approvals.push_back(EVMApprovalGrant{logContract(log), *spender});
      continue;
    }

    if (kind == kTransferSingle || kind == kTransferBatch) {
      if (topics.size() != 4) continue;
      // Topic 1 is the operator that made the transfer, so the sender and recipient are topics 2
      // and 3, one place later than in the plain transfer below.
      const auto from = topicAddress(topics[2]);
      const auto to = topicAddress(topics[3]);
      if (!from || !to) continue;
      // Only items that leave the wallet are listed; incoming items and transfers to itself are
      // passed over.
      if (*from != wallet || *to == wallet) continue;
      const EVMAddress contract = logContract(log);
      for (const auto& [id, amount] : multiItems(log, kind == kTransferBatch))
        out.nftsSent.push_back(EVMNFTTransfer{contract, id, amount, true});
      // The limit is on the total over all logs, since one batch can name many items.
      if (out.nftsSent.size() > maxSimulatedItems) throw WalletError::badResponse("eth_simulateV1");
      continue;
    }

    if (kind != kTransfer) continue;
    // ERC-20 and ERC-721 share this event signature and differ in the topic count: a token amount
    // is in the data, while an item's id is indexed as a fourth topic.
    if (topics.size() != 3 && topics.size() != 4) continue;
    const auto from = topicAddress(topics[1]);
    const auto to = topicAddress(topics[2]);
    if (!from || !to) continue;
    // Tested before the contract and amount are read, so a malformed log between two other parties
    // can't fail the simulation.
    if (*from != wallet && *to != wallet) continue;
    const EVMAddress contract = logContract(log);
    if (topics.size() == 4) {
      // An ERC-721 item: its id is the third indexed argument.
      if (*from == wallet && *to != wallet) {
        const auto id = lenientHex(topics[3]);
        if (!id || id->size() != 32) throw WalletError::badResponse("eth_simulateV1 log");
        EVMNFTTransfer::Word one{};
        // An ERC-721 item is always one piece; the amount is a big-endian word, so the 1 goes in
        // its last byte.
        one.back() = 1;
        out.nftsSent.push_back(EVMNFTTransfer{contract, toWord(*id), one, false});
        if (out.nftsSent.size() > maxSimulatedItems) throw WalletError::badResponse("eth_simulateV1");
      }
      continue;
    }
    const JSON* data = typed(log, "data", JSON::value_t::string);
    const auto bytes = data ? lenientHex(data->get_ref<const std::string&>()) : std::nullopt;
    // The amount must be exactly one word and fit 128 bits; otherwise the answer is refused
    // instead of showing a cut-off figure.
    const auto amount = bytes && bytes->size() == 32 ? uint128FromBigEndian(*bytes) : std::nullopt;
    if (!amount) throw WalletError::badResponse("eth_simulateV1 amount");
    // A transfer to itself changes no balance; counted by the rule below it would appear as sent
    // only.
    if (*from == *to) continue;

    // Points into tokens or native and is used only within this pass, because a later push_back
    // may move the vector's elements.
    EVMBalanceChange* entry = nullptr;
    if (contract == nativeTransferPseudo()) {
      if (!native) native = EVMBalanceChange{};
      entry = &*native;
    } else {
      const auto found = std::find_if(tokens.begin(), tokens.end(),
                                      [&](const EVMBalanceChange& c) { return c.token == contract; });
      // The first transfer of a token opens its entry and later ones add to it, so each contract
      // appears once, in the order first seen.
      if (found == tokens.end()) {
        tokens.push_back(EVMBalanceChange{contract, 0, 0});
        entry = &tokens.back();
      } else {
        entry = &*found;
      }
    }
    // Sent and received are summed apart, not netted: 10 out and 4 back in stay visible as 10 and
    // 4.
    UInt128& sum = *from == wallet ? entry->sent : entry->received;
    // Compares with the room left before adding, as the unsigned sum would otherwise wrap to a
    // small figure.
    if (*amount > std::numeric_limits<UInt128>::max() - sum)
      throw WalletError::badResponse("eth_simulateV1 amount");
    sum += *amount;
  }

  // The native coin comes first, whatever the position of its logs, and is absent when none moved.
  if (native) out.changes.push_back(*native);
  out.changes.insert(out.changes.end(), tokens.begin(), tokens.end());
  return out;
}

}  // namespace brisel::wallet
