/*
 * Reads what a set of wallets has deposited in Aave, running one asynchronous task per job against
 * that job's client. Each task looks up the token's reserve, then asks for every wallet's balance
 * of its aToken, and yields either positions or nothing when a call throws. The results are joined
 * in job order, sorted, and returned beside the chains that had a failed job.
 */
#include "wallet/defi/AavePosition.h"

#include "wallet/WalletError.h"
#include "wallet/defi/AaveV3.h"

#include <algorithm>
#include <future>
#include <set>

namespace brisel::wallet {

std::string AavePosition::id() const { return walletID.uuidString() + ":" + chain.id + ":" + token.symbol; }

std::string AavePosition::text() const { return Units::format(amount, token.decimals, 4); }

bool AavePosition::operator==(const AavePosition& other) const {
  return walletID == other.walletID && chain == other.chain && token == other.token &&
         amount == other.amount && supplyAPY == other.supplyAPY;
}

AavePositions AavePositions::read(const std::vector<WalletRecord>& wallets, const std::vector<Job>& jobs,
                                  const std::vector<Chain>& chains, std::stop_token stop) {
  struct Target {
    // Kept because wallets without a parsable EVM address are skipped: if only wallets 0 and 2
    // parse, the targets still carry 0 and 2, and the sort follows the caller's order.
    std::size_t index;  // in `wallets`
    platform::Uuid id;
    EVMAddress address;
  };
  std::vector<Target> targets;
  for (std::size_t i = 0; i < wallets.size(); ++i) {
    if (const auto address = EVMAddress::parse(wallets[i].evmAddress))
      targets.push_back({i, wallets[i].id, *address});
  }
  if (targets.empty()) return {};

  // A job's positions, or none when its chain failed.
  const auto run = [&](const Job& job) -> std::optional<std::vector<std::pair<std::size_t, AavePosition>>> {
    std::optional<AaveV3::Reserve> reserve;
    try {
      reserve = job.pool ? AaveV3::reserve(*job.pool, job.token, *job.client, stop)
                         : AaveV3::reserve(job.chain, job.token, *job.client, stop);
    } catch (const std::exception&) {
      // A read that fails says nothing about the deposits: counting them as none would shrink the
      // totals without a word, so the chain is marked failed instead.
      return std::nullopt;
    }
    if (!reserve) {
      try {
        // Only whether this call throws matters; it tells a token without a reserve from a node
        // that doesn't answer.
        job.client->chainId(stop);
        return std::vector<std::pair<std::size_t, AavePosition>>{};  // the node is fine; nothing to read
      } catch (const std::exception&) {
        return std::nullopt;
      }
    }
    std::vector<std::pair<std::size_t, AavePosition>> found;
    try {
      for (const Target& target : targets) {
        const UInt128 balance = job.client->tokenBalance(reserve->aToken, target.address, "latest", stop);
        if (balance > 0) {
          found.push_back(
              {target.index, AavePosition{target.id, job.chain, job.token, balance, reserve->supplyAPY}});
        }
      }
    } catch (const std::exception&) {
      // One failed balance drops the whole job, including positions already found for earlier
      // wallets.
      return std::nullopt;
    }
    return found;
  };

  std::vector<std::future<std::optional<std::vector<std::pair<std::size_t, AavePosition>>>>> running;
  running.reserve(jobs.size());
  // The tasks refer to `targets`, `jobs` and `stop`, which must outlive them.
  for (const Job& job : jobs) running.push_back(std::async(std::launch::async, run, std::cref(job)));

  std::vector<std::pair<std::size_t, AavePosition>> gathered;
  std::set<std::string> failed;
  for (std::size_t i = 0; i < running.size(); ++i) {
    auto result = running[i].get();
    if (!result) {
      failed.insert(jobs[i].chain.id);
      continue;
    }
    gathered.insert(gathered.end(), result->begin(), result->end());
  }
  // Checked after every task has ended and before the result is built, so a cancelled read throws
  // instead of passing for failed chains.
  if (stop.stop_requested()) throw WalletError::cancelled();

  std::stable_sort(gathered.begin(), gathered.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    if (a.second.chain.name != b.second.chain.name) return a.second.chain.name < b.second.chain.name;
    return a.second.token.symbol < b.second.token.symbol;
  });
  AavePositions out;
  for (auto& [index, position] : gathered) out.positions.push_back(std::move(position));
  // Walking `chains` gives the caller's order, and two failed jobs on one chain don't list it
  // twice.
  for (const Chain& chain : chains) {
    if (failed.contains(chain.id)) out.failed.push_back(chain);
  }
  return out;
}

}  // namespace brisel::wallet
