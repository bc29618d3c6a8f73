// What a wallet's own page and its cards say: the balance card's label, the address lines, the
// removal message, the VESK account card's amount, subtitle and button in every state, the spending
// policy's lines and presets, and the partner key's lines and button.

#include "app/wallets/OneWalletText.h"
#include "app/wallets/SecurityCardsText.h"
#include "app/wallets/VeskAccountText.h"

#include <gtest/gtest.h>

namespace brisel::app {
namespace {

using wallet::Decimal;
using wallet::UInt128;
using Loaded = VeskAccountText::Loaded;
using Action = VeskAccountText::Action;

// Built as a product because a 64-bit literal stops near 1.8 * 10^19, far short of 10^24. The cast
// has to sit on the first factor: it makes the multiplication 128-bit, while two plain 64-bit
// factors would wrap before the result was widened.
const UInt128 kVesk = static_cast<UInt128>(1'000'000'000'000ULL) * 1'000'000'000'000ULL;  // 10^24

TEST(OneWalletText, TheLabelKeepsTheNamesCapitals) {
  EXPECT_EQ(OneWalletText::label("Savings", 24), "Savings, recovery phrase, 24 words");
  EXPECT_EQ(OneWalletText::label("My BIG Wallet", 12), "My BIG Wallet, recovery phrase, 12 words");
  // The capital here is a two-byte UTF-8 character, so a label that changed case or cut the name
  // byte by byte would break it.
  EXPECT_EQ(OneWalletText::label("Ölkasse", 12), "Ölkasse, recovery phrase, 12 words");
}

// One record is changed step by step, and the lines are built again after each change because they
// are a result computed from the record, not a view of it. The optional veskAccount decides
// whether there is a third line.
TEST(OneWalletText, AddressLinesShowVeskOnlyWithAnAccount) {
  wallet::WalletRecord record;
  record.evmAddress = "0x9F3bA0c1D2e3F4a5B6c7D8e9F0a1B2c3D4e5F6A7";
  record.solanaAddress = "7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU";
  auto lines = OneWalletText::addressLines(record);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].name, "EVM");
  // Six leading characters, the 0x among them, and the last four. The help text below keeps the
  // whole address, so a reader can still check what will be copied.
  EXPECT_EQ(lines[0].shown, "0x9F3b…F6A7");
  EXPECT_EQ(lines[0].help, "Copy EVM address: 0x9F3bA0c1D2e3F4a5B6c7D8e9F0a1B2c3D4e5F6A7");
  EXPECT_EQ(lines[0].logos.front(), "ethereum");
  // Only the first logo and the absence of Solana are pinned, so another EVM network can join the
  // list without breaking this test.
  EXPECT_EQ(std::find(lines[0].logos.begin(), lines[0].logos.end(), "solana"), lines[0].logos.end());
  EXPECT_EQ(lines[1].logos, std::vector<std::string>{"solana"});
  EXPECT_EQ(OneWalletText::copiedToast(lines[1].name), "Solana address copied");

  record.veskAccount = "";  // an empty account still counts as one
  lines = OneWalletText::addressLines(record);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].name, "VESK");
  record.veskAccount = "abcdefghijklmn";  // 14 characters: whole
  EXPECT_EQ(OneWalletText::addressLines(record)[2].shown, "abcdefghijklmn");
  record.veskAccount = "abcdefghijklmno";  // 15: short
  EXPECT_EQ(OneWalletText::addressLines(record)[2].shown, "abcdef…lmno");
  // Shortening touches only what is shown. The address field must stay whole, since a shortened
  // one would be useless to paste.
  EXPECT_EQ(OneWalletText::addressLines(record)[2].address, "abcdefghijklmno");
}

