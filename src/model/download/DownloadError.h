#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace brisel::model {

// Why a model download failed. what() is the sentence the user sees.
class DownloadError : public std::runtime_error {
 public:
  enum class Kind { http, sizeMismatch, checksum, noSpace, offline };

  // The server answered with another status than the one expected (0: no answer at all).
  static DownloadError http(long status);
  // A file (or "<file> piece <k>") came down with the wrong number of bytes.
  static DownloadError sizeMismatch(std::string what);
  // A file's digest did not match its pin.
  static DownloadError checksum(std::string path);
  // The volume lacks the room for what is still to come.
  static DownloadError noSpace(std::int64_t needed, std::int64_t free);
  static DownloadError offline();

  Kind kind() const { return kind_; }
  long status() const { return status_; }                  // http
  const std::string& subject() const { return subject_; }  // sizeMismatch, checksum
  std::int64_t needed() const { return needed_; }          // noSpace
  std::int64_t free() const { return free_; }              // noSpace

  friend bool operator==(const DownloadError& a, const DownloadError& b) {
    return a.kind_ == b.kind_ && a.status_ == b.status_ && a.subject_ == b.subject_ &&
           a.needed_ == b.needed_ && a.free_ == b.free_;
  }

 private:
  DownloadError(Kind kind, std::string message) : std::runtime_error(std::move(message)), kind_(kind) {}

  Kind kind_;
  long status_ = 0;
  std::string subject_;
  std::int64_t needed_ = 0;
  std::int64_t free_ = 0;
};

// A download step stopped because its task was cancelled; not a failure to report.
class DownloadCancelled : public std::runtime_error {
 public:
  DownloadCancelled() : std::runtime_error("The download was cancelled.") {}
};

}  // namespace brisel::model
