// The approval queue, the two connect flows and the review header of the request router.

#include "wallet/dapps/DappProvider.h"

#include "core/text/Graphemes.h"
#include "core/text/Names.h"
#include "platform/Base64.h"
#include "platform/Log.h"
#include "platform/MainActor.h"
#include "platform/Text.h"
#include "wallet/dapps/DappSiteCheck.h"
#include "wallet/WalletError.h"
#include "wallet/dapps/ResultBox.h"
#include "wallet/solana/Base58.h"

#include <stdexcept>

namespace brisel::wallet {

namespace {

// Shown in the wallet when no usable address exists; the page gets its own 4100 error beside it,
// so both connect flows tell the user and the site separately.
constexpr const char* noWalletNotice = "Create a wallet in Wallets first, then connect.";
constexpr const char* connectCheck = "Connecting can't move funds: every signature asks you again";

// Runs `job` on the main executor from an approval's operation (a worker) and waits for it.
void onMainOrFail(platform::MainExecutor& executor, std::function<void()> job) {
  // The job returns nothing, so the wrapper returns true to tell "ran" from "never ran". An empty
  // result throws, which fails the approval's operation: its text never reaches the box and the
  // page isn't told it is connected.
  const auto ran = platform::onMain(
      executor,
      [job = std::move(job)] {
        job();
        return true;
      },
      platform::currentTaskStop());
  if (!ran) throw std::runtime_error("Brisel is closing. Nothing was connected.");
}

}  // namespace

// One request inside `ask`, from admission to its answer. Whichever way it ends (answered, or its
// last holder dropped it unanswered), the clean-up runs once and `done` hears once.
struct DappProvider::Turn {
  // A raw pointer, followed only after `life` is found unexpired, since a turn held by a presenter
  // can outlast the router.
  DappProvider* owner;
  std::weak_ptr<int> life;
  DappOrigin origin;
  // Held while the request waits for its turn, and handed to the presenter's call once shown: a
  // presenter keeps `closed`, which holds this turn, so holding the presenter here past that point
  // would make a ring that a review never answered keeps alive for good.
  std::shared_ptr<DappPresenter> presenter;
  Completion<std::string> done;
  // Set on the first ending, so a `closed` called twice, or called and then followed by the
  // destructor, does nothing more.
  bool finished = false;

  Turn(DappProvider* owner, std::weak_ptr<int> life, DappOrigin origin,
       std::shared_ptr<DappPresenter> presenter, Completion<std::string> done)
      : owner(owner),
        life(std::move(life)),
        origin(std::move(origin)),
        presenter(std::move(presenter)),
        done(std::move(done)) {}
  // A copy would run the clean-up a second time from its own destructor; holders share one turn
  // through a shared_ptr instead.
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;

  void finish(std::optional<std::string> value) {
    if (finished) return;
    finished = true;
    presenter.reset();
    // The count goes down before the page is answered, so an answer that leads straight to another
    // request finds room: with three requests inside, the one just ended has already made it two.
    if (!life.expired()) owner->release(origin);
    // Moved to a local so that whatever the completion captured is let go when this call returns,
    // not when the last holder drops the turn.
    auto answer = std::move(done);
    if (!answer) return;
    Outcome<std::string> outcome;
    if (value) {
      outcome.value = std::move(value);
    } else {
      // No text means no approval, whatever the cause, so a decline, a failed operation and a
      // dropped turn look alike to the page.
      outcome.error = std::make_exception_ptr(DappRPCError::rejected());
    }
    answer(outcome);
  }

