/*
 * Keeps a peer script running as a child process and talks to it in JSON lines over two pipes. The
 * constructor spawns the script and blocks for its ready line; after that `send` writes commands
 * and `readLine` takes replies, with `buffer_` holding output that was read but not yet handed
 * out. `stop` ends the child and closes the pipes, both from the destructor and when the ready
 * line fails.
 */
#include "support/NodeServer.h"

#include <openssl/pem.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace brisel::test {

namespace {
std::filesystem::path peersFolder() { return std::filesystem::path(BRISEL_PEERS_DIR); }
}  // namespace

NodeServer::NodeServer(const std::string& script, const nlohmann::json& argument,
                       std::chrono::milliseconds timeout) {
  int in[2], out[2];
  // Close-on-exec keeps the parent's pipe ends out of child processes. A copy of the write end
  // left open in a child would keep the script from seeing end of input when `stdin_` closes. The
  // copies that `dup2` makes on 0 and 1 don't carry the flag, so the script keeps those.
  if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    throw std::runtime_error("pipe");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addchdir_np(&actions, peersFolder().c_str());
  const std::string node = (peersFolder() / "node_modules" / ".bin" / "node").string();
  const std::string path = (peersFolder() / script).string();
  const std::string text = argument.dump();
  std::vector<char*> argv{const_cast<char*>(node.c_str()), const_cast<char*>(path.c_str()),
                          const_cast<char*>(text.c_str()), nullptr};
  const int spawned = posix_spawn(&pid_, node.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  stdin_ = in[1];
  stdout_ = out[0];
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start node for " + script + " (are the test peers set up?)");
  }

  std::string line;
  // One deadline covers the whole wait: a ready line that arrives in pieces doesn't restart the
  // timeout.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (line.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{stdout_, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    const auto n = ::read(stdout_, buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  ready_ = nlohmann::json::parse(line.substr(0, line.find('\n')), nullptr, false);
  // A single read may bring more than the ready line; the rest is kept for the first `readLine`.
  if (line.find('\n') != std::string::npos) buffer_ = line.substr(line.find('\n') + 1);
  if (line.find('\n') == std::string::npos || ready_.is_discarded()) {
    // The destructor doesn't run when a constructor throws, so the child has to be ended and
    // reaped here.
    stop();
    throw std::runtime_error("the peer " + script + " did not get ready");
  }
}

NodeServer::~NodeServer() { stop(); }

void NodeServer::send(const nlohmann::json& command) {
  const std::string line = command.dump() + "\n";
  std::size_t written = 0;
  // A pipe may take only part of a long line, so writing resumes at `written`. A failed write ends
  // the loop without telling the caller.
  while (stdin_ >= 0 && written < line.size()) {
    const auto n = ::write(stdin_, line.data() + written, line.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
}

nlohmann::json NodeServer::readLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // A line already buffered is returned without polling. On a timeout the partial line stays in
  // `buffer_`, and a later call completes it.
  while (buffer_.find('\n') == std::string::npos && stdout_ >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{stdout_, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return nullptr;
    char chunk[4096];
    const auto n = ::read(stdout_, chunk, sizeof chunk);
    if (n <= 0) return nullptr;
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
  const auto end = buffer_.find('\n');
  if (end == std::string::npos) return nullptr;
  auto line = nlohmann::json::parse(buffer_.substr(0, end), nullptr, false);
  // The line is consumed even when it isn't JSON, so a malformed line gives null once and the next
  // call moves on.
  buffer_.erase(0, end + 1);
  return line.is_discarded() ? nlohmann::json() : line;
}

void NodeServer::stop() {
  if (stdin_ >= 0) ::close(stdin_);
  stdin_ = -1;
  // Polls 50 times at 20 ms, about one second, before killing. `pid_` and both descriptors go back
  // to -1, which makes a second call harmless.
  if (pid_ > 0) {
    int status = 0;
    // Closing its input ends the script; give it a moment, then end it.
    for (int i = 0; i < 50; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      usleep(20'000);
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }
  if (stdout_ >= 0) ::close(stdout_);
  stdout_ = -1;
}

void writePEMFiles(const TestCertificate& certificate, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "cert.pem") << certificate.pem();
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  if (!bio ||
      PEM_write_bio_PrivateKey(bio.get(), certificate.key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
    throw std::runtime_error("cannot write the test key");
  // `data` points into the BIO's own memory, so the bytes are copied out while `bio` is still
  // alive.
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  std::ofstream(folder / "key.pem") << std::string(data, static_cast<std::size_t>(size));
}

}  // namespace brisel::test
