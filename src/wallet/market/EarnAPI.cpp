/*
 * Turns a pools answer into the sorted list the app shows, and a chart answer into dated APY
 * points. PoolsReader fills one Raw row at a time from parser callbacks and passes it to test when
 * the row closes; parse then sorts the survivors, cuts the list and adds lending pools from below
 * the cut. The reader tracks its place with a stack of frames plus the last key seen, and its
 * result is taken once, after the parse has ended. For a history, the id becomes a path segment
 * first, and the whole chart is checked before its tail is read.
 */
#include "wallet/market/EarnAPI.h"

#include "wallet/Chain.h"
#include "wallet/defi/AaveV3.h"
#include "wallet/market/MarketError.h"
#include "wallet/market/TradeAPI.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <map>
#include <unordered_set>
#include <utility>

namespace brisel::wallet {

namespace {

using EarnData::Pool;

// Compared exactly and with case, so a row whose chain reads "ethereum" is dropped.
constexpr std::array<std::string_view, 5> keptChains{"Ethereum", "Base", "Arbitrum", "BSC", "Solana"};
// Projects whose pools may still join the list after the TVL cut; they get no easier treatment in
// the row test.
constexpr std::array<std::string_view, 6> lendingProjects{"aave-v3",     "kamino-lend", "jupiter-lend",
                                                          "morpho-blue", "compound-v3", "fluid-lending"};
// Searched for inside an upper-cased symbol, so the entries must stay in upper case.
constexpr std::array<std::string_view, 4> majorCoins{"ETH", "BTC", "SOL", "BNB"};

// Changes ASCII letters alone and ignores the locale; the bytes of multi-byte UTF-8 characters
// pass through untouched.
std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}
std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& set, std::string_view value) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

// Chain id -> the stablecoins the wallet supplies to Aave v3 there; a repeated id keeps its first list.
const std::map<std::string, std::vector<Token>>& aaveTokens() {
  // Built on first use and then shared read-only; initialization of a function-local static is
  // thread-safe, so parses on several threads may call this.
  static const std::map<std::string, std::vector<Token>> index = [] {
    std::map<std::string, std::vector<Token>> out;
    for (const Chain& chain : Chain::mainnets()) out.emplace(chain.id, AaveV3::tokens(chain));
    return out;
  }();
  return index;
}

// The members of a pools row that the tests read; null reads as absent.
struct Raw {
  // Optional throughout, so that a missing member can be told from an empty text, a zero or a
  // false.
  std::optional<std::string> pool, chain, project, symbol, ilRisk, exposure, poolMeta;
  std::optional<double> tvlUsd, apy, apyBase, apyReward, apyMean30d;
  std::optional<bool> stablecoin, outlier;
  // The outer level is empty when there was no list or an empty one; the inner level is empty when
  // the first entry was null. Both mean that there is no address to compare.
  std::optional<std::optional<std::string>> firstToken;  // the first entry of "underlyingTokens"
};

std::string replaceTugrik(std::string symbol) {
  static constexpr std::string_view tugrik = "\u20AE";
  // The sign takes three bytes in UTF-8 and becomes one, so the search resumes just past the new
  // "T": "USD₮0" is found at 3, becomes "USDT0", and the search goes on from 4.
  for (std::size_t at = symbol.find(tugrik); at != std::string::npos; at = symbol.find(tugrik, at + 1)) {
    symbol.replace(at, tugrik.size(), "T");
  }
  return symbol;
}