TEST(OneWalletText, SecurityLinesFollowTheBackupAndTheLocale) {
  wallet::WalletRecord record;
  record.wordCount = 24;
  // The moment is exactly midnight UTC, so a calendar in a zone west of it would print December
  // 18. That is why the calendars below name their zone and locale instead of taking the
  // machine's.
  record.created = platform::Date::fromUnix(1'766'102'400);  // 2025-12-19 00:00 UTC
  const auto lines = OneWalletText::securityLines(record, core::UserCalendar("UTC", "en_US"));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], (std::pair<std::string, std::string>{"Recovery phrase", "24 words, not backed up"}));
  EXPECT_EQ(lines[2], (std::pair<std::string, std::string>{"Created", "Dec 19, 2025"}));
  EXPECT_EQ(lines[3].second, "m/44'/60'/0'/0/0");
  record.backedUp = true;
  EXPECT_EQ(OneWalletText::securityLines(record, core::UserCalendar("UTC", "de_DE"))[1].second,
            "24 words, backed up");
  // The same moment as above: the locale changes the order and the separators, not the day.
  EXPECT_EQ(OneWalletText::securityLines(record, core::UserCalendar("UTC", "de_DE"))[2].second, "19.12.2025");
}

// Two independent choices make up the message: whether an amount is worth naming, and which ending
// the backup state calls for. A total of 0.01 counts as nothing to name, 12.5 is padded to $12.50,
// and 1234.567 is rounded and grouped to $1,234.57.
TEST(OneWalletText, TheRemovalMessageNamesWhatIsHeldAndWhetherItComesBack) {
  const struct {
    double total;
    bool backedUp;
    const char* message;
  } cases[] = {
      {0.01, true,
       "Its keys are deleted from this computer. You can restore it any time with its recovery phrase."},
      {12.5, true,
       "It holds $12.50. Its keys are deleted from this computer. You can restore it any time with its "
       "recovery "
       "phrase."},
      {0, false,
       "Its words aren't backed up: once removed, this wallet and anything on it can't be recovered."},
      {12.5, false,
       "It holds $12.50. Its words aren't backed up: once removed, this wallet and anything on it can't be "
       "recovered."},
      {1234.567, true,
       "It holds $1,234.57. Its keys are deleted from this computer. You can restore it any time with its "
       "recovery phrase."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OneWalletText::removalMessage(c.total, c.backedUp), c.message) << c.total;
  // What couldn't be read is named as unknown, never counted as nothing.
  const struct {
    // With something unread, the total is only a lower bound, hence "at least". For 0 and 0.01 the
    // amount is dropped and the unknown part opens the message. Two names are joined by "and",
    // three take a comma first, and the verb turns to "are" when networks and unpriced tokens are
    // both listed.
    double total;
    std::vector<std::string> networks;
    std::vector<std::string> unpriced;
    const char* prefix;
  } unknown[] = {
      {6347.12, {"Base", "Solana"}, {}, "It holds at least $6,347.12, but what it holds on Base and Solana is unknown. "},
      {0, {"Base"}, {}, "What it holds on Base is unknown. "},
      {0.01, {"Base", "Arbitrum", "Solana"}, {}, "What it holds on Base, Arbitrum and Solana is unknown. "},
      {12.5, {}, {"FOO"}, "It holds at least $12.50, but the worth of its FOO is unknown. "},
      {12.5, {"Base"}, {"FOO", "BAR"},
       "It holds at least $12.50, but what it holds on Base and the worth of its FOO and BAR are unknown. "},
  };
  // The wallet is backed up in these rows, so the ending stays the same and only the prefix
  // varies. Each prefix ends in a space because the ending is appended directly.
  for (const auto& c : unknown)
    EXPECT_EQ(OneWalletText::removalMessage(c.total, true, c.networks, c.unpriced),
              std::string(c.prefix) +
                  "Its keys are deleted from this computer. You can restore it any time with its recovery phrase.")
        << c.prefix;
  EXPECT_EQ(OneWalletText::removalTitle("Savings"), "Remove Savings from this computer?");
  EXPECT_EQ(OneWalletText::removalTitle(std::nullopt), "Remove wallet from this computer?");
  EXPECT_EQ(OneWalletText::removedToast("Savings"), "Savings removed");
  EXPECT_EQ(OneWalletText::removeFromDevice(), "Remove from this computer");
}

// The storage price works out to 10^19 base units a byte. In the first case 3 VESK less 1 for
// storage and 1 locked leaves 1. UINT64_MAX bytes cost about 1.8 * 10^38, which a UInt128 still
// holds, as its limit is about 3.4 * 10^38.
TEST(VeskAccountText, AvailableIsCountedInBaseUnits) {
  using State = wallet::VeskClient::AccountState;
  // 100000 bytes of storage cost 10^24 (1 VESK).
  EXPECT_EQ(VeskAccountText::available(State{3 * kVesk, kVesk, 100'000}), kVesk);
  EXPECT_EQ(VeskAccountText::availableText(State{3 * kVesk, kVesk, 100'000}), "1");
  // The amount equals the storage cost plus locked: nothing; locked beyond what is left: nothing.
  EXPECT_EQ(VeskAccountText::available(State{2 * kVesk, kVesk, 100'000}), 0u);
  // The amounts are unsigned, so 2 - 1 - 5 would wrap to a huge balance. The result has to stop at
  // zero before such a subtraction happens.
  EXPECT_EQ(VeskAccountText::available(State{2 * kVesk, 5 * kVesk, 100'000}), 0u);
  // Here the storage cost alone, 1 VESK, is more than the half VESK held, so the first subtraction
  // needs the same guard as the locked part.
  EXPECT_EQ(VeskAccountText::available(State{kVesk / 2, 0, 100'000}), 0u);
  EXPECT_EQ(VeskAccountText::availableText(State{2 * kVesk, 5 * kVesk, 100'000}), "0");
  // The largest storage use does not overflow.
  EXPECT_EQ(VeskAccountText::available(State{kVesk, 0, UINT64_MAX}), 0u);
  EXPECT_EQ(VeskAccountText::availableText(State{kVesk + kVesk / 4, 0, 0}), "1.25");
}

TEST(VeskAccountText, EachStateHasItsSubtitleAndButton) {
  // Passed in with each row, though its amount shows only in the active one: 3 less 1 for storage
  // and 1 locked gives "1 VESK available".
  const wallet::VeskClient::AccountState funded{3 * kVesk, kVesk, 100'000};
  const struct {
    Loaded loaded;
    bool hasAccount;
    const char* subtitle;
    // Empty means the card shows no button, which differs from a button that is shown but
    // disabled.
    std::optional<VeskAccountText::Button> button;
  } cases[] = {
      {Loaded::loading, false, "Not added yet", VeskAccountText::Button{"Add", Action::add, true}},
      {Loaded::missing, false, "Not added to this wallet yet",
       VeskAccountText::Button{"Add", Action::add, true}},
      {Loaded::loading, true, "Checking VESK", std::nullopt},
      {Loaded::active, true, "1 VESK available",
       VeskAccountText::Button{"Add funds", Action::addFunds, true}},
      {Loaded::inactive, true, "Waiting for its first VESK",
       VeskAccountText::Button{"Add funds", Action::addFunds, true}},
      {Loaded::unknown, true, "Couldn't reach VESK right now", std::nullopt},
      {Loaded::missing, true, "Not added to this wallet yet", std::nullopt},
  };
  for (const auto& c : cases) {
    // Two rows share the subtitle "Not added to this wallet yet", so a failure traced to that text
    // can belong to either; the button expected tells them apart.
    SCOPED_TRACE(c.subtitle);
    EXPECT_EQ(VeskAccountText::subtitle(c.loaded, c.hasAccount, funded), c.subtitle);
    EXPECT_EQ(VeskAccountText::trailing(c.loaded, c.hasAccount, false), c.button);
  }
  // While an add runs the button reads "Adding" and does not react.
  EXPECT_EQ(VeskAccountText::trailing(Loaded::missing, false, true),
            (VeskAccountText::Button{"Adding", Action::add, false}));
}

// The limit is 22 characters. From 23 on, the first ten and the last eight remain around the
// ellipsis.
TEST(VeskAccountText, LongAccountsAreShortened) {
  EXPECT_EQ(VeskAccountText::shortAccount("abcdefghijklmnopqrstuv"), "abcdefghijklmnopqrstuv");  // 22
  EXPECT_EQ(VeskAccountText::shortAccount("abcdefghijklmnopqrstuvw"), "abcdefghij…pqrstuvw");    // 23
  const std::string implicit(64, 'a');
  EXPECT_EQ(VeskAccountText::shortAccount(implicit), "aaaaaaaaaa…aaaaaaaa");
  EXPECT_EQ(VeskAccountText::copyLabel("bob.vesk"), "Copy VESK account bob.vesk");
}

TEST(SpendPolicyText, LinesAreDollarsInPlainDecimals) {
  // Dereferences the parse result unchecked, so pass it only text that is a valid decimal.
  const auto d = [](const char* text) { return *Decimal::parse(text); };
  // $600 spent of a $500 limit leaves nothing; an unreadable record leaves nothing either.
  EXPECT_EQ(SpendPolicyText::leftToday(d("500"), d("600")), d("0"));
  EXPECT_EQ(SpendPolicyText::leftToday(d("500"), d("487.5")), d("12.5"));
  // A missing record must not read as nothing spent, or the full $500 would seem to be left.
  EXPECT_EQ(SpendPolicyText::leftToday(d("500"), std::nullopt), d("0"));
  // The amounts print as the decimals stand: 12.5 becomes "$12.5", where the removal message would
  // write "$12.50".
  const auto lines = SpendPolicyText::lines(d("500"), d("12.5"), d("50"));
  const SpendPolicyText::Lines expected{{"Daily limit", "$500"},
                                        {"Left today", "$12.5"},
                                        {"Assistant, per move", "up to $50"},
                                        {"Assistant pays out to", "Your own addresses only"},
                                        {"New address", "Warned before Approve"}};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(SpendPolicyText::dollars(d("1000")), "$1000");  // no grouping
  // The order matters as well as the values: the spending card's chips are chosen by position, so
  // 0 picks $25 and 2 picks $250.
  EXPECT_EQ(SpendPolicyText::presets(), (std::vector<Decimal>{Decimal(25), Decimal(100), Decimal(250)}));
  // The current cap comes first and the chosen one second. Swapping them would turn a raise, which
  // asks for the password, into a lowering, which does not.
  EXPECT_EQ(SpendPolicyText::judge(Decimal(100), Decimal(250)), SpendPolicyText::Change::raise);
  EXPECT_EQ(SpendPolicyText::judge(Decimal(100), Decimal(25)), SpendPolicyText::Change::lower);
  EXPECT_EQ(SpendPolicyText::judge(Decimal(100), Decimal(100)), SpendPolicyText::Change::same);
  EXPECT_EQ(SpendPolicyText::raiseReason(Decimal(250)), "Raise the assistant's cap to $250");
  EXPECT_NE(SpendPolicyText::note().find("You approve every move with your wallet password."),
            std::string::npos);
}

// The second argument of lines tells whether the build carries its own token and defaults to no. A
// saved key wins over that token in the text, while either one is enough to make confidential
// swaps available.
TEST(PartnerKeyText, LinesAndButtonFollowTheSavedKeyAndTheField) {
  EXPECT_EQ(PartnerKeyText::lines(false),
            (PartnerKeyText::Lines{{"Swaps and bridges", "Drovo Swap API"},
                                   {"Partner key", "Not set, 0.2% API fee"},
                                   {"Confidential swaps", "Need a partner key"}}));
  EXPECT_EQ(PartnerKeyText::lines(true)[1].second, "Set");
  EXPECT_EQ(PartnerKeyText::lines(true)[2].second, "Available");
  // The build's own token: available without a key of the user's, and a saved key still says "Set".
  EXPECT_EQ(PartnerKeyText::lines(false, true),
            (PartnerKeyText::Lines{{"Swaps and bridges", "Drovo Swap API"},
                                   {"Partner key", "Brisel's, built in"},
                                   {"Confidential swaps", "Available"}}));
  EXPECT_EQ(PartnerKeyText::lines(true, true)[1].second, "Set");
  EXPECT_EQ(PartnerKeyText::placeholder(false), "Paste a Drovo partner key");
  EXPECT_EQ(PartnerKeyText::placeholder(true), "Replace partner key");
  // The four rows cover each combination of the two flags. "Remove" appears only when the field is
  // empty and a key is saved; typing turns it back into "Save", which then replaces the key. The
  // button is disabled only when there is nothing to save or remove.
  const struct {
    bool typedEmpty, saved;
    const char* title;
    bool enabled;
  } cases[] = {{true, false, "Save", false},
               {false, false, "Save", true},
               {true, true, "Remove", true},
               {false, true, "Save", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(PartnerKeyText::buttonTitle(c.typedEmpty, c.saved), c.title);
    EXPECT_EQ(PartnerKeyText::buttonEnabled(c.typedEmpty, c.saved), c.enabled);
  }
}

}  // namespace
}  // namespace brisel::app
