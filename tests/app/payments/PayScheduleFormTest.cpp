#include "app/payments/PayScheduleForm.h"

#include "app/AppModelFixture.h"
#include "app/kit/RecordListModel.h"
#include "app/payments/PayScheduleState.h"
#include "app/payments/PayeeForm.h"
#include "app/stores/LocalJSON.h"
#include "app/stores/PaymentsStore.h"
#include "app/wallets/WalletSourceFake.h"
#include "app/wallets/WalletsViewModel.h"
#include "core/text/Names.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::app {
namespace {

using core::Payee;
using core::PayRepeat;
using core::ScheduledPayment;
using platform::Date;

const std::string kEvm = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
const std::string kEvm2 = "0xfB6916095ca1df60bB79Ce92cE3Ea74c37c5d359";
const std::string kSolana = "EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v";
const std::string kVesk = "alice.vesk";

platform::Uuid id(int n) {
  platform::Uuid::Bytes b{};
  b[0] = 0xab;
  b[15] = static_cast<std::uint8_t>(n);
  return platform::Uuid(b);
}

class PayFormsTest : public test::AppModelTest {
 protected:
  PayFormsTest() {
    form.setPayments(&payments);
    form.setModel(model.get());
    form.setWallets(&wallets);
    payee.setPayments(&payments);
    payee.setModel(model.get());
  }

  ScheduledPayment stored(int n, std::string name, std::string addr, double amount,
                          std::optional<platform::Uuid> payeeID = std::nullopt) {
    ScheduledPayment p;
    p.id = id(n);
    p.payee = std::move(name);
    p.addr = std::move(addr);
    p.amount = amount;
    p.token = "USDC";
    p.next = payments.calendar().day(3);
    p.repeats = PayRepeat::weekly;
    p.payeeID = payeeID;
    return p;
  }
  // Runs the main loop until `done` holds or a second has passed.
  template <class Done>
  bool spin(Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }
  std::vector<std::string> toastTexts() const {
    std::vector<std::string> out;
    for (const auto& [text, kind] : toasts.shown) out.push_back(text);
    return out;
  }

