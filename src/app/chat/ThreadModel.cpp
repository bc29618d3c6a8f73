/*
 * Turns the app model's messages into view rows by keeping a copy, shown_, and comparing the two
 * on each messagesChanged. setApp takes the first copy and connects the signals; after that sync
 * updates shown_ and announces the roles that changedRoles finds. data works values out on request
 * from shown_, not from the app model, so the view's rows stay in step with the notifications.
 * shown_ keeps thread order, and row translates when the newest comes first. runAction and
 * openCrumb carry taps back to the app model.
 */
#include "app/chat/ThreadModel.h"

#include "app/appmodel/AppModel.h"
#include "app/assistant/ProofDisplay.h"
#include "app/chat/CardValue.h"
#include "app/chat/RichText.h"
#include "core/records/Card.h"

#include <algorithm>

namespace brisel::app {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// The order of the checks is the order of precedence: a user message is "user" whatever else it
// carries, and one with both a note and a run is "note".
QString form(const core::Message& m) {
  if (m.role == core::Message::Role::user) return QStringLiteral("user");
  if (m.note) return QStringLiteral("note");
  if (m.run) return QStringLiteral("run");
  return QStringLiteral("reply");
}

QVariant card(const core::Card& value) { return QVariant::fromValue(CardValue::from(value)); }

QVariantList actions(const std::vector<core::Action>& list) {
  QVariantList out;
  for (const auto& action : list) {
    out.append(QVariantMap{{"title", q(action.title)},
                           {"symbol", action.symbol ? q(*action.symbol) : QString()},
                           {"primary", action.primary}});
  }
  return out;
}

// Each entry holds its kind and the one field that goes with it. The last branch takes whatever is
// neither text nor card, so a new kind of block needs its own branch here: std::get would throw on
// it.
QVariantList blocks(const std::vector<core::Block>& list) {
  QVariantList out;
  for (const auto& block : list) {
    QVariantMap entry;
    if (const auto* text = std::get_if<core::TextBlock>(&block)) {
      entry.insert("kind", "text");
      entry.insert("richText", text->value.empty() ? QString() : q(rich(text->value)));
    } else if (const auto* c = std::get_if<core::CardBlock>(&block)) {
      entry.insert("kind", "card");
      entry.insert("card", card(c->value));
    } else {
      entry.insert("kind", "actions");
      entry.insert("actions", actions(std::get<core::ActionsBlock>(block).value));
    }
    out.append(entry);
  }
  return out;
}

// The roles whose values differ between two states of one message, so that a streaming token
// updates the text and leaves the row's cards, buttons and proof as they are.
QList<int> changedRoles(const core::Message& a, const core::Message& b) {
  using R = ThreadModel::Role;
  QList<int> roles;
  // Lists a role once even if several fields touch it: a reply that gets its last text and
  // finishes in one step marks ParagraphsRole twice.
  const auto mark = [&](bool differs, std::initializer_list<int> which) {
    if (!differs) return;
    for (const int role : which)
      if (!roles.contains(role)) roles.append(role);
  };
  // A new form reroutes the text: user and run text goes out as ShownTextRole, a note's as
  // RichTextRole too, and a reply's as ParagraphsRole.
  const bool formChanged = a.role != b.role || a.note != b.note || a.run != b.run;
  mark(formChanged, {R::FormRole, R::ShownTextRole, R::RichTextRole, R::ParagraphsRole, R::RunRole});
  mark(a.text != b.text, {R::TextRole, R::ParagraphsRole});
  // A token of a streaming reply thus marks just TextRole and ParagraphsRole, since the other two
  // text roles are empty for a reply.
  mark(a.text != b.text && b.note, {R::RichTextRole});
  mark(a.text != b.text && form(b) != QLatin1String("reply"), {R::ShownTextRole});
  mark(a.done != b.done, {R::ParagraphsRole});
  mark(a.status != b.status, {R::StatusRole, R::ShowStepsRole});
  mark(a.steps != b.steps || a.tools != b.tools, {R::ShowStepsRole, R::StepsLabelRole, R::ToolsRole});
  mark(a.attachment != b.attachment, {R::AttachmentRole});
  mark(a.card != b.card, {R::CardRole});
  mark(a.blocks != b.blocks, {R::BlocksRole});
  mark(a.actions != b.actions, {R::ActionsRole});
  mark(a.proof != b.proof, {R::ProofRole});
  mark(a.moneyLine != b.moneyLine, {R::MoneyLineRole});
  return roles;
}

}  // namespace

void ThreadModel::setCloud(CloudStatus* cloud) {
  if (cloud_ == cloud) return;
  cloud_ = cloud;
  // Of the roles only the proof reads cloud_. The count check keeps an empty list from asking for
  // row -1.
  if (count() > 0) emit dataChanged(index(0), index(count() - 1), {ProofRole});
  emit cloudChanged();
}

