/*
 * Drives the transfer form through its setters and checks what it tells the user and what it hands
 * on. Payees flow from the payments store into the form's chips, hint and resolved address. A
 * review that goes through leaves a prefill in the wallet list and moves the model to the wallets'
 * send tab; one that doesn't leaves both alone. The form reads all three objects, so they are
 * connected before a test touches it.
 */
#include "app/payments/PayTransferForm.h"

#include "app/AppModelFixture.h"
#include "app/kit/RecordListModel.h"
#include "app/stores/LocalJSON.h"
#include "app/stores/PaymentsStore.h"
#include "app/wallets/WalletsViewModel.h"
#include "platform/Paths.h"
#include "app/wallets/WalletSourceFake.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::app {
namespace {

const std::string kEvm = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
const std::string kSolana = "EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v";

// Gives a repeatable id that differs from the others by its last byte only. That byte holds n
// modulo 256, so id(1) and id(257) would be equal.
platform::Uuid id(int n) {
  platform::Uuid::Bytes b{};
  b[0] = 0xcd;
  b[15] = static_cast<std::uint8_t>(n);
  return platform::Uuid(b);
}

class PayTransferFormTest : public test::AppModelTest {
 protected:
  PayTransferFormTest() {
    form.setPayments(&payments);
    form.setModel(model.get());
    form.setWallets(&wallets);
    // One payee for each kind of stored address the tests need: an EVM one, text that is no
    // address, and a Solana one. The chip tests rely on this order, with Landlord first.
    payments.setPayees(
        {{id(1), "Landlord", kEvm}, {id(2), "Mom", "not an address"}, {id(3), "Ana", kSolana}});
  }
  // Everything the form shows about one input, compared as a whole. The four strings come first
  // and share a type, so swapping two of them in a table row still compiles and only shows up as a
  // failed comparison.
  struct Shown {
    std::string hint;
    std::string tone;
    std::string symbol;
    std::string problem;
    bool review;
    bool operator==(const Shown&) const = default;
  };
  Shown shown() const {
    return {form.hintText().toStdString(), form.hintTone().toStdString(), form.hintSymbol().toStdString(),
            form.problemText().toStdString(), form.canReview()};
  }
  std::vector<bool> chipsOn() const {
    std::vector<bool> on;
    for (const auto& row : chips().rows()) on.push_back(row.values.value("on").toBool());
    return on;
  }
  // The cast is unchecked, so it has to follow any change to the class of the form's chip model.
  const RecordListModel& chips() const { return *static_cast<RecordListModel*>(form.chips()); }

