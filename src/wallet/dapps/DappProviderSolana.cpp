// The Solana side of the request router: the "sol_" methods, the site's Solana connection, and a
// site's transaction from its bytes to one review, and after the user's approval to a signature in
// the wallet's own slot.

#include "wallet/dapps/DappProvider.h"
#include "wallet/dapps/DappOutcome.h"

#include "platform/Base64.h"
#include "core/text/Graphemes.h"
#include "platform/Log.h"
#include "platform/MainActor.h"
#include "platform/TaskStop.h"
#include "platform/Utf8.h"
#include "wallet/Units.h"
#include "wallet/WalletError.h"
#include "wallet/dapps/ResultBox.h"
#include "wallet/dapps/SolanaPrograms.h"
#include "wallet/dapps/SolanaReview.h"
#include "wallet/defi/SolanaSimResult.h"
#include "wallet/service/SendRecorder.h"
#include "wallet/service/SolanaSendPlan.h"
#include "wallet/solana/Base58.h"
#include "wallet/solana/SolanaWireError.h"

#include <future>
#include <limits>
#include <set>
#include <span>
#include <thread>

namespace brisel::wallet {

namespace {

constexpr const char* mainnetOffText = "Mainnet transactions are off in this build.";
constexpr const char* signedCheckText = "Signed transaction failed its self-check.";
// A page's figures past what the review can count (a priority fee, a sum of lamports or of a
// token's amounts, a simulation's numbers): only a hostile request gets there.
constexpr const char* tooLargeText =
    "This transaction's amounts are too large for Brisel to check. Nothing was signed.";
// The network's base fee for one signature, in lamports. It only feeds the review's own estimate:
// two required signatures give 2 * 5000 = 10000 lamports, to which the priority fee is added.
constexpr std::uint64_t kLamportsPerSignature = 5000;

using dapp::fail;
using dapp::succeed;

// The page gets the same key twice: as Base58 text, the usual Solana address, and as Base64 of the
// raw bytes. Connecting, listing accounts and signing in all answer with this shape.
JSON accountObject(const SolanaPublicKey& key) {
  JSON account = JSON::object();
  account["address"] = Base58::encode(key.bytes());
  account["publicKey"] = platform::base64Encode(key.bytes());
  return account;
}

// A member of the first parameter when it has the JSON kind asked for.
const JSON* usable(const JSON& param, std::string_view key) {
  // Null covers a parameter that is no object, or is an empty one. The kind of the member found is
  // not checked here, so callers test is_string(), is_boolean() or is_object() before they read
  // it.
  if (!param.is_object() || param.empty()) return nullptr;
  return member(param, key);
}

// A missing member, one that is no string and text that doesn't decode all end in the same
// parameter error with the caller's wording. Callers can therefore use the bytes without a further
// check.
platform::Bytes base64Member(const JSON& param, std::string_view key, const char* refusal) {
  const JSON* value = usable(param, key);
  if (!value || !value->is_string()) throw DappRPCError::params(refusal);
  auto bytes = platform::base64Decode(value->get_ref<const std::string&>());
  if (!bytes) throw DappRPCError::params(refusal);
  return std::move(*bytes);
}

// A lamport is a billionth of a SOL, hence the 9 decimals: 5000 lamports are 0.000005 SOL.
std::string feeText(std::uint64_t lamports) { return Units::format(lamports, 9, 9) + " SOL"; }

// Wallet and wire errors carry their readable text in description(), so they are looked for first;
// what() is the fallback. The result can be empty, and the lookup table step below tests for that.
std::string describe(const std::exception& error) {
  if (const auto* wallet = dynamic_cast<const WalletError*>(&error)) return wallet->description();
  if (const auto* wire = dynamic_cast<const SolanaWireError*>(&error)) return wire->description();
  return error.what();
}

// Runs `job` on the main executor from the approval's operation (a worker) and waits for its answer.
template <class T>
T onMainAndWait(platform::MainExecutor& executor,
                std::function<void(std::function<void(DappProvider::Outcome<T>&)>)> job) {
  // std::function needs a callable that can be copied and std::promise can only be moved, so the
  // promise sits behind a shared_ptr. The job must answer at most once: setting a promise a second
  // time throws.
  auto promise = std::make_shared<std::promise<T>>();
  auto answer = promise->get_future();
  // Only the posted job holds the promise: an executor that has stopped drops it, which breaks the
  // promise and ends the wait instead of blocking the exit.
  executor.post([job = std::move(job), promise = std::move(promise)] {
    job([promise](DappProvider::Outcome<T>& outcome) {
      if (outcome.error) {
        promise->set_exception(outcome.error);
      } else {
        promise->set_value(std::move(*outcome.value));
      }
    });
  });
  // Blocks the calling thread until the main executor has run the job and been answered. An error
  // the job reported is held in the future as an exception, so callers handle failure with an
  // ordinary catch.
  return platform::awaitMain(answer);
}

}  // namespace

// What the workers of one request gather from the chain before the review is written.
struct DappProvider::SolanaGathered {
  // The fields down to skipPreflight are filled on the request's first pass, before the worker
  // starts. The later ones stay empty until the worker sets them, and the review reads them once
  // the worker has posted back. The stages follow one another, which is why there is no lock.
  DappOrigin origin;
  SolanaAccount signer;
  Chain chain;
  SolanaWireTransaction transaction;
  // The index of the wallet's signature among the transaction's signers. Slot 0 is the fee payer,
  // so the review treats any other value as someone else paying the fee.
  std::size_t slot = 0;
  bool send = false;
  bool skipPreflight = false;
  std::shared_ptr<SolanaClient> client = {};
  // The account keys after the lookup tables have been resolved. The decoder needs this list as
  // well as the message, because a v0 message names some accounts only by their place in a table.
  std::vector<SolanaPublicKey> keys = {};
  // Stays empty when the simulation call itself failed. A simulation that ran and reported a
  // failing transaction is present, with its error set; the review words the two cases
  // differently.
  std::optional<SolanaSimResult> simulation = {};
  // Token balances by account index, merged from the lists before and after the simulated run.
  std::map<int, SolanaTokenBalance> tokenInfo = {};
  std::map<std::string, platform::Bytes> mintData = {};
  // Empty on testnets, without a price feed, or when no price came. Dollar figures that depend on
  // it may then be unknown.
  std::optional<double> solPrice = {};
  // SOL's price when it is the last one seen, there being none right now.
  std::optional<DollarValue> olderSolPrice = {};
};

namespace {

// The fixed part of a sign-in message's first line. It starts with a space because the site's
// domain stands right before it, so the text ahead of a match is the domain.
constexpr const char* signInPhrase = " wants you to sign in with your Solana account:";
constexpr const char* plainMessageCheck = "A plain message, not a transaction: it can't move funds";
// Counted in graphemes, so the cut never splits a character the user sees as one. It shortens only
// the sheet's preview; the whole message is signed.
constexpr std::size_t kPreviewCharacters = 420;

std::string phishingWarning(const std::string& domainHost, const std::string& host) {
  return "This sign-in message is for " + domainHost + ", but the page asking is " + host +
         ". Phishing sites do this to steal a login.";
}

// Decodes one code point at a time and stops at the first invalid one. Empty input counts as
// valid. The caller searches a message for the sign-in phrase only when this holds.
bool validUtf8(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (std::size_t offset = 0; offset < text.size();) {
    const auto step = platform::utf8::decodeAt(text, offset);
    if (!step.valid) return false;
    offset += step.length;
  }
  return true;
}

// Both text reviews build their header with a fixed Chain::solana(), while a signed text belongs
// to no network. Without this the sheet would name a network the message says nothing about.
void dropNetworkRows(std::vector<std::vector<std::string>>& lines) {
  std::erase_if(lines,
                [](const std::vector<std::string>& row) { return !row.empty() && row[0] == "Network"; });
}

// The approval's operation for a text the wallet signs: the signature through the wallet password,
// `then` on the main executor once it is checked, its Base64 in the box; the Base58 for the sheet.
core::Approval::Operation signTextOperation(platform::MainExecutor& executor, WalletService& service,
                                            platform::Uuid walletID, platform::Bytes bytes,
                                            std::string reason, std::shared_ptr<ResultBox> box,
                                            std::function<void()> then) {
  // The executor and the service are captured by reference and must outlive the approval that
  // holds this operation. Everything else is held by value, as the user may approve long after the
  // request returned.
  return [&executor, &service, walletID, bytes = std::move(bytes), reason = std::move(reason),
          box = std::move(box), then = std::move(then)]() -> std::string {
    // Blocks the worker while the signature is made through the main executor. A refused or failed
    // signature throws here, so `then` doesn't run and the box stays empty.
    const auto signature = onMainAndWait<SolanaWireTransaction::Signature>(
        executor, [&service, walletID, bytes,
                   reason](DappProvider::Completion<SolanaWireTransaction::Signature> answer) {
          service.dappSolanaSignMessage(walletID, bytes, reason, std::move(answer));
        });
    // A plain message passes no `then`; a sign-in uses it to connect the site. It runs only once
    // there is a signature and before the box is filled, so a result for the page implies that
    // this step is done.
    if (then) {
      // `then` can be captured by reference because this call waits for it. An empty result means
      // it was not run to its end, and the throw below then keeps the signature from being
      // returned.
      const auto ran = platform::onMain(
          executor,
          [&then] {
            then();
            return true;
          },
          platform::currentTaskStop());
      if (!ran) throw std::runtime_error("Brisel is closing. Nothing was returned to the site.");
    }
    box->set(platform::base64Encode(signature));
    return Base58::encode(signature);
  };
}

}  // namespace

// A request without a chain is taken as mainnet, so the mainnet rules apply to it. An unknown name
// is refused instead of being mapped to a default, since the user would otherwise review another
// network than the site meant.
Chain DappProvider::solanaChain(const std::optional<std::string>& text) {
  const std::string name = text.value_or("solana:mainnet");
  if (name == "solana:mainnet" || name == "solana:mainnet-beta") return Chain::solana();
  if (name == "solana:devnet") return Chain::solanaDevnet();
  throw DappRPCError(4100, "Brisel doesn't support " + name + ".");
}

// The stored connection alone is not enough: its wallet must still be in the list, and that
// wallet's Solana address must still equal the one the site was given. If either fails, the site
// counts as not connected and no other wallet takes its place.
std::optional<DappProvider::SolanaAccount> DappProvider::solanaAccount(const DappOrigin& origin) const {
  const auto site = sites_.site(origin);
  if (!site || !site->solana) return std::nullopt;
  const auto& wallets = service_.wallets().get();
  const auto wallet = std::find_if(wallets.begin(), wallets.end(),
                                   [&](const WalletRecord& w) { return w.id == site->walletID; });
  if (wallet == wallets.end() || wallet->solanaAddress != *site->solana) return std::nullopt;
  const auto key = SolanaPublicKey::parse(*site->solana);
  if (!key) return std::nullopt;
  return SolanaAccount{*wallet, *key};
}

// The gate in front of message and transaction signing. It throws for a site that isn't connected,
// so code after it can rely on a wallet and a parsed key. Signing in does not pass here, as it
// creates the connection.
DappProvider::SolanaAccount DappProvider::solanaSigner(const DappOrigin& origin) {
  auto account = solanaAccount(origin);
  if (!account) throw DappRPCError::unauthorized();
  sites_.touch(origin);
  return std::move(*account);
}

// Tries the bytes as a whole transaction with its signatures, then as a bare transaction message.
// The second matters as much: a Solana transaction's signature is made over exactly those message
// bytes, so a "message" signature on them would authorise the transaction.
bool DappProvider::looksLikeTransaction(std::span<const std::uint8_t> bytes) {
  try {
    SolanaWireTransaction::parse(bytes);
    return true;
  } catch (const std::exception&) {}
  try {
    SolanaWireMessage::parse(bytes);
    return true;
  } catch (const std::exception&) {}
  return false;
}

// Turns a node's error into the end of a sentence that the review starts with "Simulation failed:
// ", which is why the fixed texts begin in lower case. The two known cases are matched first;
// others go to the wording the wallet's own sends use.
std::string DappProvider::solanaSimError(const std::string& error, const std::vector<std::string>& logs) {
  if (error.find("InvalidAccountForFee") != std::string::npos ||
      error.find("AccountNotFound") != std::string::npos) {
    return "this wallet has no SOL on this network to pay the fee.";
  }
  if (error.find("BlockhashNotFound") != std::string::npos) {
    return "the site's transaction has expired; ask it to try again.";
  }
  std::string sentence = SolanaSendPlan::solanaError(error, logs);
  // The review appends another sentence directly, so the text must end in a full stop: "no funds"
  // becomes "no funds.".
  if (!sentence.ends_with(".")) sentence += ".";
  return sentence;
}

void DappProvider::solana(const std::string& method, const JSON& param, const DappOrigin& origin,
                          Completion<JSON> done) {
  // The methods called below refuse by throwing as long as they run on this stack, and the catch
  // turns that into an answer through `done`. For this to work `done` is copied into each callback
  // and not moved, so it is still callable in the catch.
  try {
    if (method == "sol_accounts") {
      const auto account = solanaAccount(origin);
      return succeed(done, account ? accountObject(account->key) : JSON(nullptr));
    }
    if (method == "sol_connect") {
      const JSON* silent = usable(param, "silent");
      // A site that is already connected gets its account back without a new question, whether or
      // not it asked silently.
      if (const auto account = solanaAccount(origin)) {
        sites_.touch(origin);
        return succeed(done, accountObject(account->key));
      }
      // A silent request must not open a sheet. The page hears null, which is an answer and not an
      // error. A "silent" that is no boolean counts as not set.
      if (silent && silent->is_boolean() && silent->get<bool>()) return succeed(done, JSON(nullptr));
      return connectSolana(origin, [done](Outcome<SolanaPublicKey>& outcome) {
        if (outcome.error) return fail(done, outcome.error);
        succeed(done, accountObject(*outcome.value));
      });
    }
    if (method == "sol_disconnect") {
      sites_.disconnectSolana(origin);
      return succeed(done, JSON(nullptr));
    }
    if (method == "sol_signMessage") {
      auto bytes = base64Member(param, "message", "Expected base64 'message'.");
      return solanaSignMessage(std::move(bytes), origin, [done](Outcome<platform::Bytes>& outcome) {
        if (outcome.error) return fail(done, outcome.error);
        succeed(done, JSON{{"signature", platform::base64Encode(*outcome.value)}});
      });
    }
    if (method == "sol_signIn") {
      const JSON* input = usable(param, "input");
      return solanaSignIn(input ? *input : JSON::object(), origin, done);
    }
    if (method == "sol_signTransaction" || method == "sol_signAndSendTransaction") {
      const bool send = method == "sol_signAndSendTransaction";
      auto bytes = base64Member(param, "transaction", "Expected base64 'transaction'.");
      std::optional<std::string> chain;
      // A "chain" that is no string is treated like a missing one, and solanaChain() then picks
      // mainnet.
      if (const JSON* text = usable(param, "chain"); text && text->is_string())
        chain = text->get<std::string>();
      bool skipPreflight = false;
      // The option has a meaning only for a broadcast, so it is read only when sending. Anything
      // but a boolean leaves the preflight on.
      if (const JSON* options = usable(param, "options"); send && options && options->is_object()) {
        if (const JSON* skip = member(*options, "skipPreflight"); skip && skip->is_boolean()) {
          skipPreflight = skip->get<bool>();
        }
      }
      return solanaTransaction(std::move(bytes), std::move(chain), send, skipPreflight, origin,
                               [done, send](Outcome<std::string>& outcome) {
                                 if (outcome.error) return fail(done, outcome.error);
                                 JSON reply = JSON::object();
                                 // The same string completion serves both methods: for signing it
                                 // holds the whole signed transaction in Base64, for sending the
                                 // transaction's signature in Base58. The latter is decoded again
                                 // to offer the raw bytes as well.
                                 if (!send) {
                                   reply["signedTransaction"] = *outcome.value;
                                 } else {
                                   reply["signature"] = *outcome.value;
                                   const auto raw = Base58::decode(*outcome.value);
                                   reply["signatureBytes"] =
                                       platform::base64Encode(raw ? *raw : platform::Bytes{});
                                 }
                                 succeed(done, std::move(reply));
                               });
    }
    throw DappRPCError::unsupported(method);
  } catch (...) {
    fail(done, std::current_exception());
  }
}

// Works in three stages: the checks that need no network run here and throw to solana(); a worker
// then asks the chain for tables, simulation, mints and price; last, the review is written back on
// the main executor. After the worker is spawned, failures can reach the page only through `done`.
void DappProvider::solanaTransaction(platform::Bytes bytes, std::optional<std::string> chainText, bool send,
                                     bool skipPreflight, const DappOrigin& origin,
                                     Completion<std::string> done) {
  // Comes before parsing, so a site that isn't connected learns nothing about how its bytes were
  // read.
  SolanaAccount signer = solanaSigner(origin);
  const Chain chain = solanaChain(chainText);
  // Signing only hands the page a transaction it can broadcast itself: with mainnet sends off, the
  // wallet signs nothing for a mainnet either way.
  if (!chain.isTestnet && !service_.allowMainnetSends().get()) throw DappRPCError(4100, mainnetOffText);
  std::optional<SolanaWireTransaction> parsed;
  try {
    parsed.emplace(SolanaWireTransaction::parse(bytes));
  } catch (const SolanaWireError& error) {
    throw DappRPCError::params(error.description().empty() ? "Not a Solana transaction."
                                                           : error.description());
  } catch (const std::exception&) {
    throw DappRPCError::params("Not a Solana transaction.");
  }
  // The signer and the parsed transaction are moved in here. Code below must use the copies in
  // `gathered`, as the locals are left without their contents.
  auto gathered = std::make_shared<SolanaGathered>(SolanaGathered{.origin = origin,
                                                                  .signer = std::move(signer),
                                                                  .chain = chain,
                                                                  .transaction = std::move(*parsed),
                                                                  .send = send,
                                                                  .skipPreflight = skipPreflight});
  // For refusals the user should see too: the app shows the text and the page gets the same one.
  // The call doesn't return, so the steps after it may assume that the check held.
  const auto refuse = [this](const std::string& text) {
    if (auto presenter = presenter_.lock()) presenter->notice(text);
    throw DappRPCError(4100, text);
  };
  try {
    // Finds which signature is the wallet's. It throws when there is none to give, so no review
    // opens for a transaction this wallet can't sign.
    gathered->slot = WalletService::signerSlot(gathered->transaction.message, gathered->signer.key);
  } catch (const WalletError& error) {
    refuse(error.description());
  }
  // Asked only when sending, because a transaction with other signatures missing can't be
  // broadcast. When the page only wants it signed, the other signers may still add theirs later.
  if (send && !WalletService::otherSignaturesValid(gathered->transaction, gathered->slot)) {
    refuse("This transaction needs another signature (fee payer " +
           SolanaDecoder::shortened(gathered->transaction.message.feePayer().description()) +
           ") before it can be sent.");
  }
  gathered->client = service_.sol(chain);
  // Prices as the daily limit counts a move: the last one seen for SOL when there is none right now.
  const bool priced = !chain.isTestnet && service_.priceFeed();
  const SpendPrices spend = priced ? service_.spendPrices() : SpendPrices();
  // The worker uses its own captures and not `this`, which is only passed on to the posted job.
  // That job runs on the main executor and tests `life` before it touches the router, so the
  // router may be gone by the time the network answers.
  workers_.spawn([this, &executor = executor_, life = std::weak_ptr<int>(life_), gathered, priced, spend,
                  done = std::move(done)](std::stop_token stop) mutable {
    std::exception_ptr error;
    try {
      SolanaGathered& g = *gathered;
      SolanaLookupTable::Tables tables;
      try {
        // A failure here ends the request, unlike a failed simulation: without the tables the
        // accounts are unknown, and there would be nothing reliable to show. It is reported as an
        // internal error (-32603), while tables that don't fit the message are a parameter error.
        tables = g.client->lookupTables(g.transaction.message, stop);
      } catch (const std::exception& e) {
        throw DappRPCError(-32603, "Couldn't load the transaction's lookup tables: " + describe(e));
      }
      try {
        g.keys = SolanaLookupTable::resolve(g.transaction.message, tables);
      } catch (const std::exception& e) {
        const std::string text = describe(e);
        throw DappRPCError::params(text.empty() ? "Bad lookup table." : text);
      }
      // The prices come while the node simulates; testnets need none.
      std::optional<DollarValue> price;
      // Declared after `price`, which its thread writes to. On an early exit the jthread is
      // destroyed first, and that asks it to stop and joins it, so the thread can't write to a
      // variable that is gone.
      std::jthread prices;
      if (priced) {
        prices =
            std::jthread([spend, &price](std::stop_token priceStop) { price = spend.of("SOL", priceStop); });
      }
      try {
        // A failure is logged and `simulation` stays empty. The review still opens, with a warning
        // and without balance changes.
        g.simulation = SolanaDapp::simulate(*g.client, g.transaction, stop);
      } catch (const std::exception& e) {
        platform::Log("dapps").info(std::string("A site's Solana transaction could not be simulated: ") +
                                    e.what());
      }
      if (g.simulation) {
        // Both lists are needed: an account created by the transaction appears only after it, one
        // closed by it only before. Where an index is in both, the earlier state is written last
        // and stays.
        for (const auto& entry : g.simulation->postTokenBalances)
          g.tokenInfo.insert_or_assign(entry.accountIndex, entry);
        for (const auto& entry : g.simulation->preTokenBalances)
          g.tokenInfo.insert_or_assign(entry.accountIndex, entry);
        // A set, because a mint usually shows up in both balance lists and should be read once.
        // Only Token-2022 accounts of the signer are taken, as that program's mints are the ones
        // that can carry extensions to warn about.
        std::set<std::string> mints;
        const std::string owner = g.signer.key.description();
        for (const auto* list : {&g.simulation->preTokenBalances, &g.simulation->postTokenBalances}) {
          for (const auto& entry : *list) {
            if (entry.programId == SolanaPrograms::token2022 && entry.owner == owner)
              mints.insert(entry.mint);
          }
        }
        if (!mints.empty()) {
          try {
            g.mintData = SolanaDapp::accountsData(*g.client,
                                                  std::vector<std::string>(mints.begin(), mints.end()), stop);
          } catch (const std::exception& e) {
            platform::Log("dapps").info(std::string("The mints of a site's transaction could not be read: ") +
                                        e.what());
          }
        }
      }
      // Must come before `price` is read: until the join the other thread may still be writing it.
      if (prices.joinable()) prices.join();
      if (price) {
        g.solPrice = price->usd.toDouble();
        if (price->seen) g.olderSolPrice = price;
      }
    } catch (...) {
      // Caught here so that the worker thread doesn't end on an exception. It travels to the main
      // executor, where the page's completion is called.
      error = std::current_exception();
    }
    executor.post([this, life, gathered, error, done = std::move(done)]() mutable {
      if (life.expired()) return;  // the router is gone with its page
      if (error) return fail(done, error);
      try {
        // `done` is passed as a copy, so it is still usable in the catch when writing the review
        // throws.
        solanaReview(gathered, done);
      } catch (...) {
        fail(done, std::current_exception());
      }
    });
  });
}

// Builds the sheet's lines, checks and warnings, works out what leaves the wallet in dollars, puts
// that to the spending policy, and hands `ask` an operation that signs. Nothing is signed in this
// method itself; a throw from it means the sheet was not opened.
void DappProvider::solanaReview(std::shared_ptr<SolanaGathered> gathered, Completion<std::string> done) {
  SolanaGathered& g = *gathered;
  const SolanaWireMessage& message = g.transaction.message;
  const auto& simulation = g.simulation;
  // Tested before any figure is read, so an amount that didn't fit is refused instead of shown
  // wrongly.
  if (simulation && simulation->outOfRange) throw DappRPCError::params(tooLargeText);
  SolanaReview review = SolanaDecoder::review(message, g.keys, g.signer.key, g.chain, g.tokenInfo);
  if (review.overflowed) throw DappRPCError::params(tooLargeText);
  Header head = header(g.origin, g.signer.wallet, std::nullopt, g.chain);

  const std::string payer = SolanaDecoder::shortened(message.feePayer().description());
  std::vector<std::vector<std::string>> lines = head.lines;
  if (g.slot != 0) lines.push_back({"Fee payer", payer});
  lines.insert(lines.end(), review.lines.begin(), review.lines.end());
  std::vector<std::string> checks = head.checks;
  checks.push_back("Brisel signs the site's bytes exactly as decoded here, in your signer slot only");
  std::vector<std::string> warnings = head.warnings;
  if (g.slot != 0) {
    warnings.push_back("Someone else pays the fee: " + payer +
                       " is the fee payer, and your wallet signs as an extra signer.");
  }
  // The text kept for a message that is neither legacy nor v0. A v0 message also names its tables:
  // with two of them the row reads "v0, 2 lookup tables".
  std::string format = "v1";
  if (message.version() == SolanaWireMessage::Version::legacy) {
    format = "Legacy";
  } else if (message.version() == SolanaWireMessage::Version::v0) {
    const std::size_t tables = message.lookups().size();
    format =
        tables == 0 ? "v0" : "v0, " + std::to_string(tables) + " lookup table" + (tables == 1 ? "" : "s");
  }
  lines.push_back({"Format", format});

  std::uint64_t estimate = 0;
  // A negative count is raised to 0 before the cast, which would otherwise make it huge. With 2
  // signatures and a priority fee of 10000 lamports the estimate is 2 * 5000 + 10000 = 20000.
  // Either step overflowing refuses the request.
  if (__builtin_mul_overflow(static_cast<std::uint64_t>(std::max(message.numRequiredSignatures(), 0)),
                             kLamportsPerSignature, &estimate) ||
      __builtin_add_overflow(estimate, review.priorityFeeLamports, &estimate)) {
    throw DappRPCError::params(tooLargeText);
  }
  // The fee the node reported wins over the estimate. The same figure is shown and later added
  // back to the SOL change, so the two must not differ.
  const std::uint64_t networkFee = simulation && simulation->fee ? *simulation->fee : estimate;
  std::vector<SolanaBalanceChange> changes;
  // Token lists a node reported only in part count as not reported: the changes read from them
  // could hide a loss.
  const bool balances =
      simulation && !simulation->error && simulation->hasBalances() && !simulation->tokenListsUnreadable;
  if (!simulation) {
    warnings.insert(warnings.begin(),
                    "Brisel couldn't simulate this transaction, so it can't show its balance changes.");
    lines.push_back({"Network fee", "about " + feeText(estimate)});
  } else {
    if (simulation->error) {
      // Placed at the front so that it is read before the header's own warnings. No balance
      // changes are computed in this case, as the result of a failed run isn't what the user would
      // get.
      warnings.insert(warnings.begin(),
                      "Simulation failed: " + solanaSimError(*simulation->error, simulation->logs) +
                          " It will probably fail and may still cost a fee.");
    } else {
      checks.push_back("Simulated on " + g.chain.name + ": it succeeds");
      if (balances) {
        try {
          // A WalletError here is reported as amounts too large to check. The request ends,
          // because a review without its figures would hide what moves.
          changes = SolanaDecoder::changes(*simulation, g.keys, g.signer.key, g.chain);
        } catch (const WalletError&) {
          throw DappRPCError::params(tooLargeText);
        }
        if (changes.empty()) lines.push_back({"Your balances", "No change"});
        for (const auto& change : changes)
          lines.push_back({change.delta >= 0 ? "You get" : "You pay", change.text()});
      } else {
        warnings.push_back(
            "This network didn't report balance changes, so Brisel can't show what you send or receive.");
      }
    }
    lines.push_back({"Network fee", feeText(networkFee) + (g.slot != 0 ? " (paid by the fee payer)" : "")});
  }
  for (const auto& [mint, data] : g.mintData) {
    for (auto& text : SolanaDecoder::mintExtensionWarnings(data, SolanaDecoder::symbol(mint, g.chain).text)) {
      warnings.push_back(std::move(text));
    }
  }
  warnings.insert(warnings.end(), review.warnings.begin(), review.warnings.end());

  // The network fee is no spending: the wallet as fee payer gets it added back to its SOL change.
  std::vector<SolanaBalanceChange> adjusted;
  // The rows above keep the full change; this list is only for the policy. With a fee of 5000, a
  // change of -1000005000 lamports becomes -1000000000, one SOL spent. A change of -5000 becomes 0
  // and is dropped, so paying only the fee is no spending. Tokens, and SOL when another account
  // pays the fee, stay as they are.
  for (const auto& change : changes) {
    if (g.slot == 0 && !change.mint) {
      Int128 delta = 0;
      if (__builtin_add_overflow(change.delta, static_cast<Int128>(networkFee), &delta)) {
        throw DappRPCError::params(tooLargeText);
      }
      if (delta != 0) adjusted.push_back({change.symbol, std::nullopt, 9, delta});
    } else {
      adjusted.push_back(change);
    }
  }
  // Empty means that the dollar value isn't known, which is different from zero. The policy is
  // handed that difference.
  std::optional<Decimal> outflow;
  try {
    // The wallet's own balances show what leaves its accounts, but not what leaves the nonce and
    // stake accounts it controls: those count on top.
    if (balances) {
      outflow = SolanaDecoder::outflowUSD(adjusted, g.chain, g.solPrice);
      const auto controlled = review.controlledOutflowUSD(g.chain, g.solPrice);
      // One unknown part makes the total unknown. Using only the known part would state too small
      // an amount.
      outflow = outflow && controlled ? std::optional(*outflow + *controlled) : std::nullopt;
    } else {
      // Without usable balance lists the value comes from the decoded instructions alone.
      outflow = review.directOutflowUSD(g.chain, g.solPrice);
    }
  } catch (const DecimalOverflow&) {
    throw DappRPCError::params(tooLargeText);
  }
  // Testnet coins have no dollar value, so even an unknown amount becomes 0 here.
  if (g.chain.isTestnet) outflow = Decimal(0);
  const bool spends =
      std::any_of(adjusted.begin(), adjusted.end(), [](const auto& c) { return c.delta < 0; });
  // The policy is asked when either source shows a move: the simulated balances or the decoded
  // instructions. The second counts when the simulation gave no balances. If neither does, the
  // amount is cleared and the operation below books none.
  if (!spends && !review.movesFunds) {
    outflow.reset();
  } else {
    // Every recipient is judged as a single one would be; the dollars are their total.
    std::vector<SpendPolicy::Payee> payees;
    if (review.payee) {
      payees.push_back({*review.payee, ChainKind::solana});
      for (const auto& other : review.otherPayees) payees.push_back({other, ChainKind::solana});
    }
    const auto verdict = service_.policy().evaluate(
        outflow ? std::optional(outflow->toDouble()) : std::nullopt,
        std::span<const SpendPolicy::Payee>(payees), ActionOrigin::user, platform::Date::now());
    // Blocked before a sheet opens. The user sees the first reason, while the page gets all of
    // them joined with spaces under code 4001, the one for a rejected request.
    if (verdict.decision == PolicyVerdict::Decision::block) {
      if (auto presenter = presenter_.lock()) {
        presenter->notice(verdict.blocks.empty() ? "Blocked by your spending policy"
                                                 : verdict.blocks.front());
      }
      std::string joined;
      for (const auto& block : verdict.blocks) joined += (joined.empty() ? "" : " ") + block;
      throw DappRPCError(4001, "Blocked by Brisel's spending policy: " + joined);
    }
    for (const auto& passed : verdict.passed) {
      // With no payee found, this line would claim a payout that the transaction wasn't seen to
      // make. The comparison is on the exact text, so a change of the policy's wording must be
      // made here too.
      if (!review.payee && passed == "Pays out to your own address") continue;
      checks.push_back(passed);
    }
    warnings.insert(warnings.end(), verdict.warnings.begin(), verdict.warnings.end());
    if (outflow && g.olderSolPrice)
      warnings.push_back(SpendPrices::olderPriceText("SOL", *g.olderSolPrice, platform::Date::now()));
  }

  // The approved action: it runs on a worker when the user approves in the sheet.
  auto box = std::make_shared<ResultBox>();
  const std::string host = g.origin.host;
  const std::string reason = review.title + " on " + host;
  // A site's transaction pays no address of the book, so its record names no recipient.
  // The review's id names its spend in the ledger and its entry on the pending book; its activity row
  // goes on record beside that entry.
  const platform::Uuid reviewID = platform::Uuid::random();
  const SendRecorder onRecord =
      g.send ? SendRecorder(service_.pendingSends(),
                            PendingSends::Entry{{}, g.chain.id, g.signer.wallet.id, "", std::nullopt, {},
                                                g.signer.wallet.solanaAddress, std::nullopt, std::nullopt,
                                                reviewID})
                   .alongside(alongside({g.chain, "", review.title, host, g.signer.wallet.id}))
             : SendRecorder();
  // Runs after this method has returned, so what it needs is copied in. The executor and the
  // service are references and must outlive the sheet. The string it returns is the approval's
  // result; the page's answer goes through `box`.
  core::Approval::Operation perform = [&executor = executor_, &service = service_,
                                       life = std::weak_ptr<int>(life_), walletID = g.signer.wallet.id,
                                       transaction = g.transaction, reason, send = g.send, outflow,
                                       chain = g.chain, box, slot = g.slot, client = g.client,
                                       skipPreflight = g.skipPreflight, onRecord, reviewID]() -> std::string {
    // A zero amount and testnet moves are passed on without a figure. The booking call is still
    // made with the review's id.
    const bool counts = outflow && *outflow > Decimal(0) && !chain.isTestnet;
    // The review's dollars count before the key is opened, under the daily limit's rule: checked once
    // per review (also across restarts) and against what is left now, and booked. A transaction
    // handed to the page counts when signed, as the page may broadcast it; one sent here goes back
    // only when it certainly stayed unsent.
    const BookedSpend booked = service.bookSpend({reviewID, counts ? outflow : std::nullopt});
    const SendRecorder record = onRecord.spending(booked);
    std::string signature;
    try {
      // The site chose the blockhash; read before the key is opened.
      const std::optional<std::uint64_t> lastValid =
          send ? record.foreignLastValid(*client, platform::currentTaskStop()) : std::nullopt;
      const SolanaWireTransaction signedTransaction = onMainAndWait<SolanaWireTransaction>(
          executor, [&service, walletID, transaction, reason](Completion<SolanaWireTransaction> answer) {
            service.dappSolanaSign(walletID, transaction, reason, std::move(answer));
          });
      // What was approved is the decoded message, so the signed one must have the same bytes. If
      // not, it neither reaches the page nor the network.
      if (signedTransaction.message.bytes() != transaction.message.bytes())
        throw WalletError::blocked(signedCheckText);
      // The signature in the wallet's own slot, which differs from the transaction's id when
      // another account pays the fee. at() throws if the slot is missing.
      const std::string own = Base58::encode(signedTransaction.signatures.at(slot));
      if (!send) {
        // Signed and handed over: it counts, whatever the page does with it.
        booked.sending();
        // The page needs the whole signed transaction, while the approval's result is just the
        // wallet's signature. That is why the two travel separately.
        box->set(platform::base64Encode(signedTransaction.serialized()));
        return own;
      }
      // The transaction's own first signature is its name, whatever the node answers: once sent it is
      // out, and it is booked, reported and answered as what it is. On the pending book before it
      // leaves, like the wallet's own sends: when the node's answer is lost or the process quits or
      // dies during the broadcast, a later look-up still settles it.
      signature = signedTransaction.id();
      record.ahead(signature, std::nullopt, lastValid);
      std::string node;
      try {
        // The approval's own stop: quitting lets a broadcast in flight wait a little for its answer.
        node = SolanaDapp::sendRaw(*client, signedTransaction, skipPreflight, platform::currentTaskStop());
      } catch (const std::exception& error) {
        // When the record finds that the transaction certainly didn't go out, the original error
        // is passed on as an ordinary failure. Otherwise the code below treats it as pending.
        if (record.unsentAfter(signature, error)) throw;
        // The node may have taken it: its record and its spend stay for a look-up to settle. The
        // review says so instead of offering to sign it again, and the page is told its signature: it
        // is pending, not refused.
        executor.post([&service, life, onRecord, chain, signature] {
          if (!life.expired()) service.afterDappSend(chain, signature, onRecord);
        });
        box->set(signature);
        throw WalletError::pending(signature, chain.explorerTxURL(signature));
      }
      // Logged only. The id computed from the signed bytes stays the one that is recorded and
      // returned.
      if (node != signature) {
        platform::Log("dapps").error("The node answered another signature for a site's transaction: " + node +
                                     " instead of " + signature);
      }
    } catch (...) {
      // Each exception from signing or sending passes here, the pending one included, so the
      // booking is told that the attempt is over before the error moves on.
      booked.ended();
      throw;
    }
    executor.post(
        [&service, onRecord, chain, signature] { service.afterDappSend(chain, signature, onRecord); });
    box->set(signature);
    return signature;
  };
  core::Approval approval("Transaction from " + host, review.title, std::move(lines), std::move(checks),
                          g.send ? "Sent to " + g.chain.name : "Signed for " + host, std::nullopt,
                          std::nullopt, std::move(warnings), std::move(perform));
  // The page's answer is read from the box and not from the outcome, whose string is the
  // approval's own result. An approval that ended without error but left the box empty is answered
  // as a rejection.
  ask(std::move(approval), g.origin, [box, done = std::move(done)](Outcome<std::string>& outcome) {
    if (outcome.error) return fail(done, outcome.error);
    const auto text = box->get();
    if (!text) return fail(done, std::make_exception_ptr(DappRPCError::rejected()));
    succeed(done, *text);
  });
}

}  // namespace brisel::wallet

