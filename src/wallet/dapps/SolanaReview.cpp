#include "wallet/dapps/SolanaReview.h"

#include "platform/Utf8.h"
#include "wallet/Token.h"
#include "wallet/Units.h"
#include "wallet/dapps/SolanaPrograms.h"
#include "wallet/solana/Base58.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>

namespace brisel::wallet {

namespace {

constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kUnitsPerInstruction = 200'000;
constexpr std::uint64_t kMaxUnits = 1'400'000;

// A base-unit amount as a decimal number of whole units; none when it doesn't fit a decimal.
std::optional<Decimal> wholeUnits(UInt128 amount, int decimals) {
  return Decimal::parse(Units::format(amount, decimals));
}

std::optional<Decimal> priced(std::optional<Decimal> amount, double price) {
  const auto rate = Decimal::fromDouble(price);
  if (!amount || !rate) throw DecimalOverflow();
  return *amount * *rate;
}

std::string solText(std::uint64_t lamports) { return Units::format(lamports, 9, 9); }

// The walk over one message.
class Walk {
 public:
  Walk(const std::vector<SolanaPublicKey>& keys, const SolanaPublicKey& wallet, const Chain& chain,
       const std::map<int, SolanaTokenBalance>& tokenInfo)
      : keys_(keys), me_(wallet.description()), chain_(chain), tokenInfo_(tokenInfo) {}

