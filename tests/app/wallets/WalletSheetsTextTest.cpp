// The wallet sheets' texts: the receive sheet's wallet, address, short form and notes; the token
// sheet's headline, change, price and rows; the history sheet's subtitle, count and labels; the
// activity detail's headline, status tone, lines and buttons.

#include "app/wallets/ActivityDetailText.h"
#include "app/wallets/ReceiveAddress.h"
#include "app/wallets/TokenSheetText.h"
#include "platform/DecimalText.h"

#include <gtest/gtest.h>

namespace brisel::app {
namespace {

using wallet::Chain;

// Builds a wallet whose id and addresses all follow from one tag, so two calls with the same tag
// give the same wallet id. Tag 1 gives "0x" and forty '1' characters as the EVM address, and 44
// 'B' characters as the Solana one. Keep tags between 0 and 9, or the EVM address stops being made
// of digits. The VESK account stays unset unless a test passes one.
WalletAccount account(unsigned char tag, std::string name, std::optional<std::string> vesk = std::nullopt) {
  platform::Uuid::Bytes bytes{};
  bytes.fill(tag);
  wallet::WalletRecord r;
  r.id = platform::Uuid(bytes);
  r.name = std::move(name);
  r.evmAddress = "0x" + std::string(40, static_cast<char>('0' + tag));
  r.solanaAddress = std::string(44, static_cast<char>('A' + tag));
  r.veskAccount = std::move(vesk);
  return WalletAccount{r};
}

// The id as text, the form in which holdings, activity entries and the sheets' wallet choice name
// a wallet.
std::string id(const WalletAccount& w) { return w.record.id.uuidString(); }

TEST(ReceiveAddress, WalletAddressAndNotes) {
  const std::vector<WalletAccount> none;
  const std::vector<WalletAccount> one{account(1, "Main")};
  const std::vector<WalletAccount> three{account(1, "Main"), account(2, "Savings", "savings.vesk"),
                                         account(3, "Spare")};
  struct Case {
    const char* name;
    // A reference, so the wallet lists must be named locals that outlive the table; a temporary
    // list here would dangle.
    const std::vector<WalletAccount>& wallets;
    std::string given;
    std::string starts;
  };
  // The given id wins only when it matches a wallet. An empty or unknown id falls back to the
  // first wallet, and an empty list gives empty text.
  const Case starts[] = {
      {"no wallet", none, "", ""},
      {"one, none given", one, "", id(one[0])},
      {"one, an id matching none", one, "NOT-A-WALLET", id(one[0])},
      {"the second of three", three, id(three[1]), id(three[1])},
  };
  for (const auto& c : starts)
    EXPECT_EQ(ReceiveAddress::startingWallet(c.wallets, c.given), c.starts) << c.name;

  EXPECT_EQ(ReceiveAddress::address(none, "", Chain::base()), "");
  const auto base = ReceiveAddress::address(three, id(three[0]), Chain::base());
  EXPECT_EQ(base, three[0].record.evmAddress);
  EXPECT_EQ(ReceiveAddress::address(three, id(three[0]), Chain::ethereum()), base);  // one EVM address
  EXPECT_EQ(ReceiveAddress::address(three, id(three[0]), Chain::solana()), three[0].record.solanaAddress);
  // The VESK account is stored apart from the EVM address, so a wallet can have one without the
  // other.
  EXPECT_EQ(ReceiveAddress::address(three, id(three[1]), Chain::vesk()), "savings.vesk");
  // Without a VESK account: no address, and the sheet says why instead of offering a copy.
  EXPECT_EQ(ReceiveAddress::address(three, id(three[0]), Chain::vesk()), "");
  EXPECT_EQ(ReceiveAddress::missing(three, id(three[0]), Chain::vesk()),
            "This wallet has no VESK account yet. Add it in Wallets (one approval with your wallet password).");
  EXPECT_EQ(ReceiveAddress::missing(three, id(three[1]), Chain::vesk()), "");
  EXPECT_EQ(ReceiveAddress::missing(three, id(three[0]), Chain::base()), "");
  EXPECT_EQ(ReceiveAddress::missing(none, "", Chain::vesk()), "");  // no wallet: nothing to say

  // The limit for showing an address whole: 22 characters stay as they are, while 23 are cut to
  // the first 10, an ellipsis and the last 8. In the next case that drops "01234" from the middle.
  EXPECT_EQ(ReceiveAddress::shortForm(std::string(22, 'a')), std::string(22, 'a'));
  EXPECT_EQ(ReceiveAddress::shortForm("abcdefghij0123456789XYZ"), "abcdefghij\u202656789XYZ");
  // An EVM address has 42 characters, so position 34 starts its last 8.
  EXPECT_EQ(ReceiveAddress::shortForm(base), base.substr(0, 10) + "\u2026" + base.substr(34));

  EXPECT_EQ(ReceiveAddress::note(Chain::arbitrum()),
            "Only send assets on Arbitrum to this address. The same address works on every EVM network: "
            "Ethereum, Base, BNB Chain, Monad, Arbitrum, Polygon, Robinhood Chain.");
  EXPECT_EQ(ReceiveAddress::note(Chain::solana()),
            "Only send Solana assets (SOL and SPL tokens) to this address.");
  EXPECT_NE(ReceiveAddress::note(Chain::vesk()).find("VESK account ID"), std::string::npos);
}

// Makes one holding of a token group. The symbol also serves as the name, and the exact text is
// written from the same amount with six decimals, so the two can't disagree. A missing price means
// unpriced, which differs from a price of zero.
Holding part(const WalletAccount& w, const Chain& chain, const std::string& symbol, double amount,
             std::optional<double> price, std::optional<double> change = std::nullopt) {
  return Holding{id(w), chain, symbol, symbol, platform::fixedDecimal(amount, 6), amount, price, change};
}

TEST(TokenSheetText, HeadlineChangePriceAndRows) {
  const std::vector<WalletAccount> wallets{account(1, "Main"), account(2, "Savings")};
  // A group without holdings still needs a full set of texts: an amount of 0 and a reason for the
  // missing price.
  TokenGroup empty{"ETH", "Ether", std::nullopt, false, {}};
  auto shown = TokenSheetText::of(empty, wallets, "en_US");
  EXPECT_EQ(shown.headline, "0 ETH");
  EXPECT_EQ(shown.change, "No price right now");
  EXPECT_FALSE(shown.priced);
  EXPECT_TRUE(shown.rows.empty());
  // Only the flag changes, which shows that being a testnet coin outranks the plain missing price
  // as the reason given.
  empty.testnet = true;
  shown = TokenSheetText::of(empty, wallets, "en_US");
  EXPECT_EQ(shown.change, "Testnet coins have no value");
  EXPECT_EQ(shown.subtitle, "Ether (testnet)");

  // The first holding priced, the second not: the dollar total and the price column.
  TokenGroup pepe{"PEPE",
                  "Pepe",
                  std::nullopt,
                  false,
                  {part(wallets[0], Chain::base(), "PEPE", 2500, 0.004, 0.0),
                   part(wallets[1], Chain::ethereum(), "PEPE", 2500, std::nullopt)}};
  shown = TokenSheetText::of(pepe, wallets, "en_US");
  // 2,500 at 0.004 makes $10.00. The unpriced holding adds nothing to the dollars, but its 2,500
  // still count in the 5,000 PEPE of the change line.
  EXPECT_EQ(shown.headline, "$10.00");
  EXPECT_EQ(shown.change, "0.00% in 24h, 5,000 PEPE");
  EXPECT_EQ(shown.changeTone, 1);  // zero counts as green
  // Below one cent a price keeps three significant digits, so 0.004 reads 0.00400 and 0.0001234
  // reads 0.000123. From 0.01 on, the cases here show two decimals.
  EXPECT_EQ(shown.price, "$0.00400");
  EXPECT_EQ(shown.logoChainID, "");  // two networks: no badge
  // Stops the test here on a wrong count, since the indexing below would otherwise read past the
  // end.
  ASSERT_EQ(shown.rows.size(), 2u);
  // Equal amounts keep the group's order.
  EXPECT_EQ(shown.rows[0].wallet, "Main");
  // A row leaves out the cents of a whole dollar value, unlike the headline's "$10.00".
  EXPECT_EQ(shown.rows[0].value, "$10");
  EXPECT_EQ(shown.rows[1].wallet, "Savings");
  EXPECT_EQ(shown.rows[1].value, "No price");
  EXPECT_EQ(shown.rows[1].amount, "2,500 PEPE");
  EXPECT_EQ(TokenSheetText::priceText(0.004, "de_DE"), "$0,00400");
  EXPECT_EQ(TokenSheetText::priceText(0.01, "en_US"), "$0.01");
  EXPECT_EQ(TokenSheetText::priceText(0.0001234, "en_US"), "$0.000123");

  // Only the second holding priced: the amount headline and no price.
  TokenGroup usdc{"USDC",
                  "USD Coin",
                  std::nullopt,
                  false,
                  {part(wallets[0], Chain::base(), "USDC", 1, std::nullopt),
                   part(account(9, "Gone"), Chain::base(), "USDC", 9.99, 1.0, -0.1)}};
  shown = TokenSheetText::of(usdc, wallets, "en_US");
  // 1 + 9.99 tokens. The second holding's $9.99 is not shown as the total, because it would pass
  // for the worth of the whole group; its change is left out too.
  EXPECT_EQ(shown.headline, "10.99 USDC");
  EXPECT_FALSE(shown.priced);
  EXPECT_EQ(shown.change, "No price right now");
  // Both holdings are on one network, so the logo can carry that network's badge.
  EXPECT_EQ(shown.logoChainID, "base");
  ASSERT_EQ(shown.rows.size(), 2u);
  EXPECT_EQ(shown.rows[0].wallet, "Wallet");  // largest amount first; its wallet is unknown
  EXPECT_EQ(shown.rows[0].value, "$9.99");
  TokenGroup test{
      "ETH", "Ether", std::nullopt, true, {part(wallets[0], Chain::sepolia(), "ETH", 1, std::nullopt)}};
  EXPECT_EQ(TokenSheetText::of(test, wallets, "en_US").rows[0].value, "Testnet");
  TokenGroup falling{
      "SOL", "Solana", std::nullopt, false, {part(wallets[0], Chain::solana(), "SOL", 2, 150, -2.5)}};
  shown = TokenSheetText::of(falling, wallets, "en_US");
  EXPECT_EQ(shown.changeTone, -1);
  // The change is already a percentage, not a fraction, and its sign is the true minus U+2212, so
  // a plain hyphen would fail the comparison.
  EXPECT_EQ(shown.change, "\u22122.50% in 24h, 2 SOL");
  EXPECT_EQ(shown.price, "$150.00");
}

// An outgoing entry by default, as the amount is negative. The fixed date keeps the time texts
// predictable; wallet and link are left for each test to set.
ActivityItem item(std::optional<std::string> tx, std::string status, std::optional<double> amount = -1.5) {
  ActivityItem out;
  out.id = "a";
  out.chainID = "base";
  out.what = "Sent ETH";
  out.detail = "To 0x12…abcd";
  out.amount = amount;
  out.symbol = "ETH";
  out.date = platform::Date::fromUnix(1773497100);  // 2026-03-14 14:05 UTC
  out.tx = std::move(tx);
  out.status = std::move(status);
  return out;
}

TEST(ActivityDetailText, LinesToneHashAndLink) {
  const std::vector<WalletAccount> wallets{account(1, "Main")};
  const UserCalendar utc("UTC", "en_US");
  auto entry = item(std::string(66, 'f'), "Confirmed");
  // 66 characters with a distinct ending, so the shortened form shows that it kept the first six
  // and the last four.
  entry.tx = "0x" + std::string(60, 'a') + "beef";
  entry.walletID = id(wallets[0]);
  entry.link = "https://basescan.org/tx/" + *entry.tx;
  auto shown = ActivityDetailText::of(entry, wallets, utc);
  EXPECT_EQ(shown.headline, "\u22121.5 ETH");
  EXPECT_EQ(shown.statusTone, 1);
  ASSERT_EQ(shown.lines.size(), 4u);
  EXPECT_EQ(shown.lines[0], (std::pair<std::string, std::string>{"Network", "Base"}));
  EXPECT_EQ(shown.lines[1].second, "Main");
  // A narrow no-break space stands before PM; an ordinary space would not match.
  EXPECT_EQ(shown.lines[2].second, "Mar 14, 2026, 2:05\u202fPM");
  EXPECT_EQ(shown.lines[3], (std::pair<std::string, std::string>{"Tx", "0xaaaa\u2026beef"}));
  EXPECT_EQ(shown.hash, entry.tx);
  EXPECT_EQ(shown.link, entry.link);
  // Berlin is still on winter time on 14 March, one hour ahead of UTC, so 14:05 becomes 15:05.
  EXPECT_EQ(ActivityDetailText::of(entry, wallets, UserCalendar("Europe/Berlin", "de_DE")).lines[2].second,
            "14.03.2026, 15:05");

  // Fourteen characters are shown whole; the fifteenth brings the ellipsis.
  const std::pair<std::string, std::string> hashes[] = {{"0123456789abcd", "0123456789abcd"},
                                                        {"0123456789abcde", "012345\u2026bcde"}};
  for (const auto& [hash, text] : hashes) EXPECT_EQ(ActivityDetailText::shortHash(hash), text) << hash;

  struct Tone {
    const char* status;
    int tone;
  };
  // The status is matched with its exact capitals: "confirmed" gets the neutral tone, as "Pending"
  // does.
  for (const auto& [status, tone] :
       {Tone{"Confirmed", 1}, Tone{"Failed", -1}, Tone{"Pending", 0}, Tone{"confirmed", 0}})
    EXPECT_EQ(ActivityDetailText::of(item(std::nullopt, status), wallets, utc).statusTone, tone) << status;

  // No hash, no amount, a wallet and network the tables lack, a link that is no web address.
  auto bare = item(std::nullopt, "Pending", 0.0);
  bare.chainID = "zksync";
  bare.walletID = "GONE";
  bare.link = "file:///etc/passwd";
  shown = ActivityDetailText::of(bare, wallets, utc);
  // An amount of zero leaves the symbol alone instead of "0 ETH".
  EXPECT_EQ(shown.headline, "ETH");
  // Only the Tx line goes when there is no hash. The wallet line stays, with empty text for an
  // unknown wallet, and an unknown network shows its raw id.
  EXPECT_EQ(shown.lines.size(), 3u);
  EXPECT_EQ(shown.lines[0].second, "zksync");
  EXPECT_EQ(shown.lines[1].second, "");
  EXPECT_FALSE(shown.hash);
  EXPECT_FALSE(shown.link);
}

TEST(HistoryText, SubtitleCountAndLabels) {
  const std::vector<WalletAccount> wallets{account(1, "Main"), account(2, "Savings")};
  EXPECT_EQ(HistoryText::subtitle(wallets, std::nullopt), "All wallets");
  EXPECT_EQ(HistoryText::subtitle(wallets, id(wallets[1])), "Savings");
  // A filter naming no known wallet reads like no filter at all.
  EXPECT_EQ(HistoryText::subtitle(wallets, std::string("NOT-A-WALLET")), "All wallets");
  EXPECT_EQ(HistoryText::count(0), "");
  EXPECT_EQ(HistoryText::count(1), "1 recent");
  EXPECT_EQ(HistoryText::count(12), "12 recent");
  auto entry = item(std::nullopt, "Confirmed");
  entry.walletID = id(wallets[1]);
  EXPECT_EQ(HistoryText::label(wallets, std::nullopt, entry), "Savings");
  // With the history narrowed to one wallet, the subtitle already names it, so the entry carries
  // no label.
  EXPECT_EQ(HistoryText::label(wallets, id(wallets[1]), entry), std::nullopt);
  entry.walletID = "GONE";
  // An unknown wallet gets no label here, whereas the token sheet's rows fall back to "Wallet".
  EXPECT_EQ(HistoryText::label(wallets, std::nullopt, entry), std::nullopt);
}

}  // namespace
}  // namespace brisel::app