// The row test, in the order of the rules; none drops the row.
std::optional<Pool> test(Raw& row) {
  // These members are dereferenced below without another check, so this test has to stay first.
  if (!row.pool || !row.chain || !contains(keptChains, *row.chain) || !row.project || !row.symbol) {
    return std::nullopt;
  }
  // Moves the text out of the row, which is why a row can be tested once only. The replacement
  // comes before the matching so that "USD₮" can equal a token named "USDT".
  std::string symbol = replaceTugrik(std::move(*row.symbol));

  const Token* match = nullptr;
  // A row with a non-empty poolMeta never matches a wallet token and has to pass as an ordinary
  // pool.
  if (*row.project == "aave-v3" && (!row.poolMeta || row.poolMeta->empty())) {
    const auto& index = aaveTokens();
    // The index is keyed by chain id, so the row's chain name is lowered to meet it: "Base" looks
    // for "base".
    if (const auto list = index.find(lower(*row.chain)); list != index.end()) {
      const std::string wanted = lower(symbol);
      for (const Token& token : list->second) {
        if (lower(token.symbol) == wanted) {
          match = &token;
          break;
        }
      }
    }
  }
  // A matching symbol with a different first token address is another token under the same name,
  // and the row goes. Without an address the symbol match stands alone. Case is ignored because
  // hex addresses may be written in mixed case.
  if (match && row.firstToken && *row.firstToken && lower(**row.firstToken) != lower(match->address)) {
    return std::nullopt;
  }
  // A matched token lowers the TVL floor tenfold: a row with 5,000,000 passes when matched and is
  // dropped otherwise. A value equal to the floor passes.
  if (!row.tvlUsd || *row.tvlUsd < (match ? 1'000'000.0 : 10'000'000.0)) return std::nullopt;
  // The range includes 0.1 and excludes 100; a row without an APY is dropped.
  if (!row.apy || !(*row.apy >= 0.1 && *row.apy < 100)) return std::nullopt;
  // A missing outlier flag counts as false, whereas a missing exposure on the next test drops the
  // row.
  if (row.outlier.value_or(false)) return std::nullopt;
  if (!row.exposure || *row.exposure != "single") return std::nullopt;
  // A match with the wallet's stablecoins is enough, even where the row's own flag is false or
  // absent.
  const bool stablecoin = row.stablecoin.value_or(false) || match != nullptr;
  if (!stablecoin) {
    const std::string upperSymbol = upper(symbol);
    // A substring test, so wrapped and staked forms pass too: "wstETH" becomes "WSTETH", which
    // contains "ETH".
    if (std::none_of(majorCoins.begin(), majorCoins.end(),
                     [&](std::string_view coin) { return upperSymbol.find(coin) != std::string::npos; })) {
      return std::nullopt;
    }
  }
  Pool pool;
  pool.pool = std::move(*row.pool);
  pool.chain = std::move(*row.chain);
  pool.project = std::move(*row.project);
  pool.symbol = std::move(symbol);
  pool.tvlUsd = *row.tvlUsd;
  pool.apy = *row.apy;
  pool.apyBase = row.apyBase;
  pool.apyReward = row.apyReward;
  pool.apyMean30d = row.apyMean30d;
  pool.stablecoin = stablecoin;
  pool.ilRisk = std::move(row.ilRisk);
  pool.exposure = std::move(row.exposure);
  pool.poolMeta = std::move(row.poolMeta);
  return pool;
}