  // Declaration order matters from here down: the store is built from the files and the wallet
  // list, and the form points at the store, the model and the wallet list. Being last, the form is
  // destroyed first, while they still exist.
  std::unique_ptr<AppModel> model = make(false);
  std::shared_ptr<test::WalletSourceFake> source = std::make_shared<test::WalletSourceFake>();
  WalletsViewModel wallets{source};
  LocalJSON files{platform::paths::applicationSupport(), toasts, main,
                  [] { return std::int64_t{1'767'225'600}; }};
  PaymentsStore payments{files, CalendarData("Europe/Berlin", [] { return platform::Date{800000000}; }),
                         &wallets};
  PayTransferForm form;
};

TEST_F(PayTransferFormTest, ExplainsTheRecipientAndWhyReviewWaits) {
  struct Row {
    std::string to;
    std::string amount;
    std::string token;
    Shown shown;
  };
  const std::string warn = "exclamationmark.triangle";
  // The token goes in front exactly as entered. "usdc" gets this message where "USDC" has a route,
  // so tokens are matched by exact case.
  const std::string route = " can't be sent to this address. Pick another token.";
  // An empty problem text doesn't mean review is open: "Mom" with 25 USDC and "Landlord" with 0
  // USDC both show no problem, yet canReview() is false.
  const std::vector<Row> rows{
      {"", "", "USDC", {"", "", "", "", false}},
      // A payee's address typed out is still called new: the tab never reads the address book.
      {kEvm, "25", "USDC", {"New address, double-check it", "amber", warn, "", true}},
      {"0x8ba1f109551bD432803012645Ac136ddd64DBA72",
       "25",
       "USDC",
       {"New address, double-check it", "amber", warn, "", true}},
      {"landlord", "25", "USDC", {"Saved payee, " + kEvm, "green", "checkmark.circle.fill", "", true}},
      {" \u2003Landlord\t",
       "25",
       "USDC",
       {"Saved payee, " + kEvm, "green", "checkmark.circle.fill", "", true}},
      {"Mom", "25", "USDC", {"Saved payee, not an address", "green", "checkmark.circle.fill", "", false}},
      {"Vitalik.ETH", "25", "USDC", {"ENS name", "muted", "at", "", true}},
      {"\n" + kSolana + " ", "5", "SOL", {"Solana address, new", "amber", warn, "", true}},
      {"Alice.Vesk", "5", "USDC", {"VESK account, new", "amber", warn, "", true}},
      {"nobody",
       "25",
       "USDC",
       {"Enter an address, an ENS name or a saved payee", "red", "xmark.circle", "", false}},
      // The route: shown even while the amount is empty; the amount's problem goes first.
      {"0x8ba1f109551bD432803012645Ac136ddd64DBA72",
       "",
       "SOL",
       {"New address, double-check it", "amber", warn, "SOL" + route, false}},
      {"Ana", "", "ETH", {"Saved payee, " + kSolana, "green", "checkmark.circle.fill", "ETH" + route, false}},
      {"alice.vesk", "5", "ETH", {"VESK account, new", "amber", warn, "ETH" + route, false}},
      {"0x8ba1f109551bD432803012645Ac136ddd64DBA72",
       "1,5",
       "SOL",
       {"New address, double-check it", "amber", warn, "Use a dot for decimals, like 1.5", false}},
      {"Landlord",
       "25 USDC",
       "USDC",
       {"Saved payee, " + kEvm, "green", "checkmark.circle.fill", "Enter an amount, like 25 or 1,200.50",
        false}},
      {"Landlord", "0", "USDC", {"Saved payee, " + kEvm, "green", "checkmark.circle.fill", "", false}},
      {"Landlord",
       "25",
       "usdc",
       {"Saved payee, " + kEvm, "green", "checkmark.circle.fill", "usdc" + route, false}},
  };
  // One form serves the whole table, so each row sets all three fields; otherwise a value from the
  // row before would leak into the next.
  for (const auto& row : rows) {
    form.setTo(row.to);
    form.setAmount(row.amount);
    form.setToken(row.token);
    EXPECT_EQ(shown(), row.shown) << '"' << row.to << "\" " << row.amount << " " << row.token << ": "
                                  << shown().hint << " | " << shown().problem;
  }
}

TEST_F(PayTransferFormTest, PaysAPayeesStoredAddressAndLowerCasesNames) {
  // A payee's name wins even when what is stored is no address, as for Mom. Names are lower-cased
  // but raw addresses keep their case: it is part of the value in Solana's base58 and carries the
  // checksum in an EVM address.
  const std::vector<std::pair<std::string, std::string>> rows{
      {"LANDLORD", kEvm},           {"  Vitalik.ETH\n", "vitalik.eth"},
      {"Alice.Vesk", "alice.vesk"}, {" " + kEvm + "\n", kEvm},
      {kSolana, kSolana},           {"Mom", "not an address"},
  };
  for (const auto& [to, address] : rows) {
    form.setTo(to);
    EXPECT_EQ(form.address(), address) << to;
  }
}

TEST_F(PayTransferFormTest, AChipIsOnOnlyForTheExactName) {
  // Stays attached for the whole test and checks the model's signals on each change, including the
  // row removal at the end. In Fatal mode an inconsistency aborts the program instead of failing
  // one expectation.
  QAbstractItemModelTester tester(qobject_cast<QAbstractItemModel*>(form.chips()),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(chips().count(), 3);
  EXPECT_EQ(chipsOn(), (std::vector<bool>{false, false, false}));
  form.choose("Landlord");
  EXPECT_EQ(form.to(), "Landlord");
  EXPECT_EQ(chipsOn(), (std::vector<bool>{true, false, false}));
  form.setTo("landlord");  // still the payee, but not the chip
  EXPECT_EQ(chipsOn(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(form.hintTone(), "green");
  form.setTo(" Landlord ");
  EXPECT_EQ(chipsOn(), (std::vector<bool>{false, false, false}));

  // The payees change elsewhere: the name means nothing any more, and its chip goes.
  form.setTo("Mom");
  // No setter of the form runs after this, so the store's change alone has to update both the
  // chips and the hint. Mom and Ana go, leaving one chip of three.
  payments.setPayees({{id(1), "Landlord", kEvm}});
  EXPECT_EQ(chips().count(), 1);
  EXPECT_EQ(form.hintTone(), "red");
}

TEST_F(PayTransferFormTest, PasteTrimsAndClearEmpties) {
  form.paste(QString::fromStdString(" \t" + kEvm + "\r\n "));
  EXPECT_EQ(form.to(), kEvm);
  // An invalid QVariant leaves the field as it was rather than emptying it.
  form.paste(QVariant());  // no text on the clipboard
  EXPECT_EQ(form.to(), kEvm);
  form.clear();
  EXPECT_EQ(form.to(), "");
  EXPECT_EQ(form.hintText(), "");
}

TEST_F(PayTransferFormTest, ReviewHandsTheTransferToSendAndKeepsTheForm) {
  form.setTo("Vitalik.ETH");
  form.setAmount("1,200.50");
  form.review();
  ASSERT_TRUE(wallets.sendPrefill);
  EXPECT_EQ(wallets.sendPrefill->address, "vitalik.eth");
  // The grouping comma is dropped but the final zero stays: the amount travels as text, not as a
  // number.
  EXPECT_EQ(wallets.sendPrefill->amount, "1200.50");
  // No token was set in this test, so this is the form's initial one.
  EXPECT_EQ(wallets.sendPrefill->token, "USDC");
  EXPECT_EQ(wallets.sendPrefill->chain->id, "base");
  EXPECT_FALSE(wallets.sendPrefill->onSent);
  EXPECT_EQ(model->route(), Route::wallets);
  EXPECT_EQ(model->tabRequest(), "send");
  // Only the prefill is normalised; the form keeps the text as it was typed.
  EXPECT_EQ(form.to(), "Vitalik.ETH");
  EXPECT_EQ(form.amount(), "1,200.50");
}

TEST_F(PayTransferFormTest, ReviewWithoutAnAmountOrRouteChangesNothingElse) {
  form.setTo(kSolana);
  form.setAmount("0");
  form.review();
  EXPECT_FALSE(wallets.sendPrefill);
  EXPECT_EQ(model->route(), Route::home);

  form.setAmount("5");
  form.setToken("ETH");  // no network carries it there: the route's toast, nothing else
  form.review();
  EXPECT_FALSE(wallets.sendPrefill);
  EXPECT_EQ(model->route(), Route::home);
  // Counts both reviews, so it also proves that the one with a zero amount was refused without a
  // toast.
  ASSERT_EQ(toasts.shown.size(), 1u);
  // Worded apart from the form's own problem text, which says "this address".
  EXPECT_EQ(toasts.shown[0].first, "ETH can't be sent to that address. Pick another token.");
}

}  // namespace
}  // namespace brisel::app
