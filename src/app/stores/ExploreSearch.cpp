// The Explore search box's searches: word prefixes, typo-tolerant suggestions and the one close
// match, over text folded without case and diacritics and counted in grapheme clusters.

#include "app/stores/ExploreData.h"

#include "platform/Url.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace brisel::app::ExploreData {

namespace {

using Text = std::vector<std::string>;

// Whether a folded cluster is a letter or a number (its first code point's general category).
bool isLetterOrNumber(const std::string& cluster) {
  // Only the first code point decides, so a cluster of several code points counts as whatever it
  // begins with.
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(cluster);
  if (text.isEmpty()) return false;
  const UChar32 c = text.char32At(0);
  return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

// The size test has to come first, because std::equal reads as many clusters of text as the prefix
// has. An empty prefix matches every text.
bool startsWith(const Text& text, const Text& prefix) {
  return prefix.size() <= text.size() && std::equal(prefix.begin(), prefix.end(), text.begin());
}

Text withoutSpaces(const Text& text) {
  Text out;
  for (const auto& c : text) {
    if (c != " ") out.push_back(c);
  }
  return out;
}

std::vector<Text> splitAtSpaces(const Text& text) {
  std::vector<Text> out;
  Text piece;
  for (const auto& c : text) {
    if (c == " ") {
      // Runs of spaces and spaces at either end give no empty piece. The clear() after the move
      // puts the moved-from vector back into a known empty state before it is filled again.
      if (!piece.empty()) out.push_back(std::move(piece));
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  if (!piece.empty()) out.push_back(std::move(piece));
  return out;
}

// Any cluster that is not a letter or number ends a word, so "USD.AI" gives "usd" and "ai",
// whereas clean() drops the dot and gives "usdai".
std::vector<Text> wordsOf(const Text& folded) {
  std::vector<Text> out;
  Text word;
  for (const auto& c : folded) {
    if (isLetterOrNumber(c)) {
      word.push_back(c);
    } else if (!word.empty()) {
      out.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

// clean without spaces, then every "ph" written "f", left to right.
Text matchKey(std::string_view text) {
  const Text joined = withoutSpaces(clean(text));
  Text out;
  for (std::size_t i = 0; i < joined.size(); ++i) {
    // "Morpho" becomes m, o, r, f, o, so the query "morfo" has distance 0 to it. The bounds test
    // lets a final "p" through unchanged, and the extra ++i skips the "h" already used.
    if (joined[i] == "p" && i + 1 < joined.size() && joined[i + 1] == "h") {
      out.emplace_back("f");
      ++i;
    } else {
      out.push_back(joined[i]);
    }
  }
  return out;
}

}  // namespace

// Case is folded first, then the text is decomposed so that accents stand as separate marks, the
// marks are dropped, and what remains is cut into clusters. Folding first matters because it can
// itself produce a mark. "É" ends as "e", and "ß" becomes two clusters, "s" and "s".
Text fold(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  // A failure in ICU looks the same as empty text to the callers: search then returns the whole
  // list, and closeMatch returns none.
  if (U_FAILURE(status)) return {};
  icu::UnicodeString folded = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX))));
  folded.foldCase(U_FOLD_CASE_DEFAULT);
  icu::UnicodeString decomposed = nfd->normalize(folded, status);
  if (U_FAILURE(status)) return {};
  icu::UnicodeString unmarked;
  for (int32_t i = 0; i < decomposed.length();) {
    const UChar32 c = decomposed.char32At(i);
    if ((U_GET_GC_MASK(c) & U_GC_M_MASK) == 0) unmarked.append(c);
    // A code point outside the basic plane takes two UTF-16 units, so the index moves by the
    // length of the one just read.
    i += U16_LENGTH(c);
  }

  Text out;
  std::unique_ptr<icu::BreakIterator> clusters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !clusters) return out;
  // The iterator works on unmarked itself, which must stay alive and unchanged until the loop
  // below is done.
  clusters->setText(unmarked);
  int32_t start = clusters->first();
  for (int32_t end = clusters->next(); end != icu::BreakIterator::DONE; start = end, end = clusters->next()) {
    std::string cluster;
    unmarked.tempSubStringBetween(start, end).toUTF8String(cluster);
    out.push_back(std::move(cluster));
  }
  return out;
}

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  for (const Text& word : wordsOf(fold(text))) {
    std::string joined;
    for (const auto& c : word) joined += c;
    out.push_back(std::move(joined));
  }
  return out;
}

Text clean(std::string_view text) {
  Text out;
  for (auto& c : fold(text)) {
    if (c == " " || isLetterOrNumber(c)) out.push_back(std::move(c));
  }
  return out;
}

// Keeps two rows of the edit table instead of all of it. Row i holds the cost of turning the first
// i clusters of a into each prefix of b.
std::size_t distance(const Text& a, const Text& b) {
  if (a.empty()) return b.size();
  if (b.empty()) return a.size();
  std::vector<std::size_t> previous(b.size() + 1), current(b.size() + 1);
  // Row zero: reaching the first j clusters of b from nothing takes j insertions.
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
    }
    std::swap(previous, current);
  }
  // The last swap left the finished row in previous, so the result is read there and not from
  // current.
  return previous[b.size()];
}

