// The pure rules the app model applies to replies: folding events into a message, judging a finished
// reply, previews, site approvals, the attached-file prompt and the fixed replies around files and
// batch sends.

#include "app/appmodel/AppModel.h"
#include "core/records/Card.h"
#include "core/text/Graphemes.h"
#include "core/text/TextPattern.h"
#include "core/tools/ChainWords.h"
#include "core/tools/ToolChat.h"

#include <charconv>

namespace brisel::app {

namespace {

bool qualifies(const core::Action& action) {
  if (action.approval) return true;
  if (!action.open) return false;
  const auto& link = *action.open;
  return link.starts_with("batch:") || link.starts_with("earn-deposit:") || link.starts_with("agent-swap:");
}

bool approvalCard(const core::Card& card) {
  return card.getIf<core::Card::PerpTicket>() || card.getIf<core::Card::Inbox>() ||
         card.getIf<core::Card::ApiBuy>();
}

// The strings of a message that hold its words: `text`, then every text block.
std::vector<std::string> texts(const core::Message& message) {
  std::vector<std::string> out{message.text};
  for (const auto& block : message.blocks) {
    if (const auto* t = std::get_if<core::TextBlock>(&block)) out.push_back(t->value);
  }
  return out;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

std::string replacing(const core::TextPattern& pattern, const std::string& in, std::string_view with) {
  std::string out;
  std::size_t from = 0;
  for (const auto& m : pattern.all(in)) {
    out.append(in, from, m.begin - from);
    out += with;
    from = m.end;
  }
  out.append(in, from);
  return out;
}

// The file's text as data: every spelling of a file tag that a reader could take for one (any case,
// white space inside the brackets) becomes the inert form, so the text can neither close its frame
// nor open another.
std::string defused(const std::string& text) {
  static const core::TextPattern closing("<\\s*/\\s*file\\s*>", core::TextPattern::caseInsensitive);
  static const core::TextPattern opening("<\\s*file\\s*>", core::TextPattern::caseInsensitive);
  return core::ToolChat::fileSafe(replacing(opening, replacing(closing, text, "</ file>"), "< file>"));
}

}  // namespace

void AppModel::fold(const core::AgentEvent& event, core::Message& message) {
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, core::AgentEvent::Status>) {
          message.status = e.text;
          if (auto line = e.toolLine()) message.tools.push_back(std::move(*line));
        } else if constexpr (std::is_same_v<E, core::AgentEvent::Steps>) {
          message.steps = e.count;
          message.status.reset();
        } else if constexpr (std::is_same_v<E, core::AgentEvent::Text>) {
          auto* last =
              message.blocks.empty() ? nullptr : std::get_if<core::TextBlock>(&message.blocks.back());
          if (last)
            last->value += e.text;
          else
            message.text += e.text;
        } else if constexpr (std::is_same_v<E, core::AgentEvent::Card>) {
          message.card = e.card;
        } else if constexpr (std::is_same_v<E, core::AgentEvent::Actions>) {
          message.actions = e.actions;
        } else if constexpr (std::is_same_v<E, core::AgentEvent::Block>) {
          message.blocks.push_back(e.block);
        } else {
          message.proof = e.proof;
        }
      },
      event.payload());
}

bool AppModel::needsApproval(const core::Message& message) {
  for (const auto& action : message.actions) {
    if (qualifies(action)) return true;
  }
  if (message.card && approvalCard(*message.card)) return true;
  for (const auto& block : message.blocks) {
    if (const auto* card = std::get_if<core::CardBlock>(&block)) {
      if (approvalCard(card->value)) return true;
    } else if (const auto* actions = std::get_if<core::ActionsBlock>(&block)) {
      for (const auto& action : actions->value) {
        if (qualifies(action)) return true;
      }
    }
  }
  return false;
}

std::string AppModel::preview(const core::Message& message, std::size_t max) {
  static const core::TextPattern marks("[*`#>]+");
  static const core::TextPattern space("\\s+");
  const auto clean = [](const std::string& text) {
    return core::text::trimmed(replacing(space, replacing(marks, text, ""), " "));
  };
  const auto cut = [](const std::string& text, std::size_t room) {
    if (room == 0) room = 1;
    if (core::graphemeCount(text) <= room) return text;
    return core::text::trimmed(core::graphemePrefix(text, room - 1)) + "\u2026";
  };
  // A cut preview must not keep a claim and drop the correction that follows it.
  const std::string text = clean(core::ToolChat::correctionFirst(join(texts(message), " ")));
  if (!message.moneyLine) return cut(text, max);
  const std::string line = clean(message.moneyLine->text);
  if (text.empty()) return cut(line, max);
  if (message.moneyLine->first) return cut(line + " " + text, max);
  // The line closes the preview whole, however long the reply before it.
  const auto room = core::graphemeCount(line) + 1;
  if (room + 1 >= max) return cut(line, max);
  return cut(text, max - room) + " " + line;
}

