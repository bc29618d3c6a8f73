// What the remote tool client costs on big answers from a local TLS server (cpp-httplib on 127.0.0.1):
//  - a tool call answered with an 8 MiB event stream (progress events, then the reply), and one whose
//    reply is a single 8 MiB event, beside the loopback transfer of the same bytes alone;
//  - listing 5,000 tools with five described parameters each, over pages (a listing asks for no
//    page after the one that brings it to 500 tools, so the second page carries 4,501).
// Prints the median time with the spread of the repeats and the peak memory the step added.
//   bench_mcp_client [REPEATS]

#include "Smoke.h"
#include "core/mcp/MCPClient.h"
#include "support/LocalServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace brisel;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// Peak resident memory of the process in KiB (VmHWM), and a reset of it to the current size.
long peakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The match at position 0 is a prefix test, and 6 is the length of "VmHWM:". strtol then skips
    // the padding and stops at the unit, so the result is in KiB. Without such a line the function
    // returns 0.
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}
long currentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}
// The temporary stream is flushed and closed at the end of the statement, so the reset has been
// written before the caller takes its baseline.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Events are added until the text reaches `bytes`, and the reply follows, so the result is longer
// than `bytes`. Callers that compare a body's size with `bytes` rely on this. Only the last event
// carries `id`; the progress events have none.
std::string progressStream(std::size_t bytes, const json& id) {
  std::string out;
  out.reserve(bytes + 256);
  int n = 0;
  const std::string pad(120, 'p');
  while (out.size() < bytes) {
    out += "event: message\ndata: " +
           json{{"jsonrpc", "2.0"},
                {"method", "notifications/progress"},
                {"params", {{"progressToken", 1}, {"progress", n++}, {"message", pad}}}}
               .dump() +
           "\n\n";
  }
  // The extra pair of braces makes "content" an array holding one object, not the object itself.
  out +=
      "event: message\ndata: " +
      json{{"jsonrpc", "2.0"}, {"id", id}, {"result", {{"content", {{{"type", "text"}, {"text", "done"}}}}}}}
          .dump() +
      "\n\n";
  return out;
}

// `bytes` counts the text alone; the JSON around it comes on top.
std::string bigEvent(std::size_t bytes, const json& id) {
  return "data: " +
         json{{"jsonrpc", "2.0"},
              {"id", id},
              {"result", {{"content", {{{"type", "text"}, {"text", std::string(bytes, 'x')}}}}}}}
             .dump() +
         "\n\n";
}

// Names run from tool_<from> to tool_<from + count - 1>, so pages with adjoining ranges share no
// name.
json toolPage(int from, int count) {
  json tools = json::array();
  for (int i = from; i < from + count; ++i) {
    json properties = json::object();
    for (int p = 0; p < 5; ++p) {
      // Odd fields are numbers: field1 and field3, while field0, field2 and field4 are strings.
      properties["field" + std::to_string(p)] = {
          {"type", p % 2 ? "number" : "string"},
          {"description", "The parameter number " + std::to_string(p)}};
    }
    tools.push_back(
        {{"name", "tool_" + std::to_string(i)},
         {"description", "Does thing number " + std::to_string(i) + " for the user"},
         {"inputSchema", {{"type", "object"}, {"properties", properties}, {"required", {"field0"}}}}});
  }
  return tools;
}

struct Figures {
  std::vector<double> ms;
  long peakAddedKiB = 0;
};

// Each repeat resets the peak before reading the baseline, so memory kept from earlier repeats is
// not counted as added. The server's handlers run in this same process, so what they allocate
// during the step counts too. The times come back sorted, as print() needs, while the peak is the
// largest of all repeats. `repeats` must be at least 1, or print() would index an empty vector.
template <class F>
Figures measure(int repeats, F&& step) {
  Figures f;
  for (int r = 0; r < repeats; ++r) {
    resetPeak();
    const long before = currentKiB();
    const auto start = Clock::now();
    step();
    f.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    f.peakAddedKiB = std::max(f.peakAddedKiB, peakKiB() - before);
  }
  std::sort(f.ms.begin(), f.ms.end());
  return f;
}

