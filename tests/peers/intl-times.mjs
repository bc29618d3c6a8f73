// Times of day and relative times as Intl writes them, the reference for the order book's trade
// times and its "Last update" age. In: {times: [{locale, ms}], ago: [{locale, value, unit}]}, times
// in UTC. Out: {times: [...], ago: [...]}.
import { readFileSync } from "node:fs";

const input = JSON.parse(readFileSync(0, "utf8"));
// The hour as two digits in the locale's own cycle, minutes and seconds, without the day period and
// the literal that joins it to the time.
const time = ({ locale, ms }) => {
  const parts = new Intl.DateTimeFormat(locale, {
    hour: "2-digit",
    minute: "2-digit",
    second: "2-digit",
    timeZone: "UTC",
  }).formatToParts(new Date(ms));
  const kept = [];
  for (let i = 0; i < parts.length; i++) {
    const part = parts[i];
    if (part.type === "dayPeriod") continue;
    if (part.type === "literal" && (parts[i + 1]?.type === "dayPeriod" || parts[i - 1]?.type === "dayPeriod"))
      continue;
    kept.push(part.value);
  }
  return kept.join("").trim();
};
const ago = ({ locale, value, unit }) =>
  new Intl.RelativeTimeFormat(locale, { numeric: "auto", style: "long" }).format(value, unit);
process.stdout.write(JSON.stringify({ times: input.times.map(time), ago: input.ago.map(ago) }));
