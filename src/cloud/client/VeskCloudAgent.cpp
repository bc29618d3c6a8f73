/*
 * Answers a prompt from the confidential cloud after its enclave's evidence has passed, and closes
 * the answer with a proof of what was checked. reply() holds the gates: preflight() supplies
 * stored or fresh evidence, and a failed check, missing GPU verdicts or a missing key ends the
 * reply with an explanation. Past them, run() adds the prompt to the chat state, builds request
 * bodies from that state and alternates completions with guarded tool calls. Threads of checks_
 * verify the signature of each readable completion meanwhile. The words are shown before those
 * results are in, but review buttons and the proof wait for them.
 */
#include "cloud/client/VeskCloudAgent.h"

#include "cloud/attestation/AttestationVerifier.h"
#include "cloud/client/CloudTexts.h"
#include "core/tools/BriselPrompt.h"
#include "core/agent/EventStream.h"
#include "core/json/JSONValue.h"
#include "core/text/TextPattern.h"
#include "core/tools/ToolChat.h"
#include "core/tools/ToolGuard.h"
#include "core/tools/ToolResult.h"
#include "core/tools/ToolStatus.h"
#include "platform/Log.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <set>

namespace brisel::cloud {
namespace {

using core::AgentEvent;
using core::CloudProof;
using nlohmann::json;
using Check = CloudProof::Check;

const std::string kThinking = "Thinking in the enclave\u2026";
const std::string kLengthLimit = "That reply hit the length limit. Ask me to continue.";
const std::string kReady = "Ready for your review.";
const std::string kNoAnswer = "I didn't get an answer back. Try again.";
// Goes to the model as the tool's result, not to the user, so that it can write the call again in
// a later round.
constexpr std::string_view kUnreadableArguments =
    R"({"error":"Refused: those tool arguments aren't valid JSON. Write them again as one JSON object, or answer without tools."})";

// Only a review may be called ready: an Add funds button alone is none.
bool hasReview(const std::vector<core::Action>& actions) {
  return std::any_of(actions.begin(), actions.end(), &core::ToolChat::isReview);
}

// The static is built on the first call, and the language makes that initialisation thread-safe.
const platform::Log& log() {
  static const platform::Log instance("private-cloud");
  return instance;
}

// What the log may say about a failure: its kind and status only. A server's error text can echo
// what it was sent (the API key in the request's header included), so it never reaches the log.
std::string loggable(const std::exception& error) {
  if (const auto* failure = dynamic_cast<const VeskAICloud::Failure*>(&error)) {
    switch (failure->kind()) {
      case VeskAICloud::Failure::Kind::http:
        return "HTTP status " + std::to_string(failure->code());
      case VeskAICloud::Failure::Kind::bad:
        return "an unreadable answer";
      case VeskAICloud::Failure::Kind::noKey:
        return "no API key";
    }
  }
  if (const auto* http = dynamic_cast<const platform::HttpError*>(&error)) {
    return "network error (kind " + std::to_string(static_cast<int>(http->kind())) + ", curl " +
           std::to_string(http->curlCode()) + ")";
  }
  return "an unexpected error";
}

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty: find() would match at every position and the loop
// would not end.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

// The instructions start out for an empty name and no memory, so a prompt can be answered before
// setContext() is called. The toolbox may be null: run() then offers no tools and ignores tool
// calls.
VeskCloudAgent::VeskCloudAgent(VeskAICloud cloud, CloudSettings& settings,
                               std::shared_ptr<core::AgentToolbox> toolbox)
    : cloud_(std::move(cloud)),
      settings_(settings),
      toolbox_(std::move(toolbox)),
      state_(systemPrompt("", {})) {}

// The stop request has to come before the wait. With the default retry step, one signature lookup
// can spend 0.6 + 1.2 + 1.8 + 2.4 = 6 seconds on pauses between its five attempts.
VeskCloudAgent::~VeskCloudAgent() {
  checks_.requestStop();
  checks_.wait();
}

// The stored evidence goes with the history, so the next prompt has to fetch evidence anew.
void VeskCloudAgent::reset() {
  state_.clearHistory();
  state_.setPreflight(std::nullopt);
}

void VeskCloudAgent::setContext(const std::string& name, const std::vector<std::string>& memory) {
  state_.setInstructions(systemPrompt(name, memory));
}

// Some rules in this text are also enforced in code, because a model may not follow them: clean()
// takes out middle dots, and run() compares what a reply claims with what the tools did.
std::string VeskCloudAgent::systemPrompt(const std::string& name, const std::vector<std::string>& memory) {
  const std::string device(CloudTexts::device);
  const std::string base =
      "You are Brisel, a private AI assistant. Right now you run in Brisel's Private Cloud mode: on VESK AI "
      "Cloud, "
      "inside a hardware enclave (Intel TDX with NVIDIA confidential GPUs) that the user's " +
      device + " verified before sending this. Brisel keeps the chat on the " + device +
      " and has no server of its own.\nYou can use tools for prices, the user's balances and Hyperliquid "
      "account, "
      "maths, markets and yields. Use them instead of guessing; never invent prices or balances. The "
      "prepare_ tools "
      "only open a review screen: the user approves with " +
      core::ToolChat::bioWord() +
      ". Never say a trade, swap or transfer happened; say it is ready for review.\nKeep answers short and "
      "plain: a "
      "few sentences, simple words, no filler. Do not use middle dots as separators. If you don't know "
      "something, "
      "say so.";
  return core::BriselPrompt::system(base, name, memory);
}

// Returns none for every body that lacks a string id, a non-empty list of choices or a message
// object; run() turns that into Failure::bad. The id is required because the signature is looked
// up by it.
std::optional<VeskCloudAgent::ParsedCompletion> VeskCloudAgent::completion(
    std::span<const std::uint8_t> body) {
  json top;
  try {
    top = json::parse(body.begin(), body.end());
  } catch (const json::exception&) {
    return std::nullopt;
  }
  // contains() has to come before operator[], which on a non-const json object would add the
  // missing key with a null value.
  if (!top.is_object() || !top.contains("id") || !top["id"].is_string()) return std::nullopt;
  if (!top.contains("choices") || !top["choices"].is_array() || top["choices"].empty()) return std::nullopt;
  // One choice that is not an object makes the whole answer unreadable, although only the first
  // choice is used.
  for (const auto& c : top["choices"]) {
    if (!c.is_object()) return std::nullopt;
  }
  const auto& first = top["choices"][0];
  if (!first.contains("message") || !first["message"].is_object()) return std::nullopt;
  ParsedCompletion parsed{top["id"].get<std::string>(), first["message"], std::nullopt};
  // A missing or null finish_reason is no error; `finish` stays empty and run() then treats the
  // reply as not cut off.
  if (first.contains("finish_reason") && first["finish_reason"].is_string()) {
    parsed.finish = first["finish_reason"].get<std::string>();
  }
  return parsed;
}

std::string VeskCloudAgent::clean(std::string_view input) {
  std::string text(input);
  // The 8 is the length of "</think>". In "<think>a</think>b" the closing tag is at 8, so 8 + 8 -
  // 0 = 16 characters go and "b" is left. A block that is never closed is erased to the end of the
  // text, which can leave nothing.
  for (auto open = text.find("<think>"); open != std::string::npos; open = text.find("<think>")) {
    const auto close = text.find("</think>", open);
    text.erase(open, close == std::string::npos ? std::string::npos : close + 8 - open);
  }
  // A closing tag still here has no opening tag before it, so everything up to it counts as
  // thinking: "x</think>hi" becomes "hi".
  if (const auto close = text.find("</think>"); close != std::string::npos) text.erase(0, close + 8);
  // The spaced form must be replaced first. The other way round, a dot between two spaced words
  // would become " , " with a space before the comma.
  replaceAll(text, " \u00B7 ", ", ");
  replaceAll(text, "\u00B7", ",");
  return std::string(platform::trimmingAsciiWhiteSpace(text));
}

// The sentence for the user, which may carry the server's own message; the log gets loggable()
// instead.
std::string VeskCloudAgent::describe(const std::exception& error) {
  if (const auto* failure = dynamic_cast<const VeskAICloud::Failure*>(&error)) return failure->description();
  if (const auto* http = dynamic_cast<const platform::HttpError*>(&error)) {
    // libcurl cannot resolve any name without a network.
    if (http->kind() == platform::HttpError::Kind::cannotConnect && http->curlCode() == 6) {
      // A capital T takes the place of the first letter of thisDevice to open the sentence, so
      // that text has to begin with a "t".
      return "T" + std::string(CloudTexts::thisDevice.substr(1)) + " is offline. On-device mode still works.";
    }
    if (http->kind() == platform::HttpError::Kind::pinnedKeyMismatch) {
      return "VESK AI Cloud's server showed a different key than the one its enclave attested, so nothing "
             "was sent.";
    }
  }
  return error.what();
}

// None means "do not switch": the list could not be loaded, the model is still on it, or it is
// empty. Otherwise the default model is chosen if listed, else the first one of the list.
std::optional<VeskAICloud::Model> VeskCloudAgent::replacement(const std::string& model,
                                                              const VeskAICloud& cloud,
                                                              std::stop_token stop) {
  std::vector<VeskAICloud::Model> models;
  try {
    models = cloud.models(std::move(stop));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (std::any_of(models.begin(), models.end(), [&](const auto& m) { return m.id == model; }))
    return std::nullopt;
  const auto preferred = std::find_if(models.begin(), models.end(),
                                      [](const auto& m) { return m.id == VeskAICloud::defaultModel; });
  if (preferred != models.end()) return *preferred;
  if (models.empty()) return std::nullopt;
  return models.front();
}

// Stored evidence is reused if it is for this model, younger than evidenceMaxAge and passed,
// unless `force` is set. Errors while fetching fresh evidence are passed on to the caller.
Preflight VeskCloudAgent::preflight(const std::string& model, bool force, std::stop_token stop) {
  if (!force) {
    if (auto stored = state_.preflight();
        stored && stored->model == model &&
        platform::Date::now().secondsSince(stored->fetchedAt) < evidenceMaxAge && stored->passed()) {
      return *stored;
    }
  }
  // Evidence and connection belong together, because tlsCheck() compares the prompt's connection
  // with the one the evidence came over. Replaced evidence therefore loses its connection first.
  if (auto stored = state_.preflight(); stored && stored->connection) stored->connection->invalidate();
  auto fresh = Preflight::run(model, cloud_, true, true, std::move(stop));
  // A failed result is stored too, but the passed() test above keeps it from being reused.
  state_.setPreflight(fresh);
  return fresh;
}

// Each gate that refuses returns before run(), the one place where the prompt enters the chat
// state. A refused prompt is thus neither sent nor carried along in a later request.
void VeskCloudAgent::reply(const std::string& prompt, const core::AgentEventSink& sink,
                           std::stop_token stop) {
  const auto model = settings_.model();
  const std::string device(CloudTexts::thisDevice);
  sink(AgentEvent::status("Checking the enclave\u2026"));
  std::optional<Preflight> checked;
  try {
    checked = preflight(model, false, stop);
  } catch (const std::exception& error) {
    // A reply the user stopped ends silently; the error may be no more than the effect of
    // stopping.
    if (stop.stop_requested()) return;
    log().warning("The enclave check before a prompt failed: " + loggable(error));
    sink(AgentEvent::steps(0));
    const auto* failure = dynamic_cast<const VeskAICloud::Failure*>(&error);
    // Status 400 alone does not prove that the model is gone. replacement() confirms it against
    // the current list, and without a replacement the general message below is shown.
    if (failure && failure->kind() == VeskAICloud::Failure::Kind::http && failure->code() == 400) {
      if (const auto next = replacement(model, cloud_, stop)) {
        // The new model is only saved here. The prompt is not sent to it, since its enclave has
        // not been checked; sending the message again runs that check first.
        settings_.setModel(next->id);
        std::string shortName = model;
        std::string_view rest = model;
        // Finds the last part of the model's path that is not empty: "Qwen/Qwen3.8-27B" gives
        // "Qwen3.8-27B", and "a/b/" gives "b" on the second pass. A name made of slashes alone
        // ends the loop with the full name kept.
        while (!rest.empty()) {
          const auto slash = rest.rfind('/');
          const auto part = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
          if (!part.empty()) {
            shortName = std::string(part);
            break;
          }
          rest = slash == std::string_view::npos ? std::string_view() : rest.substr(0, slash);
        }
        sink(AgentEvent::text(shortName + " is no longer on VESK AI Cloud, so Private Cloud now uses " +
                              next->name + ". Your message stayed on " + device + ". Send it again."));
        return;
      }
    }
    sink(AgentEvent::text("I couldn't reach VESK AI Cloud to check its enclave, so your message stayed on " +
                          device + ". " + describe(error)));
    return;
  }
  if (stop.stop_requested()) return;
  const Preflight& pre = *checked;
  // A proof for a prompt that was not sent: no completions, no signatures, no signature kind and
  // no rows about a reply.
  const auto refusal = [&] { return pre.proof(0, 0, std::nullopt, {}); };

  if (!pre.passed()) {
    std::vector<std::string> titles;
    for (const auto& c : pre.checks) {
      // At most three titles are named, in the order of the checks; the proof sent below carries
      // the details.
      if (c.status == CloudProof::Status::fail && titles.size() < 3) titles.push_back(c.title);
    }
    std::string joined;
    for (const auto& t : titles) joined += (joined.empty() ? "" : ", ") + t;
    sink(AgentEvent::steps(0));
    sink(AgentEvent::text("I didn't send your message. The enclave's evidence failed: " + joined +
                          ". Nothing left " + device + "."));
    sink(AgentEvent::proof(refusal()));
    // The forgotten evidence's connection is closed as well: nothing may go out on it.
    if (pre.connection) pre.connection->invalidate();
    state_.setPreflight(std::nullopt);
    return;
  }
  // Evidence can pass while the GPU verdicts are missing, so this needs a test of its own.
  // Clearing the stored evidence matters here: preflight() would otherwise reuse it as passed, and
  // trying again would meet the same gap until it aged out.
  if (!pre.gpuVerdicts()) {
    sink(AgentEvent::steps(0));
    sink(AgentEvent::text(
        "I couldn't get NVIDIA's verdict on the enclave's GPUs, so I didn't send your message. "
        "Nothing left " +
        device + ". Try again in a moment."));
    sink(AgentEvent::proof(refusal()));
    if (pre.connection) pre.connection->invalidate();
    state_.setPreflight(std::nullopt);
    return;
  }
  // Unlike in the refusals above, the evidence stays stored when the key is missing, since nothing
  // is wrong with it. A prompt sent soon after a key was added can still use it.
  const auto key = settings_.apiKey();
  if (!key) {
    sink(AgentEvent::steps(0));
    if (settings_.usesSharedKey()) {
      sink(AgentEvent::text(
          "The enclave checks out, but today's " + std::to_string(SharedQuota::perDay) +
          " free Private Cloud messages are used up, so I didn't send your message. Add your own "
          "VESK AI Cloud key in Settings, Private Cloud, or switch to On-device."));
    } else {
      sink(AgentEvent::text(
          "The enclave checks out (tap Enclave verified below to see every check), but there's no "
          "VESK AI Cloud API key yet, so I didn't send your message. Add one in Settings, Private "
          "Cloud."));
    }
    sink(AgentEvent::proof(refusal()));
    return;
  }
  run(prompt, model, *key, settings_.usesSharedKey(), pre, sink, stop);
}

// Expects evidence that has passed the gates of reply(). It gathers the whole answer first, then
// shows it word by word, waits for the signature checks, and ends with the buttons and the proof.
void VeskCloudAgent::run(const std::string& prompt, const std::string& model, const std::string& key,
                         bool shared, const Preflight& pre, const core::AgentEventSink& sink,
                         std::stop_token stop) {
  // Must come before the first state_.body(), which builds the request from the state.
  // dropLastUser() takes the prompt back if the exchange fails.
  state_.append(json{{"role", "user"}, {"content", prompt}});
  sink(AgentEvent::status(kThinking));

  std::vector<core::Action> actions;
  core::ToolChat::ClaimContext claims;
  std::string text;
  std::int64_t steps = 0;
  std::vector<std::optional<GatewayConnection::Use>> uses;
  // Each completion's signature check, filled in by a thread of `checks_`.
  struct PendingCheck {
    // Guards `result`, which the checking thread writes and the reply reads. The struct is held by
    // shared pointers, so the thread can still write to it after run() has returned.
    std::mutex mutex;
    // The _any variant is needed because std::condition_variable has no wait that takes a stop
    // token.
    std::condition_variable_any ready;
    std::optional<SignedCheck> result;
  };
  std::vector<std::shared_ptr<PendingCheck>> signatures;
  // One reply uses up one shared message, however many rounds of tools it takes.
  bool counted = false;
  // Only the attested server key may receive the prompt: a new connection to any other key fails
  // inside its handshake, before a byte of the request is written.
  const auto pin = pre.bundle.gateway.tlsFingerprint;

  try {
    for (int round = 0; round < maxRounds; ++round) {
      if (stop.stop_requested()) return;
      // The last round offers no tools, to get an answer in words. If maxRounds were 3, rounds 0
      // and 1 would offer them and round 2 would not.
      const bool last = round == maxRounds - 1;
      std::optional<platform::Bytes> tools;
      if (toolbox_ && !last) tools = CloudTools::schemaData();
      // These exact bytes are sent and later hashed for the signature check. Building the body a
      // second time would not do, as the state grows within the round.
      const auto body = state_.body(model, tools);
      auto sent = cloud_.complete(body, key, pre.connection.get(), pin, stop);
      log().debug("Completion " + std::to_string(round + 1) + " from " + model + ": " +
                  std::to_string(sent.body.size()) + " bytes");
      uses.push_back(sent.use);
      // Counted once an answer has arrived, so a request that throws costs nothing. It comes
      // before parsing, so an answer that cannot be read still counts.
      if (shared && !counted) {
        SharedQuota::advance(settings_.defaults());
        counted = true;
      }
      const auto parsed = completion(sent.body);
      if (!parsed) throw VeskAICloud::Failure::bad("VESK AI Cloud sent a reply I couldn't read.");

      {
        auto pending = std::make_shared<PendingCheck>();
        signatures.push_back(pending);
        // Runs on beyond the reply when it ends early (its result is then simply not used), until the
        // agent goes.
        checks_.spawn([pending, cloud = cloud_, id = parsed->id, key, body, response = sent.body, model,
                       pre](std::stop_token stop) {
          // This `stop` belongs to checks_, not to the reply. The lambda holds copies of all it
          // uses, because the locals of run() may be gone by now.
          auto check = checkSignature(cloud, id, key, body, response, model, pre, stop);
          // The lock is taken after the check, so the reply is not kept from the mutex during the
          // network requests.
          std::lock_guard lock(pending->mutex);
          pending->result = std::move(check);
          pending->ready.notify_all();
        });
      }

      const auto& message = parsed->message;
      json calls = json::array();
      if (message.contains("tool_calls") && message["tool_calls"].is_array()) {
        bool objects = true;
        // One entry that is not an object drops the whole list of calls, and the message is then
        // handled as a plain answer.
        for (const auto& c : message["tool_calls"]) objects = objects && c.is_object();
        if (objects) calls = message["tool_calls"];
      }
      const json content = message.contains("content") ? message["content"] : json();

      if (!calls.empty() && toolbox_) {
        // The message with the calls has to precede their results, because every tool message
        // refers back to a call by its id.
        state_.append(json{{"role", "assistant"},
                           {"tool_calls", calls},
                           {"content", content.is_string() ? content : json(nullptr)}});
        for (const auto& call : calls) {
          const json function =
              call.contains("function") && call["function"].is_object() ? call["function"] : json();
          const std::string name =
              function.is_object() && function.contains("name") && function["name"].is_string()
                  ? function["name"].get<std::string>()
                  : "";
          const std::string arguments =
              function.is_object() && function.contains("arguments") && function["arguments"].is_string()
                  ? function["arguments"].get<std::string>()
                  : "{}";
          // Arguments that strict JSON refuses (a byte-order mark, nesting past the bound, a value
          // other than an object) are refused as on the device: the guards and the tool must read
          // one and the same object, and the tool only ever gets that object's own text.
          const auto raw = core::text::trimmed(arguments).empty() ? core::JSONValue::parse("{}")
                                                                  : core::JSONValue::parse(arguments);
          const bool readable = raw && raw->isObject();
          // Unreadable arguments become an empty object just so that the status line has something
          // to label; the refusal below keeps the tool from running.
          const auto adjusted = readable
                                    ? core::ToolGuard::adjusted(name, raw->pythonText(), state_.userText())
                                    : std::string("{}");
          // The guards read this parsed object and the tool receives its text, so both work from
          // the same values. A result that is no object falls back to an empty one.
          auto object = core::JSONValue::parse(adjusted);
          if (!object || !object->isObject()) object = core::JSONValue::fromObject({});
          sink(AgentEvent::status(core::ToolStatus::label(name, *object) + "\u2026"));
          std::optional<std::string> refused;
          // The first refusal stands, and later guards are skipped. This one must stay first:
          // `raw` may be empty when the arguments are unreadable, and the duplicate-key guard
          // dereferences it.
          if (!readable) refused = std::string(kUnreadableArguments);
          // Arguments that give one key twice are refused before any guard or tool reads them.
          if (!refused) refused = core::ToolGuard::duplicateKeyRefusal(*raw);
          // Payees come from this message and the file it pays only, as on the device.
          const auto payees = state_.userTextWithFiles();
          if (!refused) refused = core::ToolGuard::refusal(name, *object, payees);
          if (!refused && name == "prepare_multisend") {
            refused = core::ToolGuard::multisendRefusal(*object, payees);
          }
          // Every address anywhere in a money call must come from the user's words or a file's payee
          // rows, and each argument must have the shape its tool takes, as on the device.
          if (!refused) refused = core::ToolGuard::argumentRefusal(name, *object, payees);
          // Amounts are compared with this prompt without its files, plus the paid rows kept by
          // the state, so a number elsewhere in a file does not count as the user's.
          if (!refused)
            refused = core::ToolGuard::amountRefusal(name, *object, core::ToolChat::withoutFiles(prompt),
                                                     state_.paidRows());
          // A refusal takes the place of the tool's output, so the model reads the reason and the
          // loop goes on as after any other call.
          const core::ToolOutcome outcome =
              refused ? core::ToolOutcome(*refused) : toolbox_->run(name, object->pythonText(), stop);
          if (outcome.action) core::ToolChat::add(*outcome.action, actions);
          // Set for refused calls too. `claims` records what happened in this reply, and
          // claimCorrection() later compares the model's words with it.
          claims.usedTools = true;
          if (core::ToolGuard::moneyTools().contains(name)) {
            claims.moneyToolCalled = true;
            if ((outcome.action && outcome.action->approval) || core::ToolChat::opened(outcome.content))
              claims.prepared = true;
            if (core::ToolChat::reportsExecution(outcome.content)) claims.executed = true;
            // Keeps the first reason found across all money calls. Content {"reasons":["Too
            // low","Closed"]} gives "Too low", and reasons of later calls do not replace it.
            if (const auto value = core::JSONValue::parse(outcome.content);
                value && !claims.notPreparedReason) {
              if (const auto reasons = (*value)["reasons"]; reasons && reasons->arrayElements()) {
                const auto& list = *reasons->arrayElements();
                if (!list.empty() && list.front().string()) claims.notPreparedReason = *list.front().string();
              }
            }
          }
          const std::string callID =
              call.contains("id") && call["id"].is_string() ? call["id"].get<std::string>() : "";
          // Every call gets a result message, refused ones included; a call without a string id
          // gets an empty one.
          state_.append(json{{"role", "tool"},
                             {"tool_call_id", callID},
                             {"content", core::ToolResult::clean(outcome.content)}});
        }
        sink(AgentEvent::status(kThinking));
        steps += static_cast<std::int64_t>(calls.size());
        // The model called tools although none were offered, and no round is left to put their
        // results into words. The user gets a fixed sentence that depends on whether a review was
        // prepared.
        if (last) {
          text = hasReview(actions) ? kReady : kNoAnswer;
          break;
        }
        continue;
      }

      text = clean(content.is_string() ? content.get<std::string>() : "");
      const bool length = parsed->finish == "length";
      state_.append(json{{"role", "assistant"}, {"content", text}});
      // The model's own claims get the device's closing checks: a review it claims that is not
      // there, a move it claims was carried out that nobody here can see.
      const auto correction =
          core::ToolChat::claimCorrection(text, core::ToolChat::withoutFiles(prompt), claims);
      // An empty answer is explained by the length limit first, then by a prepared review, and
      // failing both by the request to try again. The correction was worked out before this, from
      // the model's own words.
      if (text.empty()) {
        text = length ? kLengthLimit : (hasReview(actions) ? kReady : kNoAnswer);
      } else if (length) {
        text += "\n\n" + kLengthLimit;
      }
      text += correction;
      break;
    }
  } catch (const std::exception& error) {
    if (stop.stop_requested()) return;
    if (const auto* http = dynamic_cast<const platform::HttpError*>(&error);
        http && http->kind() == platform::HttpError::Kind::cancelled && stop.stop_requested()) {
      return;
    }
    log().warning("A Private Cloud reply stopped: " + loggable(error));
    sink(AgentEvent::steps(steps));
    sink(AgentEvent::text("Private Cloud stopped: " + describe(error)));
    // Without this, the next request would carry a user message that was never answered.
    state_.dropLastUser();
    return;
  }

  sink(AgentEvent::steps(steps));
  sink(AgentEvent::block(core::TextBlock{""}));
  // Splits at single spaces and puts one back after each piece, so runs of spaces survive: "a  b"
  // is sent as "a ", " " and "b ". Line breaks stay inside their piece, and an empty text sends a
  // single space.
  std::size_t start = 0;
  while (true) {
    const auto space = text.find(' ', start);
    const auto piece = text.substr(start, space == std::string::npos ? std::string::npos : space - start);
    if (stop.stop_requested()) return;
    sink(AgentEvent::text(piece + " "));
    core::waitFor(stop, wordPause_);
    if (space == std::string::npos) break;
    start = space + 1;
  }

  sink(AgentEvent::status("Checking the reply's signature\u2026"));
  std::vector<SignedCheck> checks;
  // Waiting in the order of the completions costs no extra time, as the checks run side by side;
  // the slowest one sets the length.
  for (const auto& pending : signatures) {
    std::unique_lock lock(pending->mutex);
    // A reply ended meanwhile waits no longer; its checks finish (or stop) on their own.
    if (!pending->ready.wait(lock, stop, [&] { return pending->result.has_value(); })) return;
    checks.push_back(*pending->result);
  }
  if (!actions.empty()) {
    // std::all_of is true for an empty list, hence the separate test. A single unverified
    // completion withholds all buttons, since the review may rest on any of the rounds.
    const bool verified =
        !checks.empty() &&
        std::all_of(checks.begin(), checks.end(), [](const SignedCheck& c) { return c.fullyVerified(); });
    if (verified) {
      sink(AgentEvent::block(core::ActionsBlock{actions}));
    } else {
      sink(AgentEvent::block(core::TextBlock{
          "The reply's signature didn't verify, so I left out its review buttons. Try again."}));
    }
  }
  sink(AgentEvent::steps(steps));
  sink(AgentEvent::proof(proof(pre, checks, tlsCheck(pre, uses))));
}

// ---- Signatures and proof ----

VeskCloudAgent::SignedCheck VeskCloudAgent::checkSignature(const VeskAICloud& cloud, const std::string& id,
                                                           const std::string& key,
                                                           const platform::Bytes& request,
                                                           const platform::Bytes& response,
                                                           const std::string& model,
                                                           const Preflight& preflight, std::stop_token stop) {
  // An empty record is reported as unavailable, which proof() treats differently from a signature
  // that is there but wrong.
  const auto record = cloud.signature(id, key, std::move(stop));
  if (!record) return {false, std::nullopt, false, false, "No signature available for " + id};
  // Both match flags start as false and signerMatches is set in the verified case alone, so every
  // early return leaves the check failed.
  SignedCheck check{true, record->kind, false, false, ""};
  std::string expectedText;
  // A model enclave's text is built with the model name, a gateway's without it. Mixing them up
  // would make a genuine signature look like one for other bytes.
  if (record->kind == "provider_tee") {
    expectedText = ResponseSignature::expectedText(request, response, model);
  } else if (record->kind == "gateway") {
    expectedText = ResponseSignature::expectedText(request, response, std::nullopt);
  } else {
    check.detail = "Unknown signature kind " + record->kind.value_or("none");
    return check;
  }
  // Kept apart from the signer's result so that the proof can show whether the bytes or the key
  // were wrong.
  check.textMatches = record->text == expectedText;
  std::string signer;
  if (record->kind == "provider_tee") {
    std::vector<std::string> matching;
    for (const auto& s : preflight.verifiedModelSigners()) {
      if (platform::equalsIgnoringAsciiCase(s, record->signingAddress)) matching.push_back(s);
    }
    // Exactly one verified report must name the signer. None means an unattested key, and two
    // leave open which report it belongs to, so "matches 2 verified reports" fails as well. Letter
    // case is ignored in the comparison.
    if (matching.size() != 1) {
      check.detail = "Signer " + record->signingAddress + " matches " + std::to_string(matching.size()) +
                     " verified reports";
      return check;
    }
    // From here on the address from the verified report is used, not the one that came with the
    // signature.
    signer = matching.front();
  } else {
    signer = preflight.gatewaySigner();
  }
  const auto outcome = record->verify(expectedText, signer, "ecdsa");
  using Case = ResponseSignature::Outcome::Case;
  switch (outcome.which) {
    case Case::verified:
      check.signerMatches = true;
      check.detail = "Recovered " + AttestationVerifier::shortKey(signer);
      break;
    case Case::signerMismatch:
      check.detail = "Recovered " + AttestationVerifier::shortKey(outcome.detail) + ", not the attested key";
      break;
    case Case::unsupported:
      check.detail = "Unsupported: " + outcome.detail;
      break;
    case Case::textMismatch:
      check.detail = "Signed text is for other bytes";
      break;
    case Case::badSignature:
      check.detail = "Signature doesn't verify";
      break;
  }
  return check;
}

// Turns the checks into the rows shown for the reply and adds them to those of the preflight. A
// missing signature fails its own row and marks the bytes and signer rows as skipped, as there was
// nothing to compare.
CloudProof VeskCloudAgent::proof(const Preflight& preflight, const std::vector<SignedCheck>& checks,
                                 const std::optional<Check>& tls) {
  const std::string group(CloudProof::replyGroup);
  const auto device = CloudProof::Source::device;
  const auto n = static_cast<std::int64_t>(checks.size());
  std::set<std::string> kinds;
  std::int64_t signedCount = 0;
  const SignedCheck* firstMissing = nullptr;
  bool textsMatch = true, signersMatch = true;
  for (const auto& c : checks) {
    if (c.kind) kinds.insert(*c.kind);
    if (c.fullyVerified()) ++signedCount;
    if (!c.available && !firstMissing) firstMissing = &c;
    textsMatch = textsMatch && c.textMatches;
    signersMatch = signersMatch && c.signerMatches;
  }
  // No kind at all stays empty, a single one is named, and {"gateway", "provider_tee"} becomes
  // "mixed".
  std::optional<std::string> kind;
  if (kinds.size() == 1) {
    kind = *kinds.begin();
  } else if (kinds.size() > 1) {
    kind = "mixed";
  }
  // False for an empty set too, so the signer row cannot pass without a signature from a model
  // enclave.
  const bool onlyModel = kinds == std::set<std::string>{"provider_tee"};

  std::vector<Check> reply;
  // Whole seconds at the time this proof is built, cut rather than rounded: 12.9 reads "12s".
  const auto age = static_cast<long long>(platform::Date::now().secondsSince(preflight.fetchedAt));
  reply.push_back(Check{
      "reply.pre", group, "Enclave checked before the prompt left " + std::string(CloudTexts::thisDevice),
      "Evidence fetched " + std::to_string(age) + "s before this reply", CloudProof::Status::pass, device});
  if (tls) reply.push_back(*tls);
  {
    std::string detail;
    if (firstMissing) {
      detail = firstMissing->detail;
    } else if (onlyModel) {
      detail = "Signed by the model enclave";
    } else {
      // std::set keeps the names sorted, so the order does not depend on which completion came
      // first: "Kinds: gateway, provider_tee".
      detail = "Kinds: ";
      bool first = true;
      for (const auto& k : kinds) {
        detail += (first ? "" : ", ") + k;
        first = false;
      }
    }
    // The title states the claim and the status says whether it holds, so "All 3 completions
    // signed by the enclave" can appear on a failed row. Zero completions fail it.
    reply.push_back(
        Check{"reply.sig", group,
              n == 1 ? "Reply signed by the enclave"
                     : "All " + std::to_string(n) + " completions signed by the enclave",
              detail, firstMissing || n == 0 ? CloudProof::Status::fail : CloudProof::Status::pass, device});
  }
  reply.push_back(Check{"reply.bytes", group, "Signature covers the exact request and response bytes",
                        "SHA-256 of what " + std::string(CloudTexts::thisDevice) + " sent and received",
                        firstMissing ? CloudProof::Status::skipped
                                     : (textsMatch ? CloudProof::Status::pass : CloudProof::Status::fail),
                        device});
  {
    std::string detail;
    const auto mismatch =
        std::find_if(checks.begin(), checks.end(), [](const auto& c) { return !c.signerMatches; });
    if (mismatch != checks.end()) {
      detail = mismatch->detail;
    } else if (!checks.empty()) {
      detail = checks.front().detail;
    }
    // A valid gateway signature is not enough here: with one among the kinds onlyModel is false
    // and the row fails, even if every signer matched.
    reply.push_back(Check{
        "reply.signer", group, "Signer is the attested model key", detail,
        firstMissing ? CloudProof::Status::skipped
                     : (signersMatch && onlyModel ? CloudProof::Status::pass : CloudProof::Status::fail),
        device});
  }
  if (kinds.contains("gateway")) {
    reply.push_back(Check{"reply.gw", group, "Some completions were signed by the gateway, not the model",
                          "A gateway signature doesn't prove which model wrote the bytes",
                          CloudProof::Status::fail, device});
  }
  return preflight.proof(n, signedCount, kind, reply);
}

// Tells whether the prompt travelled on the connection the evidence came over. Without a
// connection or a passed "gw.tls" check there is no verified connection to compare with, so the
// row is left out.
std::optional<Check> VeskCloudAgent::tlsCheck(
    const Preflight& preflight, const std::vector<std::optional<GatewayConnection::Use>>& uses) {
  if (!preflight.connection) return std::nullopt;
  const bool tlsPassed = std::any_of(preflight.checks.begin(), preflight.checks.end(), [](const Check& c) {
    return c.id == "gw.tls" && c.status == CloudProof::Status::pass;
  });
  if (!tlsPassed) return std::nullopt;
  // Holds if every completion recorded its use, on the attestation's connection and without
  // opening it anew. One missing record is enough to make it false.
  const bool same =
      preflight.attestationUse && !uses.empty() && std::all_of(uses.begin(), uses.end(), [&](const auto& u) {
        return u && u->connection == preflight.attestationUse->connection && u->reused;
      });
  // One entry per handshake, compared below by key. With 1 at the fetch, still 1 now and the same
  // connection throughout, the row passes; 2 with equal keys is skipped and 2 with different keys
  // fails. An empty list is no problem for front(), as the predicate then does not run.
  const auto handshakes = preflight.connection->handshakes();
  Check check{"reply.tls",
              std::string(CloudProof::replyGroup),
              "Prompt sent on that same verified connection",
              "",
              CloudProof::Status::pass,
              CloudProof::Source::device};
  if (same && handshakes.size() == preflight.handshakesAtFetch) {
    check.detail = "One connection for the attestation and the prompt, no new handshake";
  } else if (std::any_of(handshakes.begin(), handshakes.end(),
                         [&](const std::string& h) { return h != handshakes.front(); })) {
    check.status = CloudProof::Status::fail;
    check.detail = "A different server key was seen on this session";
  } else {
    check.status = CloudProof::Status::skipped;
    check.detail =
        "The connection was re-opened. The new one showed the same attested key, which VESK counts as "
        "inconclusive";
  }
  return check;
}

}  // namespace brisel::cloud
