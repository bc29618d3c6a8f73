// Qt Quick tests of the window's views (tst_*.qml), offscreen. Each test file finds an app root
// (testApp) built as the window's is, over fixtures: its toast center no timer empties, its wallets
// are two fixed ones worth $12,600, its memory notes are written to a file the test can block
// (testFiles), and its replies go to the device (a silent agent) or, in Private Cloud mode, to the
// cloud agent over a local stand-in of the confidential cloud; any QML warning fails the run. The
// chat's tests use a second root (chatApp) whose assistant is scripted, with a few helpers
// (chatFixtures); the model views' tests a third, over a model store with two tiny models
// (testModels.app); the access question's test asks through consentFixtures.
//
// The texts the tests expect are written as a US English display shows them, so every file starts
// with US English as the display locale, whatever the desktop's (the C library's locale still
// follows the desktop's, as in the app). A test of another locale's display switches it through
// displayLocale for its own run.

#include "EarnQuickFixture.h"
#include "FundingQuickFixture.h"
#include "SpotQuickFixture.h"
#include "SpotHoldingsQuickFixture.h"
#include "ModelsFixture.h"
#include "TradeFixture.h"
#include "app/chat/CardValue.h"
#include "app/chat/RichPieces.h"
#include "app/chat/RichText.h"
#include "core/RecordsFixtures.h"
#include "app/AppRoot.h"
#include "app/activity/HistorySource.h"
#include "app/QmlTypes.h"
#include "app/assistant/AutomationScheduling.h"
#include "app/assistant/ModeAgent.h"
#include "app/host/QtMainExecutor.h"
#include "app/calendar/CalBoardState.h"
#include "app/calendar/CalItemValues.h"
#include "app/stores/CalendarStore.h"
#include "app/kit/ApprovalVariant.h"
#include "app/wallets/FixedWalletSource.h"
#include "app/stores/ConnectorSecrets.h"
#include "app/workspace/WorkspaceRecords.h"
#include "cloud/client/CloudSettings.h"
#include "cloud/client/VeskCloudAgent.h"
#include "cloud/support/FakeCloud.h"
#include "cloud/support/StandInOptions.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "wallet/WalletError.h"
#include "ui/Fonts.h"
#include "ui/IconProvider.h"
#include "ui/fixtures/Doubles.h"
#include "ui/fixtures/LifecycleWallets.h"
#include "support/OwnKeyring.h"
#include "support/IconServer.h"
#include "ui/fixtures/BatchWallets.h"
#include "ui/fixtures/SampleSwaps.h"
#include "ui/fixtures/SampleFiles.h"
#include "app/swap/IntentsActivity.h"
#include "app/swap/SwapSheetState.h"
#include "support/CertFactory.h"
#include "support/FullFolder.h"
#include "wallet/dapps/DappPermissions.h"
#include "support/LocalServer.h"
#include "support/NodeServer.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

Q_IMPORT_QML_PLUGIN(BriselPlugin)

namespace {

int warnings = 0;
QtMessageHandler previous = nullptr;

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const QString category = QString::fromLatin1(context.category ? context.category : "");
  if (type != QtDebugMsg && type != QtInfoMsg &&
      (category == "qml" || category == "js" || category.startsWith("qt.qml") ||
       category.startsWith("qt.quick") || message.contains(".qml") || message.contains("qrc:/"))) {
    ++warnings;
  }
  previous(type, context, message);
}

// The chat's assistant for the tests. Asked to pay, it prepares a send whose approval opens the
// wallet with the password prompt; asked about a file, it answers at once; asked to "say N", it streams N characters; asked anything else, it
// streams a greeting and then keeps working until it is stopped.
class ScriptedChatAgent final : public brisel::core::Agent {
 public:
  static constexpr const char* hash = "0x5c504ed432cb51138bcf09aa5e8a410dd4a1e204ef84bfed1be16dfba1b22060";

  explicit ScriptedChatAgent(brisel::platform::DeviceAuthenticator& authenticator)
      : authenticator_(authenticator) {}

  void reply(const std::string& prompt, const brisel::core::AgentEventSink& sink,
             std::stop_token stop) override {
    using brisel::core::AgentEvent;
    if (prompt.find("<file") != std::string::npos) {
      sink(AgentEvent::text("I read the file."));
      return;
    }
    // "say N": a reply of N characters, streamed in pieces of up to 60, lines every 300.
    if (prompt.rfind("say ", 0) == 0) {
      const auto length = std::strtoul(prompt.c_str() + 4, nullptr, 10);
      std::string piece;
      for (unsigned long i = 0; i < length; ++i) {
        piece += i % 300 == 299 ? '\n' : i % 7 == 6 ? ' ' : static_cast<char>('a' + i % 26);
        if (piece.size() == 60 || i + 1 == length) {
          sink(AgentEvent::text(piece));
          piece.clear();
        }
      }
      return;
    }
    if (prompt.find("pay") != std::string::npos) {
      sink(AgentEvent::status("Preparing the send…"));
      sink(AgentEvent::text("I prepared the send. Nothing moves until you approve it."));
      sink(AgentEvent::actions({brisel::core::Action("Review send", approval())}));
      return;
    }
    sink(AgentEvent::status("Thinking"));
    sink(AgentEvent::text("Hello"));
    sink(AgentEvent::text(" there"));
    std::mutex lock;
    std::condition_variable_any never;
    std::unique_lock guard(lock);
    never.wait(guard, stop, [] { return false; });
  }

 private:
  brisel::core::Approval approval() {
    auto* authenticator = &authenticator_;
    return brisel::core::Approval(
        "Send on Local", "Send 25 USDC",
        {{"To", "0x8ba1f109551bD432803012645Ac136ddd64DBA72"}, {"Amount", "25 USDC"}},
        {"Simulation matches summary"}, "Sent 25 USDC", std::nullopt, std::nullopt, {}, [authenticator] {
          auto answer = authenticator->requestPassword("Send 25 USDC on Local");
          if (answer.status == brisel::platform::DeviceAuthenticator::Status::cancelled)
            throw brisel::wallet::WalletError::cancelled();
          const std::string typed(answer.password.data(), answer.password.data() + answer.password.size());
          if (typed != "correct horse")
            throw brisel::wallet::WalletError::vault("That password didn't open the wallet.");
          return std::string(hash);
        });
  }
  brisel::platform::DeviceAuthenticator& authenticator_;
};

// What the chat's tests need from outside QML: files to drop.
class ChatFixtures : public QObject {
  Q_OBJECT
 public:
  explicit ChatFixtures(QString folder) : folder_(std::move(folder)) {}
  Q_INVOKABLE QUrl writeFile(const QString& name, const QString& text) const {
    const QString path = folder_ + "/" + name;
    std::ofstream(path.toStdString(), std::ios::binary) << text.toStdString();
    return QUrl::fromLocalFile(path);
  }
  Q_INVOKABLE QUrl writePicture(const QString& name) const {
    const QString path = folder_ + "/" + name;
    brisel::fixtures::writePicture(path.toStdString(), 320, 200);
    return QUrl::fromLocalFile(path);
  }
  Q_INVOKABLE QUrl writePdf(const QString& name, const QString& line) const {
    const QString path = folder_ + "/" + name;
    brisel::fixtures::writeFile(path.toStdString(), brisel::fixtures::textPdf({{line.toStdString()}}));
    return QUrl::fromLocalFile(path);
  }
  // A picked file that cannot be copied: it does not exist.
  Q_INVOKABLE QUrl missingFile(const QString& name) const {
    return QUrl::fromLocalFile(folder_ + "/missing/" + name);
  }
  // The newest user message's attachment as {name, source, text}, or an empty map.
  Q_INVOKABLE QVariantMap lastAttachment(brisel::app::AppModel* model) const {
    const auto& messages = model->messages();
    for (auto at = messages.rbegin(); at != messages.rend(); ++at) {
      if (at->role != brisel::core::Message::Role::user || !at->attachment) continue;
      return {{"name", QString::fromStdString(at->attachment->name)},
              {"source", QString::fromStdString(at->attachment->source)},
              {"text", QString::fromStdString(at->attachment->text.value_or(""))}};
    }
    return {};
  }
  // A streaming reply's styled pieces, and the same text styled whole, as the thread gives them.
  Q_INVOKABLE QStringList replyPieces(const QString& text) const {
    brisel::app::RichPieces pieces;
    pieces.update(text.toStdString());
    QStringList out;
    for (const auto& piece : pieces.pieces()) out.append(QString::fromStdString(piece));
    return out;
  }
  Q_INVOKABLE QString replyWhole(const QString& text) const {
    return QString::fromStdString(brisel::app::rich(text.toStdString()));
  }
  // The files the library's viewer opened in the desktop's application, by file name.
  Q_INVOKABLE QStringList opened() const { return opened_; }
  void open(const std::filesystem::path& path) {
    opened_.push_back(QString::fromStdString(path.filename().string()));
  }

