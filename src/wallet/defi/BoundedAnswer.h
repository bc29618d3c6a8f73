#pragma once

// An HTTP exchange with a service whose answer is kept to a size: a longer answer ends the transfer
// at the limit, so a faulty or hostile service cannot make the program hold an unbounded body.

#include "platform/Http.h"

#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>

namespace brisel::wallet {

// Sends `request` and appends its answer to `body`, at most `limit` bytes of it. When the answer is
// longer, `tooLarge` throws the caller's own error in place of the transport's; other transport
// failures pass through.
platform::HttpResponse sendBounded(platform::HttpSession& session, platform::HttpRequest request,
                                   std::size_t limit, std::string& body,
                                   const std::function<void()>& tooLarge, std::stop_token stop);

}  // namespace brisel::wallet