void ThreadModel::setApp(AppModel* app) {
  if (model_ == app) return;
  // The former app model is let go first, or its signals would still run sync and crumbChanged for
  // a list that now follows another.
  disconnect(connection_);
  disconnect(projectConnection_);
  disconnect(projectsConnection_);
  const int before = count();
  beginResetModel();
  model_ = app;
  shown_ = model_ ? model_->messages() : std::vector<core::Message>();
  endResetModel();
  if (model_) {
    connection_ = connect(model_, &AppModel::messagesChanged, this, &ThreadModel::sync);
    projectConnection_ = connect(model_, &AppModel::chatProjectChanged, this, &ThreadModel::crumbChanged);
    projectsConnection_ = connect(model_, &AppModel::projectListChanged, this, &ThreadModel::crumbChanged);
  }
  emit appChanged();
  emit crumbChanged();
  if (before != count()) emit countChanged();
}

int ThreadModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QHash<int, QByteArray> ThreadModel::roleNames() const {
  return {{IdRole, "messageId"},
          {FormRole, "form"},
          {TextRole, "typedText"},
          {ShownTextRole, "text"},
          {RichTextRole, "richText"},
          {ParagraphsRole, "paragraphs"},
          {StatusRole, "status"},
          {ShowStepsRole, "showSteps"},
          {StepsLabelRole, "stepsLabel"},
          {ToolsRole, "tools"},
          {AttachmentRole, "attachment"},
          {CardRole, "card"},
          {BlocksRole, "blocks"},
          {ActionsRole, "actions"},
          {RunRole, "run"},
          {ProofRole, "proof"},
          {MoneyLineRole, "moneyLine"}};
}

QString ThreadModel::stepsLabel(const core::Message& message) {
  // Two steps and three tool lines give "3 steps". With neither it gives "0 steps", but
  // ShowStepsRole is false then.
  const auto n = std::max<std::int64_t>(message.steps, static_cast<std::int64_t>(message.tools.size()));
  return n == 1 ? QStringLiteral("1 step") : QString::number(n) + QStringLiteral(" steps");
}

QVariantMap ThreadModel::chip(const core::Attachment& attachment) {
  const auto kind = core::EnumNames<core::Attachment::Kind>::names;
  QString kindName;
  for (const auto& [value, name] : kind) {
    if (value == attachment.kind) kindName = QString::fromUtf8(name.data(), static_cast<int>(name.size()));
  }
  return {{"name", q(attachment.name)},
          {"kind", kindName},
          {"chipLine", q(attachment.chipLine())},
          {"restored", attachment.restored}};
}

void ThreadModel::setNewestFirst(bool newestFirst) {
  if (newestFirst_ == newestFirst) return;
  beginResetModel();
  newestFirst_ = newestFirst;
  endResetModel();
  emit newestFirstChanged();
}

// The mapping is its own inverse: with five messages and newest first, place 0 gives row 4 and row
// 4 gives place 0. It depends on the current count, so it must be used while shown_ has the size
// the view knows.
int ThreadModel::row(std::size_t place) const {
  const int at = static_cast<int>(place);
  return newestFirst_ ? count() - 1 - at : at;
}

QVariant ThreadModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  const core::Message& m = shown_[static_cast<std::size_t>(row(static_cast<std::size_t>(index.row())))];
  switch (role) {
    case IdRole:
      return q(m.id.uuidString());
    case FormRole:
      return form(m);
    case TextRole:
      return q(m.text);
    case ShownTextRole:  // a reply's text would only be copied to the view on every token, unused
      return form(m) == QLatin1String("reply") ? QString() : q(m.text);
    case RichTextRole:  // only a note draws its text whole; a reply draws it in pieces
      return m.text.empty() || !m.note ? QString() : q(rich(m.text));
    case ParagraphsRole:
      return paragraphs(m);
    case StatusRole:
      return m.status ? q(*m.status) : QString();
    case ShowStepsRole:
      return !m.status && m.steps >= 1;
    case StepsLabelRole:
      return stepsLabel(m);
    case ToolsRole: {
      QStringList tools;
      for (const auto& tool : m.tools) tools.append(q(tool));
      return tools;
    }
    case AttachmentRole:
      return m.attachment ? QVariant(chip(*m.attachment)) : QVariant();
    case CardRole:
      return m.card ? card(*m.card) : QVariant();
    case BlocksRole:
      return blocks(m.blocks);
    case ActionsRole:
      return actions(m.actions);
    case RunRole:
      return m.run ? q(*m.run) : QString();
    case ProofRole:
      if (!m.proof) return {};
      return cloud_ ? cloud_->describe(*m.proof) : ProofDisplay::map(*m.proof, {});
    case MoneyLineRole:
      if (!m.moneyLine || form(m) != QLatin1String("reply")) return {};
      return QVariantMap{{QStringLiteral("text"), q(m.moneyLine->text)},
                         {QStringLiteral("first"), m.moneyLine->first}};
    default:
      return {};
  }
}

