/*
 * Builds approvals, compares them by content and stores the part that may outlive the program run.
 * The operation is wrapped once in a shared pointer at construction, and copies then share it.
 * Writing leaves out the operation, the warnings and the uid, and reading marks the result as
 * restored.
 */
#include "core/records/Approval.h"

#include "core/records/Card.h"
#include "core/records/Equivalence.h"

namespace brisel::core {

Approval::Approval(std::string kind, std::string title, std::vector<std::vector<std::string>> lines,
                   std::vector<std::string> checks, std::string success, std::optional<Card> receipt,
                   std::optional<LiveTrade> live, std::vector<std::string> warnings, Operation perform)
    : kind(std::move(kind)),
      title(std::move(title)),
      lines(std::move(lines)),
      checks(std::move(checks)),
      success(std::move(success)),
      receipt(std::move(receipt)),
      live(std::move(live)),
      perform(perform ? std::make_shared<const Operation>(std::move(perform)) : nullptr),
      warnings(std::move(warnings)) {}

bool operator==(const Approval& a, const Approval& b) {
  return equivalentFields(std::tie(a.kind, a.title, a.lines, a.checks, a.success, a.receipt, a.live),
                          std::tie(b.kind, b.title, b.lines, b.checks, b.success, b.receipt, b.live));
}

void to_json(Json& j, const Approval& approval) {
  j = ObjectWriter()
          .put("kind", approval.kind)
          .put("title", approval.title)
          .put("lines", approval.lines)
          .put("checks", approval.checks)
          .put("success", approval.success)
          .put("receipt", approval.receipt)
          .put("live", approval.live)
          .take();
}

void from_json(const Json& j, Approval& approval) {
  const ObjectReader r(j);
  // Filled apart from the target and moved over it at the end: a member that fails to read leaves
  // the caller's approval untouched, and a successful read also clears any operation and warnings
  // the target had.
  Approval read;  // a new uid, no operation, no warnings
  read.kind = r.required<std::string>("kind");
  read.title = r.required<std::string>("title");
  read.lines = r.required<std::vector<std::vector<std::string>>>("lines");
  read.checks = r.required<std::vector<std::string>>("checks");
  read.success = r.required<std::string>("success");
  read.receipt = r.optional<Card>("receipt");
  read.live = r.optional<LiveTrade>("live");
  read.restored = true;
  approval = std::move(read);
}

}  // namespace brisel::core