namespace brisel::wallet {

// Refuses transactions in disguise, builds a review from the decoded message, adds the sign-in
// findings, and returns the raw signature through the box. solana() encodes it for the page.
void DappProvider::solanaSignMessage(platform::Bytes bytes, const DappOrigin& origin,
                                     Completion<platform::Bytes> done) {
  const SolanaAccount signer = solanaSigner(origin);
  // The transaction route checks the mainnet switch, the simulation and the spending policy. Bytes
  // that parse as a transaction are turned away here, as signing them as text would skip all of
  // that.
  if (looksLikeTransaction(bytes)) {
    if (auto presenter = presenter_.lock())
      presenter->notice("Brisel refused: the site asked to sign a transaction as a message");
    throw DappRPCError(
        4100, "This message is a Solana transaction. Brisel only signs transactions it can show you.");
  }
  const std::string& host = origin.host;
  DappIntent intent = DappDecoder::message(bytes, host);
  std::string title = intent.title;
  std::vector<std::string> found = intent.warnings;
  if (validUtf8(bytes)) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A site may send a sign-in text as a plain message. The part before the phrase is then taken
    // as the domain, and a scheme in front of it is cut off, so that it can be compared with the
    // page's host.
    if (const std::size_t at = text.find(signInPhrase); at != std::string_view::npos) {
      std::string_view domain = text.substr(0, at);
      if (const std::size_t scheme = domain.rfind("://"); scheme != std::string_view::npos)
        domain = domain.substr(scheme + 3);
      const std::string domainHost = SolanaDecoder::signInHost(std::string(domain));
      title = "Sign in to " + domainHost;
      // Only a warning, and the user decides. solanaSignIn() refuses the same mismatch outright,
      // as there the wallet writes the text itself.
      if (domainHost != host) found.push_back(phishingWarning(domainHost, host));
    }
  }
  Header head = header(origin, signer.wallet, std::nullopt, Chain::solana());
  dropNetworkRows(head.lines);
  std::vector<std::vector<std::string>> lines = std::move(head.lines);
  lines.insert(lines.end(), intent.lines.begin(), intent.lines.end());
  std::vector<std::string> checks = std::move(head.checks);
  checks.push_back(plainMessageCheck);
  std::vector<std::string> warnings = std::move(head.warnings);
  warnings.insert(warnings.end(), found.begin(), found.end());

