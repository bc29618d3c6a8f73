/*
 * Fixes the exact texts BatchSend produces: the JSON arguments built from recipient rows, the
 * error outcome, and the sentence shown for a tool's JSON answer. The reply cases compare the
 * complete sentence for pay.csv, so wording, order and punctuation all count.
 */
#include "core/tools/BatchSend.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace brisel::core {
namespace {

TEST(BatchSend, ArgumentsKeepTheRowsInOrderAndNameTheChainLast) {
  // Compared as text, so key order matters. An empty amount stays in its row as "", while a
  // missing chain drops the key altogether.
  EXPECT_EQ(
      BatchSend::arguments("USDC", {{"0xa", "5"}, {"0xb", ""}}, "Base"),
      R"({"symbol":"USDC","recipients":[{"address":"0xa","amount":"5"},{"address":"0xb","amount":""}],"chain":"Base"})");
  EXPECT_EQ(BatchSend::arguments("ETH", {}, std::nullopt), R"({"symbol":"ETH","recipients":[]})");
  // Text from the file is data: quotes and backslashes are escaped, never closing the string.
  const auto odd = nlohmann::json::parse(BatchSend::arguments("USDC", {{"0x\"}", "1"}}, std::nullopt));
  EXPECT_EQ(odd["recipients"][0]["address"], "0x\"}");
  EXPECT_EQ(BatchSend::failure("No wallet \"yet\".").content, R"({"error":"No wallet \"yet\"."})");
}

TEST(BatchSend, Replies) {
  // Ends a reply only when the list can go out; reasons take its place.
  const std::string tail =
      " Review the list below. One approval with your wallet password sends them one after another, and you "
      "can follow each transfer here.";
  struct Case {
    const char* content;
    std::string reply;
  };
  // A question is returned alone, even when reasons come with it. In the left_out case the number
  // 7 is skipped because it is not text, so two of five entries are shown and the rest becomes "3
  // more"; with two of two shown, that ending disappears.
  const std::vector<Case> cases{
      {"not json", "I couldn't check that list."},
      {R"({"question":"Which token?","reasons":["x"]})", "Which token?"},
      {R"({"error":"No wallet yet."})", "No wallet yet."},
      {R"({"recipients":1,"total":"5 USDC","network":"Base"})",
       "pay.csv has **1 recipient**, 5 USDC in total on Base." + tail},
      {R"({"recipients":3,"total":"15 USDC","network":"Base","left_out":["row 4: bad address",7,"row 9: no amount"],"left_out_count":5})",
       "pay.csv has **3 recipients**, 15 USDC in total on Base. Left out: row 4: bad address; row 9: no "
       "amount, and 3 more." +
           tail},
      {R"({"recipients":3,"total":"15 USDC","network":"Base","left_out":["a","b"],"left_out_count":2})",
       "pay.csv has **3 recipients**, 15 USDC in total on Base. Left out: a; b." + tail},
      {R"({"total":"0 USDC"})", tail},
      {R"({"recipients":2.0,"reasons":["Not enough USDC.","Add funds first."]})",
       "It can't go out yet: Not enough USDC. Add funds first."},
      {R"({"recipients":2,"total":"2 USDC","network":"Base","reasons":["Not enough USDC."]})",
       "pay.csv has **2 recipients**, 2 USDC in total on Base. It can't go out yet: Not enough USDC."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BatchSend::reply(ToolOutcome(c.content), "pay.csv"), c.reply) << c.content;
}

}  // namespace
}  // namespace brisel::core
