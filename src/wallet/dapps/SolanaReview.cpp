/*
 * Turns a Solana message into the rows, warnings, title and outflow totals of a review, and checks
 * and builds the text of a Solana sign-in. A Walk visits the instructions once, in order, hands
 * each to the reader for its program and gathers sends, recipients, apps and actions in its own
 * fields; the title and the payees are settled after the last one. SOL is totalled in lamports and
 * priced later by the outflow functions, which give none when a needed price is missing. For a
 * sign-in, the refusal check has to come before the message is built, since the builder copies the
 * site's strings as they are.
 */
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

// An approval of exactly this amount is worded as unlimited; one unit less is shown as a figure.
constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();
// Compute units assumed per instruction when the message sets no limit. Seven instructions already
// reach the cap below: 7 × 200,000 = 1,400,000.
constexpr std::uint64_t kUnitsPerInstruction = 200'000;
constexpr std::uint64_t kMaxUnits = 1'400'000;

// A base-unit amount as a decimal number of whole units; none when it doesn't fit a decimal.
std::optional<Decimal> wholeUnits(UInt128 amount, int decimals) {
  // The amount passes through its decimal text, not a double, so no binary rounding gets in:
  // 1500000 with 6 decimals becomes 1.5.
  return Decimal::parse(Units::format(amount, decimals));
}

// Throws DecimalOverflow when the amount is missing or the price has no decimal form. A normal
// return therefore holds a value, which is why callers dereference it without a test.
std::optional<Decimal> priced(std::optional<Decimal> amount, double price) {
  const auto rate = Decimal::fromDouble(price);
  if (!amount || !rate) throw DecimalOverflow();
  return *amount * *rate;
}

// One SOL is 1,000,000,000 lamports, hence nine decimals: 1,500,000,000 lamports is 1.5 SOL.
std::string solText(std::uint64_t lamports) { return Units::format(lamports, 9, 9); }

// The walk over one message.
class Walk {
 public:
  // Keeps references to the keys, the chain and the token balances, so all three must outlive the
  // walk. The wallet is kept as text because accounts are compared as text throughout.
  Walk(const std::vector<SolanaPublicKey>& keys, const SolanaPublicKey& wallet, const Chain& chain,
       const std::map<int, SolanaTokenBalance>& tokenInfo)
      : keys_(keys), me_(wallet.description()), chain_(chain), tokenInfo_(tokenInfo) {}