 private:
  QString folder_;
  QStringList opened_;
};

// Asks the window's access question as the calendar store does, and keeps the answers in order.
class ConsentFixtures : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantList answers READ answers NOTIFY answered)
 public:
  explicit ConsentFixtures(brisel::app::ConsentPrompt& prompt) : prompt_(prompt) {}
  Q_INVOKABLE void ask() {
    prompt_.ask(brisel::app::CalendarStore::question(), [this](bool yes) {
      answers_.append(yes);
      emit answered();
    });
  }
  QVariantList answers() const { return answers_; }

 signals:
  void answered();

 private:
  brisel::app::ConsentPrompt& prompt_;
  QVariantList answers_;
};

// Cards for the card views' tests: every kind as stored, one card read from its stored form, and a
// thread holding every kind (as a restored chats file brings it back).
class CardFixtures : public QObject {
  Q_OBJECT
 public:
  Q_INVOKABLE QVariantList everyKind() const {
    QVariantList out;
    for (const auto& sample : brisel::core::testing::everyKindOfCard())
      out.append(QVariant::fromValue(brisel::app::CardValue::from(sample.card)));
    return out;
  }
  Q_INVOKABLE QVariant card(const QString& stored) const {
    brisel::core::Card card;
    from_json(brisel::core::Json::parse(stored.toStdString()), card);
    return QVariant::fromValue(brisel::app::CardValue::from(card));
  }
  Q_INVOKABLE QString clipboardText() const { return QGuiApplication::clipboard()->text(); }
  Q_INVOKABLE void setClipboardText(const QString& text) const {
    QGuiApplication::clipboard()->setText(text);
  }
  // The text of the newest message the user sent, or "".
  Q_INVOKABLE QString lastUserText(brisel::app::AppModel* model) const {
    const auto& messages = model->messages();
    for (auto at = messages.rbegin(); at != messages.rend(); ++at)
      if (at->role == brisel::core::Message::Role::user) return QString::fromStdString(at->text);
    return {};
  }
  // Replaces the model's thread with one reply per kind: half as the message's card, half as a block.
  Q_INVOKABLE void threadOfEveryKind(brisel::app::AppModel* model) const {
    model->setMessages(everyKindMessages());
  }
  // The id of the chat holding every kind that `writeChatOfEveryKind` saves.
  Q_INVOKABLE QString everyKindChatID() const { return QString::fromStdString(everyKindChat); }

  static std::vector<brisel::core::Message> everyKindMessages() {
    std::vector<brisel::core::Message> messages;
    const auto samples = brisel::core::testing::everyKindOfCard();
    messages.resize(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
      messages[i].role = brisel::core::Message::Role::assistant;
      messages[i].text = "Here it is:";
      if (i % 2 == 1)
        messages[i].blocks.emplace_back(std::in_place_type<brisel::core::CardBlock>, samples[i].card);
      else
        messages[i].card = samples[i].card;
    }
    return messages;
  }
  // A chats file, as the app writes it, holding one chat of every kind.
  static void writeChatOfEveryKind(const std::filesystem::path& folder) {
    brisel::app::SavedChats saved;
    saved.conversations.push_back({.id = everyKindChat,
                                   .title = "Every card",
                                   .project = std::nullopt,
                                   .when = "Today",
                                   .messages = everyKindMessages()});
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "chats.json", std::ios::binary) << saved.encodeText();
  }
  static constexpr const char* everyKindChat = "5A1C6D0E-0F43-4A55-9A7B-0C1D2E3F4A5B";
};

}  // namespace

// Approvals for the sheet kit's tests, and the two ways the approval sheet closes: carried out or
// dismissed.
class SheetKitFixtures : public QObject {
  Q_OBJECT
 public:
  Q_INVOKABLE QVariant approval(const QString& title) const {
    return brisel::app::approvalVariant(
        brisel::core::Approval("Send on Local", title.toStdString(), {{"To", "0xabc"}}, {"Address checked"},
                               "Sent.", std::nullopt, std::nullopt, {}, [] { return std::string("0x1"); }));
  }
  Q_INVOKABLE void carryOut(brisel::app::AppModel* model) const {
    if (model && model->approval()) model->approved(*model->approval(), std::string("0x1"));
  }
  Q_INVOKABLE void dismiss(brisel::app::AppModel* model) const {
    if (model) model->setApproval(std::nullopt);
  }
};

// The payments views' tests: payees put straight into a store, the prefilled send the wallets view
// model holds, and a clipboard without text.
class PayFixtures : public QObject {
  Q_OBJECT
 public:
  // `payees` is a list of [name, address] pairs.
  Q_INVOKABLE void setPayees(brisel::app::PaymentsStore* store, const QVariantList& payees) const {
    std::vector<brisel::core::Payee> list;
    for (const auto& row : payees) {
      const auto pair = row.toList();
      list.push_back({brisel::platform::Uuid::random(), pair.value(0).toString().toStdString(),
                      pair.value(1).toString().toStdString()});
    }
    store->setPayees(std::move(list));
  }
  // {address, amount, token, chain, callback} of the waiting prefill; empty when none waits.
  Q_INVOKABLE QVariantMap prefill(brisel::app::WalletsViewModel* wallets) const {
    if (!wallets || !wallets->sendPrefill) return {};
    const auto& p = *wallets->sendPrefill;
    return {{"address", QString::fromStdString(p.address)},
            {"amount", QString::fromStdString(p.amount)},
            {"token", QString::fromStdString(p.token.value_or(""))},
            {"chain", QString::fromStdString(p.chain ? p.chain->id : "")},
            {"callback", static_cast<bool>(p.onSent)}};
  }
  Q_INVOKABLE void dropPrefill(brisel::app::WalletsViewModel* wallets) const {
    if (wallets) wallets->sendPrefill.reset();
  }
  Q_INVOKABLE void clearClipboard() const { QGuiApplication::clipboard()->clear(); }
  // `rows` are maps of payee, addr, amount, token, days (from the start of today, may be negative
  // or fractional), repeats and paused; an empty list clears the schedule.
  Q_INVOKABLE void setSchedule(brisel::app::PaymentsStore* store, const QVariantList& rows) const {
    std::vector<brisel::core::ScheduledPayment> list;
    for (const auto& value : rows) {
      const auto row = value.toMap();
      brisel::core::ScheduledPayment p;
      p.id = brisel::platform::Uuid::random();
      p.payee = row.value("payee").toString().toStdString();
      p.addr = row.value("addr").toString().toStdString();
      p.amount = row.value("amount").toDouble();
      p.token = row.value("token", "USDC").toString().toStdString();
      p.next = store->calendar().day(0).adding(row.value("days").toDouble() * 86400);
      const auto repeats = row.value("repeats", "monthly").toString();
      p.repeats = repeats == "once"     ? brisel::core::PayRepeat::once
                  : repeats == "weekly" ? brisel::core::PayRepeat::weekly
                                        : brisel::core::PayRepeat::monthly;
      p.paused = row.value("paused").toBool();
      list.push_back(std::move(p));
    }
    store->setSchedule(std::move(list));
  }
  // The stored payment of this row of the upcoming list, as the view model keeps it.
  Q_INVOKABLE QVariantMap payment(brisel::app::PaymentsStore* store, int row) const {
    const auto upcoming = store->upcoming();
    if (row < 0 || row >= static_cast<int>(upcoming.size())) return {};
    const auto& p = upcoming[static_cast<std::size_t>(row)];
    return {{"payee", QString::fromStdString(p.payee)},
            {"addr", QString::fromStdString(p.addr)},
            {"amount", p.amount},
            {"exact", QString::fromStdString(p.exact.value_or(""))},
            {"token", QString::fromStdString(p.token)},
            {"note", QString::fromStdString(p.note)},
            {"paused", p.paused},
            {"linked", p.payeeID.has_value()},
            {"daysAhead", (p.next.secondsSince(store->calendar().day(0))) / 86400.0}};
  }
  // Runs the waiting prefill's callback as the Send sheet would after an approved send.
  Q_INVOKABLE void reportSent(brisel::app::WalletsViewModel* wallets, const QString& to, const QString& amount,
                              const QString& token) const {
    if (wallets && wallets->sendPrefill && wallets->sendPrefill->onSent)
      wallets->sendPrefill->onSent(to.toStdString(), amount.toStdString(), token.toStdString());
  }
};