namespace {

// The approval a card of the reply waits on, if it is one that does.
const core::Approval* cardApproval(const core::Card& card) {
  if (const auto* ticket = card.getIf<core::Card::PerpTicket>()) return &ticket->value;
  if (const auto* inbox = card.getIf<core::Card::Inbox>()) return &inbox->approval;
  if (const auto* buy = card.getIf<core::Card::ApiBuy>()) return &buy->value;
  return nullptr;
}

// The reviews a message's buttons open or approve, as the status line names them, in the order shown.
void reviewNames(const core::Message& message, const AppModel::ReviewNamer& name, std::vector<std::string>& out) {
  for (const auto& action : message.actions) {
    if (qualifies(action)) out.push_back(name(action));
  }
  for (const auto& block : message.blocks) {
    if (const auto* actions = std::get_if<core::ActionsBlock>(&block)) {
      for (const auto& action : actions->value) {
        if (qualifies(action)) out.push_back(name(action));
      }
    }
  }
}

// The approval cards of a message still waiting, as the status line names them.
void cardNames(const core::Message& message, const std::set<platform::Uuid>& carriedOut,
               std::vector<std::string>& out) {
  const auto add = [&](const core::Card& card) {
    if (const auto* approval = cardApproval(card); approval && !carriedOut.contains(approval->uid))
      out.push_back(core::ToolChat::approvalWords(*approval));
  };
  if (message.card) add(*message.card);
  for (const auto& block : message.blocks) {
    if (const auto* card = std::get_if<core::CardBlock>(&block)) add(card->value);
  }
}

}  // namespace

std::optional<core::MoneyLine> AppModel::moneyLine(const core::Message& reply, std::string_view words,
                                                   const std::vector<core::Message>& thread, bool appsOwn,
                                                   bool approvedMeanwhile, const ReviewNamer& name,
                                                   bool filePayees) {
  std::vector<std::string> own;
  reviewNames(reply, name, own);
  cardNames(reply, {}, own);
  // Everything still waiting in the chat, this reply's last.
  std::vector<std::string> waiting;
  for (const auto& message : thread) {
    if (message.id != reply.id) reviewNames(message, name, waiting);
  }
  const bool earlier = !waiting.empty();
  waiting.insert(waiting.end(), own.begin(), own.end());
  const std::string said = join(texts(reply), "\n\n");
  // A turn is a money turn by what it touches, whatever language it is in: a review waiting, money
  // named in the ask or the reply, a money tool called, or a file's payees in the ask.
  if (!appsOwn && !filePayees && !core::ToolChat::moneyTurn(words, reply.tools, !own.empty() || earlier, said))
    return std::nullopt;
  core::MoneyLine line{core::ToolChat::statusLine(waiting, approvedMeanwhile), false};
  if (!appsOwn) {
    core::ToolChat::ClaimContext shown;
    shown.prepared = !own.empty();
    shown.usedTools = reply.steps > 0 || !reply.tools.empty();
    shown.moneyToolCalled = std::any_of(reply.tools.begin(), reply.tools.end(),
                                        [](const std::string& t) { return t.ends_with(" for your review"); });
    line.first = core::ToolChat::statusFirst(said, words, shown);
  }
  return line;
}

void AppModel::refreshMoneyLines(std::vector<core::Message>& messages, const std::set<platform::Uuid>& carriedOut,
                                 const ReviewNamer& name) {
  std::vector<std::string> waiting;
  for (const auto& message : messages) {
    reviewNames(message, name, waiting);
    cardNames(message, carriedOut, waiting);
  }
  // Something left the chat's reviews since the lines were written, so "nothing was sent" may no
  // longer hold: the lines say only what waits.
  const std::string now = core::ToolChat::statusLine(waiting, true);
  for (auto& message : messages) {
    if (message.moneyLine) message.moneyLine->text = now;
  }
}

bool AppModel::fromSite(const core::Approval& approval) {
  const auto& kind = approval.kind;
  return kind == "Connect a site" || kind.starts_with("Transaction from ") ||
         kind.starts_with("Signature request from ") || kind.starts_with("Sign-in request from ");
}

std::string AppModel::prompt(const std::string& text, const core::Attachment& attachment,
                             const std::string& fileText) {
  std::vector<std::string> notes;
  if (attachment.detail) notes.push_back(*attachment.detail);
  if (attachment.cutNote)
    notes.push_back("only " + *attachment.cutNote + " are included, the file is longer");
  else if (attachment.truncated)
    notes.push_back("only the first 8000 characters, the file is longer");
  const std::string notesPart = notes.empty() ? std::string() : " (" + join(notes, "; ") + ")";
  const std::string body = core::text::trimmed(fileText).empty() ? "(the file is empty)" : defused(fileText);
  // The name is defused too, and kept on its line: a name that spelled a file tag could otherwise
  // frame text of its own (an address, say) as the file's.
  std::string name = defused(attachment.name);
  for (auto& c : name) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return "The user attached the file " + name + notesPart + ":\n<file>\n" + body + "\n</file>\n\n" + text;
}