void print(const char* name, const Figures& f, double mib) {
  // With an even number of repeats this is the upper of the two middle times: index 2 of 4.
  const double median = f.ms[f.ms.size() / 2];
  // 8 MiB in 40 ms prints as 200 MiB/s; a `mib` of 0 marks a step without a byte size and prints
  // 0.0.
  std::printf("%-40s %9.1f ms  (%.1f-%.1f)  %7.1f MiB/s  peak +%.1f MiB\n", name, median, f.ms.front(),
              f.ms.back(), mib > 0 ? mib / (median / 1000) : 0.0, f.peakAddedKiB / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  // An argument that is not a number reads as 0 and is raised to one repeat.
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : brisel::bench::sized(5, 1);
  const auto cert =
      test::makeCertificate({.commonName = "bench", .basicConstraintsCA = true, .ipAddresses = {"127.0.0.1"}},
                            test::TestKey::p256());
  constexpr std::size_t kStream = 8u << 20;
  std::string mode = "progress";
  // A fresh client's call carries id 2 (after "initialize"); the answers are made once, up front.
  const std::string progressAnswer = progressStream(kStream, 2), bigAnswer = bigEvent(kStream, 2);
  // The handlers hold references to `mode` and `progressAnswer`, which are declared before the
  // server and so outlive it.
  auto server = test::LocalServer::tls(cert, [&](httplib::Server& s) {
    s.Post("/mcp", [&](const httplib::Request& req, httplib::Response& res) {
      const json body = json::parse(req.body);
      const std::string method = body.value("method", "");
      // A JSON-RPC message without an id is a notification and gets no reply, just an empty 202.
      if (!body.contains("id")) {
        res.status = 202;
        return;
      }
      json result = json::object();
      if (method == "initialize") result = {{"serverInfo", {{"name", "bench"}, {"version", "1"}}}};
      if (method == "tools/call") {
        res.set_content(
            mode == "progress" ? progressStream(kStream, body["id"]) : bigEvent(kStream, body["id"]),
            "text/event-stream");
        return;
      }
      if (method == "tools/list") {
        // The first page holds tool_0 to tool_498, the second tool_499 to tool_4999. Any cursor
        // selects the second page, and its lack of a nextCursor ends the listing.
        const bool first = !body["params"].contains("cursor");
        result = {{"tools", first ? toolPage(0, 499) : toolPage(499, 4501)}};
        if (first) result["nextCursor"] = "page-2";
      }
      res.set_content(json{{"jsonrpc", "2.0"}, {"id", body["id"]}, {"result", result}}.dump(),
                      "application/json");
    });
    s.Post("/raw", [&](const httplib::Request&, httplib::Response& res) {
      res.set_content(progressAnswer, "text/event-stream");
    });
  });
  // The server's own certificate is the trusted root here, so TLS verification has a chain to
  // accept.
  auto http =
      std::make_shared<platform::HttpSession>(platform::HttpSession::Options{.trustedRootsPEM = cert.pem()});
  const std::string url = server->url("/mcp");
  const double mib = kStream / 1048576.0;

  std::printf("bench_mcp_client: %d repeats, median (min-max), peak memory added by the step\n", repeats);
  print("loopback transfer of 8 MiB alone",
        measure(repeats,
                [&] {
                  platform::HttpRequest request{.method = "POST", .url = server->url("/raw")};
                  request.body = {'{', '}'};
                  // The raw answer is longer than kStream, so a shorter body means the transfer
                  // failed and its time must not be reported.
                  if (http->send(request).body.size() < kStream) std::abort();
                }),
        mib);
  const std::string stream = progressStream(kStream, 2);
  print("event stream parse only (progress)",
        measure(repeats,
                [&] {
                  if (!core::MCPClient::lastReply(stream)) std::abort();
                }),
        mib);
  for (const char* m : {"progress", "one event"}) {
    // The handler reads this on the next call: "progress" selects the many-event stream, any other
    // value the single big event.
    mode = m;
    const std::string name = std::string("tool call, 8 MiB stream (") + m + ")";
    print(name.c_str(),
          measure(repeats,
                  [&] {
                    // A new client per repeat puts the connect inside the measured time, while the
                    // HTTP session is shared by all repeats.
                    core::MCPClient client(url, std::nullopt, http);
                    client.connect();
                    if (client.call("t", json::object()).text.empty()) std::abort();
                  }),
          mib);
  }
  std::size_t listed = 0;
  const auto listing = measure(repeats, [&] {
    core::MCPClient client(url, std::nullopt, http);
    listed = client.tools().size();
  });
  print("list 5,000 tools over 2 pages", listing, 0);
  // Milliseconds times 1000 over the count: 50 ms for 5,000 tools is 10 us each.
  std::printf("  tools listed: %zu (%.1f us per tool)\n", listed,
              listing.ms[listing.ms.size() / 2] * 1000 / listed);
  // The exit status fails unless the last repeat joined both pages, 499 + 4,501.
  return listed == 5000 ? 0 : 1;
}
