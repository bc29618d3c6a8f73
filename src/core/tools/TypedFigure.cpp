#include "core/tools/TypedFigure.h"

#include "core/text/TextPattern.h"
#include "platform/Text.h"
#include "platform/Utf8.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <iterator>
#include <optional>

namespace brisel::core {

namespace {

using Unit = TypedFigure::Unit;

bool asciiDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool otherDigit(char32_t c) { return c >= 0x80 && u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER; }
bool vulgarFraction(char32_t c) { return (c >= 0xBC && c <= 0xBE) || (c >= 0x2150 && c <= 0x215E) || c == 0x2189; }
bool currencySign(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_CURRENCY_SYMBOL; }
bool blank(char32_t c) { return platform::isHorizontalWhiteSpace(c); }
// The spaces and marks some write between groups of thousands: a space, a no-break or thin space, an
// apostrophe.
bool groupMark(char32_t c) {
  return c == ' ' || c == 0xA0 || c == 0x202F || c == 0x2009 || c == 0x2007 || c == '\'' || c == 0x2019;
}

// A character of a script written without spaces never joins a number to a word ("に5", "5USDCを").
bool unspaced(char32_t c) { return text::isUnspacedScript(c); }

// A character that continues a word: letters, digits, marks and "_", except those of scripts written
// without spaces.
bool joins(char32_t c) {
  if (c < 0x80) return c == '_' || asciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (unspaced(c)) return false;
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_N_MASK | U_GC_M_MASK)) != 0;
}

// Numerals of the scripts written without spaces, which also count ("五", "十万").
bool hanNumeral(char32_t c) {
  static constexpr std::u32string_view numerals = U"〇零一二三四五六七八九十百千万萬億亿兩两";
  return numerals.find(c) != std::u32string_view::npos;
}
bool hanMagnitude(char32_t c) {
  static constexpr std::u32string_view magnitudes = U"十百千万萬億亿兆";
  return magnitudes.find(c) != std::u32string_view::npos;
}

struct Word {
  std::string_view text;
  Unit unit;
};

// The units that may follow a figure, longest first so that "usdc.e" wins over "usdc".
const std::vector<Word>& units() {
  static const std::vector<Word> table = [] {
    std::vector<Word> list{
        // Tokens.
        {"usdc.e", Unit::token}, {"usdt0", Unit::token}, {"usdc", Unit::token}, {"usdt", Unit::token},
        {"usde", Unit::token}, {"weth", Unit::token}, {"wbtc", Unit::token}, {"eth", Unit::token},
        {"btc", Unit::token}, {"sol", Unit::token}, {"dai", Unit::token}, {"bnb", Unit::token},
        {"matic", Unit::token}, {"pol", Unit::token}, {"arb", Unit::token}, {"avax", Unit::token},
        {"hype", Unit::token}, {"vesk", Unit::token}, {"pepe", Unit::token}, {"doge", Unit::token},
        // Dollars.
        {"usd", Unit::dollars}, {"dollars", Unit::dollars}, {"dollar", Unit::dollars},
        {"bucks", Unit::dollars}, {"dólares", Unit::dollars}, {"dólar", Unit::dollars},
        {"dolares", Unit::dollars}, {"dolar", Unit::dollars}, {"dollari", Unit::dollars},
        {"dollaro", Unit::dollars}, {"долларов", Unit::dollars}, {"доллара", Unit::dollars},
        {"доллар", Unit::dollars}, {"美元", Unit::dollars}, {"美金", Unit::dollars}, {"ドル", Unit::dollars},
        // Other currencies: never an amount of a token.
        {"eur", Unit::currency}, {"euros", Unit::currency}, {"euro", Unit::currency},
        {"евро", Unit::currency}, {"gbp", Unit::currency}, {"pounds", Unit::currency},
        {"pound", Unit::currency}, {"yen", Unit::currency}, {"jpy", Unit::currency},
        {"cny", Unit::currency}, {"rmb", Unit::currency}, {"yuan", Unit::currency},
        {"人民币", Unit::currency}, {"元", Unit::currency}, {"円", Unit::currency}, {"rub", Unit::currency},
        {"рублей", Unit::currency}, {"рубля", Unit::currency}, {"рубль", Unit::currency},
        {"руб", Unit::currency}, {"chf", Unit::currency}, {"franken", Unit::currency},
        {"francs", Unit::currency}, {"inr", Unit::currency}, {"rupees", Unit::currency},
        // Each payee.
        {"each", Unit::each}, {"apiece", Unit::each},
        // Shares.
        {"percent", Unit::percent}, {"per cent", Unit::percent}, {"prozent", Unit::percent},
        {"pour cent", Unit::percent}, {"pourcent", Unit::percent}, {"por ciento", Unit::percent},
        {"por cento", Unit::percent}, {"per cento", Unit::percent}, {"percento", Unit::percent},
        {"процентов", Unit::percent}, {"процента", Unit::percent}, {"процент", Unit::percent},
        {"パーセント", Unit::percent},
    };
    std::stable_sort(list.begin(), list.end(),
                     [](const Word& a, const Word& b) { return a.text.size() > b.text.size(); });
    return list;
  }();
  return table;
}

