/*
 * Compares a page's host with a list of known sites and words warnings for one that may be posing
 * as another. Names are lowercased and reduced to their registrable domain through the public
 * suffix list. A host that is listed skips the imitation checks; another is tested for a known
 * domain embedded in it, a small edit distance to one, or equality once look-alike characters are
 * folded. Lengths and distances count grapheme clusters, not bytes, so an accented letter weighs
 * as one character. The only shared state is the suffix list, obtained on first use and kept.
 */
#include "wallet/dapps/DappSiteCheck.h"

#include "core/text/Graphemes.h"
#include "core/text/TextPattern.h"

#include <libpsl.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <set>

namespace brisel::wallet::DappSiteCheck {

namespace {

// Empty labels are dropped, so "a..b." yields "a" and "b". A trailing dot puts start at the end of
// the text, where the last pass finds nothing to add and stops.
std::vector<std::string> labels(std::string_view host) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= host.size()) {
    const std::size_t dot = host.find('.', start);
    const std::size_t end = dot == std::string_view::npos ? host.size() : dot;
    if (end > start) out.emplace_back(host.substr(start, end - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return out;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += '.';
    out += part;
  }
  return out;
}

// The grapheme clusters of UTF-8 text, each as its bytes.
std::vector<std::string> clusters(std::string_view text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  const icu::UnicodeString units =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> breaks(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // Without a break iterator each byte stands as its own cluster, so the callers still get an
  // answer, though a coarser one for text beyond ASCII.
  if (U_FAILURE(status) || !breaks) {
    for (char c : text) out.emplace_back(1, c);
    return out;
  }
  breaks->setText(units);
  std::int32_t start = breaks->first();
  for (std::int32_t end = breaks->next(); end != icu::BreakIterator::DONE;
       start = end, end = breaks->next()) {
    std::string cluster;
    units.tempSubStringBetween(start, end).toUTF8String(cluster);
    out.push_back(std::move(cluster));
  }
  return out;
}

// Every cluster a number (its first scalar has a numeric type) or ".": a bare IPv4-like address.
bool digitsAndDots(std::string_view host) {
  for (const std::string& cluster : clusters(host)) {
    if (cluster == ".") continue;
    const icu::UnicodeString units = icu::UnicodeString::fromUTF8(cluster);
    if (units.isEmpty() || u_getIntPropertyValue(units.char32At(0), UCHAR_NUMERIC_TYPE) == U_NT_NONE)
      return false;
  }
  return true;
}

// A DNS host name can't hold a colon, so one is taken as the mark of an IPv6 address.
bool bareAddress(std::string_view host) {
  return digitsAndDots(host) || host.find(':') != std::string_view::npos;
}

const psl_ctx_t* suffixList() {
  // The library's own copy of the list, compiled into it; read-only, shared by every thread.
  static const psl_ctx_t* const list = [] {
    // psl_builtin gives null when libpsl was built without a list, and psl_latest then tries to
    // find one on the system. The static is initialized once, even if several threads arrive
    // together, and is never freed.
    const psl_ctx_t* builtIn = psl_builtin();
    return builtIn ? builtIn : psl_latest(nullptr);
  }();
  return list;
}

std::string replacingAll(std::string text, std::string_view from, std::string_view to) {
  return core::text::replacingAll(text, from, to);
}

}  // namespace

// Splitting and rejoining drops stray dots, so "App.Example.co.uk." becomes "example.co.uk".
// Addresses have no registrable domain and come back whole, as does the host when there is no list
// or when it is itself a public suffix.
std::string registrable(std::string_view host) {
  const std::string h = joined(labels(core::text::lowercased(host)));
  if (h.empty()) return h;
  if (bareAddress(h)) return h;
  const psl_ctx_t* list = suffixList();
  if (!list) return h;
  // The result points into h, so it is copied into a string before h goes away.
  const char* domain = psl_registrable_domain(list, h.c_str());
  return domain ? std::string(domain) : h;
}

// An entry covers its whole registrable domain: listing "app.example.com" also lists "example.com"
// and "other.example.com". The dot put before the domain keeps "notexample.com" from matching.
bool isListed(std::string_view host, const std::vector<std::string>& known) {
  const std::string h = core::text::lowercased(host);
  for (const std::string& entry : known) {
    const std::string k = core::text::lowercased(entry);
    const std::string r = registrable(k);
    if (h == k || h == r) return true;
    if (!r.empty() && h.size() > r.size() && h.ends_with("." + r)) return true;
  }
  return false;
}

// Levenshtein distance over clusters: insertions, deletions and substitutions cost one each, so
// two swapped neighbours cost two. Only two rows of the table are kept.
std::size_t distance(std::string_view a, std::string_view b) {
  const auto x = clusters(a);
  const auto y = clusters(b);
  if (x.empty()) return y.size();
  if (y.empty()) return x.size();
  std::vector<std::size_t> previous(y.size() + 1);
  for (std::size_t j = 0; j <= y.size(); ++j) previous[j] = j;
  std::vector<std::size_t> current(y.size() + 1);
  for (std::size_t i = 1; i <= x.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= y.size(); ++j) {
      const std::size_t substitution = previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
    }
    // The finished row becomes previous, which is why the result is read from there after the
    // loop.
    std::swap(previous, current);
  }
  return previous[y.size()];
}

// Folds look-alikes into one form that serves only for comparison: "my-wa11et.com" becomes
// "mywallet.com". Genuine names change as well ("site.com" becomes "slte.com"), so both sides must
// be folded before they are compared.
std::string confusable(std::string_view text) {
  std::string out = replacingAll(replacingAll(std::string(text), "rn", "m"), "vv", "w");
  for (char& c : out) {
    switch (c) {
      case '0':
        c = 'o';
        break;
      case '1':
        c = 'l';
        break;
      case 'i':
        c = 'l';
        break;
      case '5':
        c = 's';
        break;
      case '3':
        c = 'e';
        break;
      case '-':
        c = '_';
        break;
      default:
        break;
    }
  }
  std::erase(out, '_');
  return out;
}

std::vector<std::string> warnings(std::string_view host, const std::vector<std::string>& known) {
  const std::string h = core::text::lowercased(host);
  std::vector<std::string> out;
  const auto parts = labels(h);
  // This and the bare address warning come before the listed check, so they are shown for known
  // sites too.
  if (std::any_of(parts.begin(), parts.end(), [](const std::string& l) { return l.starts_with("xn--"); })) {
    out.push_back("This address uses international characters (punycode " + h +
                  "). It can imitate another site's name letter for letter.");
  }
  if (bareAddress(h)) out.push_back("This page is a bare IP address, not a named site.");
  if (isListed(h, known)) return out;

  const std::string r = registrable(h);
  std::set<std::string> candidates;  // sorted, so the named candidate does not vary from run to run
  for (const std::string& entry : known) candidates.insert(registrable(core::text::lowercased(entry)));
  const std::size_t rLength = core::graphemeCount(r);
  for (const std::string& c : candidates) {
    // Catches a known domain used as a prefix: "example.com.login.net" contains "example.com." but
    // belongs to "login.net". The first match ends the search, so at most one imitation warning is
    // given.
    if (h.find(c + ".") != std::string::npos) {
      out.push_back("This address contains " + c + " but belongs to " + r + ". It is not " + c + ".");
      return out;
    }
    const std::size_t cLength = core::graphemeCount(c);
    // The length includes the suffix. Very short names are skipped because one edit turns many
    // unrelated ones into each other.
    if (rLength < 5 || cLength < 5 || r == c) continue;
    const std::size_t d = distance(r, c);
    // The shorter name sets the tolerance: from nine clusters up two edits count as near, so
    // "exmaple.com" is caught against "example.com"; below that only one does. Folding catches
    // what lies further off: "my-wa11et.com" is three edits from "mywallet.com" yet folds to the
    // same text.
    const bool near = std::min(rLength, cLength) >= 9 ? d <= 2 : d <= 1;
    if (near || confusable(r) == confusable(c)) {
      out.push_back("This looks like " + c + ", but it's " + r + ". Check the address before connecting.");
      return out;
    }
  }
  return out;
}

}  // namespace brisel::wallet::DappSiteCheck
