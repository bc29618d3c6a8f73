/*
 * Carries a signal's number from the handler to the event loop over a socket pair: the handler
 * writes one byte, the notifier wakes drain(), and that emits received for each byte and asks the
 * application to quit. The descriptors and previous handlers are file-wide state.
 */
#include "app/host/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace brisel::app {

namespace {

// The handler may touch nothing but this descriptor.
std::atomic<int> writeEnd{-1};
int readEnd = -1;
struct sigaction previousTerm {};
struct sigaction previousInt {};

extern "C" void onQuitSignal(int signal) {
  // write may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  const int fd = writeEnd.load();
  if (fd >= 0) (void)!::write(fd, &byte, 1);
  errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
  if (writeEnd.load() >= 0) throw std::logic_error("Quit signals are already hooked.");
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) {
    throw std::runtime_error("Couldn't make the quit signal pipe.");
  }
  readEnd = fds[0];
  writeEnd.store(fds[1]);
  notifier_ = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });

  // Installed last, so the pair and its reader exist before a signal reaches the handler.
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, &previousTerm);
  ::sigaction(SIGINT, &action, &previousInt);
}

QuitSignals::~QuitSignals() {
  ::sigaction(SIGTERM, &previousTerm, nullptr);
  ::sigaction(SIGINT, &previousInt, nullptr);
  // The previous handlers are back by now, and the descriptor is withdrawn before it is closed.
  const int fd = writeEnd.exchange(-1);
  delete notifier_;
  notifier_ = nullptr;
  if (fd >= 0) ::close(fd);
  if (readEnd >= 0) ::close(readEnd);
  readEnd = -1;
}

void QuitSignals::drain() {
  unsigned char bytes[16];
  const auto count = ::read(readEnd, bytes, sizeof bytes);
  for (ssize_t i = 0; i < count; ++i) emit received(bytes[i]);
  if (count > 0) QCoreApplication::quit();
}

}  // namespace brisel::app
