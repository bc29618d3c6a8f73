/*
 * Sorts a batch plan's rows by status and turns plans and rows into JSON and back. The row lists,
 * the finished test and the permission to send are worked out afresh from the plan's fields on
 * each call, so a changed row status shows at once. A plan carries its rows through the row
 * functions, so each writer and its reader must keep the same key names.
 */
#include "wallet/service/BatchPlan.h"

#include <algorithm>

namespace brisel::wallet {

namespace {
using Status = BatchRow::Status;

// Copies the matching rows in their list order; changing a copy leaves the plan as it was. The
// test is a plain function pointer, so the lambdas passed in can't capture.
std::vector<BatchRow> rowsWhere(const std::vector<BatchRow>& rows, bool (*keep)(Status)) {
  std::vector<BatchRow> out;
  std::copy_if(rows.begin(), rows.end(), std::back_inserter(out),
               [&](const BatchRow& row) { return keep(row.status); });
  return out;
}
}  // namespace

std::optional<Chain> BatchPlan::chain() const {
  if (const Chain* row = Chain::withId(chainID)) return *row;
  return std::nullopt;
}

std::vector<BatchRow> BatchPlan::valid() const {
  return rowsWhere(rows, [](Status s) { return s != Status::invalid; });
}

std::vector<BatchRow> BatchPlan::invalid() const {
  return rowsWhere(rows, [](Status s) { return s == Status::invalid; });
}

// A sent row is left out because its transaction may still land, and sending it again could pay
// the recipient twice. With rows confirmed, sent, failed and ready, only the last two come back.
std::vector<BatchRow> BatchPlan::remaining() const {
  return rowsWhere(rows, [](Status s) { return s == Status::ready || s == Status::failed; });
}

bool BatchPlan::done() const {
  const auto list = valid();
  // The empty check matters: all_of is true for an empty list, so a plan with only invalid rows
  // would otherwise count as finished.
  return !list.empty() && std::all_of(list.begin(), list.end(),
                                      [](const BatchRow& r) { return r.status == Status::confirmed; });
}

// Not the opposite of done: with one row confirmed and one sent, both are false, since nothing is
// left to send but one outcome is open.
bool BatchPlan::canSend() const { return blocks.empty() && !remaining().empty(); }

void to_json(nlohmann::json& j, const BatchRow& row) {
  j = core::ObjectWriter()
          .put("line", row.line)
          .put("input", row.input)
          .put("address", row.address)
          .put("amount", row.amount)
          .put("problem", row.problem)
          .put("status", row.status)
          .put("hash", row.hash)
          .put("error", row.error)
          .take();
}

void from_json(const nlohmann::json& j, BatchRow& row) {
  const core::ObjectReader r(j);
  row.line = r.required<std::int64_t>("line");
  row.input = r.required<std::string>("input");
  row.address = r.required<std::string>("address");
  row.amount = r.required<std::string>("amount");
  row.problem = r.optional<std::string>("problem");
  row.status = r.required<Status>("status");
  row.hash = r.optional<std::string>("hash");
  row.error = r.optional<std::string>("error");
}

void to_json(nlohmann::json& j, const BatchPlan& plan) {
  j = core::ObjectWriter()
          .put("id", plan.id)
          .put("walletID", plan.walletID)
          .put("chainID", plan.chainID)
          .put("symbol", plan.symbol)
          .put("tokenAddress", plan.tokenAddress)
          .put("decimals", plan.decimals)
          .put("rows", plan.rows)
          .put("total", plan.total)
          .put("feeText", plan.feeText)
          .put("gasLimit", plan.gasLimit)
          .put("checks", plan.checks)
          .put("warnings", plan.warnings)
          .put("blocks", plan.blocks)
          .put("origin", plan.origin)
          .put("source", plan.source)
          .put("created", plan.created)
          .put("unitUSD", plan.unitUSD)
          .take();
}

void from_json(const nlohmann::json& j, BatchPlan& plan) {
  const core::ObjectReader r(j);
  plan.id = r.required<std::string>("id");
  plan.walletID = r.required<platform::Uuid>("walletID");
  plan.chainID = r.required<std::string>("chainID");
  plan.symbol = r.required<std::string>("symbol");
  plan.tokenAddress = r.optional<std::string>("tokenAddress");
  plan.decimals = r.required<std::int64_t>("decimals");
  // Rows decode as part of the plan, so a single bad row, such as one with an unknown status,
  // fails the whole plan.
  plan.rows = r.required<std::vector<BatchRow>>("rows");
  plan.total = r.required<std::string>("total");
  plan.feeText = r.required<std::string>("feeText");
  plan.gasLimit = r.required<std::uint64_t>("gasLimit");
  plan.checks = r.required<std::vector<std::string>>("checks");
  plan.warnings = r.required<std::vector<std::string>>("warnings");
  plan.blocks = r.required<std::vector<std::string>>("blocks");
  plan.origin = r.required<ActionOrigin>("origin");
  plan.source = r.optional<std::string>("source");
  plan.created = r.required<platform::Date>("created");
  plan.unitUSD = r.optional<std::string>("unitUSD");
}

}  // namespace brisel::wallet
