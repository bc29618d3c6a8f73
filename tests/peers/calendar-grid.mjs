// The month grid's 42 days as date-fns works them out in a time zone: for each month, the Monday on
// or before its first day and the 41 calendar days after it, as Unix milliseconds, beside the noon
// of the 15th that the grid is asked for. Input: {"zone": "Europe/Berlin", "months": [[2026, 3], ...]}.
import { readFileSync } from "node:fs";
import { addDays, startOfMonth, startOfWeek } from "date-fns";

const input = JSON.parse(readFileSync(0, "utf8"));
process.env.TZ = input.zone;
const out = input.months.map(([year, month]) => {
  const cursor = new Date(year, month - 1, 15, 12, 0, 0);
  const first = startOfWeek(startOfMonth(cursor), { weekStartsOn: 1 });
  const days = [];
  for (let i = 0; i < 42; ++i) {
    const day = addDays(first, i);
    days.push({ ms: day.getTime(), out: day.getMonth() !== cursor.getMonth() });
  }
  return { cursor: cursor.getTime(), days };
});
process.stdout.write(JSON.stringify(out));
