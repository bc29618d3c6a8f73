#pragma once

// The sites the user connected, and to what: wallet, EVM address, EVM chain and Solana key per
// origin. The list lives in the user defaults under "brisel.dapps.sites" as one JSON array, newest
// connection first, and is written through on every change.
//
// Every disconnection of a site is announced to the observers with the site's origin text. Notices
// are delivered on the main executor, after the call that disconnected, in the order they were
// made; an observer removed before its turn is not called.
//
// Used on the main executor only (the request routers, the browser, the settings pane); no lock.

#include "core/json/JsonCoding.h"
#include "platform/Date.h"
#include "platform/MainExecutor.h"
#include "platform/Observable.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "wallet/dapps/DappOrigin.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brisel::wallet {

class DappPermissions {
 public:
  struct Site {
    std::string origin;  // DappOrigin::description()
    platform::Uuid walletID;
    std::string address;  // EIP-55 text as the connect flow wrote it; empty for a Solana-only site
    std::uint64_t chainID = 1;
    std::optional<std::string> solana;  // Base58 public key
    platform::Date connected;
    platform::Date lastUsed;

    friend bool operator==(const Site&, const Site&) = default;
  };

  using Observer = std::function<void(const std::string& origin)>;

  // Removes its observer when destroyed.
  class Observation {
   public:
    Observation() = default;
    Observation(Observation&& other) noexcept;
    Observation& operator=(Observation&& other) noexcept;
    ~Observation();

   private:
    friend class DappPermissions;
    struct Registry;
    Observation(std::weak_ptr<Registry> registry, std::uint64_t id);
    void release();
    std::weak_ptr<Registry> registry_;
    std::uint64_t id_ = 0;
  };

  static constexpr const char* key = "brisel.dapps.sites";
  // The name of the disconnection notice.
  static constexpr const char* disconnectedNotice = "brisel.dapps.disconnected";

  // Reads the list once. Sites that do not decode are dropped from the list, and the stored value as
  // it was is first copied aside under the key plus ".corrupt-" plus the Unix time, so the next save
  // loses nothing that was there.
  DappPermissions(std::shared_ptr<platform::UserDefaults> defaults, platform::MainExecutor& executor,
                  std::function<platform::Date()> now = platform::Date::now);
  ~DappPermissions();
  DappPermissions(const DappPermissions&) = delete;
  DappPermissions& operator=(const DappPermissions&) = delete;

  // Observable: notified only when the list really changes.
  const platform::Observable<std::vector<Site>>& sites() const { return sites_; }
  // The first site whose origin text is exactly the origin's description.
  std::optional<Site> site(const DappOrigin& origin) const;

  void connect(const DappOrigin& origin, const platform::Uuid& walletID, const std::string& address,
               std::uint64_t chainID);
  void connectSolana(const DappOrigin& origin, const platform::Uuid& walletID, const std::string& address);
  // Drops the Solana side; a site with no EVM address goes altogether. Announces nothing.
  void disconnectSolana(const DappOrigin& origin);
  void setChain(const DappOrigin& origin, std::uint64_t chainID);
  void touch(const DappOrigin& origin);
  // Removes every site with this origin text, saves and announces it, even when none matched. The
  // site is cut off in memory at once; when the list cannot be written it is held among the unsaved
  // disconnects (it gets no account this run) and false comes back.
  bool disconnect(const std::string& origin);
  // Each site as the list stood, in order: removed, saved and announced one by one. False when any
  // of them could not be written.
  bool disconnectAll();
  // The same for every site of the wallet.
  bool disconnect(const platform::Uuid& walletID);
  // The origins disconnected in memory whose removal is not on disk yet, until a write succeeds.
  const std::set<std::string>& unsavedDisconnects() const { return unsaved_; }
  // Writes the list again; true (and none unsaved) when it was written.
  bool retrySave();
  // Called after any write of the list fails, and when the unsaved disconnects change.
  void onSaveFailed(std::function<void()> failed) { saveFailed_ = std::move(failed); }
  void onUnsavedChanged(std::function<void()> changed) { observer_ = std::move(changed); }

  // Calls `observer` with the origin text of every disconnection from now on.
  [[nodiscard]] Observation observe(Observer observer);

  // The key the last damaged value was copied to at start, if any.
  const std::optional<std::string>& keptAside() const { return keptAside_; }

 private:
  // Changes the list through `edit` (which gets the site of the origin, or end()), then saves.
  template <class Edit>
  void change(const DappOrigin& origin, Edit edit);
  bool save();
  void announce(const std::string& origin);

  std::shared_ptr<platform::UserDefaults> defaults_;
  platform::MainExecutor& executor_;
  std::function<platform::Date()> now_;
  platform::Observable<std::vector<Site>> sites_;
  std::optional<std::string> keptAside_;
  std::set<std::string> unsaved_;
  std::function<void()> saveFailed_;
  std::function<void()> observer_;
  std::shared_ptr<Observation::Registry> registry_;
};

// JSON of one site: "origin", "walletID" (upper-case UUID text), "address", "chainID" (an integer),
// "solana" (left out when none), "connected" and "lastUsed" (seconds since 2001). Every key but
// "solana" is required.
void to_json(core::Json& j, const DappPermissions::Site& site);
void from_json(const core::Json& j, DappPermissions::Site& site);

}  // namespace brisel::wallet