  SolanaReview run(const SolanaWireMessage& message) {
    review_.title = "Solana transaction";
    const bool v1 = message.version() == SolanaWireMessage::Version::v1;
    std::optional<std::uint64_t> price;
    std::optional<std::uint32_t> limit;
    std::uint64_t others = 0;
    const auto& instructions = message.instructions();
    for (std::size_t i = 0; i < instructions.size(); ++i) {
      const auto& ix = instructions[i];
      const std::string program = keyText(ix.programIndex);
      if (program == SolanaPrograms::computeBudget) {
        if (v1) {
          review_.warnings.push_back(
              "This v1 transaction carries Compute Budget instructions; they do nothing in v1.");
        } else if (!ix.data.empty() && ix.data[0] == 3) {
          price = SolanaDecoder::u64(ix.data, 1);
        } else if (!ix.data.empty() && ix.data[0] == 2) {
          limit = SolanaDecoder::u32(ix.data, 1);
        }
        continue;
      }
      ++others;
      if (program == SolanaPrograms::system) {
        system(ix, i == 0);
      } else if (program == SolanaPrograms::token || program == SolanaPrograms::token2022) {
        token(ix, program == SolanaPrograms::token2022);
      } else if (program == SolanaPrograms::ata) {
        const auto mint = acct(ix, 3);
        review_.lines.push_back(
            {"Token account", "create for " + who(acct(ix, 2)) + ", " +
                                  (mint ? SolanaDecoder::symbol(*mint, chain_).text : "?")});
      } else if (program == SolanaPrograms::memo) {
        const std::size_t n = std::min<std::size_t>(ix.data.size(), 120);
        review_.lines.push_back({"Memo", platform::utf8::lossy(std::string_view(
                                             reinterpret_cast<const char*>(ix.data.data()), n))});
      } else {
        other(program);
      }
    }
    if (v1) {
      const auto& config = message.config();
      review_.priorityFeeLamports = config && config->priorityFeeLamports ? *config->priorityFeeLamports : 0;
    } else if (price) {
      const UInt128 units =
          limit ? UInt128(*limit)
                : std::min<UInt128>(UInt128(std::max<std::uint64_t>(others, 1)) * kUnitsPerInstruction,
                                    kMaxUnits);
      const UInt128 fee = (units * *price + 999'999) / 1'000'000;
      if (fee > std::numeric_limits<std::uint64_t>::max()) {
        review_.overflowed = true;
        review_.priorityFeeLamports = std::numeric_limits<std::uint64_t>::max();
      } else {
        review_.priorityFeeLamports = static_cast<std::uint64_t>(fee);
      }
    }
    if (!review_.unknownPrograms.empty()) {
      std::string ids;
      for (const auto& id : review_.unknownPrograms) {
        if (!ids.empty()) ids += ", ";
        ids += SolanaDecoder::shortened(id);
      }
      review_.warnings.push_back(std::string("Brisel doesn't know ") +
                                 (review_.unknownPrograms.size() == 1 ? "this program" : "these programs") +
                                 ": " + ids + ". Only approve if you trust the site.");
    }
    if (!apps_.empty()) {
      review_.title = apps_.front() + (actions_.empty() ? "" : ": " + actions_.front());
    } else if (!actions_.empty()) {
      review_.title = actions_.front();
    } else if (!review_.unknownPrograms.empty()) {
      review_.title = "Unknown Solana transaction";
    }
    return std::move(review_);
  }

 private:
  std::string keyText(std::size_t index) const {
    return index < keys_.size() ? keys_[index].description() : std::string("?");
  }
  std::string keyText(int index) const { return index < 0 ? "?" : keyText(static_cast<std::size_t>(index)); }
  std::optional<std::string> acct(const SolanaCompiledInstruction& ix, std::size_t i) const {
    if (i >= ix.accounts.size()) return std::nullopt;
    return keyText(ix.accounts[i]);
  }
  const SolanaTokenBalance* info(const SolanaCompiledInstruction& ix, std::size_t i) const {
    if (i >= ix.accounts.size()) return nullptr;
    const auto found = tokenInfo_.find(ix.accounts[i]);
    return found == tokenInfo_.end() ? nullptr : &found->second;
  }
  std::optional<std::string> holder(const SolanaCompiledInstruction& ix, std::size_t i) const {
    if (i >= ix.accounts.size()) return std::nullopt;
    if (const auto* balance = info(ix, i); balance && balance->owner) return *balance->owner;
    return acct(ix, i);
  }
  std::string who(const std::optional<std::string>& address) const {
    if (!address) return "?";
    if (*address == me_) return "you";
    return SolanaDecoder::shortened(*address);
  }
  static std::string orMark(const std::optional<std::string>& address) {
    return address ? SolanaDecoder::shortened(*address) : "?";
  }
  bool isMe(const std::optional<std::string>& address) const { return address && *address == me_; }
  std::string amountText(std::uint64_t amount, std::optional<int> decimals,
                         const std::optional<std::string>& mint) const {
    if (!decimals) return std::to_string(amount) + " units";
    return Units::format(amount, *decimals, 6) + " " +
           (mint ? SolanaDecoder::symbol(*mint, chain_).text : "tokens");
  }
  void direct(std::uint64_t amount, std::optional<int> decimals, const std::optional<std::string>& mint) {
    if (decimals && mint) {
      const auto symbol = SolanaDecoder::symbol(*mint, chain_);
      if (symbol.known && TokenTable::stableSymbols().contains(symbol.text)) {
        const auto value = wholeUnits(amount, *decimals).value_or(Decimal(0));
        try {
          review_.directStableUSD += value;
        } catch (const DecimalOverflow&) {
          review_.overflowed = true;
        }
        return;
      }
    }
    review_.directUnpriced = true;
  }
  void addLamports(std::uint64_t lamports) {
    if (__builtin_add_overflow(review_.directLamports, lamports, &review_.directLamports)) {
      review_.overflowed = true;
      review_.directLamports = std::numeric_limits<std::uint64_t>::max();
    }
  }
  void outflow(const std::optional<std::string>& recipient) {
    review_.movesFunds = true;
    if (!review_.payee) review_.payee = recipient;
  }
  void tokenOutflow(const std::optional<std::string>& authority, const std::optional<std::string>& recipient,
                    std::uint64_t amount, std::optional<int> decimals,
                    const std::optional<std::string>& mint) {
    if (!isMe(authority) || isMe(recipient)) return;
    outflow(recipient);
    direct(amount, decimals, mint);
  }
  bool touchesMe(const SolanaCompiledInstruction& ix) const {
    for (std::size_t i = 0; i < ix.accounts.size(); ++i) {
      if (isMe(acct(ix, i))) return true;
    }
    return false;
  }

  void system(const SolanaCompiledInstruction& ix, bool first) {
    const auto index = SolanaDecoder::u32(ix.data, 0);
    const std::uint64_t lamports = SolanaDecoder::u64(ix.data, 4).value_or(0);
    const auto from = acct(ix, 0);
    const auto to = acct(ix, 1);
    switch (index ? static_cast<long long>(*index) : -1) {
      case 0:
        review_.lines.push_back({"Create account", who(to) + ", funded with " + solText(lamports) + " SOL"});
        // The funding leaves the wallet for good (an account's rent is no transfer back), so it is
        // an outflow even when the simulation can't show it.
        if (isMe(from) && !isMe(to)) {
          review_.movesFunds = true;
          addLamports(lamports);
        }
        return;
      case 1: {
        const std::size_t end = std::min<std::size_t>(ix.data.size(), 36);
        const std::span<const std::uint8_t> owner =
            ix.data.size() > 4 ? std::span<const std::uint8_t>(ix.data).subspan(4, end - 4)
                               : std::span<const std::uint8_t>();
        review_.lines.push_back(
            {"Assign", who(from) + " to program " + SolanaDecoder::shortened(Base58::encode(owner))});
        if (isMe(from)) {
          review_.warnings.push_back(
              "This hands control of your wallet account to another program. Only a scam asks for this.");
        }
        return;
      }
      case 2: {
        const std::string amount = solText(lamports);
        review_.lines.push_back({"Send", amount + " SOL to " + who(to)});
        actions_.push_back("Send " + amount + " SOL");
        if (isMe(from) && !isMe(to)) {
          outflow(to);
          addLamports(lamports);
        }
        return;
      }
      case 4:
        review_.lines.push_back({"Durable nonce", orMark(from)});
        if (first) {
          review_.warnings.push_back(
              "This transaction uses a durable nonce: it doesn't expire, so it can be sent much later.");
        }
        return;
      default:
        review_.lines.push_back(
            {"System", "instruction " + (index ? std::to_string(*index) : std::string("?"))});
        // Moves with a seed move the wallet's SOL too, by amounts this review doesn't price.
        if (index && (*index == 3 || *index == 11) && touchesMe(ix)) {
          review_.movesFunds = true;
          review_.directUnpriced = true;
        }
        return;
    }
  }

  void approval(const SolanaCompiledInstruction& ix, std::uint64_t amount,
                const std::optional<std::string>& delegate, std::optional<int> decimals,
                const std::optional<std::string>& mint) {
    std::string allowance;
    if (amount == kUnlimited) {
      allowance = "Unlimited " + (mint ? SolanaDecoder::symbol(*mint, chain_).text : std::string("tokens"));
      actions_.push_back("Approve unlimited spending");
      review_.warnings.push_back("Unlimited delegate: " + who(delegate) +
                                 " could move this whole token balance, now and later, until you revoke it.");
    } else {
      allowance = amountText(amount, decimals, mint);
      actions_.push_back("Approve " + allowance);
      review_.warnings.push_back(who(delegate) + " becomes a delegate and can move up to " + allowance +
                                 " from this account without asking again.");
    }
    (void)ix;
    review_.lines.push_back({"Approve", who(delegate) + " may spend " + allowance});
  }

  void token(const SolanaCompiledInstruction& ix, bool is2022) {
    const std::string fallback = is2022 ? "Token-2022" : "Token";
    if (ix.data.empty()) {
      review_.lines.push_back({fallback, "instruction ?"});
      return;
    }
    const int tag = ix.data[0];
    const SolanaTokenBalance* source = info(ix, 0);
    const std::optional<int> sourceDecimals = source ? std::optional<int>(source->decimals) : std::nullopt;
    const std::optional<std::string> sourceMint =
        source ? std::optional<std::string>(source->mint) : std::nullopt;
    const std::uint64_t amount1 = SolanaDecoder::u64(ix.data, 1).value_or(0);
    const auto byteAt = [&](std::size_t at) -> std::optional<int> {
      return ix.data.size() > at ? std::optional<int>(ix.data[at]) : std::nullopt;
    };
    switch (tag) {
      case 1:
      case 16:
      case 18:
        review_.lines.push_back({"Open token account", orMark(acct(ix, 0))});
        return;
      case 3: {
        const std::string text = amountText(amount1, sourceDecimals, sourceMint);
        review_.lines.push_back({"Send", text + " to " + who(holder(ix, 1))});
        actions_.push_back("Send " + text);
        tokenOutflow(acct(ix, 2), holder(ix, 1), amount1, sourceDecimals, sourceMint);
        return;
      }
      case 12: {
        const auto decimals = byteAt(9);
        const auto mint = acct(ix, 1);
        const std::string text = amountText(amount1, decimals, mint);
        review_.lines.push_back({"Send", text + " to " + who(holder(ix, 2))});
        actions_.push_back("Send " + text);
        tokenOutflow(acct(ix, 3), holder(ix, 2), amount1, decimals, mint);
        return;
      }
      case 4:
        approval(ix, amount1, acct(ix, 1), sourceDecimals, sourceMint);
        return;
      case 13:
        approval(ix, amount1, acct(ix, 2), byteAt(9), acct(ix, 1));
        return;
      case 5:
        review_.lines.push_back({"Revoke", "delegate on " + orMark(acct(ix, 0))});
        return;
      case 6: {
        static const char* kinds[] = {"mint tokens", "freeze accounts", "account owner", "close account"};
        const auto which = byteAt(1);
        const std::string kind = !which       ? "authority -1"
                                 : *which < 4 ? kinds[*which]
                                              : "authority " + std::to_string(*which);
        std::optional<std::string> next;
        if (ix.data.size() >= 35 && ix.data[2] == 1) {
          next = Base58::encode(std::span<const std::uint8_t>(ix.data).subspan(3, 32));
        }
        const std::string to = next ? who(next) : "nobody";
        review_.lines.push_back({"Set authority", kind + " of " + orMark(acct(ix, 0)) + " to " + to});
        if (isMe(acct(ix, 1)) && !isMe(next)) {
          review_.warnings.push_back("This gives the " + kind +
                                     " authority of one of your token accounts to " + to +
                                     ". You can't undo it.");
        }
        return;
      }
      case 8:
      case 15: {
        const auto decimals = tag == 15 && ix.data.size() >= 10 ? byteAt(9) : sourceDecimals;
        const auto mint = ix.accounts.size() > 1 ? acct(ix, 1) : sourceMint;
        review_.lines.push_back({"Burn", amountText(amount1, decimals, mint)});
        return;
      }
      case 9: {
        const auto to = acct(ix, 1);
        review_.lines.push_back({"Close account", orMark(acct(ix, 0)) + ", rent to " + who(to)});
        if (isMe(acct(ix, 2)) && !isMe(to)) {
          review_.warnings.push_back("This closes one of your token accounts and sends its SOL deposit to " +
                                     who(to) + ", not you.");
        }
        return;
      }
      case 17:
        review_.lines.push_back({"Sync wrapped SOL", orMark(acct(ix, 0))});
        return;
      case 26:
        if (is2022 && ix.data.size() > 1 && ix.data[1] == 1) {
          const std::uint64_t amount = SolanaDecoder::u64(ix.data, 2).value_or(0);
          const std::uint64_t fee = SolanaDecoder::u64(ix.data, 11).value_or(0);
          const auto decimals = byteAt(10);
          const auto mint = acct(ix, 1);
          const std::string text = amountText(amount, decimals, mint);
          review_.lines.push_back(
              {"Send", text + " to " + who(holder(ix, 2)) + ", fee " + amountText(fee, decimals, mint)});
          actions_.push_back("Send " + text);
          tokenOutflow(acct(ix, 3), holder(ix, 2), amount, decimals, mint);
          return;
        }
        break;
      default:
        break;
    }
    review_.lines.push_back({fallback, "instruction " + std::to_string(tag)});
  }

  void other(const std::string& program) {
    if (const auto name = SolanaPrograms::name(program)) {
      if (std::find(apps_.begin(), apps_.end(), *name) == apps_.end()) {
        apps_.push_back(*name);
        review_.lines.push_back({"App", *name});
      }
      return;
    }
    auto& unknown = review_.unknownPrograms;
    if (std::find(unknown.begin(), unknown.end(), program) != unknown.end()) return;
    unknown.push_back(program);
    review_.lines.push_back({"Program", SolanaDecoder::shortened(program) + " (unknown)"});
  }

  const std::vector<SolanaPublicKey>& keys_;
  std::string me_;
  const Chain& chain_;
  const std::map<int, SolanaTokenBalance>& tokenInfo_;
  SolanaReview review_;
  std::vector<std::string> apps_;
  std::vector<std::string> actions_;
};

std::string basisPoints(unsigned points) {
  // Shortest round-trip form of points / 100, with ".0" for a whole number (100 → "1.0").
  char buffer[32];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(points) / 100.0);
  std::string text(buffer, error == std::errc() ? end : buffer);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::optional<Decimal> SolanaReview::directOutflowUSD(const Chain& chain,
                                                      std::optional<double> solPrice) const {
  if (chain.isTestnet) return Decimal(0);
  if (directUnpriced) return std::nullopt;
  Decimal total = directStableUSD;
  if (directLamports != 0) {
    if (!solPrice) return std::nullopt;
    total += *priced(wholeUnits(directLamports, 9), *solPrice);
  }
  return total;
}

namespace SolanaDecoder {

SolanaReview review(const SolanaWireMessage& message, const std::vector<SolanaPublicKey>& keys,
                    const SolanaPublicKey& wallet, const Chain& chain,
                    const std::map<int, SolanaTokenBalance>& tokenInfo) {
  return Walk(keys, wallet, chain, tokenInfo).run(message);
}

std::vector<std::string> mintExtensionWarnings(std::span<const std::uint8_t> data,
                                               const std::string& symbol) {
  std::vector<std::string> out;
  if (data.size() < 167 || data[165] != 1) return out;
  std::size_t at = 166;
  const auto u16 = [&](std::size_t offset) {
    return static_cast<unsigned>(data[offset] | data[offset + 1] << 8);
  };
  while (data.size() - at >= 4) {
    const unsigned type = u16(at);
    const std::size_t length = u16(at + 2);
    at += 4;
    if (length > data.size() - at) break;
    const auto value = data.subspan(at, length);
    at += length;
    const auto zero = [](std::span<const std::uint8_t> bytes) {
      return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
    };
    switch (type) {
      case 14:
        if (value.size() >= 64 && !zero(value.subspan(32, 32))) {
          out.push_back(symbol + " runs a transfer hook program (" +
                        shortened(Base58::encode(value.subspan(32, 32))) +
                        ") on every transfer, which can block it.");
        }
        break;
      case 12:
        if (value.size() >= 32 && !zero(value)) {
          out.push_back(symbol + " has a permanent delegate (" + shortened(Base58::encode(value)) +
                        ") that can move or burn anyone's balance at any time.");
        }
        break;
      case 1:
        if (value.size() >= 108) {
          const unsigned points = static_cast<unsigned>(value[106] | value[107] << 8);
          if (points != 0) {
            out.push_back(symbol + " is a Token-2022 token with a " + basisPoints(points) +
                          "% transfer fee, withheld from every transfer.");
          }
        }
        break;
      case 26:
        out.push_back(symbol + " is pausable: its issuer can freeze all transfers.");
        break;
      case 9:
        out.push_back(symbol + " can't be transferred (non-transferable).");
        break;
      default:
        break;
    }
  }
  return out;
}

std::optional<Decimal> outflowUSD(const std::vector<SolanaBalanceChange>& changes, const Chain& chain,
                                  std::optional<double> solPrice) {
  if (chain.isTestnet) return Decimal(0);
  Decimal total(0);
  for (const auto& change : changes) {
    if (change.delta >= 0) continue;
    const UInt128 magnitude = static_cast<UInt128>(-(change.delta + 1)) + 1;
    const auto amount = wholeUnits(magnitude, change.decimals);
    if (!change.mint || *change.mint == SolanaPrograms::wsol) {
      if (!solPrice) return std::nullopt;
      total += *priced(amount, *solPrice);
    } else if (TokenTable::stableSymbols().contains(change.symbol)) {
      if (!amount) throw DecimalOverflow();
      total += *amount;
    } else {
      return std::nullopt;
    }
  }
  return total;
}

std::string signInMessage(const std::string& domain, const std::string& address, const JSON& input) {
  std::string out = domain + " wants you to sign in with your Solana account:\n" + address;
  if (!input.is_object() || input.empty()) return out;
  if (const JSON* statement = member(input, "statement");
      statement && statement->is_string() && !statement->get_ref<const std::string&>().empty()) {
    out += "\n\n" + statement->get<std::string>();
  }
  std::vector<std::string> fields;
  static const std::pair<const char*, const char*> named[] = {
      {"URI: ", "uri"},
      {"Version: ", "version"},
      {"Chain ID: ", "chainId"},
      {"Nonce: ", "nonce"},
      {"Issued At: ", "issuedAt"},
      {"Expiration Time: ", "expirationTime"},
      {"Not Before: ", "notBefore"},
      {"Request ID: ", "requestId"},
  };
  for (const auto& [label, key] : named) {
    if (const JSON* value = member(input, key); value && value->is_string()) {
      fields.push_back(label + value->get<std::string>());
    }
  }
  if (const JSON* resources = member(input, "resources");
      resources && resources->is_array() && !resources->empty()) {
    std::string line = "Resources:";
    for (const auto& entry : *resources) {
      if (entry.is_string()) line += "\n- " + entry.get<std::string>();
    }
    fields.push_back(std::move(line));
  }
  if (fields.empty()) return out;
  out += "\n\n";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += "\n";
    out += fields[i];
  }
  return out;
}

namespace {

bool isAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isUnreserved(char c) { return isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool isSubDelim(char c) { return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos; }

// Every character of `text` is one `allowed` says, or a percent sign with two hex digits.
template <class Allowed>
bool charactersAre(std::string_view text, Allowed allowed) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
      i += 2;
    } else if (!allowed(text[i])) {
      return false;
    }
  }
  return true;
}

// A host, bracketed IP literal included, with an optional port.
bool isDomain(std::string_view text) {
  return charactersAre(
      text, [](char c) { return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '[' || c == ']'; });
}

// An absolute URI: a scheme, ":" and URI characters.
bool isUri(std::string_view text) {
  if (text.empty() || !isAlnum(text[0]) || isDigit(text[0])) return false;
  std::size_t i = 1;
  while (i < text.size() && (isAlnum(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.')) ++i;
  if (i == text.size() || text[i] != ':') return false;
  return charactersAre(text.substr(i + 1), [](char c) {
    return isUnreserved(c) || isSubDelim(c) || std::string_view(":/?#[]@").find(c) != std::string_view::npos;
  });
}

// RFC 3339 date-time: 2026-12-20T04:30:00Z, with optional fractional seconds and an offset.
bool isDateTime(std::string_view text) {
  const auto number = [&](std::size_t at, std::size_t digits, int low, int high) {
    if (at + digits > text.size()) return false;
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
      if (!isDigit(text[i])) return false;
      value = value * 10 + (text[i] - '0');
    }
    return value >= low && value <= high;
  };
  const auto at = [&](std::size_t i, std::string_view choices) {
    return i < text.size() && choices.find(text[i]) != std::string_view::npos;
  };
  if (!number(0, 4, 0, 9999) || !at(4, "-") || !number(5, 2, 1, 12) || !at(7, "-") || !number(8, 2, 1, 31) ||
      !at(10, "Tt") || !number(11, 2, 0, 23) || !at(13, ":") || !number(14, 2, 0, 59) || !at(16, ":") ||
      !number(17, 2, 0, 60)) {
    return false;
  }
  std::size_t i = 19;
  if (at(i, ".")) {
    ++i;
    const std::size_t start = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    if (i == start) return false;
  }
  if (at(i, "Zz")) return i + 1 == text.size();
  return at(i, "+-") && number(i + 1, 2, 0, 23) && at(i + 3, ":") && number(i + 4, 2, 0, 59) &&
         i + 6 == text.size();
}

// A character that ends a line: line feed, carriage return, the vertical tab and form feed, the next
// line character and the line and paragraph separators.
bool holdsLineBreak(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size();) {
    const auto step = platform::utf8::decodeAt(text, offset);
    offset += step.length;
    switch (step.scalar) {
      case U'\n':
      case U'\r':
      case U'\v':
      case U'\f':
      case U'\u0085':
      case U'\u2028':
      case U'\u2029':
        return true;
      default:
        break;
    }
  }
  return false;
}

}  // namespace

std::optional<std::string> signInRefusal(const JSON& input) {
  if (!input.is_object()) return std::nullopt;
  struct Field {
    const char* key;
    const char* label;
    bool (*valid)(std::string_view);
    const char* problem;
  };
  static const Field fields[] = {
      {"domain", "Domain", isDomain, "isn't a host name with an optional port"},
      {"statement", "Statement", nullptr, nullptr},
      {"uri", "URI", isUri, "isn't a URI"},
      {"version", "Version", [](std::string_view v) { return v == "1"; }, "must be 1"},
      {"chainId", "Chain ID",
       [](std::string_view v) {
         static const std::set<std::string_view> chains = {
             "mainnet",        "testnet",        "devnet",        "localnet",
             "solana:mainnet", "solana:testnet", "solana:devnet", "solana:localnet"};
         return chains.contains(v);
       },
       "isn't a Solana network (mainnet, testnet, devnet or localnet)"},
      {"nonce", "Nonce",
       [](std::string_view v) { return v.size() >= 8 && std::all_of(v.begin(), v.end(), isAlnum); },
       "must be at least 8 letters and digits"},
      {"issuedAt", "Issued At", isDateTime, "isn't an RFC 3339 date and time"},
      {"expirationTime", "Expiration Time", isDateTime, "isn't an RFC 3339 date and time"},
      {"notBefore", "Not Before", isDateTime, "isn't an RFC 3339 date and time"},
      {"requestId", "Request ID",
       [](std::string_view v) {
         return charactersAre(
             v, [](char c) { return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@'; });
       },
       "holds characters a request ID can't have"},
  };
  const auto refusal = [](const char* label, const std::string& problem) {
    return "Brisel refused the sign-in: its " + std::string(label) + " field " + problem + ".";
  };
  const auto lineBreak = [&](const char* label) {
    return refusal(
        label, "holds a line break, which would add lines of the site's choosing to the message you sign");
  };
  // Line breaks first, in every field, then the grammar of each.
  std::vector<std::pair<const Field*, const std::string*>> texts;
  for (const auto& field : fields) {
    if (const JSON* value = member(input, field.key); value && value->is_string())
      texts.emplace_back(&field, &value->get_ref<const std::string&>());
  }
  std::vector<const std::string*> resources;
  if (const JSON* list = member(input, "resources"); list && list->is_array()) {
    for (const auto& entry : *list) {
      if (entry.is_string()) resources.push_back(&entry.get_ref<const std::string&>());
    }
  }
  for (const auto& [field, text] : texts) {
    if (holdsLineBreak(*text)) return lineBreak(field->label);
  }
  for (const auto* resource : resources) {
    if (holdsLineBreak(*resource)) return lineBreak("Resources");
  }
  for (const auto& [field, text] : texts) {
    if (!field->valid) continue;  // any statement without a line break
    if (text->empty()) return refusal(field->label, "is empty");
    if (!field->valid(*text)) return refusal(field->label, field->problem);
  }
  for (const auto* resource : resources) {
    if (resource->empty()) return refusal("Resources", "holds an empty entry");
    if (!isUri(*resource)) return refusal("Resources", "holds an entry that isn't a URI");
  }
  return std::nullopt;
}

std::string signInHost(const std::string& domain) {
  std::size_t start = 0;
  while (start < domain.size()) {
    const std::size_t end = std::min(domain.find(':', start), domain.size());
    if (end > start) return domain.substr(start, end - start);
    start = end + 1;
  }
  return domain;
}

}  // namespace SolanaDecoder

}  // namespace brisel::wallet