// What a test may do to the files under the model: make the memory notes file unwritable (a folder
// stands where the file would be written) and writable again.
class TestFiles : public QObject {
  Q_OBJECT
 public:
  explicit TestFiles(std::filesystem::path memoryFile) : memoryFile_(std::move(memoryFile)) {}
  Q_INVOKABLE void blockMemoryFile() {
    std::filesystem::remove_all(memoryFile_);
    std::filesystem::create_directories(memoryFile_ / "in-the-way");
  }
  Q_INVOKABLE void unblockMemoryFile() { std::filesystem::remove_all(memoryFile_); }
  Q_INVOKABLE QString memoryFileText() const {
    QFile file(QString::fromStdString(memoryFile_.string()));
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
  }

 private:
  std::filesystem::path memoryFile_;
};

// The wallet sheets' tests: a root whose wallets live in memory (a created wallet gets the sample
// phrase, a phrase shows only after the password "correct horse" in the root's dialog), and what a
// test may change there.
class WalletFixtures : public QObject {
  Q_OBJECT
 public:
  std::shared_ptr<brisel::fixtures::LifecycleWallets> source;
  brisel::app::WalletsViewModel* model = nullptr;
  // Starts again with no wallet.
  Q_INVOKABLE void reset() {
    source->records.clear();
    source->phrases.clear();
    source->failMarking = false;
    model->reloadLocal();
  }
  // Adds a wallet of the phrase (not backed up) and answers its id.
  Q_INVOKABLE QString add(const QString& phrase, const QString& name) {
    const auto record = source->add(phrase.toStdString(), name.toStdString(), false);
    model->reloadLocal();
    return QString::fromStdString(record.id.uuidString());
  }
  Q_INVOKABLE void failMarking(bool fail) { source->failMarking = fail; }
  // Marks the wallet as backed up, as the backup quiz does.
  Q_INVOKABLE void markBackedUp(const QString& id) { model->markBackedUp(id.toStdString()); }
  // Gives the wallet a VESK account.
  Q_INVOKABLE void setVeskAccount(const QString& id, const QString& account) {
    for (auto& record : source->records)
      if (record.id.uuidString() == id.toStdString()) record.veskAccount = account.toStdString();
    model->reloadLocal();
  }
  // What an independent decoder (zbarimg) reads from the QR code drawn where `item` is on screen.
  Q_INVOKABLE QString scanItem(QQuickItem* item) const {
    if (!item || !item->window()) return {};
    const QImage window = item->window()->grabWindow();
    const qreal ratio = window.devicePixelRatio();
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QImage picture = window.copy(QRectF(area.topLeft() * ratio, area.size() * ratio).toRect());
    QTemporaryDir dir;
    const QString path = dir.filePath("code.png");
    if (!picture.save(path)) return {};
    const std::string command = "zbarimg --quiet --raw -Sbinary '" + path.toStdString() + "' 2>/dev/null";
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string out;
    char buffer[4096];
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
    return QString::fromStdString(out);
  }
  Q_INVOKABLE bool backedUp(const QString& id) const {
    for (const auto& record : source->records)
      if (record.id.uuidString() == id.toStdString()) return record.backedUp;
    return false;
  }
};

// The swap sheet's tests: a root with one wallet (250 USDC and 0.5 ETH on Base, no VESK account yet)
// over routes that answer from memory, and the sheet opened as the page would open it.
class SwapFixtures : public QObject {
  Q_OBJECT
 public:
  std::shared_ptr<brisel::app::FixedWalletSource> source;
  std::shared_ptr<brisel::fixtures::SampleSwaps> routes;
  brisel::app::WalletsViewModel* model = nullptr;
  // The wallet loses its VESK account again.
  Q_INVOKABLE void reset() {
    for (auto& record : source->records) record.veskAccount.reset();
    model->reloadLocal();
  }
  // The wallet gains its VESK account (a preview quotes to the VESK chain).
  Q_INVOKABLE void giveVeskAccount() {
    for (auto& record : source->records) record.veskAccount = std::string(64, 'b');
    model->reloadLocal();
  }
  // A swap of 25 USDC on Base to Arbitrum in the routes' ledger, in the status of that raw text.
  Q_INVOKABLE void addSwap(const QString& address, const QString& status) const {
    brisel::wallet::TrackedSwap swap;
    swap.depositAddress = address.toStdString();
    swap.from = "25 USDC";
    swap.to = "about 0.0081 ETH";
    swap.fromChainID = "base";
    swap.toPlaceName = "Arbitrum";
    swap.created = brisel::platform::Date::now().adding(-120);
    swap.status = brisel::wallet::IntentsStatus::fromRawValue(status.toStdString()).value_or(
        brisel::wallet::IntentsStatus::pendingDeposit);
    routes->swaps.insert(routes->swaps.begin(), swap);
  }
  // What the status requests answer from now on (empty: each swap's own status).
  Q_INVOKABLE void answerStatus(const QString& status) const {
    routes->status = brisel::wallet::IntentsStatus::fromRawValue(status.toStdString());
  }
  Q_INVOKABLE void clearSwaps(brisel::app::IntentsActivity* activity) const {
    routes->swaps.clear();
    routes->status.reset();
    activity->setStates({});
    activity->setHidden({});
    activity->setFocus(std::nullopt);
    activity->reload();
  }
  // The tracker's last answer for the address, without asking.
  Q_INVOKABLE void polled(brisel::app::IntentsActivity* activity, const QString& address,
                          const QString& status) const {
    auto states = activity->states();
    brisel::wallet::IntentsSwapState state;
    state.knownStatus = true;
    state.status = brisel::wallet::IntentsStatus::fromRawValue(status.toStdString()).value_or(
        brisel::wallet::IntentsStatus::pendingDeposit);
    states[address.toStdString()] = state;
    activity->setStates(std::move(states));
  }
  // Confirms the approval on screen: its operation runs on a worker, as the approval sheet runs it,
  // and the model hears of the result on the main thread.
  Q_INVOKABLE void perform(brisel::app::AppModel* model) {
    if (!model || !model->approval()) return;
    const auto approval = *model->approval();
    QPointer<brisel::app::AppModel> target = model;
    if (worker_.joinable()) worker_.join();
    worker_ = std::thread([approval, target] {
      std::string result;
      try {
        result = approval.perform && *approval.perform ? (*approval.perform)() : std::string();
      } catch (const std::exception& e) {
        result = std::string("failed: ") + e.what();
      }
      QMetaObject::invokeMethod(
          qApp, [approval, target, result] { if (target) target->approved(approval, result); },
          Qt::QueuedConnection);
    });
  }
  ~SwapFixtures() override {
    if (worker_.joinable()) worker_.join();
  }
  // "quote" (try a quote), "swap" (ETH on Base) or "bridge" (USDC from Base).
  Q_INVOKABLE void open(brisel::app::SwapSheetState* state, const QString& kind) const {
    using brisel::app::SwapSheetState;
    const auto& base = brisel::wallet::Chain::base();
    const std::string id = model->wallets().front().id();
    if (kind == "quote") {
      state->start(SwapSheetState::opening(*model, id, true, std::nullopt, std::nullopt, true, std::nullopt));
    } else if (kind == "swap") {
      state->start(SwapSheetState::opening(*model, id, false, "ETH", base, false, std::nullopt));
    } else {
      state->start(SwapSheetState::opening(*model, id, true, "USDC", base, false, std::nullopt));
    }
  }

 private:
  std::thread worker_;
};

// The logo services' local stand-in, as the market logos' tests see it: its address and the
// requests of each path.
class IconFixtures : public QObject {
  Q_OBJECT
 public:
  explicit IconFixtures(const brisel::test::IconServer& server) : server_(server) {}
  Q_INVOKABLE int requests(const QString& path) const { return server_.requests(path.toStdString()); }
  Q_INVOKABLE QString url(const QString& path) const {
    return QString::fromStdString(server_.url(path.toStdString()));
  }

 private:
  const brisel::test::IconServer& server_;
};

// The activity feed's history for the activity list's tests: every job answers no rows, at once or,
// while held, once released (which ends the hold); Hyperliquid's jobs fail while asked to. Rows of the list come from the
// ledger.
class QuickHistory final : public brisel::app::HistorySource {
 public:
  std::vector<brisel::app::ActivityItem> fetch(const brisel::app::HistoryJob& job,
                                               std::stop_token stop) override {
    std::unique_lock guard(lock_);
    wake_.wait(guard, stop, [&] { return !hold_; });
    if (failHyperliquid_ && job.label == "Hyperliquid") throw std::runtime_error("The server answered 503");
    return {};
  }
  void setHold(bool on) {
    std::lock_guard guard(lock_);
    hold_ = on;
    wake_.notify_all();
  }
  // Lets every held job go; later jobs answer at once until held again.
  void release() { setHold(false); }
  void setFailHyperliquid(bool on) {
    std::lock_guard guard(lock_);
    failHyperliquid_ = on;
  }

