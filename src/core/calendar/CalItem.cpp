/*
 * Maps a calendar entry to and from its JSON object. The two functions mirror each other key by
 * key, so a member added or renamed in one needs the same change in the other, and a renamed key
 * no longer matches entries already stored.
 */
#include "core/calendar/CalItem.h"

namespace brisel::core {

void to_json(Json& j, const CalItem& item) {
  j = ObjectWriter()
          .put("id", item.id)
          .put("t", item.t)
          .put("date", item.date)
          .put("time", item.time)
          .put("dur", item.dur)
          .put("project", item.project)
          .put("status", item.status)
          .put("event", item.event)
          .put("to", item.to)
          .put("ask", item.ask)
          .put("hex", item.hex)
          .put("ekID", item.ekID)
          .put("calendar", item.calendar)
          .put("location", item.location)
          .take();
}

void from_json(const Json& j, CalItem& item) {
  const ObjectReader r(j);
  item.id = r.required<std::int64_t>("id");
  item.t = r.required<std::string>("t");
  item.date = r.required<platform::Date>("date");
  // No value means all day, whereas 0 is a start at midnight, so the two must stay distinct.
  item.time = r.optional<int>("time");
  item.dur = r.required<int>("dur");
  item.project = r.optional<std::string>("project");
  item.status = r.required<CalStatus>("status");
  item.event = r.required<bool>("event");
  item.to = r.optional<std::string>("to");
  item.ask = r.optional<std::string>("ask");
  item.hex = r.optional<std::uint32_t>("hex");
  item.ekID = r.optional<std::string>("ekID");
  item.calendar = r.optional<std::string>("calendar");
  item.location = r.optional<std::string>("location");
}

}  // namespace brisel::core
