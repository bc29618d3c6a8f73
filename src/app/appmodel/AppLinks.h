#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace brisel::app {

// The in-app links that pages own ("batch:…", "earn-deposit:…"): each page adds a
// handler for its prefix when it is built, and the app model asks here before its own fallback
// (a toast or the page itself). A link nobody has claimed is not followed. Used on the main thread.
class AppLinks {
 public:
  // Takes the link in full and says whether it was followed.
  using Handler = std::function<bool(const std::string& link)>;

  // Links starting with `prefix` go to `handler`; a later handler for a longer prefix wins.
  void add(std::string prefix, Handler handler);
  // Whether some handler followed the link.
  bool follow(const std::string& link) const;

 private:
  std::vector<std::pair<std::string, Handler>> handlers_;
};

}  // namespace brisel::app
