#pragma once

// The on-device assistant's conversation state and its bounded tool loop: the system text, the
// prompt messages so far and the loop limits; the prompt rendered under a size budget; the user's
// own words for the money guards; and the static text rules that keep the model from claiming money
// moves that did not happen. The assistant prepares money moves for the user's review; it never
// carries one out.

#include "core/records/Action.h"
#include "core/agent/AgentClock.h"
#include "core/agent/AgentEvent.h"
#include "core/agent/AgentToolbox.h"
#include "core/tools/BriselPrompt.h"
#include "core/json/JSONValue.h"
#include "core/tools/ToolOutcome.h"
#include "core/tools/RecipientTable.h"
#include "core/agent/TurnGenerator.h"
#include "platform/PlatformWords.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::core {

class ToolChat {
 public:
  struct Config {
    BriselPrompt::Family family;
    std::optional<std::vector<std::string>> tools;  // schema lines offered; none offers no tools
    int maxRounds = 5;                              // most tool rounds in one reply
    int maxCallsPerTurn = 6;                        // most calls taken from one model turn
    int maxPromptChars = 22000;                     // prompt budget, in characters

    Config(BriselPrompt::Family family, std::optional<std::vector<std::string>> tools)
        : family(family), tools(std::move(tools)) {}
  };

  ToolChat(std::string system, Config config, std::shared_ptr<AgentClock> clock = AgentClock::system());

  Config config() const;
  void setConfig(Config config);
  std::vector<BriselPrompt::Message> history() const;
  // The system message, then the history.
  std::vector<BriselPrompt::Message> messages() const;
  const std::set<std::string>& toolNames() const { return toolNames_; }
  std::string system() const;
  bool busy() const { return busy_; }

  // Takes effect at once on an empty history; otherwise at the next reset().
  void setSystem(std::string text);
  void setFamily(BriselPrompt::Family family);
  // Starts a new conversation on the same tool chat.
  void reset();

  // The rendered prompt, ending with an open assistant turn; every "Face ID" reads as bioWord().
  std::string prompt(bool tools) const;
  // The system turn alone, with the tool list, rendered as prompt() renders it: the prefix that every
  // reply's prompt begins with.
  std::string systemTurn() const;
  // The user's messages joined by "\n", attached files removed.
  std::string userText() const;
  // The payees the latest user message gives: its own words (files removed), then the addresses of
  // the payee rows of the file it asks to pay (withPaidFiles). A file's other text is data, never
  // the user's words, and an earlier message gives no payee.
  std::string userTextWithFiles() const;
  // The payee rows of the file the latest user message asks to pay (paidFileRows).
  std::vector<RecipientTable::Row> paidRows() const;
  // The latest of `messages` (the user's, in order) without its files, then the addresses of
  // paidFileRows(messages), one a line. Only that message gives payees: an address typed in an
  // earlier question is not typed now.
  static std::string withPaidFiles(const std::vector<std::string>& messages);
  // The payee rows of the one file that the latest of `messages` asks to pay, as MoneyIntent::paidFile
  // picks it among the chat's files: the file it names by its whole name, else its own attachment,
  // else the chat's one file when it speaks of "the file". Only a message about a money move (its
  // words ask for one or name an amount) pays a file; one that types its own payees pays none, and
  // two files that could be meant give neither's rows.
  static std::vector<RecipientTable::Row> paidFileRows(const std::vector<std::string>& messages);
  // Whether the user's words speak of an attached file without naming it ("the file", "the list",
  // "the csv", "these rows").
  static bool speaksOfFile(std::string_view words);

  // The message without inlined attached files.
  static std::string withoutFiles(std::string_view text);
  // Attached text with its file tags defused, so it can neither open nor close a file frame.
  static std::string fileSafe(std::string_view text);
  // `text` with every file frame replaced by the addresses of the payee rows read from the file
  // (one a line).
  static std::string withFileRows(std::string_view text);

  // The name of the check the user approves money moves with, as this platform words it.
  static std::string bioWord() { return std::string(platform::PlatformWords::approvalWord); }
  // `rendered` with every "Face ID" of the tuned texts (and of anything else in it) reading bioWord().
  static std::string withBioWord(std::string_view rendered);

  // Answers one user message (as the app composed it, attached files inlined): renders, generates,
  // runs the model's tool calls through the guards and the toolbox for at most config().maxRounds
  // rounds, and closes the reply. Every event goes to `cont` on the calling thread. Returns when the
  // reply is over or soon after `stop` is requested; never finishes the caller's stream and never
  // throws. `toolbox` may be null (tools are off). One reply runs at a time; a second one waits.
  void reply(const std::string& to, TurnGenerator& generator, AgentToolbox* toolbox,
             const AgentEventSink& cont, std::stop_token stop);

  // ---- Text rules of the tool loop (static, pure) ----

