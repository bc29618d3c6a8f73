/*
 * Turns payees, scheduled payments and the file record that holds both into JSON and back. The
 * file's two lists are converted element by element through the record converters, so one bad
 * entry fails the whole read. Readers and writers share member names as plain strings, and a name
 * changed on one side only breaks files already stored.
 */
#include "core/payments/PaymentRecords.h"

namespace brisel::core {

void to_json(Json& j, const Payee& p) {
  j = ObjectWriter().put("id", p.id).put("name", p.name).put("addr", p.addr).take();
}

void from_json(const Json& j, Payee& p) {
  const ObjectReader r(j);
  p.id = r.required<platform::Uuid>("id");
  p.name = r.required<std::string>("name");
  p.addr = r.required<std::string>("addr");
}

void to_json(Json& j, const ScheduledPayment& p) {
  j = ObjectWriter()
          .put("id", p.id)
          .put("payee", p.payee)
          .put("addr", p.addr)
          .put("amount", p.amount)
          .put("token", p.token)
          .put("note", p.note)
          .put("next", p.next)
          .put("repeats", p.repeats)
          .put("paused", p.paused)
          .put("payeeID", p.payeeID)
          .put("exact", p.exact)
          .put("lastPaid", p.lastPaid)
          .take();
}

void from_json(const Json& j, ScheduledPayment& p) {
  const ObjectReader r(j);
  p.id = r.required<platform::Uuid>("id");
  p.payee = r.required<std::string>("payee");
  p.addr = r.required<std::string>("addr");
  p.amount = r.required<double>("amount");
  p.token = r.required<std::string>("token");
  p.note = r.required<std::string>("note");
  p.next = r.required<platform::Date>("next");
  p.repeats = r.required<PayRepeat>("repeats");
  p.paused = r.required<bool>("paused");
  // The last three members are the ones a payment may lack: for instance, one that was never paid
  // has no "lastPaid", and reads back with none rather than failing.
  p.payeeID = r.optional<platform::Uuid>("payeeID");
  p.exact = r.optional<std::string>("exact");
  p.lastPaid = r.optional<platform::Date>("lastPaid");
}

void to_json(Json& j, const SavedPayments& s) {
  j = ObjectWriter().put("payees", s.payees).put("schedule", s.schedule).take();
}

void from_json(const Json& j, SavedPayments& s) {
  const ObjectReader r(j);
  s.payees = r.required<std::vector<Payee>>("payees");
  s.schedule = r.required<std::vector<ScheduledPayment>>("schedule");
}

}  // namespace brisel::core
