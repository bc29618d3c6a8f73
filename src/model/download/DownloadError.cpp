/*
 * Builds the errors of a failed download through one factory per kind, each composing the sentence
 * that what() returns and storing the raw values beside it. Callers can therefore branch on the
 * kind and the numbers without parsing text. Fields that a kind doesn't use keep their defaults,
 * so operator== can compare them all.
 */
#include "model/download/DownloadError.h"

#include "platform/DecimalText.h"
#include "platform/PlatformWords.h"

namespace brisel::model {

namespace {

// Decimal units, not binary ones: 2,500,000,000 bytes read as 2.5 GB.
std::string gigabytes(std::int64_t bytes) {
  return platform::fixedDecimal(static_cast<double>(bytes) / 1e9, 1) + " GB";
}

}  // namespace

DownloadError DownloadError::http(long status) {
  DownloadError error(Kind::http, "The server answered " + std::to_string(status) + ".");
  error.status_ = status;
  return error;
}

DownloadError DownloadError::sizeMismatch(std::string what) {
  DownloadError error(Kind::sizeMismatch, what + " came down the wrong size.");
  // Moved only now, because the message above still had to read it.
  error.subject_ = std::move(what);
  return error;
}

DownloadError DownloadError::checksum(std::string path) {
  DownloadError error(Kind::checksum, path + " failed its checksum.");
  error.subject_ = std::move(path);
  return error;
}

DownloadError DownloadError::noSpace(std::int64_t needed, std::int64_t free) {
  const std::string device(platform::PlatformWords::thisDevice);
  DownloadError error(Kind::noSpace, "Not enough space. Brisel needs " + gigabytes(needed) + " free and " +
                                         device + " has " + gigabytes(free) +
                                         ". Free up some space, then try again.");
  error.needed_ = needed;
  error.free_ = free;
  return error;
}

DownloadError DownloadError::offline() { return DownloadError(Kind::offline, "No internet connection."); }

}  // namespace brisel::model