 private:
  std::mutex lock_;
  std::condition_variable_any wake_;
  bool hold_ = false;
  bool failHyperliquid_ = false;
};

class ActivityFixtures : public QObject {
  Q_OBJECT
 public:
  ActivityFixtures(brisel::app::AppRoot& app, QuickHistory& history) : app_(app), history_(history) {}
  Q_INVOKABLE void hold(bool on) { history_.setHold(on); }
  Q_INVOKABLE void release() { history_.release(); }
  Q_INVOKABLE void failHyperliquid(bool on) { history_.setFailHyperliquid(on); }
  // A ledger row of the test app's wallet `wallet` (1 or 2; 0 for none), dated `minutesAgo` back.
  // With `tx`, the row carries that hash.
  Q_INVOKABLE void record(const QString& id, const QString& kind, const QString& chain, int wallet,
                          double amount, const QString& status, int minutesAgo, const QString& tx = QString()) {
    brisel::app::ActivityItem item;
    item.id = id.toStdString();
    item.kind = brisel::app::activityKindFromRawValue(kind.toStdString())
                    .value_or(brisel::app::ActivityItem::Kind::deposit);
    item.chainID = chain.toStdString();
    if (wallet > 0) item.walletID = app_.wallets()->wallets().at(static_cast<std::size_t>(wallet - 1)).id();
    item.what = "Row " + item.id;
    item.detail = "Detail";
    item.amount = amount;
    item.symbol = "USDC";
    item.date = brisel::platform::Date::now().adding(-60.0 * minutesAgo);
    item.status = status.toStdString();
    if (!tx.isEmpty()) item.tx = tx.toStdString();
    app_.activityLedger().record(item);
  }

 private:
  brisel::app::AppRoot& app_;
  QuickHistory& history_;
};

// The batch send views' tests: a root whose one wallet's batch runs wait for the test, which adds
// sample plans, reports rows of the waiting run, ends it, and says which hashes have landed.
class BatchFixtures : public QObject {
  Q_OBJECT
 public:
  std::shared_ptr<brisel::fixtures::BatchWallets> source;
  brisel::app::AppRoot* app = nullptr;
  // Adds a sample plan in that state and answers its id.
  Q_INVOKABLE QString add(const QString& state) {
    const auto plan = brisel::fixtures::batchPlan(state.toStdString(), source->record.id);
    app->batches()->add(plan);
    return QString::fromStdString(plan.id);
  }
  // Reports row `line` of the waiting run as sent ("sent", with its hash), "confirmed" or "failed".
  Q_INVOKABLE void report(int line, const QString& status) {
    if (!source->runPlan()) return;
    for (auto row : source->runPlan()->rows) {
      if (row.line != line) continue;
      using Status = brisel::wallet::BatchRow::Status;
      row.status = status == "sent"        ? Status::sent
                   : status == "confirmed" ? Status::confirmed
                                           : Status::failed;
      row.hash = brisel::fixtures::batchHash(line);
      if (row.status == Status::failed) row.error = "nonce too low";
      source->report(row);
    }
  }
  Q_INVOKABLE void finish(const QString& error) {
    source->finish(error.isEmpty() ? std::nullopt : std::optional<std::string>(error.toStdString()));
  }
  Q_INVOKABLE bool running() const { return source->running(); }
  Q_INVOKABLE int runs() const { return source->runs; }
  Q_INVOKABLE int lookUps() const { return source->lookUps; }
  // The rows the waiting run was handed that it would send (ready or failed).
  Q_INVOKABLE int remaining() const {
    return source->runPlan() ? int(source->runPlan()->remaining().size()) : 0;
  }
  Q_INVOKABLE void land(int line) { source->landed[brisel::fixtures::batchHash(line)] = true; }
};

// The exchange as the Connectors page's tests script it: one account, a price list and an open order;
// market orders fill at once.
class ScriptedExchange final : public brisel::app::ExchangeAccountReader {
 public:
  bool given = false;  // whether the root is built with it
  bool canTrade = true;
  brisel::app::ExchangeAccount account(const brisel::platform::SecretBytes&,
                                       const brisel::platform::SecretBytes&, std::stop_token) override {
    return {canTrade, {{"USDT", 500, 0}, {"BTC", 0.01, 0}, {"ETH", 1, 0}}};
  }
  std::map<std::string, double> prices(std::stop_token) override {
    return {{"BTCUSDT", 60000}, {"ETHUSDT", 3000}};
  }
  std::vector<brisel::app::ExchangeOrder> openOrders(const brisel::platform::SecretBytes&,
                                                     const brisel::platform::SecretBytes&,
                                                     std::stop_token) override {
    return {{"BTCUSDT", 7, "BUY", 0.01}};
  }
  void cancel(const brisel::platform::SecretBytes&, const brisel::platform::SecretBytes&, const std::string&,
              std::int64_t, std::stop_token) override {
    ++cancels;
  }
  std::atomic<int> cancels{0};
};

// The Connectors page's tests: a tool server made with the official MCP SDK (TLS on 127.0.0.1, its
// tools those of tests/peers plus one whose reply is markup pointing at a plain local server that
// counts what reaches it), and an app root whose connectors trust that server and whose saved list
// and tokens outlive the root: rebuild() makes the root anew over them, as a restart does.
class ConnectorFixtures : public QObject {
  Q_OBJECT
  Q_PROPERTY(brisel::app::AppRoot* app READ app NOTIFY appChanged)
 public:
  using Http = std::shared_ptr<brisel::platform::HttpSession>;
  using Secrets = std::shared_ptr<brisel::app::ConnectorSecrets>;
  using Exchange = std::shared_ptr<ScriptedExchange>;
  using Build = std::function<std::unique_ptr<brisel::app::AppRoot>(Http, Secrets, Exchange)>;
  ConnectorFixtures(std::filesystem::path folder, Build build)
      : folder_(std::move(folder)), build_(std::move(build)) {}
  ~ConnectorFixtures() override {
    app_.reset();
    server_.reset();
    if (pixels_) pixels_->stop();
  }
  brisel::app::AppRoot* app() {
    if (!app_) rebuild();
    return app_.get();
  }
  // The server's endpoint.
  Q_INVOKABLE QString url() {
    start();
    return QString::fromStdString("https://127.0.0.1:" + std::to_string(server_->port()) + "/mcp");
  }
  // The same server by plain http, which the page refuses.
  Q_INVOKABLE QString httpUrl() {
    start();
    return QString::fromStdString("http://127.0.0.1:" + std::to_string(server_->port()) + "/mcp");
  }
  Q_INVOKABLE int pixelRequests() const { return pixelRequests_.load(); }
  Q_INVOKABLE void rebuild() {
    start();
    app_.reset();
    app_ = build_(http_, secrets_, exchange_);
    emit appChanged();
  }
  // Stores an exchange key pair (a key that may trade, or a read-only one) and makes the root anew.
  Q_INVOKABLE void storeExchangePair(bool canTrade) {
    exchange_->given = true;
    exchange_->canTrade = canTrade;
    const std::string key(24, 'k'), secret(24, 's');
    const brisel::platform::SecretBytes keyBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
    const brisel::platform::SecretBytes secretBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(secret.data()), secret.size()));
    secrets_->set(&keyBytes, "binance.key");
    secrets_->set(&secretBytes, "binance.secret");
    rebuild();
  }
  Q_INVOKABLE int exchangeCancels() const { return exchange_->cancels.load(); }
  // Back to a root without an exchange client.
  Q_INVOKABLE void dropExchange() {
    exchange_->given = false;
    rebuild();
  }

 signals:
  void appChanged();

 private:
  void start() {
    if (server_) return;
    pixels_ = brisel::test::LocalServer::plain([this](httplib::Server& server) {
      server.Get(".*", [this](const httplib::Request&, httplib::Response& response) {
        ++pixelRequests_;
        response.set_content("", "image/png");
      });
    });
    brisel::test::writePEMFiles(cert_, folder_ / "peer");
    server_ = std::make_unique<brisel::test::NodeServer>(
        "mcp-server.mjs", nlohmann::json{{"cert", (folder_ / "peer" / "cert.pem").string()},
                                         {"key", (folder_ / "peer" / "key.pem").string()},
                                         {"sessions", true},
                                         {"json", false},
                                         {"token", ""},
                                         {"pageSize", 4},
                                         {"imagePort", pixels_->port()}});
    http_ = std::make_shared<brisel::platform::HttpSession>(
        brisel::platform::HttpSession::Options{.trustedRootsPEM = cert_.pem()});
  }

  std::filesystem::path folder_;
  Build build_;
  brisel::test::TestCertificate cert_ = brisel::test::makeCertificate(
      {.commonName = "connectors", .basicConstraintsCA = true, .ipAddresses = {"127.0.0.1"}},
      brisel::test::TestKey::p256());
  std::unique_ptr<brisel::test::LocalServer> pixels_;
  std::atomic<int> pixelRequests_{0};
  std::unique_ptr<brisel::test::NodeServer> server_;
  std::shared_ptr<brisel::platform::HttpSession> http_;
  std::shared_ptr<brisel::app::ConnectorSecrets> secrets_ = std::make_shared<brisel::app::MemorySecrets>();
  Exchange exchange_ = std::make_shared<ScriptedExchange>();
  std::unique_ptr<brisel::app::AppRoot> app_;
};

