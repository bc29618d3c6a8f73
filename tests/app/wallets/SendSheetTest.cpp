// The send sheet's state over a wallet source whose answers come at once and a real address book:
// the recipient's status line with Whitelist only on and off (one table over one fixture), the
// opening defaults (the prefill's minute, the largest holding, the one automatic pick), paste and
// pick, the save-address form, the review's hand-over, and the owner check before Whitelist only
// goes off.

#include "SendSheetSource.h"

#include "app/shell/Toasts.h"
#include "app/wallets/SendRules.h"
#include "app/wallets/SendSheetState.h"
#include "app/wallets/TransferSheetState.h"
#include "app/wallets/WalletsViewModel.h"
#include "core/text/Names.h"
#include "platform/Text.h"
#include "wallet/evm/EVMAddress.h"
#include "support/ScopedEnv.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>

namespace brisel::app::test {
namespace {

using wallet::Chain;
using wallet::ChainKind;

// The fixture's clock starts from this fixed instant and the tests set ages as offsets from it, so
// whether an address is still inside its 24 hours never depends on when the tests run.
const platform::Date kNow = platform::Date::fromUnix(1'800'000'000);
const std::string kOwnEVM = "0xa11ce00000000000000000000000000000000001";
const std::string kOtherOwn = "0x2222222222222222222222222222222222222222";
const std::string kPaid = "0xba1d00000000000000000000000000000000ba1d";     // saved long ago, paid once
const std::string kHeld = "0xf00d00000000000000000000000000000000f00d";     // saved an hour ago, never paid
const std::string kUndated = "0x0dd0000000000000000000000000000000000dd0";  // no saved date
const std::string kNew = "0x5555555555555555555555555555555555555555";
const std::string kSavedSol = "7EcDhSYGxXyscszYEp35KHN8vvw3svAuLKTzXwCFLtV";
// Saved by no test's address book, so the send tests use it as an unsaved Solana address; the
// transfer fixture also gives it to its second wallet as that wallet's own Solana address.
const std::string kNewSol = "11111111111111111111111111111111";
// One ether in base units, 10^18. The 128-bit type matters for the multiples: 100 * kEther is
// 10^20, past the 64-bit limit of about 1.8 * 10^19.
constexpr wallet::UInt128 kEther = 1'000'000'000'000'000'000ULL;

// Builds a wallet without a vault. Each byte of the id is the tag, so the same tag gives the same
// id on every run and different tags never collide. Without a Solana address the wallet is left
// with an empty one.
wallet::WalletRecord record(unsigned char tag, std::string name, std::string evm, std::string solana = {}) {
  platform::Uuid::Bytes bytes{};
  bytes.fill(tag);
  wallet::WalletRecord out;
  out.id = platform::Uuid(bytes);
  out.name = std::move(name);
  out.evmAddress = std::move(evm);
  out.solanaAddress = std::move(solana);
  return out;
}

// Runs the Qt loop until `done` or a few seconds have passed.
bool spinUntil(const std::function<bool()>& done) {
  // The steady clock keeps the deadline right if the system time is changed. The condition is
  // tested before the deadline, so one that already holds returns true without running the loop at
  // all.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Handles what is pending, for at most about 10 ms, and returns, so the condition and the
    // deadline are looked at again even while events keep coming.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Stands in for the toast display and keeps each toast's text and kind at the same index. A test
// that compares both vectors has to clear both, or the indexes no longer match.
class Toasted : public Toasts {
 public:
  void show(const std::string& text, std::optional<Kind> kind) override {
    shown.push_back(text);
    kinds.push_back(kind);
  }
  std::vector<std::string> shown;
  std::vector<std::optional<Kind>> kinds;
};

// Holds a model that is already loaded and a sheet attached to it. The address book, the model and
// the tests all read the one `clock` member, so assigning to it moves time for all of them at
// once.
class SendSheet : public testing::Test {
 protected:
  SendSheet() {
    main = record(1, "Main", kOwnEVM, "9xQeWvG816bUx9EPjHmaT23yvVM2ZWbrrpZb9PusVFin");
    savings = record(2, "Savings", kOtherOwn);
    source->records = {main, savings};
    // At the prices below this is 3 * $3,000 = $9,000, against 5 * $150 = $750 of SOL (9
    // decimals), so Ethereum is the largest holding whenever a test lets the sheet choose. Savings
    // holds nothing.
    source->hold(main, Chain::ethereum(), 3 * kEther);
    source->hold(main, Chain::solana(), 5'000'000'000ULL);
    source->prices["ETH"] = {3000, std::nullopt};
    source->prices["SOL"] = {150, std::nullopt};
    auto& book = source->book();
    // The book dates an entry by the clock at the moment it is saved, so the clock is wound back
    // before each group. A million seconds is more than 11 days, which puts Paid and Sol well past
    // the 24-hour hold.
    clock = kNow.adding(-1e6);
    book.setLabel("Paid", kPaid, ChainKind::evm);
    book.recordPayment(kPaid, ChainKind::evm, std::nullopt, kNow.adding(-5000));
    book.setLabel("Sol", kSavedSol, ChainKind::solana);
    // 3,600 of the 86,400 seconds have passed, so Held stays on hold at kNow.
    clock = kNow.adding(-3600);
    book.setLabel("Held", kHeld, ChainKind::evm);
    // Back to the present before the model is built. Left in the past, the clock would give the
    // model other ages than the ones the tests expect.
    clock = kNow;
    // An entry from before saved dates were kept.
    source->extra.push_back({kUndated, ChainKind::evm, "Undated", 0, std::nullopt, std::nullopt});
    // The lambda reads the member at every call instead of keeping a copy, so a test can age an
    // entry by assigning to `clock` after the model exists.
    vm = std::make_unique<WalletsViewModel>(
        WalletsViewModel::Services{.source = source, .now = [this] { return clock; }});
    // The source answers inside this call, so balances, prices and the saved list are in place
    // before the sheet is attached and no test has to wait for them.
    vm->refresh();
    state.setWallets(vm.get());
    state.setToastSink(&toasts);
  }
  // Declaration order matters from here on. The source's lambda reads `clock`, so that comes
  // first; the sheet is given plain pointers to the model and the toasts, so it comes last and is
  // destroyed before them.
  platform::Date clock = kNow;
  std::shared_ptr<SendSheetSource> source = std::make_shared<SendSheetSource>([this] { return clock; });
  wallet::WalletRecord main, savings;
  std::unique_ptr<WalletsViewModel> vm;
  Toasted toasts;
  SendSheetState state;
};

// Runs each recipient twice, with the switch on and then off, and checks the status line,
// blocked() and canReview() together. The number in a case's name is the row of the status rules
// it exercises; an earlier row wins over a later one.
TEST_F(SendSheet, TheRecipientStatusWithWhitelistOnlyOnAndOff) {
  struct Case {
    const char* name;
    Chain chain;
    std::string address;
    // The expected status when it is the same in both modes. An empty symbol marks the rows whose
    // line depends on the switch, and the loop then picks the expected text itself.
    std::string symbol, text, tone;
    // Being blocked and being refused are separate answers. A Solana address saved under Sol but
    // used on Ethereum is not blocked, since it is saved, yet Review stays off in both modes
    // because of the mismatch.
    bool blockedOn;  // blocked while Whitelist only is on
    bool reviewOn;   // Review enabled with it on
    bool reviewOff;  // and with it off
  };
  const std::string red = "red", green = "green", amber = "amber", muted = "muted";
  const std::vector<Case> cases{
      {"1: a saved Solana address on an EVM network", Chain::ethereum(), kSavedSol,
       "exclamationmark.triangle.fill", "Sol is saved as a Solana address, not Ethereum", red, false, false,
       false},
      {"1: a saved EVM address on Solana", Chain::solana(), kPaid, "exclamationmark.triangle.fill",
       "Paid is saved as a EVM networks address, not Solana", red, false, false, false},
      {"2: paid once", Chain::ethereum(), kPaid, "checkmark.shield.fill", "Saved: Paid", green, false, true,
       true},
      {"2: in upper case", Chain::ethereum(), platform::asciiUppercased(kPaid).replace(0, 2, "0x"),
       "checkmark.shield.fill", "Saved: Paid", green, false, true, true},
      {"2: undated", Chain::ethereum(), kUndated, "checkmark.shield.fill", "Saved: Undated", green, false,
       true, true},
      {"3: saved an hour ago", Chain::ethereum(), kHeld, "clock", "Unlocks 24 hours after it was saved",
       amber, true, false, true},
      {"4: six characters", Chain::ethereum(), "0x1234", "exclamationmark.circle",
       "Not a complete EVM address: 42 characters starting with 0x", red, true, false, false},
      {"4: on any network", Chain::solana(), "0x1234", "exclamationmark.circle",
       "Not a complete EVM address: 42 characters starting with 0x", red, true, false, false},
      {"5: a Solana key on an EVM network", Chain::ethereum(), kNewSol, "exclamationmark.triangle.fill",
       "That is a Solana address. Pick a Solana network or paste an EVM address.", red, true, false, false},
      {"5: an EVM address on Solana", Chain::solana(), kNew, "exclamationmark.triangle.fill",
       "That is an EVM address. Pick a EVM network or paste a Solana address.", red, true, false, false},
      {"6: an own wallet", Chain::ethereum(), kOtherOwn, "person.crop.circle.badge.checkmark",
       "Your own wallet: Savings", green, false, true, true},
      {"7/9: a new address", Chain::ethereum(), kNew, "", "", "", true, false, true},
      {"7/8: a name", Chain::ethereum(), "vitalik.eth", "", "", "", true, false, true},
      {"10: not an address", Chain::ethereum(), "hello", "exclamationmark.circle",
       "Not a valid Ethereum address", red, true, false, false},
  };
  for (const bool on : {true, false}) {
    vm->setWhitelistOnly(on);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (on ? " (on)" : " (off)"));
      // Opening the sheet again empties the recipient and amount of the case before, so the fields
      // are filled after start() and not before it.
      state.start(main.id.uuidString(), c.chain, std::nullopt);
      state.setAddress(c.address);
      // Well within the 3 ETH and the 5 SOL that Main holds, so the amount never turns Review off
      // and canReview() speaks for the recipient alone.
      state.setAmount("0.1");
      const auto status = state.status();
      ASSERT_TRUE(status);
      if (c.symbol.empty()) {
        // Rows 7 to 9: the switch decides.
        if (on) {
          // An unsaved address and an unresolved name get the same refusal, because Whitelist only
          // asks whether the text is saved and not what it is.
          EXPECT_EQ(*status, (SendSheetState::Status{
                                 "lock.fill", "Not saved. Add it first, or turn off Whitelist only.", red}));
        } else if (c.address == "vitalik.eth") {
          // The name is only announced here. Nothing is looked up while typing, so the line
          // promises the lookup for Review.
          EXPECT_EQ(*status, (SendSheetState::Status{"info.circle",
                                                     "ENS name: resolved on Ethereum at Review.", muted}));
        } else {
          EXPECT_EQ(*status, (SendSheetState::Status{"info.circle",
                                                     "New address. Double-check before sending.", muted}));
        }
      } else {
        EXPECT_EQ(*status, (SendSheetState::Status{c.symbol, c.text, c.tone}));
      }
      // With the switch off nothing counts as blocked, whatever the address. The malformed ones
      // are then held back by canReview() only, as the last column of the table shows.
      EXPECT_EQ(state.blocked(), on && c.blockedOn);
      EXPECT_EQ(state.canReview(), on ? c.reviewOn : c.reviewOff);
    }
  }
  state.setAddress("");
  EXPECT_FALSE(state.status()) << "no line while the recipient is empty";
}

// Compares the typed amount with the holding in whole base units and follows the chips that fill
// it in. The network fee plays no part at this stage, which is why the entire balance can still go
// to review.
TEST_F(SendSheet, ReviewNeedsAnAmountWithinTheHoldingInBaseUnits) {
  // Typed text is read in the user's locale: in English "1,5" is no amount (in German it is 1.5, below).
  brisel::test::UserLocale english{"en_US.UTF-8"};
  // kNew is not saved, so with Whitelist only on it would be refused and every row would fail
  // whatever its amount.
  vm->setWhitelistOnly(false);
  state.start(main.id.uuidString(), Chain::ethereum(), "ETH");
  state.setAddress(kNew);
  // Main holds exactly 3 ETH. The row with 3 is the limit itself, and its neighbours are one base
  // unit above (refused) and one below (allowed), which catches a comparison that is off by one or
  // rounds.
  const std::vector<std::pair<std::string, bool>> amounts{{"", false},
                                                          {"0", false},
                                                          {"3", true},
                                                          {"3.000000000000000001", false},
                                                          {"2.999999999999999999", true},
                                                          {"1,5", false},
                                                          {"abc", false}};
  for (const auto& [amount, allowed] : amounts) {
    SCOPED_TRACE(amount);
    state.setAmount(amount);
    EXPECT_EQ(state.canReview(), allowed);
  }
  // The double of 3.000000000000000001 is 3: only base units see that it is too much.
  state.setAmount("3.000000000000000001");
  EXPECT_EQ(state.line(), (SendSheetState::Line{"shortfall", "Only 3 ETH in Main on Ethereum."}));
  // An asset without a holding row: nothing can be sent, and the shortfall names 0.
  state.setToken("USDC");
  state.setAmount("1");
  EXPECT_FALSE(state.canReview());
  EXPECT_EQ(state.line(), (SendSheetState::Line{"shortfall", "Only 0 USDC in Main on Ethereum."}));
  // Max fills the exact balance and shows as chosen until the amount is edited.
  state.setToken("ETH");
  state.tapChip("Max");
  EXPECT_EQ(state.amount(), "3");
  EXPECT_TRUE(state.canReview());
  // The chips are addressed by position: index 1 is 50% and index 2 is Max. A chip added before
  // them shifts these checks.
  EXPECT_TRUE(state.chips()[2].toMap()["on"].toBool());
  state.tapChip("50%");
  EXPECT_EQ(state.amount(), "1.5");
  EXPECT_TRUE(state.chips()[1].toMap()["on"].toBool());
  EXPECT_FALSE(state.chips()[2].toMap()["on"].toBool());
  // The same value as 1.5 but other text. Setting the amount by hand is what unmarks the chip,
  // even when the number does not change.
  state.setAmount("1.50");
  EXPECT_FALSE(state.chips()[1].toMap()["on"].toBool());
}

// The sentences name what is wrong: an address whose capitals break its checksum (one letter changed on
// the way), and an amount with more decimals than the asset has, which can't be reviewed.
TEST_F(SendSheet, SentencesNameTheRealProblem) {
  vm->setWhitelistOnly(false);
  state.start(main.id.uuidString(), Chain::ethereum(), "ETH");
  // The mixed-case form, in which the capitals carry the checksum. All-lower-case text has none to
  // break, so the damaged address has to be made from this one.
  const std::string checksummed =
      wallet::EVMAddress::parse("0xfedcba9876543210fedcba9876543210fedcba98")->checksummed();
  std::string broken = checksummed;
  // Digits have no case, so only one of the letters a to f can break the checksum. The search
  // starts behind the 0x prefix.
  const auto letter = broken.find_first_of("abcdefABCDEF", 2);
  ASSERT_NE(letter, std::string::npos);
  // Flips the case of that one letter and leaves the 20 bytes it spells unchanged, so only the
  // checksum rule can object. The casts are needed because the cctype functions are undefined for
  // negative char values.
  broken[letter] = static_cast<char>(std::isupper(static_cast<unsigned char>(broken[letter]))
                                         ? std::tolower(static_cast<unsigned char>(broken[letter]))
                                         : std::toupper(static_cast<unsigned char>(broken[letter])));
  struct Address {
    std::string text, status;
  };
  // A full address is 0x and 40 hex digits, 42 characters. The second text is one short; the third
  // has the right length but ends in a letter that is no hex digit, and gets the same sentence.
  const Address addresses[] = {
      {broken, SendSheetState::checksumText},
      {checksummed.substr(0, 41), "Not a complete EVM address: 42 characters starting with 0x"},
      {checksummed.substr(0, 41) + "g", "Not a complete EVM address: 42 characters starting with 0x"},
  };
  for (const auto& a : addresses) {
    SCOPED_TRACE(a.text);
    state.setAddress(a.text);
    // A payable amount, so that Review being off can only come from the address.
    state.setAmount("0.1");
    ASSERT_TRUE(state.status());
    EXPECT_EQ(state.status()->text, a.status);
    EXPECT_FALSE(state.canReview());
  }

  // A well-formed recipient from here on, so the amount alone decides.
  state.setAddress(kNew);
  struct Amount {
    std::string token, amount;
    std::optional<std::string> line;  // the error line; none: it can be reviewed
  };
  // The first amount is exactly one base unit. In the third the decimals are counted as typed,
  // trailing zeros included: a 1 and eighteen zeros make 19. The fixture holds no USDC, yet the
  // last row expects the decimals sentence and not the shortfall, so that check comes first.
  const Amount amounts[] = {
      {"ETH", "0.000000000000000001", std::nullopt},
      {"ETH", "0.0000000000000000001", "ETH has 18 decimals; this amount has 19."},
      {"ETH", "1.1000000000000000000", "ETH has 18 decimals; this amount has 19."},
      {"USDC", "0.1234567", "USDC has 6 decimals; this amount has 7."},  // held or not
  };
  for (const auto& a : amounts) {
    SCOPED_TRACE(a.token + " " + a.amount);
    state.setToken(a.token);
    state.setAmount(a.amount);
    EXPECT_EQ(state.canReview(), !a.line);
    if (a.line) {
      EXPECT_EQ(state.line(), (SendSheetState::Line{"error", *a.line}));
    }
  }
}

// Opens the sheet with no arguments, so wallet, network, token and amount come from the prefill or
// from the defaults. Each start() must consume the prefill, used or not, or an old one would fill
// a later, unrelated send.
TEST_F(SendSheet, OpeningTakesAPrefillOnlyWithinAMinuteAndClearsItEveryTime) {
  std::vector<std::string> sent;
  // Places a prefill on the model that was made `age` seconds before the test's clock. Token and
  // network are optional, to show what opening does when one is missing or does not fit.
  const auto prefill = [&](double age, std::optional<std::string> token, std::optional<Chain> chain) {
    vm->sendPrefill =
        WalletsViewModel::SendPrefill{kPaid,
                                      "12.5",
                                      std::move(token),
                                      std::move(chain),
                                      "Rent",
                                      [&](const std::string& a, const std::string& b, const std::string& c) {
                                        sent = {a, b, c};
                                      },
                                      clock.adding(-age)};
  };
  // One second inside the minute: everything is taken over, including the callback, and the
  // automatic choice is off because the prefill has already chosen the asset.
  prefill(59, std::string("USDC"), Chain::base());
  state.start(std::nullopt, std::nullopt, std::nullopt);
  EXPECT_FALSE(vm->sendPrefill);
  EXPECT_EQ(state.address(), kPaid);
  EXPECT_EQ(state.amount(), "12.5");
  EXPECT_EQ(state.chain(), Chain::base());
  EXPECT_EQ(state.token(), "USDC");
  EXPECT_TRUE(state.onSent());
  EXPECT_FALSE(state.autoPick());

  // One second past the minute: nothing of it is used, not even the callback, so a send made later
  // by hand cannot report to whoever asked for this one. It is still removed from the model.
  prefill(61, std::string("USDC"), Chain::base());
  state.start(std::nullopt, std::nullopt, std::nullopt);
  EXPECT_FALSE(vm->sendPrefill);
  EXPECT_EQ(state.address(), "");
  EXPECT_EQ(state.amount(), "");
  EXPECT_FALSE(state.onSent());
  // No prefill, no request: the largest holding (3 ETH at $3,000 beats 5 SOL at $150).
  EXPECT_EQ(state.chain(), Chain::ethereum());
  EXPECT_EQ(state.token(), "ETH");

  // A token the network lacks: its native coin, and no amount meant for the other asset.
  prefill(1, std::string("USDT"), Chain::base());
  state.start(std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(state.token(), "ETH");
  EXPECT_EQ(state.amount(), "");
  // A prefill without a token keeps its amount.
  prefill(1, std::nullopt, Chain::solana());
  // The amount stays although 12.5 is more than the 5 SOL held: opening only fills the fields, and
  // the check against the holding is left to canReview().
  state.start(std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(state.token(), "SOL");
  EXPECT_EQ(state.amount(), "12.5");
}

// A payment handed over with the networks that can carry it opens on the wallet and network that
// hold its token: the first that covers it (the page's wallet first), else the largest holding,
// else the page's wallet on the payment's own network.
TEST_F(SendSheet, APaymentStartsWhereItsTokenIsHeld) {
  // Finds the token by symbol in the network's own list, so the holding carries that network's
  // contract and decimals. A missing token is reported with ADD_FAILURE because the ASSERT macros
  // cannot be used in a lambda that returns a value.
  const auto usdc = [](const Chain& chain) {
    for (const auto& t : chain.tokens())
      if (t.symbol == "USDC") return t;
    ADD_FAILURE() << "no USDC on " << chain.name;
    return wallet::Token{};
  };
  struct Held {
    const wallet::WalletRecord* wallet;
    Chain chain;
    wallet::UInt128 units;  // six decimals
  };
  // `page` is what the sheet is opened with; `from` and `chain` are where it has to end up. They
  // differ when the page's wallet cannot cover the payment and another one can, or holds more.
  struct Case {
    const char* name;
    std::vector<Held> held;
    const wallet::WalletRecord* page;  // the wallet the page shows
    const wallet::WalletRecord* from;
    Chain chain;
  };
  // The networks that can carry the payment, its own first. The sheet may move to any of them, so
  // the prefill's Base is only the fallback when the token is held nowhere.
  const std::vector<Chain> chains{Chain::base(), Chain::ethereum(), Chain::arbitrum(), Chain::polygon()};
  // The payment is 12.5 USDC, or 12,500,000 units. In the second case Main's 5 USDC falls short
  // and Savings' 20 covers it, so Savings wins although Main is on the page. In the sixth neither
  // 5 nor 10 is enough, and the larger, 10 on Ethereum, is chosen.
  const std::vector<Case> cases{
      {"only the other wallet holds it", {{&savings, Chain::arbitrum(), 20'000'000}}, &main, &savings,
       Chain::arbitrum()},
      {"the page's wallet holds too little, the other enough",
       {{&main, Chain::base(), 5'000'000}, {&savings, Chain::arbitrum(), 20'000'000}}, &main, &savings,
       Chain::arbitrum()},
      {"both cover it: the page's wallet, on its network",
       {{&main, Chain::polygon(), 50'000'000}, {&savings, Chain::base(), 50'000'000}}, &main, &main,
       Chain::polygon()},
      {"both cover it, the other wallet on the page",
       {{&main, Chain::polygon(), 50'000'000}, {&savings, Chain::base(), 50'000'000}}, &savings, &savings,
       Chain::base()},
      {"exactly the amount covers it", {{&savings, Chain::polygon(), 12'500'000}}, &main, &savings,
       Chain::polygon()},
      {"none covers it: the largest",
       {{&main, Chain::base(), 5'000'000}, {&savings, Chain::ethereum(), 10'000'000}}, &main, &savings,
       Chain::ethereum()},
      {"none holds it: the page's wallet on the payment's network", {}, &savings, &savings, Chain::base()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the fixture's ETH and SOL too, so each case starts with nothing but the USDC it lists.
    source->balances.clear();
    for (const auto& h : c.held) source->hold(*h.wallet, h.chain, h.units, usdc(h.chain));
    // Opening reads the holdings from the model and not from the source, so the model has to take
    // in the new balances first.
    vm->refresh();
    vm->sendPrefill = WalletsViewModel::SendPrefill{
        .address = kPaid, .amount = "12.5", .token = "USDC", .chain = Chain::base(), .label = std::nullopt,
        .onSent = {}, .made = clock,
        .chains = chains};
    // Only the wallet is passed. The network and token stay open, which leaves the choice to the
    // payment's list of networks.
    state.start(c.page->id.uuidString(), std::nullopt, std::nullopt);
    EXPECT_EQ(state.fromID(), c.from->id.uuidString());
    EXPECT_EQ(state.chain(), c.chain);
    EXPECT_EQ(state.token(), "USDC");
    EXPECT_EQ(state.amount(), "12.5");
  }
}

// Ranks holdings by dollar value, then by amount in whole coins, then by the model's own order. A
// third wallet is used so that the fixture's balances stay out of the comparison.
TEST_F(SendSheet, TheLargestHoldingAndItsTies) {
  const auto third = record(3, "Third", "0x3333333333333333333333333333333333333333");
  source->records.push_back(third);
  source->prices.erase("SOL");
  source->hold(third, Chain::sepolia(), 100 * kEther);     // a test network: never
  source->hold(third, Chain::base(), 0);                   // nothing held: never
  source->hold(third, Chain::solana(), 7'000'000'000ULL);  // unpriced: worth 0
  source->hold(third, Chain::polygon(), 2 * kEther);       // unpriced, less
  vm->refresh();
  // Amounts must be compared in coins and not in base units. 7 SOL is 7 * 10^9 units and 2 POL is
  // 2 * 10^18, so the raw numbers would pick Polygon.
  auto big = SendSheetState::biggest(*vm, third.id.uuidString());
  ASSERT_TRUE(big);
  EXPECT_EQ(big->chain, Chain::solana()) << "among the unpriced, the larger amount";

  // Worth the same dollars and the same amount: the first in the model's order.
  source->prices["POL"] = {1, std::nullopt};
  source->prices["SOL"] = {1, std::nullopt};
  // Assigned and not added with hold(), which appends: a second hold() would leave the 7 SOL row
  // beside the new one.
  source->balances[third.id.uuidString()][Chain::solana().id] = {
      {Chain::solana(), std::nullopt, 2'000'000'000ULL}};
  vm->refresh();
  std::optional<Chain> first;
  // Asks the model which of the two rows comes first instead of writing the order down, so the tie
  // check keeps its meaning if the model's order changes.
  for (const auto& h : vm->holdings(third.id.uuidString(), std::nullopt))
    if (!first && (h.chain == Chain::solana() || h.chain == Chain::polygon())) first = h.chain;
  big = SendSheetState::biggest(*vm, third.id.uuidString());
  ASSERT_TRUE(big && first);
  EXPECT_EQ(big->chain, *first) << "2 POL and 2 SOL at $1: a full tie keeps the earlier row";
  // Worth the same dollars: the larger amount wins.
  source->balances[third.id.uuidString()][Chain::polygon().id] = {
      {Chain::polygon(), std::nullopt, 4 * kEther}};
  // 4 POL at $0.50 is $2, level with 2 SOL at $1, so the value ties and the amount has to settle
  // it.
  source->prices["POL"] = {0.5, std::nullopt};
  vm->refresh();
  big = SendSheetState::biggest(*vm, third.id.uuidString());
  ASSERT_TRUE(big);
  EXPECT_EQ(big->chain, Chain::polygon()) << "$2 each: 4 POL is the larger amount";
  source->prices["SOL"] = {0.5, std::nullopt};
  // 8 SOL at $0.50 is $4 against the $2 of POL, so value decides again, before any amounts are
  // compared.
  source->balances[third.id.uuidString()][Chain::solana().id] = {
      {Chain::solana(), std::nullopt, 8'000'000'000ULL}};
  vm->refresh();
  EXPECT_EQ(SendSheetState::biggest(*vm, third.id.uuidString())->chain, Chain::solana());
}

// Follows the one automatic choice of asset from armed to used, to cancelled and to waiting.
// autoPick() tells whether it is still to come.
TEST_F(SendSheet, BalancesThatArriveChooseTheAssetOnceAndNeverAfterANetworkChange) {
  // A model whose balances are not read yet.
  auto empty = std::make_shared<SendSheetSource>([this] { return clock; });
  empty->records = {main};
  WalletsViewModel loading(WalletsViewModel::Services{.source = empty, .now = [this] { return clock; }});
  SendSheetState sheet;
  sheet.setWallets(&loading);
  sheet.start(std::nullopt, std::nullopt, std::nullopt);
  // With nothing held the sheet falls back to ETH on Base, but leaves the choice open for balances
  // that arrive later.
  EXPECT_EQ(sheet.chain(), Chain::base());
  EXPECT_EQ(sheet.token(), "ETH");
  EXPECT_TRUE(sheet.autoPick());
  empty->hold(main, Chain::solana(), 5'000'000'000ULL);
  // Only the model is refreshed. The sheet learns of it through the model it was given and moves
  // to the new holding by itself.
  loading.refresh();
  EXPECT_EQ(sheet.chain(), Chain::solana());
  EXPECT_EQ(sheet.token(), "SOL");
  EXPECT_FALSE(sheet.autoPick());
  // Worth $9,000, so it would win any new choice. The sheet staying on Solana shows that the
  // choice was used up and not that Solana is still the largest.
  empty->hold(main, Chain::ethereum(), 3 * kEther);
  empty->prices["ETH"] = {3000, std::nullopt};
  loading.refresh();
  EXPECT_EQ(sheet.chain(), Chain::solana()) << "only once";

  // A network picked by hand ends the automatic choice.
  empty->balances.clear();
  loading.refresh();
  // Opening again arms the choice once more, which needs the balances emptied first: with
  // something held, start() would choose at once.
  sheet.start(std::nullopt, std::nullopt, std::nullopt);
  ASSERT_TRUE(sheet.autoPick());
  sheet.setChain(Chain::arbitrum());
  EXPECT_FALSE(sheet.autoPick());
  empty->hold(main, Chain::ethereum(), 3 * kEther);
  loading.refresh();
  EXPECT_EQ(sheet.chain(), Chain::arbitrum());
  // A typed amount holds the choice back without ending it.
  empty->balances.clear();
  loading.refresh();
  sheet.start(std::nullopt, std::nullopt, std::nullopt);
  // Moving to another asset now would turn the typed 1 into 1 of something else, so the sheet
  // stays on ETH at Base while autoPick() remains true.
  sheet.setAmount("1");
  empty->hold(main, Chain::ethereum(), 3 * kEther);
  loading.refresh();
  EXPECT_EQ(sheet.chain(), Chain::base());
  EXPECT_TRUE(sheet.autoPick());
}

// A network change keeps the token when the new network lists one with that symbol and otherwise
// falls back to the native coin. It also drops the last failure, which belonged to the old
// network.
TEST_F(SendSheet, ANetworkChangeKeepsAListedTokenAndClearsTheError) {
  state.start(main.id.uuidString(), Chain::ethereum(), "USDC");
  EXPECT_EQ(state.token(), "USDC");
  state.setChain(Chain::base());
  EXPECT_EQ(state.token(), "USDC");
  // Makes the source fail while preparing. It answers inside review(), so the error can be checked
  // on the next line without running a loop.
  source->prepareError = "No route.";
  vm->setWhitelistOnly(false);
  state.setAddress(kNew);
  state.setToken("ETH");
  state.setChain(Chain::ethereum());
  state.setAmount("1");
  state.review();
  EXPECT_EQ(state.error(), "No route.");
  EXPECT_EQ(state.line(), (SendSheetState::Line{"error", "No route."}));
  state.setChain(Chain::solana());
  EXPECT_EQ(state.token(), "SOL");
  EXPECT_FALSE(state.error());
}

TEST_F(SendSheet, PasteAndPick) {
  state.start(main.id.uuidString(), Chain::ethereum(), std::nullopt);
  state.paste(QString::fromStdString("  " + kNew + "\n"));
  EXPECT_EQ(state.address(), kNew);
  // 99 characters are taken although they are no address: pasting judges only length and
  // emptiness, and the status line judges the content. One character more is refused.
  state.paste(QString(99, 'a'));
  EXPECT_EQ(state.address(), std::string(99, 'a'));
  // Too long, blank after trimming, and null. Each leaves the recipient as it was and shows the
  // same error toast, three in all.
  for (const QString& refused : {QString(100, 'b'), QString("  \n"), QString()}) {
    state.paste(refused);
    EXPECT_EQ(state.address(), std::string(99, 'a'));
  }
  EXPECT_EQ(toasts.shown, std::vector<std::string>(3, "Nothing to paste"));
  EXPECT_EQ(toasts.kinds, std::vector<std::optional<Toasts::Kind>>(3, Toasts::Kind::error));
  toasts.shown.clear();
  toasts.kinds.clear();

  // Unwraps the result directly, so it may only be called with an address that is in the saved
  // list.
  const auto saved = [&](const std::string& address) { return *vm->saved(address); };
  // A saved Solana address from a main network goes to Solana, from a test network to its devnet.
  state.pick(saved(kSavedSol));
  EXPECT_EQ(state.address(), kSavedSol);
  EXPECT_EQ(state.chain(), Chain::solana());
  EXPECT_EQ(state.token(), "SOL");
  state.setChain(Chain::sepolia());
  state.pick(saved(kSavedSol));
  EXPECT_EQ(state.chain(), Chain::solanaDevnet());
  // An EVM one from Solana goes to Base.
  state.pick(saved(kPaid));
  EXPECT_EQ(state.chain(), Chain::base());
  // One on hold is refused under Whitelist only, as it is when typed, with the error toast; it changes
  // nothing.
  vm->setWhitelistOnly(true);
  // Picking a held address is refused before anything is written, so the recipient, still Paid's,
  // is the proof that the sheet did not change.
  state.pick(saved(kHeld));
  EXPECT_EQ(state.address(), kPaid);
  EXPECT_EQ(toasts.shown, (std::vector<std::string>{"This address unlocks 24 hours after it was saved"}));
  EXPECT_EQ(toasts.kinds, (std::vector<std::optional<Toasts::Kind>>{Toasts::Kind::error}));
  // Without it, the held one is picked like a typed one (its review says it is on hold).
  vm->setWhitelistOnly(false);
  state.pick(saved(kHeld));
  EXPECT_EQ(state.address(), kHeld);
  EXPECT_EQ(toasts.shown.size(), 1u);
  state.pick(saved(kPaid));
  // The saved list shows the network's family, the typed one chosen and the held one marked.
  const auto rows = state.savedRows();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].toMap()["label"], "Paid");
  EXPECT_EQ(rows[0].toMap()["subtitle"], "0xba1d…ba1d, EVM networks");
  EXPECT_TRUE(rows[0].toMap()["on"].toBool());
  EXPECT_TRUE(rows[1].toMap()["hold"].toBool());
  EXPECT_EQ(state.savedEmptyText(), "No saved EVM addresses yet.");
  state.setChain(Chain::vesk());
  EXPECT_TRUE(state.savedRows().isEmpty());
  EXPECT_EQ(state.savedEmptyText(), "No saved VESK addresses yet.");
}

// Takes the save form through its checks, then saves over an existing entry, saves a new one and
// removes it. The steps build on each other, so each block relies on the label, kind and entries
// left by the one before.
TEST_F(SendSheet, TheSaveForm) {
  state.start(main.id.uuidString(), Chain::solana(), std::nullopt);
  // The form opens with the address kind of the sheet's network, here Solana; the user can still
  // change it.
  state.openAdd();
  EXPECT_TRUE(state.adding());
  EXPECT_EQ(state.newKind(), ChainKind::solana);
  state.setNewKind(ChainKind::evm);
  state.setNewLabel("   ");
  state.setNewAddress(kNew);
  EXPECT_FALSE(state.canSave()) << "a label of spaces";
  state.setNewLabel("Exchange");
  EXPECT_TRUE(state.canSave());
  struct Case {
    ChainKind kind;
    std::string address, error;
  };
  // The label is still Exchange, so the address alone decides canSave(). An empty address is a
  // case of its own: no error line is shown, but it cannot be saved either.
  const std::vector<Case> cases{
      {ChainKind::evm, "vitalik.eth", "Not a valid EVM address"},
      {ChainKind::evm, kNewSol, "This looks like a Solana address"},
      {ChainKind::solana, kNew, "This looks like a EVM address"},
      {ChainKind::vesk, "bad name!", "Not a valid VESK address"},
      {ChainKind::vesk, "Alice.VESK", ""},
      {ChainKind::evm, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    state.setNewKind(c.kind);
    state.setNewAddress(c.address);
    EXPECT_EQ(state.addErrorLine(), c.error);
    EXPECT_EQ(state.canSave(), c.error.empty() && !c.address.empty());
  }
  // Back keeps what was typed.
  state.back();
  EXPECT_FALSE(state.adding());
  state.openAdd();
  EXPECT_EQ(state.newAddress(), "");

  // An upper-case copy of a saved address relabels it and keeps its saved date.
  const auto before = *vm->saved(kHeld);
  state.setNewKind(ChainKind::evm);
  state.setNewLabel(" Landlord ");
  state.setNewAddress(" 0x" + platform::asciiUppercased(kHeld.substr(2)));
  // Moves time by 100 seconds so that an entry dated anew would carry a different date. With the
  // clock standing still the comparison of `added` could prove less.
  clock = kNow.adding(100);
  state.save();
  EXPECT_FALSE(state.adding());
  EXPECT_EQ(state.newLabel(), "");
  EXPECT_EQ(state.newAddress(), "");
  EXPECT_EQ(toasts.shown.back(), "Landlord saved. Usable in 24 hours.");
  const auto after = *vm->saved(kHeld);
  EXPECT_EQ(after.label, "Landlord");
  EXPECT_EQ(after.address, kHeld);
  EXPECT_EQ(after.added, before.added);
  // Still Paid, Sol, Held and Undated: the upper-case spelling was matched to Held and did not
  // become a fifth entry.
  EXPECT_EQ(vm->whitelist().size(), 4u);

  // A label typed past the bound keeps its first characters, and its toast names it short.
  state.openAdd();
  // The bound is applied when the label is set and not when it is saved, so the field itself never
  // holds more than the maximum.
  state.setNewLabel(std::string(10'000, 'l'));
  EXPECT_EQ(state.newLabel(), std::string(core::names::maxLength, 'l'));
  state.setNewKind(ChainKind::evm);
  state.setNewAddress(kHeld);
  state.save();
  EXPECT_EQ(vm->saved(kHeld)->label, std::string(core::names::maxLength, 'l'));
  // The toast has a shorter bound than the label: one character fewer than that bound and an
  // ellipsis, so the name in the sentence is exactly inSentenceLength characters long.
  EXPECT_EQ(toasts.shown.back(),
            std::string(core::names::inSentenceLength - 1, 'l') + "\u2026 saved. Usable in 24 hours.");
  state.openAdd();
  state.setNewLabel("Landlord");
  state.setNewKind(ChainKind::evm);
  state.setNewAddress(kHeld);
  state.save();

  // A new one is listed on hold, cannot be picked, and Whitelist only keeps Review off for it.
  state.openAdd();
  state.setNewKind(ChainKind::evm);
  state.setNewLabel("Fresh");
  state.setNewAddress(kNew);
  state.save();
  ASSERT_TRUE(vm->saved(kNew));
  EXPECT_TRUE(vm->saved(kNew)->hold(clock));
  EXPECT_EQ(state.address(), "") << "saving does not fill the recipient";
  // The form changed only its own kind, so the sheet is still on Solana. Without this change the
  // EVM address would be refused for its network and not for its hold.
  state.setChain(Chain::ethereum());
  vm->setWhitelistOnly(true);
  state.pick(*vm->saved(kNew));
  EXPECT_EQ(state.address(), "");
  // Typing a held address is allowed where picking it is not, so the recipient is filled this time
  // and it is canReview() that has to refuse.
  state.setAddress(kNew);
  state.setAmount("1");
  EXPECT_FALSE(state.canReview());
  // Removing it from the list.
  const auto rows = state.savedRows();
  // removeSaved() takes a position in the list as shown. Only one row matches, so the positions
  // that shift after the removal are never used.
  for (int i = 0; i < rows.size(); ++i)
    if (rows[i].toMap()["address"].toString().toStdString() == kNew) state.removeSaved(i);
  EXPECT_FALSE(vm->saved(kNew));
}

// Calls review() with no approval host attached, so it goes as far as preparing the send and
// showing what failed. The source's `prepared` list tells whether a call got through.
TEST_F(SendSheet, ReviewPreparesTheSnapshotAndShowsEveryFailure) {
  vm->setWhitelistOnly(false);
  {
    // Set in a block of its own so that the German reading of the comma ends with it. Both the
    // amount check and review() read the text, so both have to run inside.
    brisel::test::UserLocale german{"de_DE.UTF-8"};
    state.start(main.id.uuidString(), Chain::ethereum(), "ETH");
    state.setAddress(kNew + " ");
    state.setAmount("1,5");
    ASSERT_TRUE(state.canReview());
    state.review();
  }
  ASSERT_EQ(source->prepared.size(), 1u);
  // Multiplied before it is divided, so the integer result is exactly 1.5 * 10^18.
  EXPECT_EQ(source->prepared[0].value, 3 * kEther / 2) << "1,5 in German is 1.5";
  EXPECT_EQ(source->prepared[0].to, kNew) << "prepared for the trimmed address";
  EXPECT_FALSE(state.busy());
  EXPECT_FALSE(state.error()) << "no approval host: nothing is asked, and nothing fails";

  // A failing hazard check never reaches an approval: its text shows.
  state.setAmount("1.5");
  // Unlike a thrown error, this is a send that was prepared and then failed a check, and it has to
  // stop the review all the same.
  source->checks = {{"Simulation failed", wallet::HazardCheck::Status::fail, "insufficient funds for gas"}};
  state.review();
  EXPECT_EQ(state.error(), "insufficient funds for gas");
  // A failed check without a text must still leave an error. Otherwise the review would end with
  // no approval and no reason shown.
  source->checks = {{"Simulation failed", wallet::HazardCheck::Status::fail, ""}};
  state.review();
  EXPECT_TRUE(state.error());
  // Under Whitelist only, Review is off for an unsaved address and does nothing if called.
  vm->setWhitelistOnly(true);
  state.review();
  // One send from the German block and two with failing checks. The fourth call, under Whitelist
  // only, added nothing.
  EXPECT_EQ(source->prepared.size(), 3u);
}

// Turning protection on asks nothing; turning it off asks the owner and goes through only on a
// pass. The answers are scripted in order, one for each round of the loop.
TEST_F(SendSheet, WhitelistOnlyGoesOffOnlyAfterTheOwnerCheck) {
  state.start(main.id.uuidString(), Chain::ethereum(), std::nullopt);
  vm->setWhitelistOnly(false);
  state.requestWhitelistOnly(true);
  EXPECT_TRUE(vm->whitelistOnly()) << "on is free";
  EXPECT_TRUE(source->ownerReasons.empty());

  source->owner = {wallet::OwnerCheck::refused, wallet::OwnerCheck::cancelled,
                   wallet::OwnerCheck::notEvaluable, wallet::OwnerCheck::passed};
  // The toast expected for the answer at the same index. A cancelled check is silent because the
  // user ended it, and a passed one needs no toast.
  const std::vector<std::optional<std::string>> toastsSeen{SendSheetState::ownerRefused, std::nullopt,
                                                           SendSheetState::ownerUnavailable, std::nullopt};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Emptied each round, so that a toast from the round before cannot stand in for a missing one.
    toasts.shown.clear();
    state.requestWhitelistOnly(false);
    EXPECT_TRUE(state.checkingOwner());
    state.requestWhitelistOnly(false);  // a second tap while asking asks nothing more
    // The answer does not arrive within the request, so the loop runs until checkingOwner() falls.
    // The switch and the toast are settled only after that.
    ASSERT_TRUE(spinUntil([&] { return !state.checkingOwner(); }));
    // The first three answers leave the switch on; only the fourth, the pass, turns it off.
    EXPECT_EQ(vm->whitelistOnly(), i < 3);
    EXPECT_EQ(toasts.shown.empty() ? std::nullopt : std::optional(toasts.shown.back()), toastsSeen[i]);
  }
  // Eight requests but four questions. Had the second taps got through, they would also have used
  // up the scripted answers meant for later rounds.
  EXPECT_EQ(source->ownerReasons, std::vector<std::string>(4, "Turn off Whitelist only"));
}

TEST_F(SendSheet, TheFormsTexts) {
  state.start(main.id.uuidString(), Chain::solana(), std::nullopt);
  EXPECT_EQ(state.addressPlaceholder(), "Solana address");
  EXPECT_EQ(state.availableText(), "5 available");
  EXPECT_EQ(state.fromTitle(), "Main");
  state.setChain(Chain::vesk());
  EXPECT_EQ(state.addressPlaceholder(), "alice.vesk or 64-character account");
  EXPECT_EQ(state.availableText(), "0 available");
  // An index into sendPickerChains(), whose first entry is Ethereum Sepolia.
  state.setChainIndex(0);
  EXPECT_EQ(state.chain(), Chain::sepolia());
  EXPECT_EQ(state.addressPlaceholder(), "0x… address or ENS name");
  // Before the first load a positive amount says the balances are loading.
  auto empty = std::make_shared<SendSheetSource>([this] { return clock; });
  empty->records = {main};
  // Never refreshed, so its balances are unknown and not zero. The sheet must say so instead of
  // claiming that only 0 is held.
  WalletsViewModel loading(WalletsViewModel::Services{.source = empty});
  SendSheetState sheet;
  sheet.setWallets(&loading);
  sheet.start(std::nullopt, Chain::ethereum(), std::nullopt);
  sheet.setAmount("1");
  EXPECT_EQ(sheet.line(), (SendSheetState::Line{"shortfall", "Balances are still loading."}));
}

// Fixes the order of the networks, seven test networks before nine main ones. The sheet selects by
// position, so an entry put in the middle changes what an index means.
TEST(SendNetworks, TheListTitlesAndTheLock) {
  const auto& chains = sendPickerChains();
  ASSERT_EQ(chains.size(), 16u);
  // Compares addresses: both calls must return the same list, so a reference taken from it stays
  // good and no copy is made for each use.
  EXPECT_EQ(&chains, &sendPickerChains());
  const std::vector<std::string> ids{"sepolia",
                                     "base-sepolia",
                                     "bnb-testnet",
                                     "monad-testnet",
                                     "arbitrum-sepolia",
                                     "robinhood-testnet",
                                     "solana-devnet",
                                     "ethereum",
                                     "base",
                                     "bnb",
                                     "monad",
                                     "arbitrum",
                                     "polygon",
                                     "robinhood",
                                     "solana",
                                     "vesk"};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(chains[i].id, ids[i]);
    EXPECT_EQ(sendChainTitle(chains[i]), chains[i].name);
    EXPECT_FALSE(sendLocked(chains[i])) << "sends are on in this build";
  }
  EXPECT_EQ(sendChainTitle(chains[0]), "Ethereum Sepolia");
  EXPECT_EQ(sendChainTitle(chains[15]), "VESK");
}

}  // namespace
}  // namespace brisel::app::test

namespace brisel::app::test {
namespace {

// Three wallets W1 to W3, of which only W2 holds anything and only W2 has a Solana address. No
// prices are set, and the real clock will do because no test here depends on an address's age.
class TransferSheet : public testing::Test {
 protected:
  TransferSheet() {
    for (unsigned char tag : {1, 2, 3})
      source->records.push_back(record(tag, "W" + std::to_string(tag),
                                       "0x" + std::string(40, static_cast<char>('0' + tag)),
                                       tag == 2 ? kNewSol : std::string()));
    source->hold(source->records[1], Chain::ethereum(), 2 * kEther);
    source->hold(source->records[1], Chain::solana(), 1'000'000'000ULL);
    vm = std::make_unique<WalletsViewModel>(WalletsViewModel::Services{.source = source});
    vm->refresh();
    state.setWallets(vm.get());
  }
  // Counts from zero while the names count from one: id(1) is W2, the wallet with the balances.
  std::string id(int i) const { return source->records[static_cast<std::size_t>(i)].id.uuidString(); }

  std::shared_ptr<SendSheetSource> source = std::make_shared<SendSheetSource>(platform::Date::now);
  std::unique_ptr<WalletsViewModel> vm;
  TransferSheetState state;
};

TEST_F(TransferSheet, OpeningAndTheWalletPair) {
  // Keeps From and To on different wallets. To is the first wallet in the list that is not From,
  // and it is chosen again as soon as From takes its place.
  state.start(id(1));
  EXPECT_EQ(state.fromID(), id(1));
  EXPECT_EQ(state.toID(), id(0)) << "from the second of three, to the first";
  // W2 holds nothing on Base, so this sheet does not open on the largest holding as the send sheet
  // does.
  EXPECT_EQ(state.chain(), Chain::base());
  EXPECT_EQ(state.token(), "ETH");
  EXPECT_EQ(state.toOptions().size(), 2);
  state.setFromID(id(0));
  EXPECT_EQ(state.toID(), id(1)) << "From takes To's wallet: To moves to the first other";
  // An id that matches no wallet falls back to the first one, so the sheet never opens without a
  // source while wallets exist.
  state.start("not a wallet");
  EXPECT_EQ(state.fromID(), id(0));
  // One wallet: nothing to move between.
  auto one = std::make_shared<SendSheetSource>(platform::Date::now);
  one->records = {source->records[0]};
  WalletsViewModel single(WalletsViewModel::Services{.source = one});
  TransferSheetState alone;
  alone.setWallets(&single);
  alone.start(std::nullopt);
  EXPECT_FALSE(alone.enoughWallets());
  EXPECT_EQ(alone.toID(), "");
  // A proper amount, so Review stays off because there is no second wallet and not because the
  // amount is missing.
  alone.setAmount("1");
  EXPECT_FALSE(alone.canReview());
}

// Follows one sheet through its amounts, its arrival note and a failed review. The shortfall line
// leaves out the wallet's name, which the send sheet's line includes.
TEST_F(TransferSheet, AmountsLinesAndTheArrivalNote) {
  state.start(id(1));
  state.setChain(Chain::ethereum());
  EXPECT_EQ(state.availableText(), "2 available");
  state.setAmount("2.5");
  EXPECT_FALSE(state.canReview());
  EXPECT_EQ(state.lineText(), "Only 2 ETH on Ethereum.");
  state.tapChip("Max");
  EXPECT_EQ(state.amount(), "2") << "the exact balance, no fee held back";
  EXPECT_TRUE(state.canReview());
  state.tapChip("25%");
  EXPECT_EQ(state.amount(), "0.5");
  EXPECT_EQ(state.arrival(), "Arrives at W1, 0x1111…1111 on Ethereum.");
  state.setChain(Chain::vesk());
  EXPECT_EQ(state.arrival(), "Arrives at W1,  on VESK.") << "no VESK account: the address part is empty";
  state.setToken("USDC");
  state.setAmount("1");
  EXPECT_EQ(state.lineText().toStdString(), "Only 0 USDC on VESK.");

  // A failure is shown, and a network change keeps it (only the asset follows the network).
  state.setChain(Chain::ethereum());
  state.setToken("ETH");
  source->prepareError = "No route.";
  state.review();
  // The source records a request before it fails it, so the destination can be checked although
  // nothing was prepared. It is the EVM address of W1, the To wallet.
  ASSERT_EQ(source->prepared.size(), 1u);
  EXPECT_EQ(source->prepared[0].to, "0x1111111111111111111111111111111111111111");
  EXPECT_EQ(state.lineText(), "No route.");
  state.setChain(Chain::solana());
  EXPECT_EQ(state.token(), "SOL");
  EXPECT_EQ(state.error(), "No route.");
}

}  // namespace
}  // namespace brisel::app::test