  ~Turn() {
    // An exception leaving a destructor ends the process, so a completion that throws here is
    // logged instead.
    try {
      finish(std::nullopt);
    } catch (const std::exception& error) {
      platform::Log("dapps").error(std::string("A dropped request's answer failed: ") + error.what());
    }
  }
};

void DappProvider::ask(core::Approval approval, const DappOrigin& origin, Completion<std::string> done) {
  auto presenter = presenter_.lock();
  Outcome<std::string> refused;
  if (!presenter) {
    refused.error = std::make_exception_ptr(DappRPCError(4900, "Brisel isn't showing this page."));
    return done(refused);
  }
  // The count includes the request on screen: one shown and two queued make three, and the fourth
  // gets -32002. It is kept per origin, so another origin can still be admitted. Refusals up to
  // here answer directly, as no turn exists yet to clean up.
  if (waiting(origin) >= maxWaiting) {
    refused.error =
        std::make_exception_ptr(DappRPCError(-32002, "Requests are already waiting for the user."));
    return done(refused);
  }
  // Paired with the decrement in `release`, which the turn made next reaches when it ends.
  ++waiting_[origin];
  auto turn = std::make_shared<Turn>(this, life_, origin, std::move(presenter), std::move(done));
  // std::function needs a copyable callable, which the shared turn allows. If the executor runs
  // this after the router is gone, `this` must not be touched, hence the check of `life` first.
  auto proceed = [this, life = std::weak_ptr<int>(life_), approval = std::move(approval),
                  turn = std::move(turn)]() mutable {
    if (life.expired()) return;  // the turn's end answers it
    present(std::move(approval), std::move(turn));
  };
  if (busy_) {
    queue_.push_back(std::move(proceed));  // no time limit: it waits for its turn however long
  } else {
    // Set before presenting: a presenter that fails or closes at once ends the turn inside
    // `proceed`, and `release` then clears the flag. Set afterwards, it would stay on with nothing
    // on screen and hold up every later request.
    busy_ = true;
    proceed();
  }
}

void DappProvider::present(core::Approval approval, std::shared_ptr<Turn> turn) {
  auto box = std::make_shared<ResultBox>();
  // An approval without an operation has nothing to fill the box, so closing it answers the page
  // as not approved.
  if (approval.perform) {
    // The operation runs wherever the approval sheet runs it; its text reaches the request only
    // through the box. A failure leaves the box empty and stays with the sheet, but for a transaction
    // that may have gone out (pending): the page is answered with its hash, as it may be on the chain.
    approval.perform =
        std::make_shared<const core::Approval::Operation>([inner = approval.perform, box]() -> std::string {
          try {
            std::string value = (*inner)();
            // Stored before returning, so the text is already there when the presenter reports the
            // sheet closed.
            box->set(value);
            return value;
          } catch (const WalletError& error) {
            // A pending failure with a payload fills the box and is still rethrown: the sheet sees
            // the error while the page gets the hash. With an empty payload there is nothing to
            // hand over, and the page gets the rejection.
            if (error.kind() == WalletError::Kind::pending && !error.payload().empty())
              box->set(error.payload());
            throw;
          }
        });
  }
  // The local keeps the presenter alive through the call while the turn lets go of it.
  const auto presenter = std::move(turn->presenter);
  try {
    // `closed` holds the turn, so a presenter that drops it uncalled still ends the request
    // through the turn's destructor.
    presenter->present(std::move(approval), [turn, box] { turn->finish(box->get()); });
  } catch (const std::exception& error) {
    platform::Log("dapps").error(std::string("An approval could not be shown: ") + error.what());
    // Does nothing if the presenter had already called `closed` before throwing.
    turn->finish(std::nullopt);
  }
}

void DappProvider::release(const DappOrigin& origin) {
  if (!queue_.empty()) {
    // The turn passes straight to the oldest waiting request; `busy` stays on.
    auto next = std::move(queue_.front());
    queue_.pop_front();
    // Posted rather than called, because `finish` comes here before answering: a direct call would
    // put the next approval up before the previous request heard its result.
    executor_.post(std::move(next));
  } else {
    busy_ = false;
  }
  --waiting_[origin];
}

void DappProvider::connect(const DappOrigin& origin, Completion<std::string> done) {
  // A connected site is answered without an approval and without an `accountsChanged` event, in
  // the same lower-case form as a new connection.
  if (const auto connected = account(origin)) {
    sites_.touch(origin);
    Outcome<std::string> outcome;
    outcome.value = platform::asciiLowercased(connected->address.checksummed());
    return done(outcome);
  }
  const auto wallet = service_.selected();
  const auto address = wallet ? EVMAddress::parse(wallet->evmAddress) : std::nullopt;
  if (!address) {
    if (auto presenter = presenter_.lock()) presenter->notice(noWalletNotice);
    Outcome<std::string> outcome;
    outcome.error = std::make_exception_ptr(DappRPCError(4100, "No wallet in Brisel yet."));
    return done(outcome);
  }
  // `this->` is needed: the new local already hides the method's name inside its own initializer.
  const Chain chain = this->chain(origin);
  Header head = header(origin, wallet, address, chain);
  head.lines.push_back({"Shares", "This address and its balances"});
  head.checks.push_back(connectCheck);
  const std::string checksum = address->checksummed();
  // Captures the executor and site store rather than the router, which may be gone when the
  // operation runs. Wallet, address and chain are fixed here, so what gets connected is what the
  // review showed, even if the user selects another wallet meanwhile.
  core::Approval::Operation perform = [&executor = executor_, &sites = sites_, origin, walletID = wallet->id,
                                       checksum, chainID = *chain.chainId]() -> std::string {
    onMainOrFail(executor, [&] { sites.connect(origin, walletID, checksum, chainID); });
    return checksum;
  };
  core::Approval approval("Connect a site", "Connect to " + origin.host, std::move(head.lines),
                          std::move(head.checks), "Connected to " + origin.host, std::nullopt, std::nullopt,
                          std::move(head.warnings), std::move(perform));
  const std::string reply = platform::asciiLowercased(checksum);
  ask(std::move(approval), origin,
      whileAlive<std::string>([this, origin, reply, done = std::move(done)](Outcome<std::string>& outcome) {
        if (outcome.error) return done(outcome);
        // The event goes out before the request's own answer, and only after an approval.
        if (emit_) emit_(origin, "accountsChanged", JSON::array({reply}));
        Outcome<std::string> answer;
        answer.value = reply;
        done(answer);
      }));
}

// Unlike `connect`, this has no shortcut for a site already connected: each call with a usable key
// asks the user.
void DappProvider::connectSolana(const DappOrigin& origin, Completion<SolanaPublicKey> done) {
  const auto wallet = service_.selected();
  const auto key = wallet ? SolanaPublicKey::parse(wallet->solanaAddress) : std::nullopt;
  if (!key) {
    if (auto presenter = presenter_.lock()) presenter->notice(noWalletNotice);
    Outcome<SolanaPublicKey> outcome;
    outcome.error = std::make_exception_ptr(DappRPCError(4100, "No wallet in Brisel yet."));
    return done(outcome);
  }
  // Passing no EVM address makes the header show the shortened Solana address in the wallet row.
  Header head = header(origin, wallet, std::nullopt, Chain::solana());
  std::erase_if(head.lines,
                [](const std::vector<std::string>& row) { return !row.empty() && row[0] == "Network"; });
  head.lines.push_back({"Network", "Solana"});
  head.lines.push_back({"Shares", "This address and its balances"});
  head.checks.push_back(connectCheck);
  const std::string text = Base58::encode(key->bytes());
  core::Approval::Operation perform = [&executor = executor_, &sites = sites_, origin, walletID = wallet->id,
                                       text]() -> std::string {
    onMainOrFail(executor, [&] { sites.connectSolana(origin, walletID, text); });
    return text;
  };
  core::Approval approval("Connect a site", "Connect to " + origin.host, std::move(head.lines),
                          std::move(head.checks), "Connected to " + origin.host, std::nullopt, std::nullopt,
                          std::move(head.warnings), std::move(perform));
  // The key is captured by value because the locals are gone by the time the user decides. The
  // outcome's text serves only as a sign of success.
  ask(std::move(approval), origin,
      whileAlive<std::string>(
          [this, origin, key = *key, text, done = std::move(done)](Outcome<std::string>& outcome) {
            Outcome<SolanaPublicKey> answer;
            if (outcome.error) {
              answer.error = outcome.error;
              return done(answer);
            }
            if (emit_) {
              JSON account = JSON::object();
              account["address"] = text;
              account["publicKey"] = platform::base64Encode(key.bytes());
              emit_(origin, "solana:accounts", JSON::array({account}));
            }
            answer.value = key;
            done(answer);
          }));
}

DappProvider::Header DappProvider::header(const DappOrigin& origin, const std::optional<WalletRecord>& wallet,
                                          const std::optional<EVMAddress>& address,
                                          const Chain& chain) const {
  const std::string& host = origin.host;
  Header head;
  head.lines.push_back({"Site", host});
  if (wallet && address) {
    const std::string checksum = address->checksummed();
    // Keeps "0x" with four digits and the last four: an address starting 0xAb12 and ending 9F3c
    // reads 0xAb12…9F3c.
    head.lines.push_back({"Wallet", core::names::inSentence(wallet->name) + ", " + checksum.substr(0, 6) +
                                        "\u2026" + checksum.substr(checksum.size() - 4)});
  } else if (wallet) {
    const std::string& solana = wallet->solanaAddress;
    // Shortening starts at 13 characters, which become 9 (four, the ellipsis, four); 12 or fewer
    // are shown whole.
    const std::string shortened =
        core::graphemeCount(solana) >= 13
            ? core::graphemePrefix(solana, 4) + "\u2026" + core::graphemeSuffix(solana, 4)
            : solana;
    head.lines.push_back({"Wallet", core::names::inSentence(wallet->name) + ", " + shortened});
  }
  head.lines.push_back({"Network", chain.name + (chain.isTestnet ? " (testnet)" : "")});
  head.checks.push_back("Asked by " + host + ", the page itself (HTTPS, not an embedded frame)");
  if (DappSiteCheck::isListed(host, knownHosts_))
    head.checks.push_back(host + " is in Brisel's Explore directory");
  // Assigned, not appended, so callers add their own warnings after taking the header.
  head.warnings = DappSiteCheck::warnings(host, knownHosts_);
  return head;
}

}  // namespace brisel::wallet