// The Automations page's tests: a root whose scheduler is held by the test (it says which automation
// runs in the background), with automations, chats and recorded runs put in place directly.
class AutomationFixtures : public QObject {
  Q_OBJECT
 public:
  brisel::app::AppRoot* app = nullptr;
  brisel::fixtures::HeldScheduler* scheduler = nullptr;
  // Appends an automation: its trigger, on or off, and its prompt.
  Q_INVOKABLE void add(const QString& name, const QString& trigger, bool on, const QString& prompt) {
    brisel::app::Automation a;
    a.name = name.toStdString();
    a.trigger = trigger.toStdString();
    a.action = prompt.toStdString();
    a.prompt = prompt.toStdString();
    a.on = on;
    a.last = "Not run yet";
    if (on) a.since = brisel::platform::Date::now();
    auto list = app->model()->automations();
    list.push_back(std::move(a));
    app->model()->setAutomations(std::move(list));
  }
  // The scheduler runs that automation in the background now (empty: none).
  Q_INVOKABLE void setRunning(const QString& name) {
    scheduler->runningName = name.isEmpty() ? std::nullopt : std::optional<std::string>(name.toStdString());
    app->automationsPage()->refreshRunning();
  }
  // A saved chat whose last answer is `answer`; answers its id.
  Q_INVOKABLE QString addChat(const QString& answer) {
    brisel::core::Conversation chat;
    chat.id = brisel::platform::Uuid::random().uuidString();
    chat.title = "Run";
    brisel::core::Message reply;
    reply.id = brisel::platform::Uuid::random();
    reply.role = brisel::core::Message::Role::assistant;
    reply.text = answer.toStdString();
    reply.done = true;
    chat.messages.push_back(reply);
    auto chats = app->model()->conversations();
    chats.push_back(chat);
    app->model()->setConversations(std::move(chats));
    return QString::fromStdString(chat.id);
  }
  // A background run of `name` recorded as the scheduler records it.
  Q_INVOKABLE void recordRun(const QString& name, const QString& chat, const QString& answer,
                             bool needsApproval) {
    brisel::core::Message reply;
    reply.id = brisel::platform::Uuid::random();
    reply.role = brisel::core::Message::Role::assistant;
    reply.text = answer.toStdString();
    reply.done = true;
    app->model()->recordRun(name.toStdString(), chat.toStdString(), reply, needsApproval,
                            brisel::platform::Date::now());
  }
  Q_INVOKABLE QStringList names() const {
    QStringList out;
    for (const auto& a : app->model()->automations()) out << QString::fromStdString(a.name);
    return out;
  }
  Q_INVOKABLE bool isOn(const QString& name) const {
    for (const auto& a : app->model()->automations())
      if (a.name == name.toStdString()) return a.on;
    return false;
  }
  // The texts of an automation's stored thread.
  Q_INVOKABLE QStringList thread(const QString& name) const {
    QStringList out;
    for (const auto& a : app->model()->automations())
      if (a.name == name.toStdString())
        for (const auto& m : a.thread) out << QString::fromStdString(m.text);
    return out;
  }
  Q_INVOKABLE int chatCount() const { return static_cast<int>(app->model()->conversations().size()); }
  // Everything back to a fresh start: no automations, chats, open editor, reply or run.
  Q_INVOKABLE void reset() {
    auto& model = *app->model();
    model.stop();
    model.setAutomationOpen(std::nullopt);
    model.setAutomations({});
    model.newChat(std::nullopt);
    model.setConversations({});
    model.setRouteName("automations");
    setRunning(QString());
  }
};

// The calendar views' tests: a root whose calendar stands in Berlin on Wednesday 17 June 2026 at
// 10:30, and items put into its store from maps of their fields.
class CalendarFixtures : public QObject {
  Q_OBJECT
 public:
  static constexpr double june15 = 1781474400;  // Monday 15 June 2026, midnight in Berlin
  static brisel::platform::Date now() {
    return brisel::platform::Date::fromUnix(june15 + 2 * 86400 + 10.5 * 3600);
  }

  static brisel::core::CalItem item(const QVariantMap& m) {
    brisel::core::CalItem i;
    i.id = m.value("id").toLongLong();
    i.t = m.value("t").toString().toStdString();
    i.date = brisel::platform::Date::fromUnix(june15 + m.value("day").toInt() * 86400.0);
    if (m.contains("time")) i.time = m.value("time").toInt();
    i.dur = m.value("dur", 30).toInt();
    if (m.contains("project")) i.project = m.value("project").toString().toStdString();
    i.status =
        brisel::app::calStatus(m.value("status", "todo").toString()).value_or(brisel::core::CalStatus::todo);
    i.event = m.value("event").toBool();
    if (m.contains("to")) i.to = m.value("to").toString().toStdString();
    if (m.contains("ekID")) i.ekID = m.value("ekID").toString().toStdString();
    if (m.contains("ask")) i.ask = m.value("ask").toString().toStdString();
    return i;
  }
  // The app's own items, and the desktop calendar's events, as maps of id, t, day (from Monday 15
  // June), time, dur, project, status, event, to and ekID.
  Q_INVOKABLE void setLocal(brisel::app::CalendarStore* store, const QVariantList& items) const {
    std::vector<brisel::core::CalItem> out;
    for (const auto& m : items) out.push_back(item(m.toMap()));
    store->setLocal(std::move(out));
  }
  Q_INVOKABLE void setEvents(brisel::app::CalendarStore* store, const QVariantList& items) const {
    std::vector<brisel::core::CalItem> out;
    for (const auto& m : items) out.push_back(item(m.toMap()));
    store->setEvents(std::move(out));
  }
  // What the views make of such an item.
  Q_INVOKABLE QVariantMap values(const QVariantMap& m) const { return brisel::app::itemValues(item(m)); }
  // The own item's status name, or "" when the store holds no such item.
  Q_INVOKABLE QString status(brisel::app::CalendarStore* store, qint64 id) const {
    for (const auto& i : store->local())
      if (i.id == id)
        return QString::fromUtf8(
            brisel::core::EnumNames<brisel::core::CalStatus>::names[static_cast<std::size_t>(i.status)]
                .second.data());
    return {};
  }
  Q_INVOKABLE int localCount(brisel::app::CalendarStore* store) const { return int(store->local().size()); }
  // The workspace's projects, as [name, 0xRRGGBB] pairs.
  Q_INVOKABLE void setProjects(brisel::app::AppModel* model, const QVariantList& projects) const {
    std::vector<brisel::core::Project> out;
    for (const auto& pair : projects) {
      brisel::core::Project p;
      p.name = pair.toList().value(0).toString().toStdString();
      p.hex = pair.toList().value(1).toUInt();
      out.push_back(p);
    }
    model->setProjectList(std::move(out));
  }
  // A day from Monday 15 June as a date.
  Q_INVOKABLE QDateTime day(int n) const {
    return QDateTime::fromMSecsSinceEpoch(qint64((june15 + n * 86400.0) * 1000));
  }
};

// A desktop calendar that is there and holds nothing: the saving root asks for access to it.
class EmptyCalendar : public brisel::platform::DeviceCalendar {
 public:
  bool available() const override { return true; }
  void watch(std::function<void()>) override {}
  void events(brisel::platform::Date, brisel::platform::Date,
              std::function<void(std::optional<std::vector<brisel::platform::DeviceEvent>>)> done) override {
    done(std::vector<brisel::platform::DeviceEvent>{});
  }
  void add(brisel::platform::NewDeviceEvent, std::function<void(bool)> done) override { done(false); }
};