// A streaming reader of the pools answer: it follows only the envelope's "data" list and the fifteen
// members of each row, tests each row at its end, and skips everything else without keeping it.
class PoolsReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  // The depth limit counts the envelope itself as level one.
  explicit PoolsReader(std::size_t maxDepth) : maxDepth_(maxDepth) {}

  bool null() override { return scalar(Kind::null); }
  bool boolean(bool value) override {
    // A value is stored before scalar runs, because scalar receives the kind alone and put picks
    // the value up from these members.
    boolean_ = value;
    return scalar(Kind::boolean);
  }
  bool number_integer(number_integer_t value) override {
    // Integers are widened to double, so "apy": 5 is as good as 5.0.
    number_ = static_cast<double>(value);
    return scalar(Kind::number);
  }
  bool number_unsigned(number_unsigned_t value) override {
    number_ = static_cast<double>(value);
    return scalar(Kind::number);
  }
  bool number_float(number_float_t value, const string_t&) override {
    number_ = value;
    return scalar(Kind::number);
  }
  bool string(string_t& value) override {
    // Points at the parser's own string, which is good only during this callback; put or the token
    // branch must move from it before returning.
    text_ = &value;
    return scalar(Kind::text);
  }
  bool binary(binary_t&) override { return fail(); }

  bool start_object(std::size_t) override { return open(true); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override { return close(); }

  // Sets the slot that the following value is judged by. Keys inside skipped containers leave it
  // alone, which does no harm, since the next key of the row or the root sets it again.
  bool key(string_t& name) override {
    if (frames_.empty()) return fail();
    if (frames_.back() == Frame::root) {
      slot_ = name == "data" ? Slot::data : Slot::skip;
    } else if (frames_.back() == Frame::row) {
      slot_ = slotOf(name);
    }
    return true;
  }

  // Called by the parser for malformed text. The exception arrives as a base reference, so a real
  // parse_error is copied out to be thrown later with its own type; another kind, such as the
  // out-of-range error for 1e999, leaves just the flag and ends as a shape error.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    parseError_ = true;
    if (const auto* parse = dynamic_cast<const nlohmann::json::parse_error*>(&error))
      parseErrorCopy_.emplace(*parse);
    return false;
  }

  // The outcome of a finished read: the kept pools, or the error.
  std::vector<Pool> result(bool completed) {
    // The reader's own refusal comes first: it stops the parse by returning false, so without this
    // flag it would look like a mere incomplete read.
    if (shapeError_) throw MarketError::shape();
    if (parseErrorCopy_) throw *parseErrorCopy_;
    if (parseError_) throw MarketError::shape();
    // An object that ends properly but has no "data" list is refused rather than read as an empty
    // list.
    if (!completed || !sawData_) throw MarketError::shape();
    // Hands over the list by move, so a second call would not return the pools again.
    return std::move(kept_);
  }

 private:
  // What an open container is: the envelope, its "data" list, one row, a row's token list, or
  // anything being ignored.
  enum class Frame { root, data, row, tokens, skip };
  enum class Kind { null, boolean, number, text, container };
  // Where the next value goes, as chosen by the last key; skip stands for names the reader doesn't
  // follow.
  enum class Slot {
    skip,
    data,
    pool,
    chain,
    project,
    symbol,
    tvlUsd,
    apy,
    apyBase,
    apyReward,
    apyMean30d,
    stablecoin,
    outlier,
    ilRisk,
    exposure,
    poolMeta,
    underlyingTokens
  };

  // Unknown names become skip, so new members in the service's rows don't break the read.
  static Slot slotOf(const std::string& name) {
    static const std::map<std::string, Slot, std::less<>> slots{{"pool", Slot::pool},
                                                                {"chain", Slot::chain},
                                                                {"project", Slot::project},
                                                                {"symbol", Slot::symbol},
                                                                {"tvlUsd", Slot::tvlUsd},
                                                                {"apy", Slot::apy},
                                                                {"apyBase", Slot::apyBase},
                                                                {"apyReward", Slot::apyReward},
                                                                {"apyMean30d", Slot::apyMean30d},
                                                                {"stablecoin", Slot::stablecoin},
                                                                {"outlier", Slot::outlier},
                                                                {"ilRisk", Slot::ilRisk},
                                                                {"exposure", Slot::exposure},
                                                                {"poolMeta", Slot::poolMeta},
                                                                {"underlyingTokens", Slot::underlyingTokens}};
    const auto it = slots.find(name);
    return it == slots.end() ? Slot::skip : it->second;
  }

  // The false it returns must travel back through the callback, since that is what makes the
  // parser stop.
  bool fail() {
    shapeError_ = true;
    return false;
  }

  bool open(bool object) {
    // Skipped containers count as well. With a limit of 3, the envelope, "data" and a row fit, but
    // a token list inside the row is the fourth level and fails.
    if (++depth_ > maxDepth_) return fail();
    if (frames_.empty()) {
      if (!object) return fail();  // the envelope is an object
      frames_.push_back(Frame::root);
      return true;
    }
    switch (frames_.back()) {
      case Frame::root:
        if (slot_ == Slot::data) {
          if (object) return fail();
          sawData_ = true;
          kept_.clear();  // a repeated "data" replaces the earlier one, as a decoder would
          frames_.push_back(Frame::data);
        } else {
          frames_.push_back(Frame::skip);
        }
        return true;
      case Frame::data:
        if (!object) return fail();
        // Starts from an empty row, because the previous one may hold leftovers and moved-from
        // strings.
        row_ = Raw{};
        frames_.push_back(Frame::row);
        return true;
      case Frame::row:
        if (slot_ == Slot::underlyingTokens && !object) {
          // Clears the address and the counter so that a repeated list starts afresh.
          row_.firstToken.reset();
          tokens_ = 0;
          frames_.push_back(Frame::tokens);
          return true;
        }
        if (slot_ != Slot::skip) return fail();  // a kept member of another type
        frames_.push_back(Frame::skip);
        return true;
      case Frame::tokens:
        // Token lists hold plain values; a nested object or array is a wrong shape.
        return fail();
      case Frame::skip:
        // One frame for each nested container keeps pushes and pops balanced, so close finds the
        // right parent again.
        frames_.push_back(Frame::skip);
        return true;
    }
    return fail();
  }

  bool close() {
    if (frames_.empty()) return fail();
    const Frame frame = frames_.back();
    frames_.pop_back();
    --depth_;
    // The test waits for the end of the row because its members may come in any order.
    if (frame == Frame::row) {
      if (auto pool = test(row_)) kept_.push_back(std::move(*pool));
    }
    return true;
  }

  bool scalar(Kind kind) {
    if (frames_.empty()) return fail();  // the envelope is an object
    switch (frames_.back()) {
      case Frame::root:
        // A plain value under "data", null included, is a wrong shape; under other envelope names
        // it is ignored.
        return slot_ == Slot::data ? fail() : true;
      case Frame::data:
        // Rows must be objects, so even a null between them fails the answer.
        return fail();
      case Frame::skip:
        return true;
      case Frame::tokens:
        if (kind != Kind::text && kind != Kind::null) return fail();
        // Only the first entry is kept. Later ones are still checked for their type, then dropped.
        if (tokens_++ == 0) {
          row_.firstToken = kind == Kind::text ? std::optional<std::string>(std::move(*text_)) : std::nullopt;
        }
        return true;
      case Frame::row:
        break;
    }
    if (slot_ == Slot::skip) return true;
    if (kind == Kind::null) {
      // Null reads as absent; an "underlyingTokens" of null is no list.
      return true;
    }
    // The type of the row's field picks the put overload, and with it the kind of value that is
    // accepted.
    switch (slot_) {
      case Slot::pool:
        return put(kind, row_.pool);
      case Slot::chain:
        return put(kind, row_.chain);
      case Slot::project:
        return put(kind, row_.project);
      case Slot::symbol:
        return put(kind, row_.symbol);
      case Slot::ilRisk:
        return put(kind, row_.ilRisk);
      case Slot::exposure:
        return put(kind, row_.exposure);
      case Slot::poolMeta:
        return put(kind, row_.poolMeta);
      case Slot::tvlUsd:
        return put(kind, row_.tvlUsd);
      case Slot::apy:
        return put(kind, row_.apy);
      case Slot::apyBase:
        return put(kind, row_.apyBase);
      case Slot::apyReward:
        return put(kind, row_.apyReward);
      case Slot::apyMean30d:
        return put(kind, row_.apyMean30d);
      case Slot::stablecoin:
        return put(kind, row_.stablecoin);
      case Slot::outlier:
        return put(kind, row_.outlier);
      // A plain non-null value can't stand in for the token list.
      case Slot::underlyingTokens:
      case Slot::skip:
      case Slot::data:
        return fail();
    }
    return fail();
  }

  // Refuses the whole answer, not just the row, when the kind differs: an "apy" sent as the text
  // "5.2" fails the parse.
  bool put(Kind kind, std::optional<std::string>& field) {
    if (kind != Kind::text) return fail();
    field = std::move(*text_);
    return true;
  }
  bool put(Kind kind, std::optional<double>& field) {
    if (kind != Kind::number) return fail();
    field = number_;
    return true;
  }
  bool put(Kind kind, std::optional<bool>& field) {
    if (kind != Kind::boolean) return fail();
    field = boolean_;
    return true;
  }

  std::size_t maxDepth_;
  // Containers now open; open raises it and close lowers it.
  std::size_t depth_ = 0;
  // The innermost open container is last; empty before the envelope opens and after it closes.
  std::vector<Frame> frames_;
  Slot slot_ = Slot::skip;
  Raw row_;
  std::size_t tokens_ = 0;
  bool boolean_ = false;
  double number_ = 0;
  // Not owned, and not to be used after the callback that set it.
  string_t* text_ = nullptr;
  bool sawData_ = false;
  bool shapeError_ = false;
  bool parseError_ = false;
  std::optional<nlohmann::json::parse_error> parseErrorCopy_;
  // Pools that passed, in the answer's order until parse sorts them.
  std::vector<Pool> kept_;
};

