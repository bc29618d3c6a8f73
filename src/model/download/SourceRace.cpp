#include "model/download/SourceRace.h"

#include "platform/DecimalText.h"
#include "platform/Http.h"
#include "platform/Log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

namespace brisel::model::SourceRace {

namespace {

// Time of one probe in seconds, or none when it failed in any way.
std::optional<double> probe(const platform::UserDefaults& defaults, platform::HttpSession& session,
                            ModelSource source, const std::string& model, const std::string& revision,
                            const ModelPin::File& file, bool ranged, std::int64_t length,
                            std::stop_token stop) {
  // A ranged probe on the mirror reads the first piece's own file: the object its transfers fetch.
  platform::HttpRequest request;
  request.url =
      ModelSources::address(defaults, source, model, revision, file.path,
                            source == ModelSource::mirror && ranged ? std::optional<int>(0) : std::nullopt);
  if (!ModelSources::isValidURL(request.url)) return std::nullopt;
  request.headers.push_back({"Range", "bytes=0-" + std::to_string(length - 1)});
  request.connectTimeout = std::chrono::seconds(6);
  request.timeout = std::chrono::seconds(6);
  request.followRedirects = true;  // as the transfers it stands for

  // A server that ignores the range would send the whole file: the probe stops reading once it has
  // what it asked for, so the race never costs more than the probe length per source.
  std::int64_t got = 0;
  bool enough = false;
  std::optional<std::chrono::steady_clock::time_point> finished;
  request.onResponse = [](const platform::HttpResponseHead& head) {
    return head.status == 200 || head.status == 206;
  };
  request.onBody = [&](std::span<const std::uint8_t> bytes) {
    got += static_cast<std::int64_t>(bytes.size());
    if (got < length) return true;
    enough = true;
    finished = std::chrono::steady_clock::now();
    return false;
  };

  const auto start = std::chrono::steady_clock::now();
  try {
    const auto response = session.send(request, stop);
    if (response.status != 200 && response.status != 206) return std::nullopt;
  } catch (const platform::HttpError& error) {
    // Stopping the body once the probe is complete is how a long answer ends; every other failure
    // (a refused status included) loses the time.
    if (error.kind() != platform::HttpError::Kind::aborted || !enough) return std::nullopt;
  }
  if (!enough) return std::nullopt;
  return std::chrono::duration<double>(*finished - start).count();
}

}  // namespace

std::vector<ModelSource> rank(const platform::UserDefaults& defaults, const std::string& model,
                              const std::optional<ModelPin>& pin, const std::string& revision,
                              const std::vector<ModelPin::File>& files,
                              const std::vector<ModelSource>& candidates, std::stop_token stop) {
  if (auto forced = ModelSources::forced(defaults)) return *forced;
  if (files.empty()) return candidates;

  const ModelPin::File* probeFile = &files.front();
  for (const auto& file : files) {
    if (file.size > probeFile->size) probeFile = &file;
  }
  const bool ranged = pin && pin->pieceSize < probeFile->size;
  const std::int64_t length = std::min<std::int64_t>(probeFile->size, probeLimit);

  std::map<ModelSource, double> times;
  if (length > 0) {
    platform::HttpSession session;  // the race's own, closed when it ends
    std::vector<std::optional<double>> results(candidates.size());
    {
      std::vector<std::jthread> probes;
      probes.reserve(candidates.size());
      for (std::size_t i = 0; i < candidates.size(); ++i) {
        probes.emplace_back([&, i] {
          results[i] =
              probe(defaults, session, candidates[i], model, revision, *probeFile, ranged, length, stop);
        });
      }
    }
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (results[i]) times[candidates[i]] = *results[i];
    }
    session.invalidate();
  }

  std::vector<std::pair<ModelSource, double>> timed(times.begin(), times.end());
  std::stable_sort(timed.begin(), timed.end(),
                   [](const auto& a, const auto& b) { return a.second < b.second; });
  std::vector<ModelSource> result;
  for (const auto& [source, seconds] : timed) result.push_back(source);
  for (const ModelSource source : ModelSources::live) {
    const bool candidate = std::find(candidates.begin(), candidates.end(), source) != candidates.end();
    if (candidate && !times.contains(source)) result.push_back(source);
  }

  std::string entries;
  for (const ModelSource source : result) {
    if (!entries.empty()) entries += ' ';
    entries += rawValue(source);
    entries += '=';
    if (const auto found = times.find(source); found != times.end()) {
      entries += platform::fixedDecimal(found->second, 2) + "s";
    } else {
      entries += '-';
    }
  }
  platform::Log("model-download").info("source race: " + entries);
  return result;
}

}  // namespace brisel::model::SourceRace