  // 10:00 on 2026-06-01 in Berlin.
  Date now = Date::fromUnix(1780300800);
  std::unique_ptr<AppModel> model = make(false);
  std::shared_ptr<test::WalletSourceFake> source = std::make_shared<test::WalletSourceFake>();
  WalletsViewModel wallets{source};
  LocalJSON files{platform::paths::applicationSupport(), toasts, main,
                  [] { return std::int64_t{1'767'225'600}; }};
  PaymentsStore payments{files, CalendarData("Europe/Berlin", [this] { return now; }), &wallets};
  PayScheduleForm form;
  PayeeForm payee;
};

TEST_F(PayFormsTest, ANewPaymentStartsMonthlyInUSDCFromTomorrow) {
  form.startNew();
  EXPECT_TRUE(form.isNew());
  EXPECT_EQ(form.titleText(), "Schedule a payment");
  EXPECT_EQ(form.form().token, "USDC");
  EXPECT_EQ(form.form().repeats, PayRepeat::monthly);
  EXPECT_EQ(form.form().next, payments.calendar().day(1));
  EXPECT_EQ(form.dateText(), "Tue, Jun 2");
  EXPECT_EQ(form.amountText(), "");
  EXPECT_FALSE(form.valid());
  EXPECT_FALSE(form.canPayNow());

  // Editing a stored payment shows its name as the title and its exact amount text, else its amount.
  auto p = stored(1, "Rent", kEvm, 1200.5);
  p.exact = "1200.50";
  payments.save(p);
  form.startEditing(QString::fromStdString(id(1).uuidString()));
  EXPECT_FALSE(form.isNew());
  EXPECT_EQ(form.titleText(), "Rent");
  EXPECT_EQ(form.amountText(), "1200.50");
  p.exact.reset();
  form.start(p);
  EXPECT_EQ(form.amountText(), "1200.5");
  form.setPayee("");
  EXPECT_EQ(form.titleText(), "");
  EXPECT_FALSE(form.valid());
}

TEST_F(PayFormsTest, ChecksTheFormAndExplainsTheSavedPayee) {
  payments.setPayees({{id(1), "Landlord", kEvm}, {id(2), "Mom", kSolana}});
  struct Row {
    std::string name;
    std::string addr;
    std::string amount;
    std::string token;
    std::optional<platform::Uuid> payeeID;
    bool routable;
    bool valid;
    std::string addressProblem;
    std::string note;
    std::string tone;
    std::string amountProblem;
  };
  const std::string noRoute = " can't be sent to this address. Pick another token.";
  const std::vector<Row> rows{
      {"Ana", kEvm2, "25", "USDC", {}, true, true, "", "", "", ""},
      {"   ", kEvm2, "25", "USDC", {}, true, false, "", "", "", ""},  // a name of spaces is empty
      {"Ana", "", "25", "USDC", {}, false, false, "", "", "", ""},
      {"Ana", "   ", "25", "USDC", {}, false, false, "That doesn't look like an address", "", "", ""},
      {"Ana", "0xabc", "25", "USDC", {}, false, false, "That doesn't look like an address", "", "", ""},
      {"Ana", "  Alice.ETH\n", "25", "USDC", {}, true, true, "", "", "", ""},
      {"Ana", kSolana, "5", "ETH", {}, false, false, "", "", "", "ETH" + noRoute},
      {"Ana", kSolana, "5", "SOL", {}, true, true, "", "", "", ""},
      {"Ana", kVesk, "5", "VESK", {}, true, true, "", "", "", ""},
      {"Ana", kEvm2, "0", "USDC", {}, true, false, "", "", "", ""},  // well formed, not above 0
      {"Ana", kEvm2, "1,200.50", "USDC", {}, true, true, "", "", "", ""},
      {"Ana", kEvm2, "1,20", "USDC", {}, true, false, "", "", "", "Use a dot for decimals, like 1.5"},
      {"Ana", kEvm2, "1.2.3", "USDC", {}, true, false, "", "", "", "Enter an amount, like 25 or 1,200.50"},
      // No more decimals than the token has, as Send refuses them: USDC has 6 on every network an EVM
      // address reaches it by (18 on BNB Chain, but the payment must fit wherever it is paid from).
      {"Ana", kEvm2, "1.123456", "USDC", {}, true, true, "", "", "", ""},
      {"Ana",
       kEvm2,
       "1.1234567",
       "USDC",
       {},
       true,
       false,
       "",
       "",
       "",
       "USDC has 6 decimals; this amount has 7."},
      {"Ana",
       kEvm2,
       "1,000.1234567",
       "USDC",
       {},
       true,
       false,
       "",
       "",
       "",
       "USDC has 6 decimals; this amount has 7."},
      {"Ana",
       kSolana,
       "0.0000000001",
       "SOL",
       {},
       true,
       false,
       "",
       "",
       "",
       "SOL has 9 decimals; this amount has 10."},
      {"Ana", kEvm2, "0.000000000000000001", "ETH", {}, true, true, "", "", "", ""},
      // Without an address yet, the token's fewest decimals on the main networks already say so.
      {"Ana",
       "",
       "2.1234567",
       "USDC",
       {},
       false,
       false,
       "",
       "",
       "",
       "USDC has 6 decimals; this amount has 7."},
      // A saved name, any case, with another address; with its own address; linked and moved.
      {"landlord ",
       kEvm2,
       "25",
       "USDC",
       {},
       true,
       true,
       "",
       "Not the address saved for Landlord",
       "amber",
       ""},
      {"LANDLORD", kEvm, "25", "USDC", {}, true, true, "", "", "", ""},
      {"Landlord", kEvm2, "25", "USDC", id(1), true, true, "", "Saving also updates Landlord in Payees",
       "muted", ""},
      {"Landlord", kEvm, "25", "USDC", id(1), true, true, "", "", "", ""},
      // Linked to Landlord but renamed: no longer linked, and no payee has the name.
      {"Landlady", kEvm2, "25", "USDC", id(1), true, true, "", "", "", ""},
      // An unusable address or an empty name: no note.
      {"Landlord", "nope", "25", "USDC", id(1), false, false, "That doesn't look like an address", "", "",
       ""},
      {"", kEvm2, "25", "USDC", id(1), true, false, "", "", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name + " / " + row.addr + " / " + row.amount + " " + row.token);
    form.startNew();
    form.setPayee(row.name);
    form.setAddr(row.addr);
    form.setAmount(row.amount);
    form.setToken(row.token);
    auto f = form.form();
    f.payeeID = row.payeeID;
    form.start(f, true);
    form.setAmount(row.amount);
    EXPECT_EQ(form.routable(), row.routable);
    EXPECT_EQ(form.valid(), row.valid);
    EXPECT_EQ(form.addressProblemText().toStdString(), row.addressProblem);
    EXPECT_EQ(form.payeeNoteText().toStdString(), row.note);
    EXPECT_EQ(form.payeeNoteTone().toStdString(), row.tone);
    EXPECT_EQ(form.amountProblemText().toStdString(), row.amountProblem);
  }
}

// A payee's name typed past the bound keeps its first characters, in both sheets.
TEST_F(PayFormsTest, NamesAreBoundedWhereTheyAreTyped) {
  const std::string typed(10'000, 'p');
  const std::string kept(core::names::maxLength, 'p');
  form.startNew();
  form.setPayeeText(QString::fromStdString(typed));
  EXPECT_EQ(form.form().payee, kept);
  payee.setNameText(QString::fromStdString(typed));
  EXPECT_EQ(payee.form().name, kept);
  // Within the bound, what was typed stays as it is.
  form.setPayee("Landlord");
  EXPECT_EQ(form.form().payee, "Landlord");
}

TEST_F(PayFormsTest, SavingLinksThePaymentToItsPayee) {
  payments.setPayees({{id(1), "Landlord", kEvm}});
  const auto& cal = payments.calendar();
  const auto save = [&](std::string name, std::string addr, std::optional<platform::Uuid> link,
                        std::optional<platform::Uuid> paymentID = std::nullopt) {
    form.startNew();
    auto f = form.form();
    if (paymentID) f.id = *paymentID;
    f.payee = std::move(name);
    f.addr = std::move(addr);
    f.payeeID = link;
    f.next = cal.day(4).adding(15 * 3600 + 7);  // any time of the day
    form.start(f, true);
    form.setAmount("1,200.50");
    EXPECT_TRUE(form.save());
    return payments.payment(f.id).value();
  };

  // A new name: a new payee with that name and the normalised address, linked.
  auto p = save("  Ana ", "  Ana.ETH\n", std::nullopt);
  ASSERT_EQ(payments.payees().size(), 2u);
  const Payee ana = payments.payees()[1];
  EXPECT_EQ(ana.name, "Ana");
  EXPECT_EQ(ana.addr, "ana.eth");
  EXPECT_EQ(p.payee, "Ana");
  EXPECT_EQ(p.addr, "ana.eth");
  EXPECT_EQ(p.payeeID, ana.id);
  EXPECT_EQ(p.amount, 1200.5);
  EXPECT_EQ(p.exact, "1200.50");
  EXPECT_EQ(p.next, cal.day(4));
  EXPECT_EQ(toastTexts().back(), "Scheduled for Jun 5");

  // Picked from the menu and saved unchanged: no new payee.
  form.startNew();
  form.choosePayee(QString::fromStdString(id(1).uuidString()));
  EXPECT_EQ(form.form().addr, kEvm);
  EXPECT_EQ(form.linkedName(), "Landlord");
  EXPECT_EQ(form.payeeNoteText(), "");
  form.setAmount("900");
  ASSERT_TRUE(form.save());
  EXPECT_EQ(payments.payees().size(), 2u);
  const auto rent = form.form().id;
  EXPECT_EQ(payments.payment(rent)->payeeID, id(1));

  // A linked payment whose address changed updates the payee, and the payee's other payments follow.
  p = save("Landlord", kEvm2, id(1));
  EXPECT_EQ(payments.payee(std::optional(id(1)))->addr, kEvm2);
  EXPECT_EQ(p.payeeID, id(1));
  EXPECT_EQ(payments.payment(rent)->addr, kEvm2);

  // A saved name with another address: stored unlinked, the payee left alone.
  p = save("LANDLORD", kEvm, std::nullopt);
  EXPECT_EQ(p.payeeID, std::nullopt);
  EXPECT_EQ(payments.payee(std::optional(id(1)))->addr, kEvm2);
  EXPECT_EQ(payments.payees().size(), 2u);

  // A linked payment renamed to a new name: a second payee; the first keeps its name and address.
  p = save("Landlady", kEvm2, id(1), rent);
  ASSERT_EQ(payments.payees().size(), 3u);
  EXPECT_EQ(payments.payees()[2].name, "Landlady");
  EXPECT_EQ(p.payeeID, payments.payees()[2].id);
  EXPECT_EQ(payments.payee(std::optional(id(1)))->name, "Landlord");

  // An invalid form saves nothing.
  const auto before = payments.schedule();
  form.startNew();
  form.setPayee("Bob");
  form.setAddr(kSolana);
  form.setToken("ETH");
  form.setAmount("5");
  EXPECT_FALSE(form.save());
  EXPECT_EQ(payments.schedule(), before);
}

TEST_F(PayFormsTest, PayNowPaysOnlyTheStoredPaymentAfterTheSheetClosed) {
  auto p = stored(2, "Gym", kEvm, 40);
  payments.save(p);
  form.startEditing(QString::fromStdString(id(2).uuidString()));
  ASSERT_TRUE(form.canPayNow());

  // Any unsaved change disables it, and undoing the change enables it again.
  form.setAmount("41");
  EXPECT_FALSE(form.canPayNow());
  EXPECT_FALSE(form.payNow());
  form.setAmount("40");
  form.setNote("changed");
  EXPECT_FALSE(form.canPayNow());
  form.setNote("");
  EXPECT_TRUE(form.canPayNow());

  // The wait is the app model's: the form may go, and Send opens with the stored values.
  {
    PayScheduleForm sheet;
    sheet.setPayments(&payments);
    sheet.setModel(model.get());
    sheet.setWallets(&wallets);
    sheet.startEditing(QString::fromStdString(id(2).uuidString()));
    ASSERT_TRUE(sheet.payNow());
  }
  EXPECT_FALSE(wallets.sendPrefill.has_value());
  ASSERT_TRUE(spin([&] { return wallets.sendPrefill.has_value(); }));
  EXPECT_EQ(wallets.sendPrefill->address, kEvm);
  EXPECT_EQ(wallets.sendPrefill->amount, "40");
  EXPECT_EQ(wallets.sendPrefill->token, "USDC");
  EXPECT_EQ(model->routeName(), "wallets");
  EXPECT_EQ(model->tabRequestText(), "send");

  // Another amount leaves it due; the asked-for one moves it on by a week.
  const auto next = payments.payment(id(2))->next;
  wallets.sendPrefill->onSent(kEvm, "41", "USDC");
  EXPECT_EQ(payments.payment(id(2))->next, next);
  wallets.sendPrefill->onSent(kEvm, "40", "USDC");
  EXPECT_EQ(payments.payment(id(2))->next, payments.calendar().addingDays(next, 7));

  // A new payment has no Pay now; nor has one the store no longer holds.
  form.startNew();
  EXPECT_FALSE(form.canPayNow());
  form.start(stored(3, "Gone", kEvm, 5));
  EXPECT_FALSE(form.canPayNow());
}

TEST_F(PayFormsTest, PauseAndDeleteToastOnlyWhatTheStoreHeld) {
  payments.save(stored(1, "Rent", kEvm, 25));
  form.startEditing(QString::fromStdString(id(1).uuidString()));
  form.togglePause();
  EXPECT_TRUE(form.paused());
  EXPECT_TRUE(payments.payment(id(1))->paused);
  form.togglePause();
  EXPECT_FALSE(payments.payment(id(1))->paused);
  EXPECT_EQ(toastTexts(), (std::vector<std::string>{"Paused", "Resumed"}));

  // The payment went elsewhere (another sheet deleted it): nothing flips, no toast claims success.
  PayScheduleForm other;
  other.setPayments(&payments);
  other.setModel(model.get());
  other.startEditing(QString::fromStdString(id(1).uuidString()));
  EXPECT_TRUE(other.remove());
  EXPECT_EQ(toastTexts().back(), "Payment deleted");
  toasts.shown.clear();
  form.togglePause();
  EXPECT_FALSE(form.paused());
  EXPECT_FALSE(form.remove());
  EXPECT_TRUE(toasts.shown.empty());
}

TEST_F(PayFormsTest, PicksADayOnTheWallClock) {
  form.startNew();
  form.pickDay(2026, 10, 25);  // the clocks go back that night in Berlin
  EXPECT_EQ(form.dateText(), "Sun, Oct 25");
  EXPECT_EQ(payments.calendar().startOfDay(form.form().next), form.form().next);
  form.pickDay(2026, 5, 1);  // a past day is allowed
  EXPECT_EQ(form.dateText(), "Fri, May 1");
  EXPECT_EQ(form.year(), 2026);
  EXPECT_EQ(form.month(), 5);
  EXPECT_EQ(form.day(), 1);
}

TEST_F(PayFormsTest, ThePayeeSheetsRulesAndNotes) {
  payments.setPayees({{id(1), "Landlord", kEvm}});
  payee.startNew();
  EXPECT_EQ(payee.titleText(), "Add payee");
  EXPECT_FALSE(payee.valid());
  EXPECT_EQ(payee.addressProblemText(), "");
  EXPECT_EQ(payee.linkedNoteText(), "");
  EXPECT_EQ(
      payee.storageNoteText(),
      "Saved on this device and in your wallet's saved addresses. A new address works in Send 24 hours after "
      "you add it.");
  payee.setName("   ");
  payee.setAddr(kEvm2);
  EXPECT_FALSE(payee.valid());
  payee.setAddr("0xabc");
  EXPECT_EQ(payee.addressProblemText(), "That doesn't look like an address");
  payee.setAddr("Name.ETH");
  EXPECT_EQ(payee.storageNoteText(), "Saved on this device.");

  // The linked-payments note for 0, 1 and 3 payments.
  const std::vector<std::pair<int, std::string>> notes{
      {0, ""},
      {1, "1 scheduled payment uses this payee and follows your changes."},
      {3, "3 scheduled payments use this payee and follow your changes."}};
  for (const auto& [count, note] : notes) {
    std::vector<ScheduledPayment> schedule{stored(20, "Other", kEvm2, 1)};
    for (int i = 0; i < count; ++i) schedule.push_back(stored(10 + i, "Landlord", kEvm, 1, id(1)));
    payments.setSchedule(schedule);
    payee.startEditing(QString::fromStdString(id(1).uuidString()));
    EXPECT_EQ(payee.linkedCount(), count);
    EXPECT_EQ(payee.linkedNoteText().toStdString(), note);
  }
  // A new payee counts none even when an id matched.
  payee.start(std::nullopt);
  EXPECT_EQ(payee.linkedCount(), 0);

  // Saving: trimmed name, lower-cased name address; the linked payments follow; an ENS name stays
  // out of the wallet's book, a chain address goes in through its label.
  payee.startEditing(QString::fromStdString(id(1).uuidString()));
  payee.setName(" Landlady ");
  payee.setAddr(" Rent.ETH\n");
  ASSERT_TRUE(payee.save());
  EXPECT_EQ(payments.payee(std::optional(id(1)))->name, "Landlady");
  EXPECT_EQ(payments.payee(std::optional(id(1)))->addr, "rent.eth");
  for (const auto& p : payments.schedule()) {
    if (p.payeeID == id(1)) {
      EXPECT_EQ(p.addr, "rent.eth");
    }
  }
  EXPECT_TRUE(source->book.empty());
  payee.startNew();
  payee.setName("Vesk Friend");
  payee.setAddr("Alice.VESK");
  ASSERT_TRUE(payee.save());
  EXPECT_EQ(payments.payees().back().addr, "alice.vesk");
  ASSERT_EQ(source->book.size(), 1u);
  EXPECT_EQ(source->book[0].label, "Vesk Friend");
  EXPECT_EQ(toastTexts().back(), "Vesk Friend added");

  // Deleting leaves the linked payments and the book alone; a second delete finds nothing.
  const auto schedule = payments.schedule();
  payee.startEditing(QString::fromStdString(id(1).uuidString()));
  EXPECT_TRUE(payee.remove());
  EXPECT_EQ(payments.schedule(), schedule);
  EXPECT_EQ(toastTexts().back(), "Payee deleted");
  EXPECT_FALSE(payee.remove());
  EXPECT_EQ(toastTexts().back(), "Payee deleted");
  EXPECT_EQ(source->book.size(), 1u);
}

TEST_F(PayFormsTest, HoldTextsCountDownOnTheStoresClockAndFollowTheWallets) {
  const Payee landlord{id(1), "Landlord", kEvm};
  payments.setPayees({landlord});
  const auto& list = *static_cast<RecordListModel*>(payments.payeeList());
  EXPECT_EQ(list.get(0).value("holdText").toString(), "");
  // The address enters the wallet's saved addresses after the payees changed: the row follows.
  source->book = {{kEvm, wallet::ChainKind::evm, "Landlord", 0, std::nullopt, now}};
  wallets.reloadLocal();
  EXPECT_EQ(list.get(0).value("holdText").toString(), "Usable in Send in 24 h");

  const std::vector<std::pair<double, std::string>> rows{
      {0, "Usable in Send in 24 h"},
      {0.5, "Usable in Send in 24 h"},
      {23.5, "Usable in Send in 1 h"},
      {24, ""},
  };
  const Date added = now;
  for (const auto& [hours, text] : rows) {
    now = added.adding(hours * 3600);
    EXPECT_EQ(payments.holdText(landlord).value_or(""), text) << hours;
  }
}

TEST_F(PayFormsTest, CardsAndPageRules) {
  struct Bar {
    double total;
    double top;
    bool shown;
    double height;
  };
  const std::vector<Bar> bars{
      {0.5, PayCards::scale({0.5, 0, 0, 0, 0, 0, 0}), true, 26},  // scale 1 below a dollar
      {0, 1, true, 3},
      {200, PayCards::scale({200, 2, 0, 0, 0, 0, 0}), true, 52},
      {2, PayCards::scale({200, 2, 0, 0, 0, 0, 0}), true, 3},  // a hundredth still shows 3
      {200, 200, false, 3},
  };
  for (const auto& b : bars)
    EXPECT_DOUBLE_EQ(PayCards::barHeight(b.total, b.top, b.shown), b.height) << b.total;
  EXPECT_EQ(PayCards::scale({1, 0, 0, 0, 0, 0, 0}), 1);
  EXPECT_EQ(PayCards::dayHelp(0.4, "today"), "$0.40 on today");
  EXPECT_EQ(PayCards::dayHelp(25.5, "Tuesday"), "$25.50 on Tuesday");
  EXPECT_EQ(PayCards::dayHelp(25, "Tuesday"), "$25 on Tuesday");
  EXPECT_EQ(PayCards::dayHelp(0, "Friday"), "Nothing on Friday");
  EXPECT_EQ(PayCards::dueText(0), "Nothing due");
  EXPECT_EQ(PayCards::dueText(1), "1 payment due");
  EXPECT_EQ(PayCards::dueText(2), "2 payments due");

  EXPECT_EQ(PayPage::tabFor("transfer"), "transfer");
  EXPECT_EQ(PayPage::tabFor("apis"), "apis");
  EXPECT_EQ(PayPage::tabFor("Transfer"), std::nullopt);
  EXPECT_EQ(PayPage::tabFor("send"), std::nullopt);
  EXPECT_EQ(PayPage::payeesLabel(0), "Payees");
  EXPECT_EQ(PayPage::payeesLabel(1), "Payees 1");
  EXPECT_EQ(PayPage::payeesLabel(1200), "Payees 1200");
  EXPECT_TRUE(PayPage::compact(639.5));
  EXPECT_FALSE(PayPage::compact(640));

  EXPECT_EQ(scheduleAmountText(1500, "USDC"), "1,500 USDC");
  EXPECT_EQ(scheduleAmountText(0.5, "USDC"), "0.50 USDC");
  EXPECT_EQ(scheduleAmountText(12.5, "USDT"), "12.50 USDT");
  EXPECT_EQ(scheduleAmountText(0, "SOL"), "0.00 SOL");
  EXPECT_EQ(scheduleDetailText("Rent", PayRepeat::monthly), "Rent, Every month");
  EXPECT_EQ(scheduleDetailText("", PayRepeat::monthly), "Every month");
  EXPECT_EQ(scheduleDetailText("", PayRepeat::once), "Once");
  EXPECT_TRUE(schedulePayable("alice.eth", 1));
  EXPECT_FALSE(schedulePayable("alice.eth", 0));
  EXPECT_FALSE(schedulePayable("", 1));
  EXPECT_FALSE(schedulePayable("nope", 1));

  // The cards follow the store.
  PayScheduleState state;
  state.setPayments(&payments);
  EXPECT_EQ(state.dueText(), "Nothing due");
  EXPECT_EQ(state.weekTotal(), "$0");
  ASSERT_EQ(state.bars().size(), 7);
  EXPECT_EQ(state.bars()[0].toMap().value("help").toString(), "Nothing on today");
  EXPECT_EQ(state.bars()[0].toMap().value("letter").toString(), "M");
  auto late = stored(1, "Rent", kEvm, 25);
  late.next = now.adding(-60);
  payments.save(late);
  auto sol = stored(2, "Friend", kSolana, 1);
  sol.token = "SOL";
  sol.next = now.adding(-60);
  payments.save(sol);
  EXPECT_EQ(state.dueText(), "2 payments due");
  EXPECT_EQ(state.weekTotal(), "$25");
  EXPECT_TRUE(state.leavesOut());
  EXPECT_DOUBLE_EQ(state.bars()[0].toMap().value("height").toDouble(), 52);
  EXPECT_EQ(state.bars()[0].toMap().value("help").toString(), "$25 on today");
  payments.togglePause(id(2));
  EXPECT_FALSE(state.leavesOut());
  EXPECT_EQ(state.dueText(), "1 payment due");
}

}  // namespace
}  // namespace brisel::app
