#pragma once

// The local EVM node that the on-chain tests share: ganache, started by scripts/with-services with the
// funded accounts of the test mnemonic and its URL in BRISEL_TEST_EVM_RPC. ctest runs tests in
// parallel against the one node, so each test that sends holds the node for itself while it runs: two
// tests' transactions arriving at the same moment race on the funder's nonce or on the miner, and can
// leave the node with a stale pending nonce and a transaction that is never mined.

#include "wallet/Chain.h"
#include "wallet/JSON.h"
#include "wallet/evm/EVMClient.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace brisel::wallet::test {

// The node's URL, or "" when the tests run outside scripts/with-services.
inline std::string nodeURL() {
  const char* url = std::getenv("BRISEL_TEST_EVM_RPC");
  return url ? url : "";
}

// The node as a network of the chain table: chain id 1337, its own coin ETH, read through `rpc` (the
// node itself, or a proxy in front of it), with a test explorer.
inline Chain localChain(const std::string& rpc) {
  return Chain{"ganache", "Local", ChainKind::evm,          1337, "ETH",       18,
               "",        rpc,     "https://explorer.test", true, std::nullopt};
}

// The node's first account: unlocked, and holding the test mnemonic's funds.
inline constexpr const char* kFunder = "0xf39Fd6e51aad88F6F4ce6aB8827279cffFb92266";

// Sends `tx` from one of the node's unlocked accounts (eth_sendTransaction) and waits until it is
// mined; its hash. Unless `tx` names one, the nonce is the account's count of mined transactions,
// sent with it: the node's own pick can lag its last block on a busy machine, and it then refuses
// the send as a repeat of the one just mined. (The caller holds the node's lock, so nothing else
// sends from the account meanwhile.)
inline std::string sendFromNodeAccount(const EVMClient& node, JSON tx) {
  if (!tx.contains("nonce") && tx.contains("from"))
    tx["nonce"] = node.rpc().call("eth_getTransactionCount", {tx["from"], "latest"});
  const JSON hash = node.rpc().call("eth_sendTransaction", {tx});
  node.waitForReceipt(hash.get<std::string>(), std::chrono::seconds(30), std::chrono::milliseconds(50));
  return hash.get<std::string>();
}

// An exclusive lock on a file named after the node's address, held across processes until destroyed.
class NodeLock {
 public:
  explicit NodeLock(const std::string& url) {
    std::string name = "brisel-evm-node-";
    for (char c : url) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    const std::string path = (std::filesystem::temp_directory_path() / (name + ".lock")).string();
    fd_ = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~NodeLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  NodeLock(const NodeLock&) = delete;
  NodeLock& operator=(const NodeLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The creation code of a compiled test contract in the test data (`name`.bin), as hex without "0x".
inline std::string contractCode(const std::string& name) {
  std::ifstream in(std::string(BRISEL_TEST_DATA_DIR) + "/" + name + ".bin");
  std::stringstream text;
  text << in.rdbuf();
  std::string code = text.str();
  while (!code.empty() && std::isspace(static_cast<unsigned char>(code.back()))) code.pop_back();
  return code;
}

}  // namespace brisel::wallet::test