// The saving root's disk (savingApp): its settings and data live in a folder a test can fill, as a
// full disk is (or, where nothing can be mounted, make read-only), and free again; and the
// connected site a test may add to its list.
class SavingFixtures : public QObject {
  Q_OBJECT
 public:
  SavingFixtures(brisel::test::FullFolder& disk, brisel::wallet::DappPermissions& sites)
      : disk_(disk), sites_(sites) {}
  // False when this run cannot make a folder refuse writes (the test then skips).
  Q_INVOKABLE bool ready() const { return disk_.ready(); }
  Q_INVOKABLE void fill() { disk_.fill(); }
  Q_INVOKABLE void drain() { disk_.drain(); }
  Q_INVOKABLE void connectSite(const QString& url) {
    sites_.connect(*brisel::wallet::DappOrigin::fromURL(url.toStdString()), brisel::platform::Uuid::random(),
                   "0x52908400098527886E0F7030069857D2E4169EE7", 1);
  }

 private:
  brisel::test::FullFolder& disk_;
  brisel::wallet::DappPermissions& sites_;
};

// The locale the views show numbers in (Qt's default, which the money-text kit follows).
class DisplayLocale : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* usEnglish = "en_US";
  // `name` is a locale name such as "de_DE". Texts made after the switch show it (a state that keeps
  // its locale from its start shows it when made after); a test that switches calls reset() before
  // it ends, also when it fails (in a finally block), and each test file starts in US English.
  Q_INVOKABLE void use(const QString& name) const { QLocale::setDefault(QLocale(name)); }
  // Qt's default is set only when it changes: states of the last file may still read it.
  Q_INVOKABLE void reset() const {
    if (const QLocale us(QString::fromLatin1(usEnglish)); QLocale() != us) QLocale::setDefault(us);
  }
};

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    // Before any state that reads it is made.
    displayLocale_.reset();
    engine->rootContext()->setContextProperty("displayLocale", &displayLocale_);
    // Each test file gets fresh ones; the roots go before the agent and prompt they use.
    automationFixtures_.app = nullptr;
    automationApp_.reset();
    connectors_.reset();
    trade_.reset();
    unloadedApp_.reset();
    restoredApp_.reset();
    savingFixtures_.reset();
    savingApp_.reset();
    savingSites_.reset();
    savingCloudSettings_.reset();
    savingDefaults_.reset();
    savingDisk_.reset();
    chatApp_.reset();
    chatAgent_.reset();
    // Each test file gets an engine of its own; the types and faces are registered once a process.
    if (!previous) {
      previous = qInstallMessageHandler(onMessage);
      brisel::ui::registerFonts();
      brisel::app::registerQmlTypes();
    }
    // Before the services they borrow are replaced.
    consent_.reset();
    activity_.reset();
    app_.reset();
    models_.reset();
    cloudAgent_.reset();
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The market logos fetch from the local stand-in (coin icons and stock logos; no gateways, no
    // proxy), through a loader of each test file's own.
    if (!icons_) {
      icons_ = std::make_unique<brisel::test::IconServer>();
      iconFixtures_ = std::make_unique<IconFixtures>(*icons_);
    }
    const std::string iconOrigin = icons_->url("");
    brisel::ui::IconProvider::install(
        *engine,
        std::make_shared<brisel::ui::IconLoader>(brisel::ui::IconLoader::Options{.allowLoopbackHttp = true}),
        brisel::app::LogoOrigins{.coinIcons = iconOrigin,
                                 .stockLogos = iconOrigin,
                                 .ipfsGateway = "",
                                 .ipfsGateway2 = "",
                                 .imageProxy = ""});
    engine->rootContext()->setContextProperty("iconFixtures", iconFixtures_.get());
    main_ = std::make_unique<brisel::app::QtMainExecutor>(*QCoreApplication::instance());
    const std::filesystem::path folder = folder_.path().toStdString();
    cloudSettings_.reset();
    defaults_ = std::make_shared<brisel::platform::UserDefaults>(folder / "defaults.json");
    brisel::test::ownKeyring(*defaults_, "views.");
    if (!fake_) fake_ = std::make_unique<brisel::test::FakeCloud>();
    cloudSettings_ = std::make_unique<brisel::cloud::CloudSettings>(*defaults_);
    cloudClient_ = [this] {
      auto o = brisel::test::standInOptions(*fake_, cloudSettings_->endpoints());
      o.signatureRetryStep = std::chrono::milliseconds(2);
      return brisel::cloud::VeskAICloud(o);
    };
    const auto& client = cloudClient_;
    cloudAgent_ = std::make_shared<brisel::cloud::VeskCloudAgent>(client(), *cloudSettings_, nullptr);
    cloudAgent_->setWordPause(std::chrono::milliseconds(0));
    auto source = std::make_shared<brisel::app::FixedWalletSource>();
    for (unsigned char tag : {1, 2}) {
      const auto record = brisel::fixtures::walletRecord(tag == 1 ? "Main" : "Savings", tag);
      source->records.push_back(record);
      const auto& chain = brisel::wallet::Chain::ethereum();
      source->balances[record.id.uuidString()][chain.id] = {
          {chain, std::nullopt,
           brisel::wallet::UInt128(tag == 1 ? 3'000'000'000'000'000'000ULL : 1'200'000'000'000'000'000ULL)}};
    }
    source->prices["ETH"] = {3000, std::nullopt};
    // The owner check asks the test root's password dialog; "correct horse" is the wallet password.
    source->owner = [this](std::string_view reason) {
      auto answer = app_->passwords()->requestPassword(reason);
      if (answer.status != brisel::platform::DeviceAuthenticator::Status::success)
        return brisel::wallet::OwnerCheck::cancelled;
      const std::string typed(answer.password.data(), answer.password.data() + answer.password.size());
      return typed == "correct horse" ? brisel::wallet::OwnerCheck::passed
                                      : brisel::wallet::OwnerCheck::refused;
    };
    auto parts = brisel::fixtures::rootParts(
        *main_, defaults_, *cloudSettings_, client,
        std::make_shared<brisel::app::ModeAgent>(std::make_shared<brisel::fixtures::SilentAgent>(),
                                                 cloudAgent_, *defaults_),
        source, folder);
    parts.memoryFile = folder / "brisel.md";
    history_ = std::make_shared<QuickHistory>();
    parts.history = history_;
    app_ = std::make_unique<brisel::app::AppRoot>(std::move(parts));
    app_->wallets()->refresh();
    files_ = std::make_unique<TestFiles>(folder / "brisel.md");
    engine->rootContext()->setContextProperty("testApp", app_.get());
    engine->rootContext()->setContextProperty("testFiles", files_.get());
    consent_ = std::make_unique<ConsentFixtures>(*app_->consent());
    engine->rootContext()->setContextProperty("consentFixtures", consent_.get());
    activity_ = std::make_unique<ActivityFixtures>(*app_, *history_);
    engine->rootContext()->setContextProperty("activityFixtures", activity_.get());
    engine->rootContext()->setContextProperty("sheetKit", &sheetKit_);
    engine->rootContext()->setContextProperty("cardFixtures", &cards_);
    engine->rootContext()->setContextProperty("payFixtures", &pay_);
    models_ = std::make_unique<ModelsFixture>(*main_, folder / "models", client);
    engine->rootContext()->setContextProperty("testModels", models_.get());

    chatPasswords_ = std::make_shared<brisel::app::PasswordPrompt>();
    chatAgent_ = std::make_shared<ScriptedChatAgent>(*chatPasswords_);
    chatDefaults_ = std::make_shared<brisel::platform::UserDefaults>(folder / "chat-defaults.json");
    chatDefaults_->set(brisel::platform::SecretStore::appIdentifierKey,
                       defaults_->string(brisel::platform::SecretStore::appIdentifierKey).value_or(""));
    chatCloudSettings_ = std::make_unique<brisel::cloud::CloudSettings>(*chatDefaults_);
    auto chatParts =
        brisel::fixtures::rootParts(*main_, chatDefaults_, *chatCloudSettings_, client, chatAgent_,
                                    std::make_shared<brisel::app::FixedWalletSource>(), folder / "chat");
    chatParts.passwords = chatPasswords_;
    fixtures_ = std::make_unique<ChatFixtures>(folder_.path());
    chatParts.openFile = [fixtures = fixtures_.get()](const std::filesystem::path& path) {
      fixtures->open(path);
    };
    chatApp_ = std::make_unique<brisel::app::AppRoot>(std::move(chatParts));
    engine->rootContext()->setContextProperty("chatApp", chatApp_.get());
    // A root that starts over a chats file holding every kind of card, as a restart brings it back.
    restoredApp_.reset();
    const auto restoredFolder = folder / ("restored-" + std::to_string(++restoredRuns_));
    CardFixtures::writeChatOfEveryKind(restoredFolder);
    auto restoredParts = brisel::fixtures::rootParts(
        *main_, chatDefaults_, *chatCloudSettings_, client, std::make_shared<brisel::fixtures::SilentAgent>(),
        std::make_shared<brisel::app::FixedWalletSource>(), restoredFolder);
    restoredParts.persist = true;  // it reads its chats file as the app does at a start
    restoredParts.connectorSecrets = std::make_shared<brisel::app::MemorySecrets>();
    restoredApp_ = std::make_unique<brisel::app::AppRoot>(std::move(restoredParts));
    engine->rootContext()->setContextProperty("restoredApp", restoredApp_.get());
    // A root that keeps its settings and data as the app does, on a disk a test can fill.
    savingDisk_ = std::make_unique<brisel::test::FullFolder>(folder / ("saving-" + std::to_string(restoredRuns_)));
    savingDefaults_ = std::make_shared<brisel::platform::UserDefaults>(savingDisk_->path() / "defaults.json");
    savingDefaults_->set(brisel::platform::SecretStore::appIdentifierKey,
                         defaults_->string(brisel::platform::SecretStore::appIdentifierKey).value_or(""));
    savingCloudSettings_ = std::make_unique<brisel::cloud::CloudSettings>(*savingDefaults_);
    savingSites_ = std::make_unique<brisel::wallet::DappPermissions>(savingDefaults_, *main_);
    auto savingParts = brisel::fixtures::rootParts(
        *main_, savingDefaults_, *savingCloudSettings_, client, std::make_shared<brisel::fixtures::SilentAgent>(),
        std::make_shared<brisel::app::FixedWalletSource>(), savingDisk_->path() / "data");
    savingParts.persist = true;
    savingParts.connectorSecrets = std::make_shared<brisel::app::MemorySecrets>();
    savingParts.dappSites = savingSites_.get();
    savingParts.deviceCalendar = std::make_shared<EmptyCalendar>();
    savingApp_ = std::make_unique<brisel::app::AppRoot>(std::move(savingParts));
    savingFixtures_ = std::make_unique<SavingFixtures>(*savingDisk_, *savingSites_);
    engine->rootContext()->setContextProperty("savingApp", savingApp_.get());
    engine->rootContext()->setContextProperty("savingFixtures", savingFixtures_.get());
    // A root whose one wallet's balances never arrive, as during a first load.
    unloadedApp_.reset();
    unloadedApp_ = std::make_unique<brisel::app::AppRoot>(brisel::fixtures::rootParts(
        *main_, chatDefaults_, *chatCloudSettings_, client, std::make_shared<brisel::fixtures::SilentAgent>(),
        std::make_shared<brisel::fixtures::NeverLoadingWallets>(), folder / "unloaded"));
    unloadedApp_->model()->setUser("ada");
    engine->rootContext()->setContextProperty("unloadedApp", unloadedApp_.get());
    engine->rootContext()->setContextProperty("chatFixtures", fixtures_.get());

    // A reveal still waiting for its password is told it was cancelled before its source goes.
    if (walletPasswords_) walletPasswords_->close();
    walletApp_.reset();
    walletPasswords_ = std::make_shared<brisel::app::PasswordPrompt>();
    walletFixtures_.source =
        std::make_shared<brisel::fixtures::LifecycleWallets>(*main_, walletPasswords_.get());
    walletDefaults_ = std::make_shared<brisel::platform::UserDefaults>(folder / "wallet-defaults.json");
    walletCloudSettings_ = std::make_unique<brisel::cloud::CloudSettings>(*walletDefaults_);
    auto walletParts = brisel::fixtures::rootParts(*main_, walletDefaults_, *walletCloudSettings_, client,
                                                   std::make_shared<brisel::fixtures::SilentAgent>(),
                                                   walletFixtures_.source, folder / "wallet");
    walletParts.passwords = walletPasswords_;
    walletApp_ = std::make_unique<brisel::app::AppRoot>(std::move(walletParts));
    walletFixtures_.model = walletApp_->wallets();
    engine->rootContext()->setContextProperty("walletApp", walletApp_.get());
    engine->rootContext()->setContextProperty("walletFixtures", &walletFixtures_);

    // The swap sheet's root; a password still asked is answered first.
    if (swapPasswords_) swapPasswords_->close();
    swapApp_.reset();
    swapPasswords_ = std::make_shared<brisel::app::PasswordPrompt>();
    swapFixtures_.source = std::make_shared<brisel::app::FixedWalletSource>();
    {
      const auto record = brisel::fixtures::walletRecord("Main", 7);
      swapFixtures_.source->records = {record};
      const auto& base = brisel::wallet::Chain::base();
      swapFixtures_.source->balances[record.id.uuidString()][base.id] = {
          {base, base.token("USDC"), brisel::wallet::UInt128(250'000'000)},
          {base, std::nullopt, brisel::wallet::UInt128(500'000'000'000'000'000ULL)}};
      swapFixtures_.source->prices["ETH"] = {3000, std::nullopt};
    }
    swapFixtures_.routes = std::make_shared<brisel::fixtures::SampleSwaps>(*main_, swapPasswords_.get());
    swapFixtures_.routes->onVeskAdded = [this](const brisel::platform::Uuid& id) {
      for (auto& record : swapFixtures_.source->records)
        if (record.id == id) record.veskAccount = std::string(64, 'b');
    };
    swapDefaults_ = std::make_shared<brisel::platform::UserDefaults>(folder / "swap-defaults.json");
    swapCloudSettings_ = std::make_unique<brisel::cloud::CloudSettings>(*swapDefaults_);
    auto swapParts = brisel::fixtures::rootParts(*main_, swapDefaults_, *swapCloudSettings_, client,
                                                 std::make_shared<brisel::fixtures::SilentAgent>(),
                                                 swapFixtures_.source, folder / "swap");
    swapParts.passwords = swapPasswords_;
    swapParts.swapRoutes = swapFixtures_.routes;
    swapApp_ = std::make_unique<brisel::app::AppRoot>(std::move(swapParts));
    swapFixtures_.model = swapApp_->wallets();
    swapApp_->wallets()->refresh();
    engine->rootContext()->setContextProperty("swapApp", swapApp_.get());
    engine->rootContext()->setContextProperty("swapFixtures", &swapFixtures_);

    batchApp_.reset();
    batchFixtures_.source = std::make_shared<brisel::fixtures::BatchWallets>();
    batchDefaults_ = std::make_shared<brisel::platform::UserDefaults>(folder / "batch-defaults.json");
    batchCloudSettings_ = std::make_unique<brisel::cloud::CloudSettings>(*batchDefaults_);
    batchApp_ = std::make_unique<brisel::app::AppRoot>(brisel::fixtures::rootParts(
        *main_, batchDefaults_, *batchCloudSettings_, client,
        std::make_shared<brisel::fixtures::SilentAgent>(), batchFixtures_.source, folder / "batch"));
    batchApp_->model()->setUser("ada");
    batchApp_->wallets()->reloadLocal();
    batchFixtures_.app = batchApp_.get();
    engine->rootContext()->setContextProperty("batchApp", batchApp_.get());
    engine->rootContext()->setContextProperty("batchFixtures", &batchFixtures_);
    connectors_.reset();
    const auto connectorFolder = folder / ("connectors-" + std::to_string(++connectorRuns_));
    std::filesystem::create_directories(connectorFolder);
    connectors_ = std::make_unique<ConnectorFixtures>(
        connectorFolder, [this, connectorFolder](std::shared_ptr<brisel::platform::HttpSession> http,
                                                 std::shared_ptr<brisel::app::ConnectorSecrets> secrets,
                                                 std::shared_ptr<ScriptedExchange> exchange) {
          auto parts = brisel::fixtures::rootParts(*main_, chatDefaults_, *chatCloudSettings_, cloudClient_,
                                                   std::make_shared<brisel::fixtures::SilentAgent>(),
                                                   std::make_shared<brisel::app::FixedWalletSource>(),
                                                   connectorFolder / "data");
          parts.persist = true;  // the saved server list is read at the start, as the app does
          parts.dataFolder = connectorFolder / "data";
          parts.connectorSecrets = std::move(secrets);
          parts.connectorsHttp = std::move(http);
          if (exchange->given) parts.exchange = std::move(exchange);
          return std::make_unique<brisel::app::AppRoot>(std::move(parts));
        });
    engine->rootContext()->setContextProperty("connectorFixtures", connectors_.get());

    automationFixtures_.app = nullptr;
    automationApp_.reset();
    automationScheduler_ = std::make_unique<brisel::fixtures::HeldScheduler>();
    auto automationParts = brisel::fixtures::rootParts(
        *main_, chatDefaults_, *chatCloudSettings_, client, std::make_shared<brisel::fixtures::SilentAgent>(),
        std::make_shared<brisel::app::FixedWalletSource>(), folder / "automations");
    automationParts.scheduler = automationScheduler_.get();
    automationApp_ = std::make_unique<brisel::app::AppRoot>(std::move(automationParts));
    automationApp_->model()->setUser("ada");
    automationFixtures_.app = automationApp_.get();
    automationFixtures_.scheduler = automationScheduler_.get();
    engine->rootContext()->setContextProperty("automationApp", automationApp_.get());
    engine->rootContext()->setContextProperty("automationFixtures", &automationFixtures_);
    earn_.reset();
    earn_ = std::make_unique<EarnQuickFixture>(*main_, chatDefaults_, *chatCloudSettings_, cloudClient_,
                                               folder / ("earn-" + std::to_string(++earnRuns_)));
    engine->rootContext()->setContextProperty("earnFixtures", earn_.get());
    funding_.reset();
    funding_ = std::make_unique<FundingQuickFixture>(*main_, chatDefaults_, *chatCloudSettings_, cloudClient_,
                                                     folder / ("funding-" + std::to_string(++earnRuns_)));
    engine->rootContext()->setContextProperty("fundingFixtures", funding_.get());
    trade_.reset();
    const auto tradeFolder = folder / ("trade-" + std::to_string(++tradeRuns_));
    trade_ = std::make_unique<TradeFixture>(
        [this, tradeFolder] {
          return brisel::fixtures::rootParts(*main_, chatDefaults_, *chatCloudSettings_, cloudClient_,
                                             std::make_shared<brisel::fixtures::SilentAgent>(),
                                             std::make_shared<brisel::app::FixedWalletSource>(), tradeFolder);
        },
        tradeFolder);
    engine->rootContext()->setContextProperty("tradeFixtures", trade_.get());
    spot_.reset();
    spot_ = std::make_unique<SpotQuickFixture>(*main_, chatDefaults_, *chatCloudSettings_, cloudClient_,
                                               folder / ("spot-" + std::to_string(++tradeRuns_)));
    engine->rootContext()->setContextProperty("spotFixtures", spot_.get());
    spotHoldings_.reset();
    spotHoldings_ = std::make_unique<SpotHoldingsQuickFixture>(
        *main_, chatDefaults_, *chatCloudSettings_, cloudClient_,
        folder / ("spot-holdings-" + std::to_string(++tradeRuns_)));
    engine->rootContext()->setContextProperty("spotHoldingsFixtures", spotHoldings_.get());
    calendarApp_.reset();
    auto calendarParts = brisel::fixtures::rootParts(
        *main_, chatDefaults_, *chatCloudSettings_, client, std::make_shared<brisel::fixtures::SilentAgent>(),
        std::make_shared<brisel::app::FixedWalletSource>(), folder / "calendar");
    calendarParts.calendarData =
        brisel::app::CalendarData("Europe/Berlin", [] { return CalendarFixtures::now(); });
    calendarApp_ = std::make_unique<brisel::app::AppRoot>(std::move(calendarParts));
    engine->rootContext()->setContextProperty("calendarApp", calendarApp_.get());
    engine->rootContext()->setContextProperty("calendarFixtures", &calendarFixtures_);
  }
  void cleanupTestCase() {
    // A worker still waiting for a password (a test that failed with the dialog up) is let go, so
    // the run ends instead of waiting at exit.
    if (walletPasswords_) walletPasswords_->close();
    if (swapPasswords_) swapPasswords_->close();
    for (auto* root : {app_.get(), chatApp_.get(), restoredApp_.get(), unloadedApp_.get(), savingApp_.get()})
      if (root) root->passwords()->close();
    connectors_.reset();
    earn_.reset();
    trade_.reset();
    calendarApp_.reset();
    if (warnings) {
      std::fprintf(stderr, "%d QML warning(s): failing the run\n", warnings);
      std::fflush(stderr);
      std::_Exit(1);
    }
  }

 private:
  DisplayLocale displayLocale_;
  QTemporaryDir folder_;
  std::unique_ptr<brisel::test::IconServer> icons_;
  std::unique_ptr<IconFixtures> iconFixtures_;
  std::unique_ptr<brisel::app::QtMainExecutor> main_;
  std::unique_ptr<brisel::test::FakeCloud> fake_;
  std::shared_ptr<brisel::platform::UserDefaults> defaults_;
  std::unique_ptr<brisel::cloud::CloudSettings> cloudSettings_;
  std::shared_ptr<brisel::cloud::VeskCloudAgent> cloudAgent_;
  std::shared_ptr<QuickHistory> history_;
  std::unique_ptr<brisel::app::AppRoot> app_;
  std::unique_ptr<ActivityFixtures> activity_;
  std::unique_ptr<TestFiles> files_;
  std::unique_ptr<ConsentFixtures> consent_;
  SheetKitFixtures sheetKit_;
  CardFixtures cards_;
  PayFixtures pay_;
  std::unique_ptr<ModelsFixture> models_;
  std::shared_ptr<brisel::app::PasswordPrompt> chatPasswords_;
  std::shared_ptr<ScriptedChatAgent> chatAgent_;
  std::shared_ptr<brisel::platform::UserDefaults> chatDefaults_;
  std::unique_ptr<brisel::cloud::CloudSettings> chatCloudSettings_;
  std::unique_ptr<brisel::app::AppRoot> chatApp_;
  std::unique_ptr<brisel::app::AppRoot> restoredApp_;
  // The saving root: its disk outlives the settings, sites and root on it.
  std::unique_ptr<brisel::test::FullFolder> savingDisk_;
  std::shared_ptr<brisel::platform::UserDefaults> savingDefaults_;
  std::unique_ptr<brisel::cloud::CloudSettings> savingCloudSettings_;
  std::unique_ptr<brisel::wallet::DappPermissions> savingSites_;
  std::unique_ptr<brisel::app::AppRoot> savingApp_;
  std::unique_ptr<SavingFixtures> savingFixtures_;
  std::unique_ptr<brisel::app::AppRoot> unloadedApp_;
  int restoredRuns_ = 0;
  std::unique_ptr<EarnQuickFixture> earn_;
  std::unique_ptr<FundingQuickFixture> funding_;
  int earnRuns_ = 0;
  std::unique_ptr<ChatFixtures> fixtures_;
  std::shared_ptr<brisel::app::PasswordPrompt> walletPasswords_;
  WalletFixtures walletFixtures_;
  std::shared_ptr<brisel::platform::UserDefaults> walletDefaults_;
  std::unique_ptr<brisel::cloud::CloudSettings> walletCloudSettings_;
  std::unique_ptr<brisel::app::AppRoot> walletApp_;
  std::shared_ptr<brisel::app::PasswordPrompt> swapPasswords_;
  SwapFixtures swapFixtures_;
  std::shared_ptr<brisel::platform::UserDefaults> swapDefaults_;
  std::unique_ptr<brisel::cloud::CloudSettings> swapCloudSettings_;
  std::unique_ptr<brisel::app::AppRoot> swapApp_;
  BatchFixtures batchFixtures_;
  std::shared_ptr<brisel::platform::UserDefaults> batchDefaults_;
  std::unique_ptr<brisel::cloud::CloudSettings> batchCloudSettings_;
  std::unique_ptr<brisel::app::AppRoot> batchApp_;
  std::function<brisel::cloud::VeskAICloud()> cloudClient_;
  std::unique_ptr<ConnectorFixtures> connectors_;
  int connectorRuns_ = 0;
  // The root goes before the scheduler it was given.
  std::unique_ptr<brisel::fixtures::HeldScheduler> automationScheduler_;
  AutomationFixtures automationFixtures_;
  std::unique_ptr<brisel::app::AppRoot> automationApp_;
  std::unique_ptr<TradeFixture> trade_;
  std::unique_ptr<SpotQuickFixture> spot_;
  std::unique_ptr<SpotHoldingsQuickFixture> spotHoldings_;
  int tradeRuns_ = 0;
  std::unique_ptr<brisel::app::AppRoot> calendarApp_;
  CalendarFixtures calendarFixtures_;
};

QUICK_TEST_MAIN_WITH_SETUP(brisel_views, Setup)

#include "main.moc"