// Largest first; the stable sort leaves pools of equal TVL in the order they had.
void sortByTVL(std::vector<Pool>& pools) {
  std::stable_sort(pools.begin(), pools.end(),
                   [](const Pool& a, const Pool& b) { return a.tvlUsd > b.tvlUsd; });
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Accepts hex groups of 8, 4, 4, 4 and 12 joined by dashes, in either case; version digits aren't
// checked.
bool isUUID(std::string_view id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? id[i] != '-' : !isHex(id[i])) return false;
  }
  return true;
}

// The characters a URL may carry unescaped in a path segment under the general URI syntax.
bool isUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

// Trailing slashes are stripped because the paths added later begin with one, which would
// otherwise double it.
EarnAPI::EarnAPI(std::shared_ptr<const MarketHTTP> http, std::string base, std::string iconBase)
    : http_(std::move(http)), base_(std::move(base)), iconBase_(std::move(iconBase)) {
  while (!base_.empty() && base_.back() == '/') base_.pop_back();
  while (!iconBase_.empty() && iconBase_.back() == '/') iconBase_.pop_back();
}

std::string EarnAPI::url(std::string_view path) const { return base_ + std::string(path); }

std::vector<Pool> EarnAPI::pools(std::stop_token stop) const {
  const std::string body = http_->data(url("/pools"), std::nullopt, false, maxPoolsBytes, stop);
  return parse(body, http_->maxDepth());
}

