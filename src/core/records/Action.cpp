/*
 * Builds, compares and stores buttons. Construction applies the rule that an approval makes a
 * button primary, and retitling goes through the same constructor. Reading from JSON assigns the
 * fields directly and so bypasses that rule. Both comparisons hand tuples of fields to one shared
 * helper, and differ only in which fields they pass.
 */
#include "core/records/Action.h"

#include "core/records/Card.h"
#include "core/records/Equivalence.h"

namespace brisel::core {

Action::Action(std::string title, std::optional<Approval> approval, std::optional<std::string> reply,
               std::optional<std::string> ask, std::optional<std::string> toast, bool primary,
               std::optional<std::string> symbol, std::optional<std::string> open)
    : title(std::move(title)),
      approval(std::move(approval)),
      reply(std::move(reply)),
      ask(std::move(ask)),
      toast(std::move(toast)),
      primary(primary || this->approval.has_value()),
      symbol(std::move(symbol)),
      open(std::move(open)) {}

Action Action::titled(std::string newTitle) const {
  return Action(std::move(newTitle), approval, reply, ask, toast, primary, symbol, open);
}

bool Action::isSame(const Action& other) const {
  return equivalentFields(std::tie(title, open, approval), std::tie(other.title, other.open, other.approval));
}

bool operator==(const Action& a, const Action& b) {
  return equivalentFields(
      std::tie(a.title, a.approval, a.reply, a.ask, a.toast, a.primary, a.symbol, a.open),
      std::tie(b.title, b.approval, b.reply, b.ask, b.toast, b.primary, b.symbol, b.open));
}

void to_json(Json& j, const Action& action) {
  j = ObjectWriter()
          .put("title", action.title)
          .put("approval", action.approval)
          .put("reply", action.reply)
          .put("ask", action.ask)
          .put("toast", action.toast)
          .put("primary", action.primary)
          .put("symbol", action.symbol)
          .put("open", action.open)
          .take();
}

void from_json(const Json& j, Action& action) {
  const ObjectReader r(j);
  action.title = r.required<std::string>("title");
  // The approval comes back without its operation, so a button read from storage can show it but
  // not carry it out.
  action.approval = r.optional<Approval>("approval");
  action.reply = r.optional<std::string>("reply");
  action.ask = r.optional<std::string>("ask");
  action.toast = r.optional<std::string>("toast");
  action.primary = r.required<bool>("primary");
  action.symbol = r.optional<std::string>("symbol");
  action.open = r.optional<std::string>("open");
}

}  // namespace brisel::core