// Words of magnitude joined to a figure ("1.5k", "2mio") or after it ("5 thousand", "5 mil").
constexpr std::string_view joinedMagnitudes[] = {"k",   "kk",  "m",  "mm", "b",   "bn",  "mn",
                                                            "mio", "mrd", "tsd", "к", "тыс", "млн", "млрд"};
constexpr std::string_view spacedMagnitudes[] = {
    "thousand", "thousands", "million",  "millions", "billion",   "billions", "mil",    "mille",
    "milla",    "tausend",   "mio",      "mrd",      "millionen", "milliarden", "millones", "milioni",
    "milhões",  "milhão",    "miliardi", "tsd",      "тыс",       "тысяч",    "тысячи", "тысяча",
    "миллион",  "миллиона",  "миллионов", "млн",     "млрд",      "lakh"};
// Currency codes written before a figure ("usd 5"): asked back, never read.
constexpr std::string_view codesBefore[] = {"usd", "eur", "gbp", "chf", "jpy", "cny", "rub"};
// Numbers written in words, in the languages the assistant is asked in most.
constexpr std::string_view numberWords[] = {
    "zero",      "one",     "two",      "three",    "four",     "five",      "six",      "seven",
    "eight",     "nine",    "ten",      "eleven",   "twelve",   "fifteen",   "twenty",   "thirty",
    "forty",     "fifty",   "hundred",  "thousand", "half",     "dozen",     "null",     "eins",
    "ein",       "eine",    "einen",    "zwei",     "drei",     "vier",      "fünf",     "sechs",
    "sieben",    "acht",    "neun",     "zehn",     "elf",      "zwölf",     "zwanzig",  "dreißig",
    "fünfzig",   "hundert", "tausend",  "halb",     "un",       "une",       "deux",     "trois",
    "quatre",    "cinq",    "sept",     "huit",     "neuf",     "dix",       "vingt",    "trente",
    "cinquante", "cent",    "uno",      "una",      "dos",      "tres",      "cuatro",   "cinco",
    "seis",      "siete",   "ocho",     "nueve",    "diez",     "veinte",    "cincuenta", "cien",
    "due",       "tre",     "quattro",  "cinque",   "sei",      "sette",     "otto",     "nove",
    "dieci",     "venti",   "cinquanta", "cento",   "um",       "uma",       "dois",     "duas",
    "três",      "sete",    "oito",     "dez",      "vinte",    "cinquenta", "cem",      "meio",
    "meia",      "один",    "одна",     "одну",     "одного",   "два",       "две",      "три",
    "четыре",    "пять",    "шесть",    "семь",     "восемь",   "девять",    "десять",   "двадцать",
    "пятьдесят", "сто",     "тысяча",   "пол",      "mezzo",    "medio",     "demi",     "halbe",
    "dreizehn",  "quinze"};