std::size_t distance(std::string_view a, std::string_view b) { return distance(fold(a), fold(b)); }

std::optional<std::size_t> score(const Text& term, const std::vector<Text>& candidates) {
  std::size_t best = std::numeric_limits<std::size_t>::max();
  for (const Text& candidate : candidates) {
    if (startsWith(candidate, term)) return 0;
    const std::size_t whole = distance(term, candidate);
    // Comparing with the start of the candidate forgives a typo in a name that is only partly
    // typed. For "hypr" and "hyperliquid" the whole distance is 7, but the prefix of 4 + 1
    // clusters is "hyper", at distance 1.
    const Text prefix(candidate.begin(), candidate.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                 candidate.size(), term.size() + 1)));
    best = std::min({best, whole, distance(term, prefix)});
  }
  // The allowance grows with the term: 1 for two to four clusters, 2 for five to seven, 3 for
  // eight to ten. Without candidates best stays at the maximum and the result is none.
  const std::size_t allowed = std::max<std::size_t>(1, (term.size() + 1) / 3);
  if (best <= allowed) return best;
  return std::nullopt;
}

std::vector<ExploreDapp> search(std::string_view query, const std::vector<ExploreDapp>& dapps) {
  const std::vector<Text> q = wordsOf(fold(query));
  if (q.empty()) return dapps;
  std::vector<ExploreDapp> out;
  for (const ExploreDapp& dapp : dapps) {
    // The spaces keep the last word of one field from running into the first of the next. Word
    // order and field do not matter: "dex bas" finds Aerodrome through its category DEX and its
    // chain Base.
    const std::vector<Text> hay =
        wordsOf(fold(dapp.name + " " + dapp.desc + " " + dapp.cat + " " + dapp.chain));
    const bool matches = std::all_of(q.begin(), q.end(), [&](const Text& word) {
      return std::any_of(hay.begin(), hay.end(), [&](const Text& h) { return startsWith(h, word); });
    });
    if (matches) out.push_back(dapp);
  }
  return out;
}

std::vector<ExploreDapp> fuzzy(std::string_view query, const std::vector<ExploreDapp>& dapps,
                               std::size_t limit) {
  const Text c = clean(query);
  // The whole query without spaces comes first, so a name typed with a stray space still matches.
  // Its longer pieces follow, and one good term is enough, whereas search needs every word to
  // match.
  std::vector<Text> terms{withoutSpaces(c)};
  for (Text& piece : splitAtSpaces(c)) {
    // Shorter pieces are left out because an allowance of 1 would bring them close to many
    // unrelated names.
    if (piece.size() > 2) terms.push_back(std::move(piece));
  }
  std::erase_if(terms, [](const Text& term) { return term.size() <= 1; });
  if (terms.empty() || limit == 0) return {};

  std::vector<std::pair<const ExploreDapp*, std::size_t>> scored;
  for (const ExploreDapp& dapp : dapps) {
    const Text n = clean(dapp.name);
    std::vector<Text> candidates{withoutSpaces(n)};
    for (Text& piece : splitAtSpaces(n)) candidates.push_back(std::move(piece));
    std::optional<std::size_t> best;
    for (const Text& term : terms) {
      if (const auto s = score(term, candidates); s && (!best || *s < *best)) best = s;
    }
    if (best) scored.emplace_back(&dapp, *best);
  }
  // The sort has to be stable, or dapps with equal scores would lose their list order.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.second < b.second; });
  std::vector<ExploreDapp> out;
  for (std::size_t i = 0; i < scored.size() && i < limit; ++i) out.push_back(*scored[i].first);
  return out;
}

std::optional<ExploreDapp> closeMatch(std::string_view query, const std::vector<ExploreDapp>& dapps) {
  const Text k = matchKey(query);
  if (k.size() < 4) return std::nullopt;
  // Keys of four to seven clusters may differ by 1, longer ones by 2. "paradx" has six and lies 1
  // away from "paradex", so it is accepted.
  const std::size_t allowed = k.size() < 8 ? 1 : 2;
  std::vector<std::pair<const ExploreDapp*, std::size_t>> kept;
  for (const ExploreDapp& dapp : dapps) {
    const Text m = matchKey(dapp.name);
    // The first cluster has to agree, which also spares the distance for most names. It is
    // compared after "ph" became "f", so the two spellings still meet.
    if (m.empty() || m.front() != k.front()) continue;  // k is never empty here
    const std::size_t d = distance(k, m);
    if (d <= allowed) kept.emplace_back(&dapp, d);
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const auto& a, const auto& b) { return a.second < b.second; });
  if (kept.empty()) return std::nullopt;
  // After sorting, the first two entries settle it: the nearest wins only when it is strictly
  // nearer than the second.
  if (kept.size() == 1 || kept[0].second < kept[1].second) return *kept[0].first;
  return std::nullopt;
}

std::optional<std::string> webSearch(std::string_view query, std::string_view host) {
  try {
    return platform::Url::from("https", host, "/").appendQueryItem("q", query).string();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace brisel::app::ExploreData
