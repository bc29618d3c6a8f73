#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::core {

// Three money requests recognised in the user's own words (a batch send to a pasted list, an Aave
// deposit, an Aave withdrawal), turned into tool arguments without the language model, and the one
// reader of the amounts a user types. Every operation takes the user's message as the tool loop holds
// it and first strips attached files: text inside a file never counts as the user's request.
struct MoneyIntent {
  MoneyIntent() = delete;

  // What the user's words give of a money move. A figure is read one way only or not at all: any
  // figure tied to money that TypedFigure can't read for certain (separators and groups, suffixes,
  // fractions, exponents, other digit scripts, words, a currency other than a dollar sign), a share
  // beside an amount it isn't read as a share of, and a lone number followed by a word the reader
  // doesn't know leave no amount and name the figure in `unclear`, so that the user is asked, never
  // guessed for.
  struct Parts {
    std::optional<std::string> amount = {};  // the first amount, plain decimal text
    std::optional<std::string> symbol = {};  // upper-cased; "USDC.e" keeps its lower-case e
    std::optional<std::string> chain = {};   // the first network named, in table order
    // "all" (everything, max, the whole) is the amount's own word: "withdraw all", "all my usdc",
    // "alle meine USDC". "show me all my positions", "send all the receipts" or "pay the max gas"
    // say nothing of an amount.
    bool all = false;
    std::optional<std::string> percent = {};  // a share of the holding ("50% of my usdc"), plain decimal
    std::optional<std::string> unclear = {};  // a money figure as typed that can't be read for certain
    bool dollars = false;                     // the amount is a dollar figure ("$5", "5 usd")
    // Every amount, in the order typed; a share of a named amount ("10% of my 25 usdc") is that
    // share (2.5), never the amount it is taken of.
    std::vector<std::string> amounts = {};
    // The token that "all" is said of, when the words name one ("all my eth"); upper-cased. "all"
    // counts for that token only.
    std::optional<std::string> allToken = {};
    bool operator==(const Parts& o) const = default;
    // Whether the words say "all" of `symbol`, the token moved: "all" that names another token
    // ("withdraw usdc … and send all my eth") is none of it.
    bool saysAllOf(std::string_view symbol) const;
  };

  static bool asksToMultisend(std::string_view message);
  // Whether the message asks to pay the rows of the file `fileName`, the chat's one file: a batch
  // request that types no payee of its own and names the file by its whole name, or speaks of it
  // ("the file", "the list", "the csv"); one that came with this very message (`attachedNow`) is
  // also paid by a batch request that names no file ("send 1 usdc to each address").
  static bool asksToPayFile(std::string_view message, std::string_view fileName, bool attachedNow);

  // Which of the chat's files a message asks to pay.
  struct FileChoice {
    enum class Kind {
      none,     // no file: the message types its own payees, or speaks of no file
      pay,      // the file at `index`
      ask,      // several files could be meant: ask which
      missing,  // the message names a file that is not in the chat (`name`)
    };
    Kind kind = Kind::none;
    std::size_t index = 0;
    std::string name = {};
    bool operator==(const FileChoice& o) const = default;
  };
  // `files` are the names of the chat's attached files in the order they came, this message's own
  // last when `attachedNow`. A message that types an address pays no file. Otherwise a file it names
  // by its whole name (word edges, the extension included: "team-payroll.csv" is not "payroll.csv";
  // any case) is the one, and two named ask which; naming a file that isn't here pays none. Without
  // a name, the file attached with the message is the one when the message speaks of a file or asks
  // for a batch; else, when it speaks of "the file", the chat's one file, and two or more ask which.
  // A name attached twice is one file, its latest copy; names that differ only by case
  // ("Payroll.csv", "payroll.CSV") are two files.
  static FileChoice paidFile(std::string_view message, const std::vector<std::string>& files,
                             bool attachedNow);
  // Whether the user's lower-cased words name the file `name` as a whole word, ignoring case.
  static bool namesFile(std::string_view words, std::string_view name);

  // Whether the user's words ask to reduce or close a position ("close my btc long", "reduce only",
  // "schließ meinen Long"), in the languages the assistant is asked in most. Such an ask is only ever
  // prepared as an order that can't open the other side.
  static bool asksToReduce(std::string_view message);

  static bool asksToDeposit(std::string_view message);
  static bool asksToWithdraw(std::string_view message);
  static Parts parts(std::string_view message);
  // Whether a dollar figure is an amount of this token as it stands (USDC, USDT, DAI, …).
  static bool dollarToken(std::string_view symbol);
  // `percent` % of `amount`, exactly ("12.5" of "300" is "37.5"); none for text that is no plain
  // decimal.
  static std::optional<std::string> share(std::string_view percent, std::string_view amount);
  // Whether two plain decimals are the same number ("5", "5.0", "05.00").
  static bool sameDecimal(std::string_view a, std::string_view b);

  // The question that asks back an amount the reader can't be sure of ("I can't be sure how to read
  // “1/10”. …"), for the figure as typed.
  static std::string amountQuestion(std::string_view typed);
  // That question for a message that asks for one of the requests below with such an amount; none
  // otherwise.
  static std::optional<std::string> unclearQuestion(std::string_view message);

  // Argument texts for "prepare_deposit", "prepare_withdraw" and "prepare_multisend"; none when the
  // message is not that request or a needed detail is missing or doubtful.
  static std::optional<std::string> depositArguments(std::string_view message);
  static std::optional<std::string> withdrawArguments(std::string_view message);
  static std::optional<std::string> multisendArguments(std::string_view message);
};

}  // namespace brisel::core