template <std::size_t N>
bool listed(const std::string_view (&list)[N], std::string_view word) {
  return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

class Reader {
 public:
  explicit Reader(std::string_view words) : w_(words) {}

  std::size_t size() const { return w_.size(); }
  // The scalar at `at` and the offset after it; none at the end.
  std::optional<char32_t> at(std::size_t at, std::size_t* after = nullptr) const {
    if (at >= w_.size()) return std::nullopt;
    std::size_t n = at;
    const char32_t c = platform::utf8::next(w_, n);
    if (after) *after = n;
    return c;
  }
  std::optional<char32_t> before(std::size_t at) const {
    if (at == 0) return std::nullopt;
    std::size_t n = at;
    return platform::utf8::previous(w_, n);
  }
  // The length of a digit (of any script) at `at`, 0 when there is none; `other` is set for a digit
  // that is not ASCII.
  std::size_t digit(std::size_t at, bool& other) const {
    std::size_t n = 0;
    const auto c = this->at(at, &n);
    if (!c) return 0;
    if (asciiDigit(*c)) return n - at;
    if (otherDigit(*c)) {
      other = true;
      return n - at;
    }
    return 0;
  }
  // The end of the run of characters from `at` that `keep` takes.
  std::size_t past(std::size_t at, bool (*keep)(char32_t)) const {
    std::size_t n = 0;
    while (const auto c = this->at(at, &n)) {
      if (!keep(*c)) break;
      at = n;
    }
    return at;
  }
  std::size_t skipBlanks(std::size_t at) const { return past(at, &blank); }
  std::size_t wordEnd(std::size_t at) const { return past(at, &joins); }
  // Whether `word` is written at `at` as a whole word: nothing that joins it follows.
  bool wordAt(std::size_t at, std::string_view word) const {
    if (w_.substr(at, word.size()) != word) return false;
    const auto next = this->at(at + word.size());
    return !next || !joins(*next);
  }
  std::string_view text(std::size_t from, std::size_t to) const { return w_.substr(from, to - from); }

  // The unit written at `at`; the length of what it took, or 0.
  std::size_t unit(std::size_t at, TypedFigure& figure) const {
    std::size_t n = 0;
    const auto c = this->at(at, &n);
    if (!c) return 0;
    if (*c == '%' || *c == 0xFF05) {
      figure.unit = Unit::percent;
      return n - at;
    }
    // A currency sign after the figure ("5$", "5 €"): which currency, and whether it is one at all,
    // depends on who wrote it.
    if (currencySign(*c)) {
      figure.unit = Unit::currency;
      figure.plain = false;
      return n - at;
    }
    for (const auto& word : units()) {
      if (!wordAt(at, word.text)) continue;
      figure.unit = word.unit;
      if (word.unit == Unit::token) figure.token = std::string(word.text);
      if (word.unit == Unit::currency) figure.plain = false;
      return word.text.size();
    }
    return 0;
  }

  // What follows the figure that ends at `end`: a magnitude word, a counter ("个"), then a unit.
  void unitAfter(std::size_t end, TypedFigure& figure) const {
    std::size_t k = skipBlanks(end);
    const std::size_t wordStop = wordEnd(k);
    if (wordStop > k && listed(spacedMagnitudes, text(k, wordStop))) {
      figure.plain = false;
      k = skipBlanks(wordStop);
    }
    std::size_t n = 0;
    if (const auto c = at(k, &n); c && (*c == U'个' || *c == U'枚')) k = skipBlanks(n);
    const auto taken = unit(k, figure);
    figure.after = taken ? k + taken : end;
  }

  // What comes before the figure that begins at `begin`: a dollar sign, another currency's sign or a
  // currency code.
  void currencyBefore(std::size_t begin, TypedFigure& figure) const {
    std::size_t d = begin;
    while (const auto c = before(d)) {
      if (!blank(*c)) break;
      std::size_t back = d;
      platform::utf8::previous(w_, back);
      d = back;
    }
    const auto c = before(d);
    if (!c) return;
    const auto doubtful = [&] {
      figure.plain = false;
      if (figure.unit == Unit::none || figure.unit == Unit::each) figure.unit = Unit::currency;
    };
    if (*c == '$') {
      figure.dollarSign = true;
      return;
    }
    if (currencySign(*c)) return doubtful();
    std::size_t start = d;
    while (const auto p = before(start)) {
      if (!joins(*p)) break;
      platform::utf8::previous(w_, start);
    }
    if (start < d && listed(codesBefore, text(start, d))) doubtful();
  }

 private:
  std::string_view w_;
};

// A figure written in digits from `i`, or none where the number belongs to a word ("10x", "0x11…");
// `next` is where reading goes on.
std::optional<TypedFigure> digitsAt(const Reader& r, std::size_t i, std::size_t& next) {
  std::size_t n = 0;
  const char32_t c = *r.at(i, &n);
  const auto prev = r.before(i);
  bool other = false;
  const bool leadingPoint = (c == '.' || c == ',') && r.digit(n, other) > 0;
  TypedFigure figure;
  figure.begin = i;
  bool doubtful = prev && (*prev == '-' || *prev == '+');
  std::size_t j = i;
  std::size_t commas = 0, points = 0, leading = 0;
  const auto digits = [&] {
    std::size_t count = 0;
    while (const auto length = r.digit(j, other)) {
      j += length;
      ++count;
    }
    return count;
  };
  const auto separated = [&] {
    bool dummy = false;
    while (true) {
      const auto s = r.at(j);
      if (!s || (*s != '.' && *s != ',') || r.digit(j + 1, dummy) == 0) break;
      (*s == ',' ? commas : points) += 1;
      ++j;
      digits();
    }
  };
  if (leadingPoint) {
    // ".5": a point with nothing before it, which some read as 0.5 and others don't see.
    doubtful = true;
    j = n;
    digits();
  } else if (vulgarFraction(c)) {
    doubtful = true;
    j = n;
  } else {
    leading = digits();
    separated();
    // "1 500", "1'500", "1 500" with a no-break space: groups of thousands, which not everyone writes.
    if (commas == 0 && points == 0 && leading <= 3) {
      bool grouped = false;
      while (true) {
        std::size_t k = 0;
        const auto mark = r.at(j, &k);
        if (!mark || !groupMark(*mark)) break;
        std::size_t m = k;
        int count = 0;
        bool dummy = false;
        while (count < 3) {
          const auto s = r.at(m);
          if (!s || !asciiDigit(*s)) break;
          ++m;
          ++count;
        }
        if (count != 3 || r.digit(m, dummy) > 0) break;
        j = m;
        grouped = true;
      }
      if (grouped) {
        doubtful = true;
        separated();
      }
    }
    // "1/10", "1⁄2": a fraction.
    if (const auto slash = r.at(j, &n); slash && (*slash == '/' || *slash == 0x2044)) {
      bool dummy = false;
      if (r.digit(n, dummy) > 0) {
        j = n;
        digits();
        doubtful = true;
      }
    }
    // "1e2", "2.5e-3": an exponent.
    if (const auto e = r.at(j); e && *e == 'e') {
      std::size_t k = j + 1;
      if (const auto sign = r.at(k); sign && (*sign == '+' || *sign == '-')) ++k;
      bool dummy = false;
      if (r.digit(k, dummy) > 0) {
        j = k;
        digits();
        doubtful = true;
      }
    }
    // "1½".
    if (const auto half = r.at(j, &n); half && vulgarFraction(*half)) {
      j = n;
      doubtful = true;
    }
  }
  // "5万", "1.5k", "2mio": a magnitude joined to the figure.
  for (std::size_t k = 0; const auto han = r.at(j, &k);) {
    if (!hanMagnitude(*han)) break;
    j = k;
    doubtful = true;
  }
  if (const auto s = r.at(j); s && joins(*s)) {
    const std::size_t stop = r.wordEnd(j);
    if (listed(joinedMagnitudes, r.text(j, stop))) {
      j = stop;
      doubtful = true;
    } else {
      TypedFigure probe;
      if (r.unit(j, probe) == 0) {
        // Part of a word: the whole word is skipped.
        next = stop;
        return std::nullopt;
      }
    }
  }
  figure.end = j;
  figure.typed = std::string(r.text(i, j));
  figure.plain = !doubtful && !other && commas == 0 && points <= 1;
  r.unitAfter(j, figure);
  r.currencyBefore(i, figure);
  next = j;
  return figure;
}

// A number written in words, or in a script's own numerals, when money is named with it.
std::optional<TypedFigure> wordAt(const Reader& r, std::size_t i, std::size_t stop) {
  TypedFigure figure;
  figure.begin = i;
  figure.end = stop;
  figure.typed = std::string(r.text(i, stop));
  figure.inWords = true;
  figure.plain = false;
  r.unitAfter(stop, figure);
  r.currencyBefore(i, figure);
  if (!figure.money() && figure.unit != Unit::percent) return std::nullopt;
  return figure;
}

}  // namespace

