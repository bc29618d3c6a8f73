// WalletService: reading balances from the chains.

#include "wallet/service/WalletService.h"

#include "wallet/WalletError.h"
#include "wallet/service/EvmSend.h"

#include <algorithm>

namespace brisel::wallet {

// Reads coin and token balances from each chain and delivers them in two ways. The static reader
// picks the client for the chain's kind; on Solana and VESK it puts the chain's own coin first and
// then the tokens in the order given. One caller publishes the selected wallet's balances and
// drives the refreshing flag and the last error, the other collects a given wallet's balances into
// a single result. Both start one stoppable job per chain and count down a shared counter that has
// no lock, so completions must run one at a time. A chain that fails is noted and the others go
// on.
std::vector<Balance> WalletService::fetchBalances(const Chain& chain, const std::string& address,
                                                  const std::vector<Token>& tokens, const EVMClient* evm,
                                                  const SolanaClient* solana, const VeskClient* vesk,
                                                  std::stop_token stop) {
  std::vector<Balance> out;
  switch (chain.kind) {
    case ChainKind::evm:
      if (!evm) return {};
      return EvmSend::balances(chain, address, tokens, *evm, stop);
    case ChainKind::solana: {
      if (!solana) return {};
      const auto owner = SolanaPublicKey::parse(address);
      if (!owner) throw WalletError::invalidAddress(address);
      out.push_back(Balance{chain, std::nullopt, solana->balance(*owner, stop)});
      std::vector<SolanaPublicKey> mints;
      for (const auto& token : tokens) {
        // One unreadable mint fails the whole chain, so the coin balance already in out is dropped
        // with the exception.
        const auto mint = SolanaPublicKey::parse(token.address);
        if (!mint) throw WalletError::invalidAddress(token.address);
        mints.push_back(*mint);
      }
      // One request for every mint; a mint the owner holds no account of reads as 0.
      const auto held = solana->tokenBalances(*owner, mints, stop);
      // Relies on mints[i] belonging to tokens[i], which holds because the loop above either
      // pushes one mint per token or throws.
      for (std::size_t i = 0; i < tokens.size(); ++i) {
        const auto found = held.find(mints[i]);
        out.push_back(Balance{chain, tokens[i], found == held.end() ? UInt128{0} : found->second});
      }
      return out;
    }
    case ChainKind::vesk: {
      // A wallet without a VESK account has nothing there to read.
      if (!vesk || address.empty()) return {};
      const auto state = vesk->account(address, stop);
      out.push_back(Balance{chain, std::nullopt, state ? state->available() : UInt128{0}});
      // An account the chain does not know yet holds no tokens either: no need to ask.
      for (const auto& token : tokens) {
        out.push_back(
            Balance{chain, token, state ? vesk->ftBalance(token.address, address, stop) : UInt128{0}});
      }
      return out;
    }
  }
  return {};
}

namespace {

// One chain's reading, shared by the refresh and the fetch.
struct ChainRead {
  Chain chain;
  std::string address;
  // Shared ownership keeps the client alive while the job runs, since the job hands on raw
  // pointers. Just the client matching the chain's kind is filled; the others stay null.
  std::shared_ptr<EVMClient> evm;
  std::shared_ptr<SolanaClient> sol;
  std::shared_ptr<VeskClient> vesk;
};

}  // namespace

void WalletService::refreshBalances(std::optional<std::vector<Chain>> chains, std::function<void()> done) {
  // Sends still pending on these chains are looked up alongside, so the books catch up with what the
  // balances show.
  settlePendingSends(chains);
  const auto record = selected();
  if (!record) {
    if (done) done();
    return;
  }
  refreshing_.set(true);
  // The list is moved out of chains here, so the settling of pending sends, which reads chains,
  // has to come first.
  const std::vector<Chain> list = chains ? std::move(*chains) : std::vector<Chain>(this->chains());
  struct Round {
    std::size_t left = 0;
    std::vector<std::string> failed;
    std::function<void()> done;
  };
  auto round = std::make_shared<Round>();
  // Set to the full count before a job starts, so an early completion can't bring it to zero while
  // others are still to be launched.
  round->left = list.size();
  round->done = std::move(done);
  const auto finish = [this, round] {
    if (round->failed.empty()) {
      lastError_.set(std::nullopt);
    } else {
      std::vector<std::string> names;
      for (const auto& id : round->failed) {
        if (const Chain* row = Chain::withId(id)) names.push_back(row->name);
      }
      // Jobs finish in varying order; sorting gives the same sentence for the same set of failed
      // chains.
      std::sort(names.begin(), names.end());
      std::string text = "Couldn't reach ";
      for (std::size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + names[i];
      lastError_.set(text + ".");
    }
    // Lowered before done runs, so the callback already sees the refresh as over.
    refreshing_.set(false);
    if (round->done) round->done();
  };
  // With no chains there is no completion to count down, so finish must be called directly or the
  // refreshing flag would stay up.
  if (list.empty()) {
    finish();
    return;
  }
  const platform::Uuid wallet = record->id;
  for (const auto& chain : list) {
    ChainRead read{chain, record->address(chain), chain.kind == ChainKind::evm ? evm(chain) : nullptr,
                   chain.kind == ChainKind::solana ? sol(chain) : nullptr,
                   chain.kind == ChainKind::vesk ? veskClient_ : nullptr};
    runStoppable<std::vector<Balance>>(
        [read](std::stop_token stop) {
          return fetchBalances(read.chain, read.address, read.chain.tokens(), read.evm.get(), read.sol.get(),
                               read.vesk.get(), stop);
        },
        [this, round, wallet, id = chain.id, finish](Outcome<std::vector<Balance>>& outcome) {
          if (outcome.error) {
            round->failed.push_back(id);
          } else {
            // The wallet was fixed when the refresh began: its results land even if the selection
            // moved, marked as that wallet's.
            publishBalances(wallet, id, std::move(*outcome.value));
          }
          if (--round->left == 0) finish();
        });
  }
}

void WalletService::fetchBalances(const WalletRecord& wallet, const std::vector<Chain>& chains,
                                  Completion<FetchedBalances> done) {
  auto result = std::make_shared<Outcome<FetchedBalances>>();
  // The value exists from the start because failed chains are recorded inside it. The result's own
  // error is not set here, even when every chain fails.
  result->value.emplace();
  auto left = std::make_shared<std::size_t>(chains.size());
  if (chains.empty()) {
    if (done) done(*result);
    return;
  }
  for (const auto& chain : chains) {
    ChainRead read{chain, wallet.address(chain), chain.kind == ChainKind::evm ? evm(chain) : nullptr,
                   chain.kind == ChainKind::solana ? sol(chain) : nullptr,
                   chain.kind == ChainKind::vesk ? veskClient_ : nullptr};
    runStoppable<std::vector<Balance>>(
        [read](std::stop_token stop) {
          return fetchBalances(read.chain, read.address, read.chain.tokens(), read.evm.get(), read.sol.get(),
                               read.vesk.get(), stop);
        },
        [result, left, chain, done](Outcome<std::vector<Balance>>& outcome) {
          if (outcome.error) {
            result->value->failed.push_back(chain);
          } else {
            result->value->balances[chain.id] = std::move(*outcome.value);
          }
          // The last completion delivers the result, whichever chain it belongs to.
          if (--*left == 0 && done) done(*result);
        });
  }
}

}  // namespace brisel::wallet
