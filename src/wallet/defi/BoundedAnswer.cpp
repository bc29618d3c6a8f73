/*
 * Collects an answer's body chunk by chunk, refusing the chunk that would cross the limit; a flag
 * lets the catch tell that stop from other transport failures.
 */
#include "wallet/defi/BoundedAnswer.h"

#include <span>

namespace brisel::wallet {

platform::HttpResponse sendBounded(platform::HttpSession& session, platform::HttpRequest request,
                                   std::size_t limit, std::string& body,
                                   const std::function<void()>& tooLarge, std::stop_token stop) {
  bool over = false;
  request.onBody = [&](std::span<const std::uint8_t> chunk) {
    // The crossing chunk is dropped whole: with a limit of 10 and 8 bytes held, a 3-byte chunk
    // leaves 8.
    if (body.size() + chunk.size() > limit) {
      over = true;
      return false;
    }
    body.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    return true;
  };
  try {
    return session.send(request, stop);
  } catch (const platform::HttpError&) {
    if (over) tooLarge();
    throw;
  }
}

}  // namespace brisel::wallet