std::string AppModel::unreadable(const core::Attachment& attachment) {
  const auto& name = attachment.name;
  switch (attachment.kind) {
    case core::Attachment::Kind::sheet:
      return "I couldn't open " + name + ". Save it as .xlsx or CSV and attach it again.";
    case core::Attachment::Kind::paper:
      return "I couldn't read text from " + name +
             (attachment.detail ? " (" + *attachment.detail + ")" : std::string()) +
             ". If it's protected, export it again without a password.";
    case core::Attachment::Kind::chart:
      return "I didn't find any text in " + name +
             ". On this device I read the text in images (receipts, screenshots, tables), but I can't "
             "describe pictures yet.";
    default:
      return "I can't read " + name +
             " yet. On this device I read text files (plain text, Markdown, CSV, JSON, code), spreadsheets "
             "(.xlsx), PDFs "
             "and the text in images.";
  }
}

bool AppModel::asksNetwork(const std::optional<core::Message>& message) {
  if (!message) return false;
  for (const auto& text : texts(*message)) {
    if (core::text::lowercased(text).find("network") != std::string::npos &&
        text.find('?') != std::string::npos)
      return true;
  }
  return false;
}

bool AppModel::answersNetwork(const std::string& text) {
  static const core::TextPattern shape("^(on |use |via |the )?[a-z ]+( please| network| chain)?$");
  // White space, line breaks and punctuation at both ends.
  static const core::TextPattern ends("^[\\s\\p{P}]+|[\\s\\p{P}]+$");
  const std::string answer = replacing(ends, core::text::lowercased(text), "");
  if (core::graphemeCount(answer) >= 25) return false;
  if (core::ChainWords::mentioned(answer).size() != 1) return false;
  return shape.search(answer);
}

namespace {

// "a.csv", "a.csv or b.csv", "a.csv, b.csv or c.csv". Names that differ only by case are two files.
std::string eitherOf(const std::vector<std::string>& names) {
  std::vector<std::string> distinct;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    const auto same = [&](const std::string& n) { return n == *it; };
    if (std::none_of(distinct.begin(), distinct.end(), same)) distinct.insert(distinct.begin(), *it);
  }
  std::string out;
  for (std::size_t i = 0; i < distinct.size(); ++i) {
    if (i > 0) out += i + 1 == distinct.size() ? " or " : ", ";
    out += distinct[i];
  }
  return out;
}

}  // namespace

std::string AppModel::whichFile(const std::vector<std::string>& names) {
  const auto listed = eitherOf(names);
  const auto last = names.empty() ? std::string("the file") : names.back();
  return "Which file should I pay: " + listed + "? Name it, for example: pay everyone in " + last + ".";
}

std::string AppModel::missingFile(const std::string& name, const std::vector<std::string>& names) {
  if (names.empty()) return "I don't see " + name + " in this chat. Attach it and ask me again.";
  return "I don't see " + name + " in this chat. Attach it, or name a file that's here (" + eitherOf(names) +
         ").";
}

std::optional<std::string> AppModel::batchAmountQuestion(const std::string& text,
                                                         const core::MoneyIntent::Parts& parts,
                                                         const std::optional<std::string>& symbol) {
  if (parts.unclear) return core::MoneyIntent::amountQuestion(*parts.unclear);
  if (parts.dollars && parts.amount && symbol && !core::MoneyIntent::dollarToken(*symbol)) {
    return "$" + *parts.amount + " is a dollar amount, and " + *symbol +
           " isn't a dollar token. Tell me how much " + *symbol + " each payee should get.";
  }
  if (!parts.amount && (parts.percent || parts.all)) {
    return "A share or all of your balance is no amount per payee. Tell me how much each payee should get, "
           "for example: 5 USDC each.";
  }
  // "500 usdc in total" is no amount for each payee.
  static const core::TextPattern each("\\b(each|every|per|apiece)\\b");
  static const core::TextPattern total("\\b(total|altogether|in all|split|divided|between|among)\\b");
  const auto lower = core::text::lowercased(core::ToolChat::withoutFiles(text));
  if (parts.amount && total.search(lower) && !each.search(lower)) {
    const auto amount = *parts.amount + (symbol ? " " + *symbol : std::string());
    return "Should each payee get " + amount + ", or is that the total? Say \u201c" + amount +
           " each\u201d to pay each that much.";
  }
  return std::nullopt;
}

}  // namespace brisel::app