  static bool asksMoneyMove(std::string_view words);
  static bool asksToSwap(std::string_view message);
  static bool namesMoneyMove(std::string_view reply);
  static bool claimsPrepared(std::string_view reply, bool inMoneyMessage);
  static bool claimsDone(std::string_view reply, bool inMoneyMessage);
  // Whether every dollar amount and percentage in the reply is within 1 % (or 0.01) of a number in
  // the user and tool messages.
  // What a reply did, as far as its claims are concerned.
  struct ClaimContext {
    bool prepared = false;                         // a money tool opened a review
    bool executed = false;                         // a money tool reported that it carried the move out
    bool moneyToolCalled = false;                  // a money tool was called (refused or not)
    bool usedTools = false;                        // any tool ran
    std::optional<std::string> notPreparedReason;  // the first reason a money tool gave for not preparing
  };
  // The correction to show after a reply whose text claims a review that is not there or a move
  // nobody here can see ("" when its claims stand): the closing check of the device loop and of the
  // cloud agent alike. `words` is the user's message without attached files.
  static std::string claimCorrection(std::string_view said, std::string_view words,
                                     const ClaimContext& context);
  // `reply` with the correction that claimCorrection() appended moved to its front, so that a short
  // preview of the reply (a run message, a list line) shows the correction before the claim.
  static std::string correctionFirst(std::string_view reply);

  // The window's own line under a reply of a money turn, from what the window holds rather than from
  // anything the model said: every review waiting for the user's approval (each as reviewWords()
  // gives it: its action, amount and payee as the review shows them, in order), or that nothing
  // waits and nothing was sent. Nothing was sent unless the user approved a move while the turn ran
  // (`approvedMeanwhile`), which the window reports itself.
  static std::string statusLine(const std::vector<std::string>& waiting, bool approvedMeanwhile);
  // A review as the status line names it: its headline in sentence case, the amount its review
  // shows where the headline has none, and its payee ("send 5 USDC to 0x1111…1111", "long BTC
  // (0.005 BTC, about $500.00)"); none for an action that is no review, or one whose review lives
  // on a page (a batch, a held swap), which the page describes.
  static std::optional<std::string> reviewWords(const Action& action);
  static std::string approvalWords(const Approval& approval);
  // Whether the ask or the reply names money in any language: an amount with an asset ("5 USDC",
  // "$5", "0,1 ETH"), an address or a saved name.
  static bool touchesMoney(std::string_view words, std::string_view reply);
  // Whether a turn is a money turn, one whose reply carries the status line. It is decided by what
  // the turn touches: a money tool was called, ran or was refused (one of `toolLines`, the status
  // lines of its tool steps), a review is waiting (`review`), the ask or the reply touches money
  // (touchesMoney), or the reply carries a claim correction. The verb list (asksMoneyMove) only adds
  // turns.
  static bool moneyTurn(std::string_view words, const std::vector<std::string>& toolLines, bool review,
                        std::string_view reply);
  // Whether the status line goes before the reply's text: the reply claims what the window does not
  // show (its correction is in it, or the claim checks find one against `context`, built from what
  // the window shows).
  static bool statusFirst(std::string_view reply, std::string_view words, const ClaimContext& context);
  // Whether a money tool's result reports that the tool itself carried the move out.
  static bool reportsExecution(std::string_view content);
  static bool numbersBacked(std::string_view reply, const std::vector<BriselPrompt::Message>& messages);
  static std::vector<double> numbers(std::string_view text, std::string_view pattern);
  // The money tool and arguments that the user's words ask for directly, if any.
  static std::optional<std::pair<std::string, std::string>> appRoute(std::string_view message);
  // The tool result opened a review: its own "status" says so (an error never does).
  static bool opened(std::string_view content);
  // An action that is or opens a review of a money move (an Add funds button is none).
  static bool isReview(const Action& action);
  // The short sentence shown after a money tool ran, if any.
  static std::optional<std::string> routeNote(const ToolOutcome& outcome, std::string_view tool,
                                              const JSONValue& arguments);
  static std::size_t recipientCount(std::string_view argumentsJSON);
  static bool isPayee(const std::optional<std::string>& address, std::string_view argumentsJSON);
  // The action's title with the payee of its review ("Review send to 0x1234…cdef").
  static std::optional<std::string> recipientTitle(const Action& action);
  // Adds a review action so that several reviews stay apart and none shows twice.
  static void add(const Action& action, std::vector<Action>& actions);

 private:
  struct Reply;
  bool trimHistory();
  std::vector<std::string> userMessages() const;
  std::string promptLocked(bool tools) const;
  void append(BriselPrompt::Message message);
  void finish(Reply& state, const std::string& to, TurnGenerator& generator, AgentToolbox* toolbox,
              const AgentEventSink& cont, std::stop_token stop);

  mutable std::mutex mutex_;
  Config config_;
  std::string system_;
  std::optional<std::string> nextSystem_;
  std::vector<BriselPrompt::Message> history_;
  const std::set<std::string> toolNames_;
  std::atomic<bool> busy_ = false;
  std::shared_ptr<AgentClock> clock_;
};

}  // namespace brisel::core
