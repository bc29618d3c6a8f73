// The site checks of the dapp review, computed independently: registrable domains from tldts (the
// Public Suffix List with its private section), edit distances from fastest-levenshtein over grapheme
// clusters (Intl.Segmenter), and the punycode form of international names from punycode.
// In: {hosts: [h], known: [k], pairs: [[a, b]], unicode: [u]}.
// Out: {registrable: [r], listed: [bool], warnings: [[w]], distances: [n], confusable: [t], ascii: [a]}.
import { readFileSync } from "node:fs";
import { getDomain } from "tldts";
import { distance as levenshtein } from "fastest-levenshtein";
import punycode from "punycode/punycode.js";

const input = JSON.parse(readFileSync(0, "utf8"));
const segmenter = new Intl.Segmenter("und", { granularity: "grapheme" });
const clusters = (text) => [...segmenter.segment(text)].map((s) => s.segment);

// Each distinct cluster as one private-use code unit, so the distance counts clusters.
function distance(a, b) {
  const codes = new Map();
  const code = (c) => {
    if (!codes.has(c)) codes.set(c, String.fromCharCode(0xe000 + codes.size));
    return codes.get(c);
  };
  return levenshtein(clusters(a).map(code).join(""), clusters(b).map(code).join(""));
}

const labels = (host) => host.split(".").filter((l) => l.length > 0);
const bare = (h) => clusters(h).every((c) => c === "." || /^\p{N}/u.test(c)) || h.includes(":");

function registrable(host) {
  const h = labels(host.toLowerCase()).join(".");
  if (h === "" || bare(h)) return h;
  return getDomain(h, { allowPrivateDomains: true }) ?? h;
}

function listed(host, known) {
  const h = host.toLowerCase();
  return known.some((entry) => {
    const k = entry.toLowerCase();
    const r = registrable(k);
    return h === k || h === r || (r !== "" && h.endsWith("." + r));
  });
}

function confusable(text) {
  const map = { 0: "o", 1: "l", i: "l", 5: "s", 3: "e", "-": "_" };
  return [...text.replaceAll("rn", "m").replaceAll("vv", "w")]
    .map((c) => map[c] ?? c)
    .join("")
    .replaceAll("_", "");
}

function warnings(host, known) {
  const h = host.toLowerCase();
  const out = [];
  if (labels(h).some((l) => l.startsWith("xn--"))) {
    out.push(`This address uses international characters (punycode ${h}). It can imitate another site's name letter for letter.`);
  }
  if (bare(h)) out.push("This page is a bare IP address, not a named site.");
  if (listed(h, known)) return out;
  const r = registrable(h);
  const candidates = [...new Set(known.map((k) => registrable(k.toLowerCase())))].sort();
  const length = (t) => clusters(t).length;
  for (const c of candidates) {
    if (h.includes(c + ".")) {
      out.push(`This address contains ${c} but belongs to ${r}. It is not ${c}.`);
      return out;
    }
    if (length(r) < 5 || length(c) < 5 || r === c) continue;
    const d = distance(r, c);
    const near = Math.min(length(r), length(c)) >= 9 ? d <= 2 : d <= 1;
    if (near || confusable(r) === confusable(c)) {
      out.push(`This looks like ${c}, but it's ${r}. Check the address before connecting.`);
      return out;
    }
  }
  return out;
}

process.stdout.write(
  JSON.stringify({
    registrable: input.hosts.map(registrable),
    listed: input.hosts.map((h) => listed(h, input.known)),
    warnings: input.hosts.map((h) => warnings(h, input.known)),
    distances: input.pairs.map(([a, b]) => distance(a, b)),
    confusable: input.pairs.map(([a]) => confusable(a)),
    ascii: input.unicode.map((u) => punycode.toASCII(u)),
  }),
);