std::vector<Pool> EarnAPI::parse(std::string_view bytes, std::size_t maxDepth) {
  // Checked here too, since callers may pass bytes that never went through the download's own cap.
  if (bytes.size() > maxPoolsBytes) throw MarketError::shape();
  PoolsReader reader(maxDepth);
  // The final true asks for strict reading, so text after the closing brace is an error.
  const bool completed =
      nlohmann::json::sax_parse(bytes, &reader, nlohmann::json::input_format_t::json, true);
  std::vector<Pool> kept = reader.result(completed);

  // Sorting must come before the cut, which relies on the first entries being the largest.
  sortByTVL(kept);
  if (kept.size() <= cut) return kept;
  std::vector<Pool> out(std::make_move_iterator(kept.begin()),
                        std::make_move_iterator(kept.begin() + static_cast<std::ptrdiff_t>(cut)));
  // Ids already in the list, so that a lending pool repeated below the cut isn't added again.
  std::unordered_set<std::string> ids;
  for (const Pool& pool : out) ids.insert(pool.pool);
  // The cut limits the general list, not the result: with 300 survivors and 15 new lending pools
  // below the first 120, 135 are returned.
  for (std::size_t i = cut; i < kept.size(); ++i) {
    Pool& pool = kept[i];
    if (!contains(lendingProjects, pool.project) || ids.contains(pool.pool)) continue;
    // Recorded at once, so of two later rows with the same id the one with the larger TVL wins.
    ids.insert(pool.pool);
    out.push_back(std::move(pool));
  }
  sortByTVL(out);
  return out;
}

std::optional<std::vector<Pool>> EarnAPI::cached(const MarketDiskCache& cache, double maxAge) {
  return cache.load<std::vector<Pool>>(cacheKey, maxAge);
}

void EarnAPI::save(const MarketDiskCache& cache, const std::vector<Pool>& pools) {
  cache.save(cacheKey, pools);
}

std::optional<std::string> EarnAPI::chartSegment(std::string_view poolId) {
  // A "." or ".." would be resolved as a step in the path instead of naming a pool, and
  // percent-encoding doesn't change dots. The length limit applies to the raw id, so the encoded
  // form may be up to three times longer.
  if (poolId.empty() || poolId.size() > maxPoolIdBytes || poolId == "." || poolId == "..")
    return std::nullopt;
  if (isUUID(poolId)) return std::string(poolId);
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : poolId) {
    if (isUnreserved(c)) {
      out += c;
    } else {
      // Plain char may be signed; without the cast a byte above 127 could give a negative index.
      // "/" is 0x2F and becomes "%2F".
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += digits[byte >> 4];
      out += digits[byte & 15];
    }
  }
  return out;
}

std::vector<EarnData::Point> EarnAPI::history(std::string_view poolId, std::stop_token stop) const {
  const auto segment = chartSegment(poolId);
  if (!segment) return {};
  return parseChart(http_->decode(http_->data(url("/chart/" + *segment), std::nullopt, true, stop)));
}

std::vector<EarnData::Point> EarnAPI::parseChart(const JSON& answer) {
  const JSON* data = answer.is_object() ? member(answer, "data") : nullptr;
  if (!data || !data->is_array()) throw MarketError::shape();
  // Checks the full list before taking the tail, so one malformed old row fails the answer even if
  // it lies outside the window.
  for (const JSON& row : *data) {
    const JSON* timestamp = row.is_object() ? member(row, "timestamp") : nullptr;
    if (!timestamp || !timestamp->is_string()) throw MarketError::shape();
    const JSON* apy = member(row, "apy");
    if (apy && !apy->is_null() && !apy->is_number()) throw MarketError::shape();
  }
  // With 200 rows reading starts at index 110; with 90 or fewer it starts at 0.
  const std::size_t first = data->size() > historyPoints ? data->size() - historyPoints : 0;
  std::vector<EarnData::Point> out;
  for (std::size_t i = first; i < data->size(); ++i) {
    const JSON& row = (*data)[i];
    const JSON* apy = member(row, "apy");
    // A skipped row still takes its place in the window, so fewer points than historyPoints may
    // come back and older rows don't fill the gap.
    if (!apy || apy->is_null()) continue;
    // The first pass has shown that the timestamp exists and is a string, which this unchecked
    // dereference needs.
    const auto date = TradeAPI::readDate(member(row, "timestamp")->get_ref<const std::string&>());
    if (!date) continue;
    out.push_back(EarnData::Point{*date, apy->get<double>()});
  }
  return out;
}

}  // namespace brisel::wallet
