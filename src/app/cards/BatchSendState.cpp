/*
 * Mirrors one plan of a batch store into values that a card and a sheet can bind to. Store
 * signals, a new store or a new plan id lead to read(), which copies the plan, its running mark
 * and its error, updates both row models and emits changed() if something differs. The text
 * getters work from that copy. review() and start() carry the user's actions back to the store,
 * whose signals then bring the results in through read().
 */
#include "app/cards/BatchSendState.h"

#include "app/appmodel/AppModel.h"
#include "app/cards/BatchRowsModel.h"
#include "app/cards/BatchStore.h"
#include "app/cards/BatchTexts.h"
#include "app/wallets/WalletsViewModel.h"
#include "core/records/Card.h"
#include "core/records/Message.h"

#include <algorithm>

namespace brisel::app {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

QStringList texts(const std::vector<std::string>& lines) {
  QStringList out;
  for (const auto& line : lines) out.append(q(line));
  return out;
}

// Cards are compared by value, and blocks of other kinds are skipped.
bool holdsCard(const core::Message& message, const core::Card& card) {
  return std::any_of(message.blocks.begin(), message.blocks.end(), [&](const core::Block& block) {
    const auto* held = std::get_if<core::CardBlock>(&block);
    return held && held->value == card;
  });
}

}  // namespace

// Both row models are children of this object, so Qt deletes them with it, and their pointers stay
// the same for the constant properties.
BatchSendState::BatchSendState(QObject* parent)
    : QObject(parent),
      cardRows_(new BatchRowsModel(static_cast<std::size_t>(cardLimit), this)),
      allRows_(new BatchRowsModel(std::nullopt, this)) {}

BatchSendState::~BatchSendState() = default;

void BatchSendState::setBatches(BatchStore* batches) {
  if (batches_ == batches) return;
  // Without this the replaced store would go on triggering read(). A store that was destroyed
  // reads as null through the QPointer, and Qt has already dropped its connections.
  if (batches_) disconnect(batches_, nullptr, this, nullptr);
  batches_ = batches;
  if (batches_) {
    connect(batches_, &BatchStore::plansChanged, this, &BatchSendState::read);
    connect(batches_, &BatchStore::runningChanged, this, &BatchSendState::read);
    connect(batches_, &BatchStore::errorsChanged, this, &BatchSendState::read);
  }
  emit inputsChanged();
  // The order matters: lookUp() needs the plan that read() has just copied.
  read();
  lookUp();
}

void BatchSendState::setWallets(WalletsViewModel* wallets) {
  if (wallets_ == wallets) return;
  if (wallets_) disconnect(wallets_, nullptr, this, nullptr);
  wallets_ = wallets;
  // Forwarded straight to changed(). The wallet's name in summary() is not part of the copied
  // state, so read() would find no difference and stay silent.
  if (wallets_) connect(wallets_, &WalletsViewModel::walletsChanged, this, &BatchSendState::changed);
  emit inputsChanged();
  emit changed();
}

void BatchSendState::setPlanId(const QString& id) {
  if (planId_ == id) return;
  planId_ = id;
  emit inputsChanged();
  read();
  lookUp();
}

void BatchSendState::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  emit inputsChanged();
  // Switching off starts nothing and does not stop a look-up under way.
  lookUp();
}

void BatchSendState::read() {
  std::optional<wallet::BatchPlan> plan;
  bool running = false;
  QString error;
  // Without a store, or with an id it does not hold, the plan stays empty and found() turns false.
  if (batches_) {
    const std::string id = planId_.toStdString();
    if (const auto it = batches_->plans().find(id); it != batches_->plans().end()) plan = it->second;
    running = batches_->running().contains(id);
    if (const auto it = batches_->errors().find(id); it != batches_->errors().end()) error = q(it->second);
  }
  // The store's signals do not say which plan changed, so changes to other plans arrive here too
  // and end at this comparison.
  if (plan == plan_ && running == running_ && error == error_) return;
  plan_ = std::move(plan);
  running_ = running;
  error_ = error;
  // The row models are filled before changed() goes out, so that whatever reacts to it finds rows
  // and texts in agreement.
  cardRows_->setPlan(plan_);
  allRows_->setPlan(plan_);
  emit changed();
}

// Called from the setters and not from read(), so the rows a look-up reports do not set off
// another one.
void BatchSendState::lookUp() {
  if (active_ && batches_ && plan_) batches_->lookUp(planId_.toStdString());
}

QString BatchSendState::goneText() const { return QString::fromUtf8(BatchTexts::goneText); }
QString BatchSendState::headTitle() const { return plan_ ? q(BatchTexts::headTitle(*plan_)) : QString(); }
QString BatchSendState::network() const { return plan_ ? q(BatchTexts::networkName(*plan_)) : QString(); }