  // Good for one message per Walk: the result is moved out at the end and the gathered lists are
  // not cleared. Instruction order matters, because an account must be seen being funded before
  // fundedTo can tie that money to its new holder.
  SolanaReview run(const SolanaWireMessage& message) {
    review_.title = "Solana transaction";
    const bool v1 = message.version() == SolanaWireMessage::Version::v1;
    std::optional<std::uint64_t> price;
    std::optional<std::uint32_t> limit;
    std::uint64_t others = 0;
    const auto& instructions = message.instructions();
    for (std::size_t i = 0; i < instructions.size(); ++i) {
      const auto& ix = instructions[i];
      // A program index outside the keys gives "?", which matches no known id, so the instruction
      // ends up in the unknown-program warning instead of being dropped.
      const std::string program = keyText(ix.programIndex);
      if (program == SolanaPrograms::computeBudget) {
        if (v1) {
          review_.warnings.push_back(
              "This v1 transaction carries Compute Budget instructions; they do nothing in v1.");
        } else if (!ix.data.empty() && ix.data[0] == 3) {
          // Price and limit are just remembered here: the fee needs both, and they may come in
          // either order.
          price = SolanaDecoder::u64(ix.data, 1);
        } else if (!ix.data.empty() && ix.data[0] == 2) {
          limit = SolanaDecoder::u32(ix.data, 1);
        }
        // Skips the count below, so the default unit estimate covers the other programs'
        // instructions alone.
        continue;
      }
      ++others;
      if (program == SolanaPrograms::system) {
        // The position matters for the durable nonce, which takes effect when its advance is the
        // first instruction of the message.
        system(ix, i == 0);
      } else if (program == SolanaPrograms::token || program == SolanaPrograms::token2022) {
        token(ix, program == SolanaPrograms::token2022);
      } else if (program == SolanaPrograms::stake) {
        stake(ix);
      } else if (program == SolanaPrograms::ata) {
        const auto mint = acct(ix, 3);
        review_.lines.push_back(
            {"Token account", "create for " + who(acct(ix, 2)) + ", " +
                                  (mint ? SolanaDecoder::symbol(*mint, chain_).text : "?")});
      } else if (program == SolanaPrograms::memo) {
        // Cutting at 120 bytes may split a multi-byte character; the lossy decoding keeps the row
        // readable text even then.
        const std::size_t n = std::min<std::size_t>(ix.data.size(), 120);
        review_.lines.push_back({"Memo", platform::utf8::lossy(std::string_view(
                                             reinterpret_cast<const char*>(ix.data.data()), n))});
      } else {
        other(program);
      }
    }
    if (v1) {
      const auto& config = message.config();
      // In v1 the fee is a plain lamport amount in the message's config, so no units or price
      // enter into it; a missing config or fee means 0.
      review_.priorityFeeLamports = config && config->priorityFeeLamports ? *config->priorityFeeLamports : 0;
    } else if (price) {
      // Without a limit the estimate is 200,000 units per counted instruction, for at least one
      // instruction, up to the cap: two instructions give 400,000. The type is 128 bits wide
      // because units times price can pass 64 bits.
      const UInt128 units =
          limit ? UInt128(*limit)
                : std::min<UInt128>(UInt128(std::max<std::uint64_t>(others, 1)) * kUnitsPerInstruction,
                                    kMaxUnits);
      // The price is in millionths of a lamport per unit, and adding 999,999 rounds the fee up. A
      // limit of 300 at a price of 5,000 makes 1,500,000, which gives 2 lamports, not 1.
      const UInt128 fee = (units * *price + 999'999) / 1'000'000;
      // A fee too big for 64 bits is clamped to the largest value and flagged, since a plain cast
      // would wrap round to a small number.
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
    if (!payees_.empty()) {
      // Recipients stand in the order they were first paid, none of them twice: the first becomes
      // the payee and the rest go beside it.
      review_.payee = payees_.front();
      review_.otherPayees.assign(payees_.begin() + 1, payees_.end());
    }
    // What the wallet sends, summed per asset over every recipient, says more than the first send.
    const std::optional<std::string> sent = sendsText();
    // With no counted send, the first action a reader recorded stands in, such as an approval or a
    // stake delegation.
    const std::optional<std::string> action = sent               ? sent
                                              : actions_.empty() ? std::nullopt
                                                                 : std::optional(actions_.front());
    // A known app leads the title, with the action after a colon; then comes the action alone,
    // then the unknown-program title. With none of these, the default set at the start stays.
    if (!apps_.empty()) {
      review_.title = apps_.front() + (action ? ": " + *action : "");
    } else if (action) {
      review_.title = *action;
    } else if (!review_.unknownPrograms.empty()) {
      review_.title = "Unknown Solana transaction";
    }
    return std::move(review_);
  }

 private:
  // One asset the wallet sends, summed over its sends: SOL, a mint in one number of decimals, or the
  // units of one token account whose mint the review doesn't know.
  struct Sent {
    // Decides which sends add up: "SOL", or the mint and its decimals joined by a slash, or
    // "account/" and the shortened source account when the mint or the decimals are missing.
    std::string key;
    UInt128 amount = 0;
    std::optional<int> decimals;
    std::optional<std::string> mint;
  };

  // An index past the keys gives "?" instead of an out-of-range read, and "?" doesn't compare
  // equal to the wallet's address.
  std::string keyText(std::size_t index) const {
    return index < keys_.size() ? keys_[index].description() : std::string("?");
  }
  std::string keyText(int index) const { return index < 0 ? "?" : keyText(static_cast<std::size_t>(index)); }
  // None means that the instruction names fewer accounts. An account it does name, but with an
  // index past the keys, gives "?", which outflow still records as a recipient.
  std::optional<std::string> acct(const SolanaCompiledInstruction& ix, std::size_t i) const {
    if (i >= ix.accounts.size()) return std::nullopt;
    return keyText(ix.accounts[i]);
  }
  // tokenInfo_ is keyed by the account's index in the message keys, not by its position in the
  // instruction. The pointer aims into the caller's map; null means that nothing is known about
  // the account.
  const SolanaTokenBalance* info(const SolanaCompiledInstruction& ix, std::size_t i) const {
    if (i >= ix.accounts.size()) return nullptr;
    const auto found = tokenInfo_.find(ix.accounts[i]);
    return found == tokenInfo_.end() ? nullptr : &found->second;
  }
  // A token transfer names a token account, not the person behind it, so the recipient is that
  // account's owner when the balances know it. Otherwise the token account's own address stands
  // in, and isMe then takes it for someone else.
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
  // Unlike who, this doesn't turn the wallet's address into "you"; it suits rows where the reader
  // needs to see which account is meant.
  static std::string orMark(const std::optional<std::string>& address) {
    return address ? SolanaDecoder::shortened(*address) : "?";
  }
  bool isMe(const std::optional<std::string>& address) const { return address && *address == me_; }
  // A key of the instruction's data (32 bytes at `offset`), or none when the data is too short.
  static std::optional<std::string> keyAt(std::span<const std::uint8_t> data, std::size_t offset) {
    // offset + 32 is the first byte past the key, so data of exactly that size still reads.
    if (data.size() < offset + 32) return std::nullopt;
    return Base58::encode(data.subspan(offset, 32));
  }
  std::string amountText(UInt128 amount, std::optional<int> decimals,
                         const std::optional<std::string>& mint) const {
    // Without decimals the raw base units are shown, since placing a decimal point would be a
    // guess: 1500000 reads "1500000 units", and "1.5 tokens" once 6 decimals are known but the
    // mint isn't.
    if (!decimals) return decimalString(amount) + " units";
    return Units::format(amount, *decimals, 6) + " " +
           (mint ? SolanaDecoder::symbol(*mint, chain_).text : "tokens");
  }
  // Adds a token amount to the dollar total when its mint is a known stablecoin, counted at one
  // dollar per token. Another token, or one without its mint or decimals, marks the review
  // unpriced, and directOutflowUSD then gives none outside a testnet.
  void direct(std::uint64_t amount, std::optional<int> decimals, const std::optional<std::string>& mint) {
    if (decimals && mint) {
      const auto symbol = SolanaDecoder::symbol(*mint, chain_);
      // The symbol's text alone isn't enough to count as dollars: the lookup must also mark the
      // token as known.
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
    // The builtin reports a sum past 64 bits. The total then stays at the maximum for the rest of
    // the walk, and the flag records that it is no longer exact.
    if (__builtin_add_overflow(review_.directLamports, lamports, &review_.directLamports)) {
      review_.overflowed = true;
      review_.directLamports = std::numeric_limits<std::uint64_t>::max();
    }
  }
  // Value of the wallet's going to `recipient`: the spending policy judges every recipient.
  void outflow(const std::optional<std::string>& recipient) {
    review_.movesFunds = true;
    if (recipient && std::find(payees_.begin(), payees_.end(), *recipient) == payees_.end())
      payees_.push_back(*recipient);
  }
  // Finds the asset by its key and adds to it, so two sends of 1 SOL become one "Send 2 SOL" in
  // the title. A new entry starts at 0 and gets its amount from the shared addition at the end;
  // its place in the list fixes its place in the title.
  void sends(const std::string& key, UInt128 amount, std::optional<int> decimals,
             const std::optional<std::string>& mint) {
    auto found = std::find_if(sent_.begin(), sent_.end(), [&](const Sent& s) { return s.key == key; });
    if (found == sent_.end()) {
      sent_.push_back({key, 0, decimals, mint});
      // push_back may reallocate the list and invalidate the old iterator, so the new entry is
      // located afresh.
      found = sent_.end() - 1;
    }
    // Each amount is at most 2^64 - 1, so even 2^64 of them add up within 128 bits.
    found->amount += amount;
  }
  // Lamports the wallet sends to someone else: from its own account, or (`controlled`) from an
  // account it controls.
  void solOut(const std::optional<std::string>& recipient, std::uint64_t lamports, bool controlled) {
    // The lamports go into the direct total whether or not they are controlled. controlledLamports
    // is a part of that total, so the two must not be added together.
    outflow(recipient);
    addLamports(lamports);
    if (controlled &&
        __builtin_add_overflow(review_.controlledLamports, lamports, &review_.controlledLamports)) {
      review_.overflowed = true;
      review_.controlledLamports = std::numeric_limits<std::uint64_t>::max();
    }
    sends("SOL", lamports, 9, std::nullopt);
  }
  void tokenOutflow(const SolanaCompiledInstruction& ix, const std::optional<std::string>& authority,
                    const std::optional<std::string>& recipient, std::uint64_t amount,
                    std::optional<int> decimals, const std::optional<std::string>& mint) {
    // A transfer counts when the wallet is its authority and the recipient isn't the wallet, so
    // moving tokens between the wallet's own accounts leaves the totals alone.
    if (!isMe(authority) || isMe(recipient)) return;
    outflow(recipient);
    direct(amount, decimals, mint);
    // Decimals belong to the key because amounts stated in different decimals can't be summed.
    // Without a mint, sends from two source accounts stay apart, as they may hold different
    // tokens.
    const std::string key =
        mint && decimals ? *mint + "/" + std::to_string(*decimals) : "account/" + orMark(acct(ix, 0));
    sends(key, amount, decimals, mint);
  }
  std::optional<std::string> sendsText() const {
    if (sent_.empty()) return std::nullopt;
    std::string text = "Send ";
    for (std::size_t i = 0; i < sent_.size(); ++i) {
      // The last asset is joined by " and ", the ones before it by commas, so three assets read
      // "Send A, B and C".
      if (i > 0) text += i + 1 == sent_.size() ? " and " : ", ";
      const Sent& s = sent_[i];
      text +=
          s.key == "SOL" ? Units::format(s.amount, 9, 9) + " SOL" : amountText(s.amount, s.decimals, s.mint);
    }
    return text;
  }
  bool touchesMe(const SolanaCompiledInstruction& ix) const {
    for (std::size_t i = 0; i < ix.accounts.size(); ++i) {
      if (isMe(acct(ix, i))) return true;
    }
    return false;
  }
  void warnOnce(std::string warning) {
    if (std::find(review_.warnings.begin(), review_.warnings.end(), warning) == review_.warnings.end())
      review_.warnings.push_back(std::move(warning));
  }
  // An instruction of a program the review reads whose kind or data it can't read: a row and a
  // warning, and when it touches the wallet, funds may move by an amount only a simulation can tell.
  void unreadable(const SolanaCompiledInstruction& ix, const std::string& label, const std::string& program,
                  const std::optional<long long>& kind) {
    // No kind means that the data was too short to hold one; "?" then takes its place in the row.
    const std::string which = kind ? std::to_string(*kind) : std::string("?");
    review_.lines.push_back({label, "instruction " + which});
    warnOnce("Brisel can't read " +
             (kind ? "instruction " + which + " of " : std::string("an instruction of ")) + program +
             ", so it can't tell what it moves. Only approve if you trust the site.");
    if (touchesMe(ix)) {
      review_.movesFunds = true;
      review_.directUnpriced = true;
    }
  }
  // A Borsh string (a little-endian u64 length, then its bytes) at `offset`: the offset past it.
  static std::optional<std::size_t> pastString(std::span<const std::uint8_t> data, std::size_t offset) {
    const auto length = SolanaDecoder::u64(data, offset);
    // Subtracting from the size, instead of adding to the length, keeps a huge length from
    // wrapping round the check. This relies on u64 giving a value only when all eight bytes are
    // there; otherwise the subtraction itself would wrap.
    if (!length || *length > data.size() - offset - 8) return std::nullopt;
    return offset + 8 + static_cast<std::size_t>(*length);
  }
  // An account the wallet funds in this transaction and then hands to `holder`: the funds go with it,
  // so they are sent to the holder.
  void fundedTo(const std::optional<std::string>& account, const std::optional<std::string>& holder,
                const std::string& what) {
    if (!account || isMe(holder)) return;
    const auto found = funded_.find(*account);
    if (found == funded_.end()) return;
    review_.warnings.push_back("The " + what + " you fund here is controlled by " + who(holder) +
                               ", not you: they can take its SOL.");
    // The lamports went into the direct total when the account was created, so just the recipient
    // and the title are updated here. Calling addLamports again would count them twice.
    outflow(holder);
    sends("SOL", found->second, 9, std::nullopt);
    // Zeroed so that a second handover of the same account can't add the same money to the title
    // again.
    found->second = 0;
  }

  // Reads a four-byte instruction index, then the fields that follow it. A case that can read its
  // data adds a row and returns; one that can't breaks out of the switch and reaches unreadable at
  // the end, as an unknown index does.
  void system(const SolanaCompiledInstruction& ix, bool first) {
    const auto index = SolanaDecoder::u32(ix.data, 0);
    // Read before the kind is known: several kinds keep their lamports at offset 4, and those with
    // another layout ignore the value. Kinds that test for 12 bytes need 4 for the index and 8 for
    // the amount.
    const std::uint64_t lamports = SolanaDecoder::u64(ix.data, 4).value_or(0);
    const auto from = acct(ix, 0);
    const auto to = acct(ix, 1);
    const auto program = [&](std::size_t offset) {
      return SolanaDecoder::shortened(keyAt(ix.data, offset).value_or("?"));
    };
    // -1 stands for data too short to hold an index; no case matches it.
    switch (index ? static_cast<long long>(*index) : -1) {
      case 0:
        review_.lines.push_back({"Create account", who(to) + ", funded with " + solText(lamports) + " SOL"});
        // The funding leaves the wallet for good (an account's rent is no transfer back), so it is
        // an outflow even when the simulation can't show it.
        if (isMe(from) && !isMe(to)) {
          // No payee is recorded yet, because who controls the new account isn't known at this
          // point. The amount is noted per account so that fundedTo can name a recipient when a
          // later instruction sets one.
          review_.movesFunds = true;
          addLamports(lamports);
          if (to) funded_[*to] += lamports;
        }
        return;
      case 1: {
        // Takes at most 32 bytes from offset 4 and stops at the end of the data, so a short
        // instruction shows a partial key and nothing is read past the end.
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
        // A transfer from another account, or back to the wallet, keeps its row and its action but
        // adds nothing to the outflow.
        if (isMe(from) && !isMe(to)) solOut(to, lamports, false);
        return;
      }
      case 3: {
        // CreateAccountWithSeed: base key, seed, then lamports, space and owner.
        const auto past = pastString(ix.data, 36);
        // The seed's length varies, so the funding is found by stepping past it. The index takes 4
        // bytes and the base key 32, so a 3-byte seed has its length at 36, its text at 44 and the
        // lamports at 47.
        const auto funding = past ? SolanaDecoder::u64(ix.data, *past) : std::nullopt;
        if (!funding) break;
        review_.lines.push_back({"Create account", who(to) + ", funded with " + solText(*funding) + " SOL"});
        if (isMe(from) && !isMe(to)) {
          review_.movesFunds = true;
          addLamports(*funding);
          if (to) funded_[*to] += *funding;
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
      case 5: {
        // WithdrawNonceAccount: the nonce account, the recipient, two sysvars, the nonce authority.
        if (ix.data.size() < 12) break;
        review_.lines.push_back(
            {"Withdraw nonce account", solText(lamports) + " SOL from " + orMark(from) + " to " + who(to)});
        actions_.push_back("Withdraw " + solText(lamports) + " SOL");
        // The fifth account, the authority, decides whether this is the wallet's money. The
        // lamports come out of the nonce account and not the wallet's own balance, so they count
        // as controlled.
        if (isMe(acct(ix, 4)) && !isMe(to)) solOut(to, lamports, true);
        return;
      }
      case 6: {
        const auto authority = keyAt(ix.data, 4);
        if (!authority) break;
        review_.lines.push_back({"Nonce account", "set up " + orMark(from) + " for " + who(authority)});
        fundedTo(from, authority, "nonce account");
        return;
      }
      case 7: {
        // AuthorizeNonceAccount: whoever holds a nonce account's authority can withdraw all of it.
        const auto next = keyAt(ix.data, 4);
        if (!next) break;
        review_.lines.push_back({"Nonce authority", orMark(from) + " to " + who(next)});
        // For this kind the second account is the current authority, despite the name `to`.
        if (isMe(to) && !isMe(next)) {
          review_.warnings.push_back("This gives control of your nonce account " + orMark(from) + " to " +
                                     who(next) + ": they could then take all of its SOL.");
        }
        return;
      }
      case 8:
        if (ix.data.size() < 12) break;
        review_.lines.push_back({"Allocate", who(from) + ", " + std::to_string(lamports) + " bytes"});
        return;
      case 9:
      case 10: {
        // AllocateWithSeed and AssignWithSeed: an account derived from the base key (the second
        // account) goes to a program.
        const auto past = pastString(ix.data, 36);
        // Kind 9 carries an 8-byte size between the seed and the owner, and kind 10 doesn't: with
        // a 3-byte seed the owner starts at 55 or at 47. When the seed doesn't read, the 0 is a
        // filler that the next test rejects through `past`.
        const std::size_t ownerAt = past ? *past + (*index == 9 ? 8 : 0) : 0;
        if (!past || ix.data.size() < ownerAt + 32) break;
        review_.lines.push_back({"Assign", orMark(from) + " to program " + program(ownerAt)});
        if (isMe(to)) {
          review_.warnings.push_back("This hands an account derived from your wallet to program " +
                                     program(ownerAt) + ", which then controls its SOL.");
        }
        return;
      }
      case 11: {
        // TransferWithSeed: from an account derived from the base key (the second account).
        if (ix.data.size() < 12) break;
        const auto recipient = acct(ix, 2);
        const std::string amount = solText(lamports);
        review_.lines.push_back({"Send", amount + " SOL to " + who(recipient) + " from " + orMark(from)});
        actions_.push_back("Send " + amount + " SOL");
        // The accounts are the derived source, the base key and the recipient, so `to` is the key
        // whose signature moves the money. The lamports are controlled ones unless the source is
        // the wallet account itself.
        if (isMe(to) && !isMe(recipient)) solOut(recipient, lamports, !isMe(from));
        return;
      }
      case 12:
        review_.lines.push_back({"Nonce account", "upgrade " + orMark(from)});
        return;
      default:
        break;
    }
    unreadable(ix, "System", "the System program", index ? std::optional<long long>(*index) : std::nullopt);
  }

  // An approval moves nothing yet, so it adds a row, an action and a warning but no outflow, and
  // the delegate doesn't become a payee.
  void approval(std::uint64_t amount, const std::optional<std::string>& delegate, std::optional<int> decimals,
                const std::optional<std::string>& mint) {
    std::string allowance;
    if (amount == kUnlimited) {
      // Decimals play no part here: the figure behind "unlimited" would tell the reader nothing.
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
    review_.lines.push_back({"Approve", who(delegate) + " may spend " + allowance});
  }

  // Serves both token programs, whose instructions start with the same one-byte tags; is2022
  // changes the wording and admits tag 26. The plain transfer and approval carry neither mint nor
  // decimals, so these come from the source account's balance, while the checked kinds bring their
  // own.
  void token(const SolanaCompiledInstruction& ix, bool is2022) {
    const std::string fallback = is2022 ? "Token-2022" : "Token";
    const std::string program = is2022 ? "the Token-2022 program" : "the Token program";
    if (ix.data.empty()) return unreadable(ix, fallback, program, std::nullopt);
    const int tag = ix.data[0];
    const SolanaTokenBalance* source = info(ix, 0);
    const std::optional<int> sourceDecimals = source ? std::optional<int>(source->decimals) : std::nullopt;
    const std::optional<std::string> sourceMint =
        source ? std::optional<std::string>(source->mint) : std::nullopt;
    // The amount takes bytes 1 to 8, right after the tag; in the checked kinds byte 9 holds the
    // decimals.
    const std::uint64_t amount1 = SolanaDecoder::u64(ix.data, 1).value_or(0);
    const auto byteAt = [&](std::size_t at) -> std::optional<int> {
      return ix.data.size() > at ? std::optional<int>(ix.data[at]) : std::nullopt;
    };
    switch (tag) {
      case 0:
      case 20:
      case 25:
        review_.lines.push_back({"Create mint", orMark(acct(ix, 0))});
        return;
      case 1:
      case 16:
      case 18:
        review_.lines.push_back({"Open token account", orMark(acct(ix, 0))});
        return;
      case 2:
      case 19:
        review_.lines.push_back({"Multisig", "set up " + orMark(acct(ix, 0))});
        return;
      case 3: {
        const std::string text = amountText(amount1, sourceDecimals, sourceMint);
        review_.lines.push_back({"Send", text + " to " + who(holder(ix, 1))});
        actions_.push_back("Send " + text);
        // The accounts are source, destination and authority. The checked kind below puts the mint
        // second, so its destination and authority sit one place further on.
        tokenOutflow(ix, acct(ix, 2), holder(ix, 1), amount1, sourceDecimals, sourceMint);
        return;
      }
      case 12: {
        const auto decimals = byteAt(9);
        const auto mint = acct(ix, 1);
        const std::string text = amountText(amount1, decimals, mint);
        review_.lines.push_back({"Send", text + " to " + who(holder(ix, 2))});
        actions_.push_back("Send " + text);
        tokenOutflow(ix, acct(ix, 3), holder(ix, 2), amount1, decimals, mint);
        return;
      }
      case 4:
        approval(amount1, acct(ix, 1), sourceDecimals, sourceMint);
        return;
      case 13:
        approval(amount1, acct(ix, 2), byteAt(9), acct(ix, 1));
        return;
      case 5:
        review_.lines.push_back({"Revoke", "delegate on " + orMark(acct(ix, 0))});
        return;
      case 6: {
        static const char* kinds[] = {"mint tokens", "freeze accounts", "account owner", "close account"};
        const auto which = byteAt(1);
        // A missing kind byte shows as -1 and a kind past the four named ones as its number, so
        // the array isn't read out of bounds.
        const std::string kind = !which       ? "authority -1"
                                 : *which < 4 ? kinds[*which]
                                              : "authority " + std::to_string(*which);
        std::optional<std::string> next;
        // Byte 2 is 1 when a new authority follows in bytes 3 to 34, hence the 35 bytes needed to
        // read it.
        if (ix.data.size() >= 35 && ix.data[2] == 1) {
          next = Base58::encode(std::span<const std::uint8_t>(ix.data).subspan(3, 32));
        }
        const std::string to = next ? who(next) : "nobody";
        review_.lines.push_back({"Set authority", kind + " of " + orMark(acct(ix, 0)) + " to " + to});
        // Giving an authority up for good leaves `next` empty, which isn't the wallet either, so
        // that case warns as well.
        if (isMe(acct(ix, 1)) && !isMe(next)) {
          review_.warnings.push_back("This gives the " + kind +
                                     " authority of one of your token accounts to " + to +
                                     ". You can't undo it.");
        }
        return;
      }
      case 7:
      case 14: {
        // Account 0 is the mint here, so the source balance's decimals don't apply; the plain kind
        // states none and shows raw units.
        const auto decimals = tag == 14 ? byteAt(9) : std::nullopt;
        review_.lines.push_back(
            {"Mint", amountText(amount1, decimals, acct(ix, 0)) + " to " + who(holder(ix, 1))});
        return;
      }
      case 8:
      case 15: {
        // The checked kind's own decimals come first; otherwise those known for the account being
        // burnt from are used.
        const auto decimals = tag == 15 && ix.data.size() >= 10 ? byteAt(9) : sourceDecimals;
        const auto mint = ix.accounts.size() > 1 ? acct(ix, 1) : sourceMint;
        const std::string text = amountText(amount1, decimals, mint);
        review_.lines.push_back({"Burn", text});
        // Burnt tokens leave the wallet for good.
        if (isMe(acct(ix, 2)) && amount1 != 0) {
          // A burn has no recipient, so it moves funds and is priced without adding a payee or
          // entering the summed sends of the title.
          review_.movesFunds = true;
          direct(amount1, decimals, mint);
          review_.warnings.push_back("This burns " + text +
                                     " from one of your token accounts: they are gone for good.");
        }
        return;
      }
      case 9: {
        const auto to = acct(ix, 1);
        review_.lines.push_back({"Close account", orMark(acct(ix, 0)) + ", rent to " + who(to)});
        if (isMe(acct(ix, 2)) && !isMe(to)) {
          review_.warnings.push_back("This closes one of your token accounts and sends its SOL deposit to " +
                                     who(to) + ", not you.");
          // Its lamports (a wrapped-SOL account's balance too) go to that recipient.
          outflow(to);
          // The instruction doesn't say how many lamports the account holds, so the dollars can't
          // be worked out from it.
          review_.directUnpriced = true;
        }
        return;
      }
      case 10:
      case 11:
        review_.lines.push_back({tag == 10 ? "Freeze account" : "Thaw account", orMark(acct(ix, 0))});
        return;
      case 17:
        review_.lines.push_back({"Sync wrapped SOL", orMark(acct(ix, 0))});
        return;
      case 21:
      case 23:
      case 24:
        // Reads only: an account's size, or an amount converted between its two forms.
        review_.lines.push_back({fallback, tag == 21 ? "account size check" : "amount conversion"});
        return;
      case 22:
        review_.lines.push_back({"Immutable owner", orMark(acct(ix, 0))});
        return;
      case 26:
        // Byte 1 picks one instruction within tag 26. The transfer is 1, with its amount at 2, the
        // decimals at 10 and the fee at 11; the others end up in unreadable.
        if (is2022 && ix.data.size() > 1 && ix.data[1] == 1) {
          const std::uint64_t amount = SolanaDecoder::u64(ix.data, 2).value_or(0);
          const std::uint64_t fee = SolanaDecoder::u64(ix.data, 11).value_or(0);
          const auto decimals = byteAt(10);
          const auto mint = acct(ix, 1);
          const std::string text = amountText(amount, decimals, mint);
          review_.lines.push_back(
              {"Send", text + " to " + who(holder(ix, 2)) + ", fee " + amountText(fee, decimals, mint)});
          actions_.push_back("Send " + text);
          // The fee is withheld from the amount that arrives, not charged on top, so the outflow
          // is the amount alone.
          tokenOutflow(ix, acct(ix, 3), holder(ix, 2), amount, decimals, mint);
          return;
        }
        break;
      default:
        break;
    }
    unreadable(ix, fallback, program, tag);
  }

  // Follows the same pattern as system: a four-byte index, a row and a return for data that reads,
  // unreadable for the rest. Setting up a funded account for someone else or withdrawing to them
  // counts as an outflow; splitting, merging and moving stake don't, and a change of authority
  // brings a warning alone.
  void stake(const SolanaCompiledInstruction& ix) {
    const auto index = SolanaDecoder::u32(ix.data, 0);
    const std::uint64_t lamports = SolanaDecoder::u64(ix.data, 4).value_or(0);
    const auto account = acct(ix, 0);
    static const char* roles[] = {"staker", "withdraw"};
    // roles has static storage, so the lambda can use it without a capture. A missing kind, or one
    // past the two roles, reads "unknown".
    const auto role = [](std::optional<std::uint32_t> kind) -> std::string {
      return kind && *kind < 2 ? roles[*kind] : "unknown";
    };
    // An authority of a stake account handed from the wallet (`by`) to `next`: the withdraw
    // authority takes its SOL, the staker chooses where it is staked.
    const auto authorize = [&](const std::optional<std::string>& by, const std::optional<std::string>& next,
                               std::optional<std::uint32_t> kind) {
      review_.lines.push_back(
          {"Stake authority", role(kind) + " of " + orMark(account) + " to " + who(next)});
      // Just the staker role, kind 0, gets the short ending. A missing or unknown kind is worded
      // like the withdraw authority, the graver of the two.
      if (isMe(by) && !isMe(next)) {
        review_.warnings.push_back("This gives the " + role(kind) + " authority of your stake account " +
                                   orMark(account) + " to " + who(next) +
                                   (kind == 0u ? "." : ": they could then take all of its SOL."));
      }
    };
    switch (index ? static_cast<long long>(*index) : -1) {
      case 0:
      case 9: {
        // Kind 0 carries both keys in its data, at 4 and at 36, while kind 9 lists them as
        // accounts.
        const auto staker = *index == 0 ? keyAt(ix.data, 4) : acct(ix, 2);
        const auto withdrawer = *index == 0 ? keyAt(ix.data, 36) : acct(ix, 3);
        if (!staker || !withdrawer) break;
        review_.lines.push_back(
            {"Stake account", "set up " + orMark(account) + ", withdrawn by " + who(withdrawer)});
        // The withdrawer is passed on, not the staker, since that key can take the SOL out.
        fundedTo(account, withdrawer, "stake account");
        return;
      }
      case 1: {
        const auto next = keyAt(ix.data, 4);
        if (!next) break;
        authorize(acct(ix, 2), next, SolanaDecoder::u32(ix.data, 36));
        return;
      }
      case 2:
        review_.lines.push_back({"Delegate stake", orMark(account) + " to validator " + orMark(acct(ix, 1))});
        actions_.push_back("Delegate stake");
        return;
      case 3:
        if (ix.data.size() < 12) break;
        review_.lines.push_back({"Split stake", solText(lamports) + " SOL of " + orMark(account) + " into " +
                                                    orMark(acct(ix, 1))});
        return;
      case 4: {
        // Withdraw: the stake account, the recipient, two sysvars, the withdraw authority.
        if (ix.data.size() < 12) break;
        const auto to = acct(ix, 1);
        review_.lines.push_back(
            {"Withdraw stake", solText(lamports) + " SOL from " + orMark(account) + " to " + who(to)});
        actions_.push_back("Withdraw " + solText(lamports) + " SOL");
        if (isMe(acct(ix, 4)) && !isMe(to)) solOut(to, lamports, true);
        return;
      }
      case 5:
        review_.lines.push_back({"Deactivate stake", orMark(account)});
        return;
      case 6:
      case 12: {
        // SetLockup and SetLockupChecked: a new custodian may lift the lockup.
        std::optional<std::string> custodian;
        if (*index == 6) {
          // Two optional fields stand before the custodian, each a flag byte followed by 8 more
          // bytes when the flag is 1. With both absent the custodian's flag is at 6, with both
          // present at 22. On short data the break leaves just the loop, and the size test after
          // it then finds no custodian.
          std::size_t at = 4;
          for (int field = 0; field < 2; ++field) {
            if (ix.data.size() <= at) break;
            at += ix.data[at] == 1 ? 9 : 1;
          }
          if (ix.data.size() > at && ix.data[at] == 1) custodian = keyAt(ix.data, at + 1);
        } else {
          custodian = acct(ix, 2);
        }
        review_.lines.push_back(
            {"Stake lockup", orMark(account) + (custodian ? ", custodian " + who(custodian) : "")});
        if (custodian && isMe(acct(ix, 1)) && !isMe(custodian)) {
          review_.warnings.push_back("This makes " + who(custodian) +
                                     " the custodian of your stake account " + orMark(account) +
                                     ": they can lift its lockup.");
        }
        return;
      }
      case 7:
        review_.lines.push_back({"Merge stake", orMark(acct(ix, 1)) + " into " + orMark(account)});
        return;
      case 8: {
        // AuthorizeWithSeed: the authority is derived from the base key (the second account).
        const auto next = keyAt(ix.data, 4);
        if (!next) break;
        authorize(acct(ix, 1), next, SolanaDecoder::u32(ix.data, 36));
        return;
      }
      case 10:
        // The new authority is an account in this kind, not a key in the data, so the role follows
        // the index directly at 4 instead of at 36.
        authorize(acct(ix, 2), acct(ix, 3), SolanaDecoder::u32(ix.data, 4));
        return;
      case 11:
        authorize(acct(ix, 1), acct(ix, 3), SolanaDecoder::u32(ix.data, 4));
        return;
      case 13:
        review_.lines.push_back({"Stake", "minimum delegation check"});
        return;
      case 14:
        review_.lines.push_back({"Deactivate stake", orMark(account) + " (delinquent validator)"});
        return;
      case 16:
      case 17:
        // MoveStake and MoveLamports: between two stake accounts of the same authorities.
        if (ix.data.size() < 12) break;
        review_.lines.push_back({"Move stake", solText(lamports) + " SOL from " + orMark(account) + " to " +
                                                   orMark(acct(ix, 1))});
        return;
      default:
        break;
    }
    unreadable(ix, "Stake", "the Stake program", index ? std::optional<long long>(*index) : std::nullopt);
  }

  // Notes a program once, a known one by its display name and another by its id, so repeated calls
  // add a single row. What the program does isn't read, so no outflow is recorded from here;
  // unreadable, by contrast, handles programs whose instructions are normally read.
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
  // The lists from here on grow during the walk and are put to use after the last instruction;
  // their first entries matter most, as they supply the title and the payee.
  std::vector<std::string> apps_;
  std::vector<std::string> actions_;
  std::vector<std::string> payees_;
  std::vector<Sent> sent_;
  // Accounts the wallet creates and funds in this transaction, with the lamports it puts in.
  std::map<std::string, UInt128> funded_;
};

std::string basisPoints(unsigned points) {
  // Shortest round-trip form of points / 100, with ".0" for a whole number (100 → "1.0").
  char buffer[32];
  // 25 becomes "0.25" and 150 becomes "1.5". to_chars ignores the locale, so the point can't turn
  // into a comma.
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(points) / 100.0);
  std::string text(buffer, error == std::errc() ? end : buffer);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

// Adds the stablecoin total and the priced lamports: 2 SOL at 150 and 10 in stablecoins make 310.
// The testnet test comes first, so an unpriced token there still gives 0. An amount or price
// without a decimal form makes priced throw DecimalOverflow, so callers must be ready for it.
std::optional<Decimal> SolanaReview::directOutflowUSD(const Chain& chain,
                                                      std::optional<double> solPrice) const {
  if (chain.isTestnet) return Decimal(0);
  if (directUnpriced) return std::nullopt;
  Decimal total = directStableUSD;
  // Without SOL in play the price isn't needed, so a stablecoin send keeps its total while the SOL
  // price is missing.
  if (directLamports != 0) {
    if (!solPrice) return std::nullopt;
    total += *priced(wholeUnits(directLamports, 9), *solPrice);
  }
  return total;
}

// Prices the part of the direct lamports that comes out of accounts the wallet controls, such as
// stake and nonce accounts. Zero lamports need no price, so that test stands before the one for a
// missing price.
std::optional<Decimal> SolanaReview::controlledOutflowUSD(const Chain& chain,
                                                          std::optional<double> solPrice) const {
  if (chain.isTestnet || controlledLamports == 0) return Decimal(0);
  if (!solPrice) return std::nullopt;
  return priced(wholeUnits(controlledLamports, 9), *solPrice);
}

namespace SolanaDecoder {

// A fresh Walk per call keeps nothing between messages. `keys` must be the full list that the
// instructions' indexes refer to, and `tokenInfo` is keyed by those same indexes.
SolanaReview review(const SolanaWireMessage& message, const std::vector<SolanaPublicKey>& keys,
                    const SolanaPublicKey& wallet, const Chain& chain,
                    const std::map<int, SolanaTokenBalance>& tokenInfo) {
  return Walk(keys, wallet, chain, tokenInfo).run(message);
}

// Walks the extension entries of a Token-2022 mint: from byte 166 each has a two-byte type, a
// two-byte length and that many bytes of value. Data under 167 bytes, or whose byte 165 isn't 1,
// gives no warnings, and a length that runs past the end stops the walk with the warnings found so
// far.
std::vector<std::string> mintExtensionWarnings(std::span<const std::uint8_t> data,
                                               const std::string& symbol) {
  std::vector<std::string> out;
  if (data.size() < 167 || data[165] != 1) return out;
  std::size_t at = 166;
  // Low byte first. The lambda doesn't check the size, so both bytes must be known to exist before
  // it is called.
  const auto u16 = [&](std::size_t offset) {
    return static_cast<unsigned>(data[offset] | data[offset + 1] << 8);
  };
  // `at` can't pass the size, as it starts at 166 with at least 167 bytes and each length is
  // checked before the step. The subtraction therefore doesn't wrap, and up to three leftover
  // bytes are ignored.
  while (data.size() - at >= 4) {
    const unsigned type = u16(at);
    const std::size_t length = u16(at + 2);
    at += 4;
    if (length > data.size() - at) break;
    const auto value = data.subspan(at, length);
    // Moves on before the type is looked at, so a case may break early and an unknown type is
    // skipped by its length.
    at += length;
    const auto zero = [](std::span<const std::uint8_t> bytes) {
      return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
    };
    switch (type) {
      case 14:
        // The hook program is the second group of 32 bytes; all zeros there mean that no program
        // is set, so nothing is warned about.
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
          // The fee is in hundredths of a percent, low byte first: bytes 150 and 0 make 150
          // points, shown as 1.5%.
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

// Prices what a list of balance changes shows leaving. One leaving asset that is neither SOL,
// wrapped SOL nor a stablecoin makes the whole result none, since a partial sum would pass for the
// full one. Gains don't offset losses, so a swap counts in full for what it gives away.
std::optional<Decimal> outflowUSD(const std::vector<SolanaBalanceChange>& changes, const Chain& chain,
                                  std::optional<double> solPrice) {
  if (chain.isTestnet) return Decimal(0);
  Decimal total(0);
  for (const auto& change : changes) {
    if (change.delta >= 0) continue;
    // Negating the most negative value would overflow, so one is added first and put back after
    // the change to unsigned: -5 becomes -4, then 4, then 5.
    const UInt128 magnitude = static_cast<UInt128>(-(change.delta + 1)) + 1;
    const auto amount = wholeUnits(magnitude, change.decimals);
    if (!change.mint || *change.mint == SolanaPrograms::wsol) {
      if (!solPrice) return std::nullopt;
      total += *priced(amount, *solPrice);
    } else if (TokenTable::stableSymbols().contains(change.symbol)) {
      // In the SOL branch priced throws this for a missing amount; here the test has to be made
      // before the amount is read.
      if (!amount) throw DecimalOverflow();
      total += *amount;
    } else {
      return std::nullopt;
    }
  }
  return total;
}

// Puts the parts in a fixed order with blank lines between them: domain line and address,
// statement, then the labelled fields. The signature covers these exact bytes, so a changed label,
// order or line break would stop a verifier's own copy from matching. Strings go in unchecked,
// which is why signInRefusal has to pass first.
std::string signInMessage(const std::string& domain, const std::string& address, const JSON& input) {
  std::string out = domain + " wants you to sign in with your Solana account:\n" + address;
  if (!input.is_object() || input.empty()) return out;
  // A missing, empty or non-text statement leaves out its blank line too.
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
    // A value that isn't a string stays out of the message, just as signInRefusal passes over it.
    if (const JSON* value = member(input, key); value && value->is_string()) {
      fields.push_back(label + value->get<std::string>());
    }
  }
  if (const JSON* resources = member(input, "resources");
      resources && resources->is_array() && !resources->empty()) {
    // The whole list is one field with its entries on lines of their own, so the joining loop
    // below treats it like the single-line fields.
    std::string line = "Resources:";
    for (const auto& entry : *resources) {
      if (entry.is_string()) line += "\n- " + entry.get<std::string>();
    }
    fields.push_back(std::move(line));
  }
  if (fields.empty()) return out;
  out += "\n\n";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // The newline goes between fields, not after the last, so the message doesn't end in a line
    // break.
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
      // The length test comes first, so neither digit is read past the end: "%41" passes and "%4"
      // fails. The step of 2 and the loop's own step then land just after the second digit.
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
  // "/", "?", "#" and "@" aren't admitted, so a full URL or a name with a user part fails. An
  // empty text would pass, and signInRefusal rules that out before it calls this.
  return charactersAre(
      text, [](char c) { return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '[' || c == ']'; });
}

// An absolute URI: a scheme, ":" and URI characters.
bool isUri(std::string_view text) {
  // A letter or digit that isn't a digit is a letter, which is what a scheme must start with.
  if (text.empty() || !isAlnum(text[0]) || isDigit(text[0])) return false;
  std::size_t i = 1;
  while (i < text.size() && (isAlnum(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.')) ++i;
  // The scan stops at the first character a scheme can't hold, and that one must be the colon:
  // "a/b:c" fails at the slash.
  if (i == text.size() || text[i] != ':') return false;
  return charactersAre(text.substr(i + 1), [](char c) {
    return isUnreserved(c) || isSubDelim(c) || std::string_view(":/?#[]@").find(c) != std::string_view::npos;
  });
}

// RFC 3339 date-time: 2026-12-20T04:30:00Z, with optional fractional seconds and an offset.
bool isDateTime(std::string_view text) {
  // Reads a number of fixed width and tests its range. The length test comes first, so the checks
  // below may ask for places past the end of a short text and simply get false.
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
  // Places are fixed up to the seconds: in 2026-12-20T04:30:00Z the hyphens are at 4 and 7, the T
  // at 10 and the colons at 13 and 16. Seconds run to 60 to admit a leap second.
  if (!number(0, 4, 0, 9999) || !at(4, "-") || !number(5, 2, 1, 12) || !at(7, "-") || !number(8, 2, 1, 31) ||
      !at(10, "Tt") || !number(11, 2, 0, 23) || !at(13, ":") || !number(14, 2, 0, 59) || !at(16, ":") ||
      !number(17, 2, 0, 60)) {
    return false;
  }
  // From 19 on the layout varies, so `i` marks the place and moves past a fraction when there is
  // one; a point without a digit after it fails.
  std::size_t i = 19;
  if (at(i, ".")) {
    ++i;
    const std::size_t start = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    if (i == start) return false;
  }
  // Both endings must use up the text. An offset such as +02:00 is six characters, so with no
  // fraction it has to end at 25.
  if (at(i, "Zz")) return i + 1 == text.size();
  return at(i, "+-") && number(i + 1, 2, 0, 23) && at(i + 3, ":") && number(i + 4, 2, 0, 59) &&
         i + 6 == text.size();
}

// A character that ends a line: line feed, carriage return, the vertical tab and form feed, the next
// line character and the line and paragraph separators.
bool holdsLineBreak(std::string_view text) {
  // Works on decoded characters because some of these separators take more than one byte in UTF-8.
  // The loop ends only if decodeAt reports a length of at least 1 for any input, malformed bytes
  // included.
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

// Gives the sentence that explains a refusal, or none when the input may go on to signInMessage.
// It holds pointers to the input's own strings instead of copies, so `input` must not change
// during the call. Absent fields and values that aren't strings are passed over.
std::optional<std::string> signInRefusal(const JSON& input) {
  if (!input.is_object()) return std::nullopt;
  // A null `valid` marks free text, which just the line-break test limits. `problem` completes the
  // sentence that refusal builds, so it has to start with a verb.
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
         // Built once and shared by later calls; its views point at string literals, which last as
         // long as the program.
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
  // Keeps the table's order, so when several fields fail the same pass, the one that stands first
  // in the table is reported.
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
    // Emptiness needs its own test because charactersAre accepts an empty text, which would let an
    // empty domain through.
    if (text->empty()) return refusal(field->label, "is empty");
    if (!field->valid(*text)) return refusal(field->label, field->problem);
  }
  for (const auto* resource : resources) {
    if (resource->empty()) return refusal("Resources", "holds an empty entry");
    if (!isUri(*resource)) return refusal("Resources", "holds an entry that isn't a URI");
  }
  return std::nullopt;
}

// Gives the first non-empty piece between colons: "example.com:8900" gives "example.com", and
// leading colons are skipped. An empty domain, or one made of colons alone, comes back unchanged.
std::string signInHost(const std::string& domain) {
  std::size_t start = 0;
  while (start < domain.size()) {
    // find gives npos when no colon is left; the minimum turns that into the end of the text, so
    // the last piece needs no case of its own.
    const std::size_t end = std::min(domain.find(':', start), domain.size());
    if (end > start) return domain.substr(start, end - start);
    start = end + 1;
  }
  return domain;
}

}  // namespace SolanaDecoder

}  // namespace brisel::wallet
