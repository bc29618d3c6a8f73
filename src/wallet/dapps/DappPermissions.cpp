/*
 * Keeps the connected sites in memory and writes the whole list to the user defaults after a
 * change. Edits of one site go through change(), which works on a copy, publishes it and then
 * saves. Disconnects by origin text take their own path, since they hold even when the write fails
 * and have to be announced; their origins stay in unsaved_ until a write succeeds or the site
 * connects again. Observers sit in a shared registry that posted notices and Observation handles
 * hold weakly, so both may outlive the permissions object.
 */
#include "wallet/dapps/DappPermissions.h"

#include "platform/Log.h"
#include "wallet/service/BookStorage.h"

#include <algorithm>

namespace brisel::wallet {

// Ids start at 1 and only grow, so the map's order is the order of registration and 0 can stand
// for no observer.
struct DappPermissions::Observation::Registry {
  std::uint64_t last = 0;
  std::map<std::uint64_t, Observer> observers;
};

DappPermissions::Observation::Observation(std::weak_ptr<Registry> registry, std::uint64_t id)
    : registry_(std::move(registry)), id_(id) {}

// The id moves along with the registry, so destroying the moved-from handle removes nothing.
DappPermissions::Observation::Observation(Observation&& other) noexcept
    : registry_(std::move(other.registry_)), id_(std::exchange(other.id_, 0)) {}

DappPermissions::Observation& DappPermissions::Observation::operator=(Observation&& other) noexcept {
  if (this != &other) {
    // The observer held so far is removed first; otherwise it would stay registered with no handle
    // left to remove it.
    release();
    registry_ = std::move(other.registry_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

DappPermissions::Observation::~Observation() { release(); }

void DappPermissions::Observation::release() {
  // The lock fails when the handle outlives the permissions object, and then there is nothing to
  // erase. Erasing an id that isn't in the map does nothing.
  if (auto registry = registry_.lock()) registry->observers.erase(id_);
  registry_.reset();
  id_ = 0;
}

void to_json(core::Json& j, const DappPermissions::Site& site) {
  j = core::ObjectWriter()
          .put("origin", site.origin)
          .put("walletID", site.walletID)
          .put("address", site.address)
          .put("chainID", site.chainID)
          .put("solana", site.solana)
          .put("connected", site.connected)
          .put("lastUsed", site.lastUsed)
          .take();
}

void from_json(const core::Json& j, DappPermissions::Site& site) {
  const core::ObjectReader r(j);
  site.origin = r.required<std::string>("origin");
  site.walletID = r.required<platform::Uuid>("walletID");
  site.address = r.required<std::string>("address");
  site.chainID = r.required<std::uint64_t>("chainID");
  site.solana = r.optional<std::string>("solana");
  site.connected = r.required<platform::Date>("connected");
  site.lastUsed = r.required<platform::Date>("lastUsed");
}

namespace {

DappPermissions::Site decodeSite(const nlohmann::json& j) { return j.get<DappPermissions::Site>(); }

}  // namespace

DappPermissions::DappPermissions(std::shared_ptr<platform::UserDefaults> defaults,
                                 platform::MainExecutor& executor, std::function<platform::Date()> now)
    : defaults_(std::move(defaults)),
      executor_(executor),
      now_(std::move(now)),
      registry_(std::make_shared<Observation::Registry>()) {
  auto read = books::readList<Site>(*defaults_, key, decodeSite);
  sites_.set(std::move(read.records));
  if (!read.damaged) return;
  // Kept aside before anything is written over it: the sites that did not decode stay on disk.
  try {
    const std::string aside = books::asideKey(*defaults_, key);
    // The readable sites replace the list in the same write, so the next start finds nothing to
    // keep aside again.
    defaults_->set({{aside, defaults_->value(key).value_or(nlohmann::json())},
                    {std::string(key), nlohmann::json(sites_.get())}});
    // Set only after the write went through, so keptAside() doesn't name a key that was never
    // written.
    keptAside_ = aside;
    platform::Log("dapps").error("The connected sites could not all be read; kept them as " + aside);
  } catch (const std::exception& error) {
    platform::Log("dapps").error(std::string("The connected sites could not be read or kept aside: ") +
                                 error.what());
  }
}

DappPermissions::~DappPermissions() = default;

// Hands `edit` a copy of the list and the first site with the origin's text. When `edit` returns
// false the copy is dropped, and nothing is published or saved. The iterator points into that
// copy, so `edit` must not use it again after an insert or erase.
template <class Edit>
void DappPermissions::change(const DappOrigin& origin, Edit edit) {
  const std::string text = origin.description();
  std::vector<Site> list = sites_.get();
  const auto it = std::find_if(list.begin(), list.end(), [&](const Site& s) { return s.origin == text; });
  if (!edit(list, it)) return;
  // A site connected again was approved again: its old disconnect no longer needs writing.
  unsaved_.erase(text);
  sites_.set(std::move(list));
  save();
}

std::optional<DappPermissions::Site> DappPermissions::site(const DappOrigin& origin) const {
  const std::string text = origin.description();
  const auto& list = sites_.get();
  const auto it = std::find_if(list.begin(), list.end(), [&](const Site& s) { return s.origin == text; });
  if (it == list.end()) return std::nullopt;
  return *it;
}

void DappPermissions::connect(const DappOrigin& origin, const platform::Uuid& walletID,
                              const std::string& address, std::uint64_t chainID) {
  const platform::Date now = now_();
  change(origin, [&](std::vector<Site>& list, std::vector<Site>::iterator it) {
    if (it != list.end()) {
      // Compared before walletID is overwritten: the Solana key belongs to the wallet it was
      // connected with, so it goes when the site moves to another one. With the same wallet both
      // sides stay, and `connected` keeps its first date either way.
      if (it->walletID != walletID) it->solana.reset();
      it->walletID = walletID;
      it->address = address;
      it->chainID = chainID;
      it->lastUsed = now;
    } else {
      list.insert(list.begin(),
                  Site{origin.description(), walletID, address, chainID, std::nullopt, now, now});
    }
    return true;
  });
}

void DappPermissions::connectSolana(const DappOrigin& origin, const platform::Uuid& walletID,
                                    const std::string& address) {
  const platform::Date now = now_();
  change(origin, [&](std::vector<Site>& list, std::vector<Site>::iterator it) {
    if (it != list.end()) {
      // The mirror of connect(): the EVM address of another wallet must not stay beside this key.
      // The chain is left as it was.
      if (it->walletID != walletID) {
        it->address.clear();
        it->walletID = walletID;
      }
      it->solana = address;
      it->lastUsed = now;
    } else {
      // The empty address marks the site as Solana-only, which disconnectSolana() tests for.
      list.insert(list.begin(), Site{origin.description(), walletID, "", 1, address, now, now});
    }
    return true;
  });
}

void DappPermissions::disconnectSolana(const DappOrigin& origin) {
  change(origin, [](std::vector<Site>& list, std::vector<Site>::iterator it) {
    if (it == list.end()) return false;
    // Without an EVM address the record would connect the site to nothing, so it is erased whole.
    if (it->address.empty()) {
      list.erase(it);
    } else {
      it->solana.reset();
    }
    return true;
  });
}

// Does nothing for an origin that isn't connected, so a chain picked before connecting is not
// recorded here.
void DappPermissions::setChain(const DappOrigin& origin, std::uint64_t chainID) {
  change(origin, [&](std::vector<Site>& list, std::vector<Site>::iterator it) {
    if (it == list.end()) return false;
    it->chainID = chainID;
    return true;
  });
}

void DappPermissions::touch(const DappOrigin& origin) {
  const platform::Date now = now_();
  change(origin, [&](std::vector<Site>& list, std::vector<Site>::iterator it) {
    if (it == list.end()) return false;
    it->lastUsed = now;
    return true;
  });
}

// Bypasses change(), which edits one site and stops early when `edit` declines. Here every match
// goes, and the save and the notice follow whether or not there was one, the notice even after a
// failed write.
bool DappPermissions::disconnect(const std::string& origin) {
  const auto& list = sites_.get();
  // Cut off in memory at once, whatever the disk says: a revocation fails closed. It counts as unsaved
  // until a write of the list succeeds, so watchers of the list see it as such from the start.
  if (std::any_of(list.begin(), list.end(), [&](const Site& s) { return s.origin == origin; }))
    unsaved_.insert(origin);
  sites_.modify([&](std::vector<Site>& sites) {
    std::erase_if(sites, [&](const Site& s) { return s.origin == origin; });
  });
  const bool saved = save();
  announce(origin);
  return saved;
}

bool DappPermissions::disconnectAll() {
  // A copy, because each disconnect() below changes the list being walked.
  const auto before = sites_.get();
  bool saved = true;
  // disconnect() stands to the left of && so that it runs for every site. If the first of three
  // writes fails, the other two sites are still removed and the result stays false.
  for (const Site& site : before) saved = disconnect(site.origin) && saved;
  return saved;
}

bool DappPermissions::disconnect(const platform::Uuid& walletID) {
  const auto before = sites_.get();
  bool saved = true;
  for (const Site& site : before) {
    if (site.walletID == walletID) saved = disconnect(site.origin) && saved;
  }
  return saved;
}

bool DappPermissions::retrySave() {
  // With no removal pending this reports success without touching the disk.
  if (unsaved_.empty()) return true;
  const bool saved = save();
  if (observer_) observer_();
  return saved;
}

DappPermissions::Observation DappPermissions::observe(Observer observer) {
  const std::uint64_t id = ++registry_->last;
  registry_->observers.emplace(id, std::move(observer));
  return Observation(registry_, id);
}

bool DappPermissions::save() {
  try {
    defaults_->set(key, nlohmann::json(sites_.get()));
  } catch (const std::exception& error) {
    // The list in memory stays as changed; the next change tries the write again.
    platform::Log("dapps").error(std::string("Couldn't save the connected sites: ") + error.what());
    if (saveFailed_) saveFailed_();
    return false;
  }
  // A write carries the whole list, so one success settles every pending removal: after two failed
  // disconnects, a later connect() that saves clears both.
  if (!unsaved_.empty()) {
    unsaved_.clear();
    if (observer_) observer_();
  }
  return true;
}

void DappPermissions::announce(const std::string& origin) {
  // Only observers registered by now hear it, and only those still registered when it is delivered.
  executor_.post([registry = std::weak_ptr(registry_), origin, upTo = registry_->last] {
    auto alive = registry.lock();
    if (!alive) return;
    // Looks up the next id afresh each round, since an observer may change the map while it runs.
    // With ids 1, 2 and 3 and upTo 3, if observer 1 removes 2, the search after 1 finds 3; one
    // added meanwhile gets id 4 and is passed over.
    for (std::uint64_t after = 0;;) {
      const auto it = alive->observers.upper_bound(after);
      if (it == alive->observers.end() || it->first > upTo) return;
      after = it->first;
      const Observer observer = it->second;  // a copy: it may remove itself or others
      observer(origin);
    }
  });
}

}  // namespace brisel::wallet