QVariantList BatchSendState::grid() const {
  if (!plan_) return {};
  const auto left = plan_->invalid().size();
  QVariantList out{QVariantMap{{"label", "Recipients"}, {"value", QString::number(plan_->valid().size())}},
                   QVariantMap{{"label", "Total"}, {"value", q(plan_->total + " " + plan_->symbol)}}};
  // The third cell depends on the plan: with 2 invalid rows it reads "Left out" 2, and with none
  // it counts the confirmed rows as "Sent".
  if (left == 0) {
    out.append(QVariantMap{{"label", "Sent"}, {"value", QString::number(BatchTexts::confirmed(*plan_))}});
  } else {
    out.append(QVariantMap{{"label", "Left out"}, {"value", QString::number(left)}});
  }
  return out;
}

QVariantMap BatchSendState::gridTones() const {
  if (!plan_ || plan_->invalid().empty()) return {};
  // The key must match the label used in grid().
  return {{"Left out", "red"}};
}

int BatchSendState::confirmed() const { return plan_ ? static_cast<int>(BatchTexts::confirmed(*plan_)) : 0; }
bool BatchSendState::progressShown() const { return plan_ && BatchTexts::progressShown(*plan_, running_); }
QString BatchSendState::statusText() const {
  return plan_ ? q(BatchTexts::statusText(*plan_, running_)) : QString();
}
QString BatchSendState::countText() const { return plan_ ? q(BatchTexts::countText(*plan_)) : QString(); }
double BatchSendState::fraction() const { return plan_ ? BatchTexts::fraction(*plan_) : 0; }
QString BatchSendState::cardButton() const {
  return plan_ ? q(BatchTexts::cardButton(*plan_, running_)) : QString();
}
QString BatchSendState::doneText() const { return plan_ ? q(BatchTexts::doneText(*plan_)) : QString(); }
QString BatchSendState::moreText() const {
  // The same limit cardRows_ was built with, so the words agree with the rows the card shows.
  return plan_ ? q(BatchTexts::moreText(*plan_, static_cast<std::size_t>(cardLimit))) : QString();
}
QString BatchSendState::title() const {
  return plan_ ? q(BatchTexts::title(*plan_)) : QStringLiteral("Batch send");
}
QString BatchSendState::subtitle() const { return plan_ ? q(BatchTexts::subtitle(*plan_)) : QString(); }

QVariantList BatchSendState::summary() const {
  if (!plan_) return {};
  // Stays empty without a wallets model or when the plan's wallet is not listed, and the summary
  // is then made without a name.
  std::optional<std::string> name;
  if (wallets_) {
    const std::string id = plan_->walletID.uuidString();
    for (const auto& account : wallets_->wallets()) {
      if (account.record.id.uuidString() == id) name = account.record.name;
    }
  }
  QVariantList out;
  for (const auto& [label, value] : BatchTexts::summary(*plan_, name))
    out.append(QVariant(QStringList{q(label), q(value)}));
  return out;
}

QStringList BatchSendState::blocks() const { return plan_ ? texts(plan_->blocks) : QStringList(); }
QStringList BatchSendState::warnings() const { return plan_ ? texts(plan_->warnings) : QStringList(); }
QStringList BatchSendState::checks() const { return plan_ ? texts(plan_->checks) : QStringList(); }
QString BatchSendState::sheetButton() const {
  return plan_ ? q(BatchTexts::sheetButton(*plan_, running_)) : QString();
}
bool BatchSendState::sheetEnabled() const {
  // A finished plan keeps the button enabled. Otherwise the plan must be sendable with no run
  // under way.
  return plan_ && (plan_->done() || (!running_ && plan_->canSend()));
}

void BatchSendState::review() {
  // Not tied to plan_: the store answers an unknown id with a toast.
  if (batches_) batches_->review(planId_.toStdString());
}

void BatchSendState::start(AppModel* model) {
  if (!batches_ || !plan_) return;
  const std::string id = planId_.toStdString();
  // Away from the home route, with an empty thread or without a model, no card is posted, but the
  // run still starts.
  if (model && model->route() == core::Route::home && !model->messages().empty()) {
    const core::Card card = core::Card::batchSend(id);
    auto messages = model->messages();
    // A second press finds the card already in the thread and adds none.
    if (std::none_of(messages.begin(), messages.end(),
                     [&](const core::Message& message) { return holdsCard(message, card); })) {
      core::Message message;
      message.id = platform::Uuid::random();
      message.role = core::Message::Role::assistant;
      message.blocks.emplace_back(std::in_place_type<core::CardBlock>, core::CardBlock{card});
      message.done = true;
      messages.push_back(std::move(message));
      // The thread is edited as a copy and set back whole, then committed before the run begins,
      // so the card is in the chat ahead of the first row update.
      model->setMessages(std::move(messages));
      model->commit();
    }
  }
  batches_->run(id);
}

}  // namespace brisel::app