std::vector<TypedFigure> TypedFigure::all(std::string_view words) {
  const Reader r(words);
  std::vector<TypedFigure> out;
  for (std::size_t i = 0; i < r.size();) {
    std::size_t n = 0;
    const char32_t c = *r.at(i, &n);
    const auto prev = r.before(i);
    const bool edge = !prev || !joins(*prev);
    const bool afterPoint = prev && (*prev == '.' || *prev == ',');
    bool other = false;
    const bool leadingPoint = (c == '.' || c == ',') && edge && r.digit(n, other) > 0;
    const bool number = (asciiDigit(c) || otherDigit(c) || vulgarFraction(c)) && edge && !afterPoint;
    if (!leadingPoint && !number) {
      i = n;
      continue;
    }
    std::size_t next = n;
    if (auto figure = digitsAt(r, i, next)) out.push_back(std::move(*figure));
    i = std::max(next, n);
  }
  // Numbers in words, where nothing read above stands.
  const auto taken = [&](std::size_t begin, std::size_t end) {
    return std::any_of(out.begin(), out.end(), [&](const TypedFigure& f) { return begin < f.end && f.begin < end; });
  };
  std::vector<TypedFigure> spelled;
  for (std::size_t i = 0; i < r.size();) {
    std::size_t n = 0;
    const char32_t c = *r.at(i, &n);
    if (hanNumeral(c)) {
      std::size_t stop = n;
      for (std::size_t k = 0; const auto more = r.at(stop, &k);) {
        if (!hanNumeral(*more)) break;
        stop = k;
      }
      if (!taken(i, stop)) {
        if (auto figure = wordAt(r, i, stop)) spelled.push_back(std::move(*figure));
      }
      i = stop;
      continue;
    }
    const auto prev = r.before(i);
    if (!joins(c) || (prev && joins(*prev))) {
      i = n;
      continue;
    }
    const std::size_t stop = r.wordEnd(i);
    if (listed(numberWords, r.text(i, stop)) && !taken(i, stop)) {
      if (auto figure = wordAt(r, i, stop)) spelled.push_back(std::move(*figure));
    }
    i = stop;
  }
  out.insert(out.end(), spelled.begin(), spelled.end());
  std::stable_sort(out.begin(), out.end(),
                   [](const TypedFigure& a, const TypedFigure& b) { return a.begin < b.begin; });
  return out;
}

bool TypedFigure::namesAmount(std::string_view words) {
  const auto found = all(text::lowercased(words));
  return std::any_of(found.begin(), found.end(), [](const TypedFigure& f) { return f.ofAsset(); });
}

}  // namespace brisel::core
