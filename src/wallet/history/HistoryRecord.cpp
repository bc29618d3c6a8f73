/*
 * Codes history records and their moves to JSON objects and back. Writing passes each
 * floating-point amount through finite, so what is read back can differ from the record in memory.
 * The writers and readers share their key names only as repeated literals, so a key renamed on one
 * side alone breaks the round trip.
 */
#include "wallet/history/HistoryRecord.h"

#include <cmath>

namespace brisel::wallet {

namespace {
// A number JSON cannot hold (NaN, an infinity) is written as none rather than failing the whole file.
std::optional<double> finite(std::optional<double> value) {
  return value && std::isfinite(*value) ? value : std::nullopt;
}
// Zero instead of none, because the readers take a move's amount and a record's quantity as
// required numbers. A NaN quantity is thus stored as 0, while a NaN in the record's optional
// amount is stored as none.
double finite(double value) { return std::isfinite(value) ? value : 0; }
}  // namespace

void to_json(core::Json& j, const HistoryRecord::Move& move) {
  j = core::ObjectWriter().put("symbol", move.symbol).put("amount", finite(move.amount)).take();
}

void from_json(const core::Json& j, HistoryRecord::Move& move) {
  const core::ObjectReader r(j);
  move.symbol = r.required<std::string>("symbol");
  move.amount = r.required<double>("amount");
}

void to_json(core::Json& j, const HistoryRecord& record) {
  j = core::ObjectWriter()
          .put("id", record.id)
          .put("kind", record.kind)
          .put("event", record.event)
          .put("chainID", record.chainID)
          .put("date", record.date)
          .put("tx", record.tx)
          .put("status", record.status)
          .put("link", record.link)
          .put("amount", finite(record.amount))
          .put("symbol", record.symbol)
          .put("quantity", finite(record.quantity))
          .put("counterparty", record.counterparty)
          .put("method", record.method)
          .put("moves", record.moves)
          .take();
}

// Fields are assigned one by one, so a throw midway leaves the earlier ones overwritten; use the
// record only after a normal return.
void from_json(const core::Json& j, HistoryRecord& record) {
  const core::ObjectReader r(j);
  record.id = r.required<std::string>("id");
  record.kind = r.required<HistoryRecord::Kind>("kind");
  record.event = r.required<HistoryRecord::Event>("event");
  record.chainID = r.required<std::string>("chainID");
  record.date = r.required<platform::Date>("date");
  record.tx = r.optional<std::string>("tx");
  record.status = r.required<HistoryRecord::Status>("status");
  record.link = r.optional<std::string>("link");
  record.amount = r.optional<double>("amount");
  record.symbol = r.required<std::string>("symbol");
  record.quantity = r.required<double>("quantity");
  record.counterparty = r.optional<std::string>("counterparty");
  record.method = r.required<std::string>("method");
  record.moves = r.required<std::vector<HistoryRecord::Move>>("moves");
}

}  // namespace brisel::wallet