QStringList ThreadModel::paragraphs(const core::Message& m) const {
  if (m.text.empty() || m.role == core::Message::Role::user || m.note || m.run) return {};
  // A finished reply is one piece, so that a selection runs across all of it; a streaming one is
  // drawn in pieces that look the same, and a token restyles only the last.
  if (m.done) {
    // The cache is dropped only if it belongs to this message, so drawing an older finished reply
    // leaves the streaming one's pieces alone.
    if (streaming_.id == m.id) streaming_ = {};
    return {q(rich(m.text))};
  }
  // One streaming reply is cached at a time. Another id starts from nothing, as pieces of a
  // different text must not be reused.
  if (streaming_.id != m.id) streaming_ = {m.id, {}, {}};
  streaming_.pieces.update(m.text);
  const auto& pieces = streaming_.pieces.pieces();
  // Styled pieces up to kept are reused and the rest taken anew. With 3 styled, 2 kept and 4
  // pieces now, styled is cut to 2 and the pieces at 2 and 3 are appended. If fewer are styled
  // than kept, the resize leaves them all and the loop fills the gap.
  const auto kept = static_cast<qsizetype>(std::min(streaming_.pieces.kept(), pieces.size()));
  streaming_.styled.resize(std::min(kept, streaming_.styled.size()));
  for (auto i = static_cast<std::size_t>(streaming_.styled.size()); i < pieces.size(); ++i)
    streaming_.styled.append(q(pieces[i]));
  return streaming_.styled;
}

void ThreadModel::runAction(int viewRow, int block, int index) {
  if (viewRow < 0 || viewRow >= count() || index < 0) return;
  const core::Message& m = shown_[static_cast<std::size_t>(row(static_cast<std::size_t>(viewRow)))];
  const std::vector<core::Action>* list = &m.actions;
  if (block >= 0) {
    if (block >= static_cast<int>(m.blocks.size())) return;
    const auto* actions = std::get_if<core::ActionsBlock>(&m.blocks[static_cast<std::size_t>(block)]);
    if (!actions) return;
    list = &actions->value;
  }
  if (index >= static_cast<int>(list->size())) return;
  // A copy: running it may change the thread, and with it this row.
  const core::Action action = (*list)[static_cast<std::size_t>(index)];
  if (model_) model_->run(action);
}

QVariantMap ThreadModel::crumb() const {
  if (!model_) return {};
  const auto project = model_->project(model_->chatProject());
  if (!project) return {};
  // The mask leaves 24 bits and the padding six digits, so a hex of 0xFF becomes "#0000ff".
  return {{"name", q(project->name)},
          {"color", QStringLiteral("#%1").arg(project->hex & 0xFFFFFFu, 6, 16, QLatin1Char('0'))}};
}

void ThreadModel::openCrumb() {
  if (!model_) return;
  // Looked up again at the tap, because the project may have gone since the crumb was drawn.
  const auto project = model_->project(model_->chatProject());
  if (!project) return;
  model_->setProjectOpen(project->name);
  model_->setRoute(Route::projects);
  model_->setDrawerOpen(false);
}

void ThreadModel::sync() {
  if (!model_) return;
  const auto& next = model_->messages();
  const std::size_t before = shown_.size();
  // The length of the run of rows that are still the same messages, in the same places.
  std::size_t same = 0;
  while (same < before && same < next.size() && shown_[same].id == next[same].id) ++same;

  // Past this test one list is a prefix of the other. Going from A B C to A C matches only A and
  // resets; from A B to A B C matches both and goes on. If either list is empty, rows are inserted
  // or removed without a reset.
  if (same < before && same < next.size()) {
    // Another chat, or messages taken out of the middle: nothing of the old list lines up.
    beginResetModel();
    shown_ = next;
    endResetModel();
    if (before != shown_.size()) emit countChanged();
    return;
  }
  for (std::size_t place = 0; place < same; ++place) {
    // Field by field as stored: a reply that streams compares its new text once, byte for byte.
    const QList<int> roles = changedRoles(shown_[place], next[place]);
    if (roles.isEmpty()) continue;
    shown_[place] = next[place];
    // row still counts by the old size here, which is what the view has until the insert or remove
    // below.
    const QModelIndex at = index(row(place));
    emit dataChanged(at, at, roles);
  }
  // Messages come and go at the end of the thread: the last rows, or the first when newest first.
  const int changed = static_cast<int>(next.size() > before ? next.size() - before : before - next.size());
  // Growing from 5 to 7 inserts rows 5 to 6, or 0 to 1 when newest first; shrinking from 7 to 5
  // removes those same rows. In shown_ the change is at the end either way.
  const int first = newestFirst_ ? 0 : static_cast<int>(std::min(before, next.size()));
  if (next.size() > before) {
    beginInsertRows({}, first, first + changed - 1);
    shown_.insert(shown_.end(), next.begin() + static_cast<std::ptrdiff_t>(before), next.end());
    endInsertRows();
    emit countChanged();
  } else if (next.size() < before) {
    beginRemoveRows({}, first, first + changed - 1);
    shown_.resize(next.size());
    endRemoveRows();
    emit countChanged();
  }
}

}  // namespace brisel::app