  auto box = std::make_shared<ResultBox>();
  core::Approval approval("Signature request from " + host, std::move(title), std::move(lines),
                          std::move(checks), "Signed for " + host, std::nullopt, std::nullopt,
                          std::move(warnings),
                          signTextOperation(executor_, service_, signer.wallet.id, std::move(bytes),
                                            "Sign a message for " + host, box, nullptr));
  ask(std::move(approval), origin, [box, done = std::move(done)](Outcome<std::string>& outcome) {
    if (outcome.error) return fail(done, outcome.error);
    const auto text = box->get();
    // The box holds Base64 text while this completion wants bytes, so it is decoded again. A
    // missing or undecodable text is reported as a rejection.
    auto signature = text ? platform::base64Decode(*text) : std::nullopt;
    if (!signature) return fail(done, std::make_exception_ptr(DappRPCError::rejected()));
    succeed(done, std::move(*signature));
  });
}

// Uses the wallet selected in the app and not the site's connection, since the site need not be
// connected yet. All refusals come before the message is composed, and the connection is stored
// only after the signature.
void DappProvider::solanaSignIn(JSON input, const DappOrigin& origin, Completion<JSON> done) {
  const auto wallet = service_.selected();
  const auto key = wallet ? SolanaPublicKey::parse(wallet->solanaAddress) : std::nullopt;
  if (!key) throw DappRPCError(4100, "No wallet in Brisel yet.");
  const std::string address = Base58::encode(key->bytes());
  const JSON* named = input.is_object() ? member(input, "address") : nullptr;
  // An address is optional. If the site names one it must be the selected wallet's, or the signed
  // text would speak for an account other than the one the site expects.
  if (named && named->is_string() && named->get_ref<const std::string&>() != address)
    throw DappRPCError(4100, "The site asked for an account that isn't this wallet.");
  // The wallet writes this text itself: fields that would forge its lines, and a login for another
  // site, are refused before the user is asked.
  if (auto refusal = SolanaDecoder::signInRefusal(input)) throw DappRPCError::params(std::move(*refusal));
  const std::string& host = origin.host;
  const JSON* given = input.is_object() ? member(input, "domain") : nullptr;
  // Without a domain in the input the page's own host is used. The text as given goes into the
  // message, while the comparison with the page uses the host that signInHost() takes from it.
  const std::string domain = given && given->is_string() ? given->get<std::string>() : host;
  const std::string domainHost = SolanaDecoder::signInHost(domain);
  if (domainHost != host) {
    throw DappRPCError(4100, "This sign-in is for " + domainHost + ", but the page asking is " + host +
                                 ". Brisel only signs you in to the site you're on.");
  }
  // Composed once. The same string is previewed, signed and returned to the page, so these can't
  // drift apart.
  const std::string message = SolanaDecoder::signInMessage(domain, address, input);
  const std::string preview = core::graphemeCount(message) > kPreviewCharacters
                                  ? core::graphemePrefix(message, kPreviewCharacters) + "\u2026"
                                  : message;

  Header head = header(origin, wallet, std::nullopt, Chain::solana());
  dropNetworkRows(head.lines);
  head.lines.push_back({"Message", preview});
  head.checks.push_back(plainMessageCheck);

  auto box = std::make_shared<ResultBox>();
  const platform::Uuid walletID = wallet->id;
  core::Approval approval(
      "Sign-in request from " + host, "Sign in to " + domainHost, std::move(head.lines),
      std::move(head.checks), "Signed in to " + host, std::nullopt, std::nullopt, std::move(head.warnings),
      signTextOperation(
          executor_, service_, walletID, platform::Bytes(message.begin(), message.end()),
          "Sign in to " + host, box,
          // A completed sign-in connects the site for Solana, before the page hears.
          [&sites = sites_, origin, walletID, address] { sites.connectSolana(origin, walletID, address); }));
  // The callback uses `emit_`, a member of the router, so it is wrapped in whileAlive, which ties
  // it to the router's life.
  ask(std::move(approval), origin,
      whileAlive<std::string>([this, box, origin, account = accountObject(*key), message,
                               done = std::move(done)](Outcome<std::string>& outcome) {
        if (outcome.error) return fail(done, outcome.error);
        const auto signature = box->get();
        if (!signature) return fail(done, std::make_exception_ptr(DappRPCError::rejected()));
        // The page's account event goes out before the answer, so a listener knows the account by
        // the time the sign-in call returns. No emitter means no event, but the answer still
        // follows.
        if (emit_) emit_(origin, "solana:accounts", JSON::array({account}));
        // The wallet wrote the text, so the page must get its exact bytes back to verify the
        // signature. The signature is already Base64 in the box and is passed on unchanged.
        succeed(done, JSON{{"account", account},
                           {"signedMessage",
                            platform::base64Encode(platform::Bytes(message.begin(), message.end()))},
                           {"signature", *signature}});
      }));
}

}  // namespace brisel::wallet
