/*
 * Feeds the record decoders JSON bodies with one thing wrong and checks the DecodingError that
 * comes out. Each table row pairs a body with a reader, and one loop compares the error's kind,
 * its path and a piece of its description. Many Message, Approval and CloudProof rows start from a
 * shared well-formed body that with or without changes by one member. A second test decodes those
 * shared bodies unchanged, so a row's failure can be put down to its change.
 */
#include "core/records/Action.h"
#include "core/records/Attachment.h"
#include "core/records/Card.h"
#include "core/records/CloudProof.h"
#include "core/records/Conversation.h"
#include "core/records/Message.h"

#include <gtest/gtest.h>

#include <functional>

namespace brisel::core {
namespace {

using Kind = DecodingError::Kind;

// Gives the decoders of different record types one signature, so read<Card> and read<Message> fit
// the same std::function column of the table. The decoded value is dropped because the cases look
// only at whether and how decoding throws.
template <class T>
void read(const Json& j) {
  (void)decode<T>(j);
}

// Well-formed bodies that the cases below spoil one member at a time.
const std::string kApproval =
    R"({"kind":"Send","title":"t","lines":[["To","x"]],"checks":[],"success":"ok"})";
// Has no card, attachment, run or proof, which a message may lack. The rows that remove note, done
// or blocks therefore test members that must be present.
const std::string kMessage =
    R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","role":"user","text":"hi","steps":0,"tools":[],"blocks":[],
        "actions":[],"done":true,"note":false})";
// The checks list is empty, so the row about an unknown status can put in one whole check and
// expect the path checks[0].status.
const std::string kProof =
    R"({"model":"m","tee":"t","nonce":"n","fetchedAt":1.5,"measurements":[],"checks":[],"completions":1,
        "signedCompletions":1})";

// Parses the base anew on each call, so one row's change can't reach another. The index operator
// overwrites a present key but adds a missing one, so a misspelt key would leave the original
// member intact. Passing nullptr stores a JSON null, which the table expects as valueNotFound,
// whereas a removed member is keyNotFound.
Json with(const std::string& base, const char* key, const Json& value) {
  Json j = Json::parse(base);
  j[key] = value;
  return j;
}
// Erasing a key that isn't there does nothing. A misspelt key would leave the body well-formed,
// and the row would then end in the loop's ADD_FAILURE instead of passing unnoticed.
Json without(const std::string& base, const char* key) {
  Json j = Json::parse(base);
  j.erase(key);
  return j;
}

// The expected path depends on the fault. For a missing member it names the object that lacks it,
// as in bars.rows[0] for a row without tone. For a bad value it goes down to the value itself, so
// the number in [["To",1]] is reported at lines[0][1].
TEST(RecordsDecoding, MalformedInputsFailWithWhatAndWhere) {
  // Rows fill these members by position, so a new member or a changed order has to be carried
  // through the whole table.
  struct Case {
    const char* what;
    std::function<void(const Json&)> reader;
    Json input;
    Kind kind;
    std::string path;
    std::string inDescription;  // a piece of the error's sentence
  };
  // A value of another JSON type is a typeMismatch, while a number that its field can't hold is
  // dataCorrupted. The range rows sit just past the limits: 4294967296 is one more than the
  // largest UInt32, and 9223372036854775808 is one more than the largest signed 64-bit integer.
  // That second number is parsed from text because it doesn't fit a signed C++ literal. The pay
  // row uses 1e300 to reach the same refusal through a double.
  const Case cases[] = {
      // Tagged variants: none, two, or only foreign kind names.
      {"card without kind", read<Card>, Json::object(), Kind::typeMismatch, "",
       "Invalid number of keys found, expected one."},
      {"card with two kinds", read<Card>, Json::parse(R"({"code":{"_0":"a"},"memory":{"_0":"b"}})"),
       Kind::typeMismatch, "", "Invalid number of keys found, expected one."},
      {"card of unknown kind", read<Card>, Json::parse(R"({"chart":{}})"), Kind::typeMismatch, "",
       "Invalid number of keys found, expected one."},
      {"card that is an array", read<Card>, Json::array(), Kind::typeMismatch, "", "found an array"},
      {"payload that is not an object", read<Card>, Json::parse(R"({"buildProgress":[]})"),
       Kind::typeMismatch, "buildProgress", "found an array"},
      {"block with text and card", read<Block>,
       Json::parse(R"({"text":{"_0":"a"},"card":{"_0":{"flapLaunch":{}}}})"), Kind::typeMismatch, "",
       "Invalid number of keys found, expected one."},
      {"block with only other names", read<Block>, Json::parse(R"({"extra":{}})"), Kind::typeMismatch, "",
       "Invalid number of keys found, expected one."},
      {"text block without _0", read<Block>, Json::parse(R"({"text":{}})"), Kind::keyNotFound, "text",
       "\"_0\""},
      // Missing and null members.
      {"catalog with _0 in place of group", read<Card>, Json::parse(R"({"catalog":{"_0":"Data"}})"),
       Kind::keyNotFound, "catalog", "\"group\""},
      {"inbox without approval", read<Card>, Json::parse(R"({"inbox":{"items":[]}})"), Kind::keyNotFound,
       "inbox", "\"approval\""},
      {"bar row without tone", read<Card>,
       Json::parse(
           R"({"bars":{"title":"t","rows":[{"label":"a","value":1,"display":"1","highlight":true}]}})"),
       Kind::keyNotFound, "bars.rows[0]", "\"tone\""},
      {"flow step with guard, not isGuard", read<FlowStep>,
       Json::parse(R"({"title":"t","detail":"d","guard":true})"), Kind::keyNotFound, "", "\"isGuard\""},
      {"approval without success", read<Approval>, without(kApproval, "success"), Kind::keyNotFound, "",
       "\"success\""},
      {"approval with null title", read<Approval>, with(kApproval, "title", nullptr), Kind::valueNotFound,
       "title", "null"},
      {"action without primary", read<Action>, Json::parse(R"({"title":"t"})"), Kind::keyNotFound, "",
       "\"primary\""},
      {"message without note", read<Message>, without(kMessage, "note"), Kind::keyNotFound, "", "\"note\""},
      {"message without done", read<Message>, without(kMessage, "done"), Kind::keyNotFound, "", "\"done\""},
      {"message without blocks", read<Message>, without(kMessage, "blocks"), Kind::keyNotFound, "",
       "\"blocks\""},
      {"conversation without when", read<Conversation>,
       Json::parse(R"({"id":"x","title":"t","messages":[]})"), Kind::keyNotFound, "", "\"when\""},
      {"attachment without source", read<Attachment>, Json::parse(R"({"name":"a","kind":"doc","size":""})"),
       Kind::keyNotFound, "", "\"source\""},
      {"proof without fetchedAt", read<CloudProof>, without(kProof, "fetchedAt"), Kind::keyNotFound, "",
       "\"fetchedAt\""},
      // Wrong JSON types; no conversions.
      {"kols onboarded as text", read<Card>, Json::parse(R"({"kols":{"onboarded":"3","rows":[]}})"),
       Kind::typeMismatch, "kols.onboarded", "found a string"},
      {"primary as 1", read<Action>, Json::parse(R"({"title":"t","primary":1})"), Kind::typeMismatch,
       "primary", "Expected to decode Bool"},
      {"bar value as text", read<BarRow>,
       Json::parse(R"({"label":"a","value":"1","display":"1","highlight":true,"tone":"text"})"),
       Kind::typeMismatch, "value", "Expected to decode Double"},
      {"title as number", read<Approval>, with(kApproval, "title", 5), Kind::typeMismatch, "title", "String"},
      {"cell as number", read<Approval>, with(kApproval, "lines", Json::parse(R"([["To",1]])")),
       Kind::typeMismatch, "lines[0][1]", "String"},
      {"proof completions as text", read<CloudProof>, with(kProof, "completions", "1"), Kind::typeMismatch,
       "completions", "Int"},
      {"nested approval in a tag", read<Card>,
       Json::parse(
           R"({"opportunities":{"title":"t","items":[{"logo":"l","name":"n","metric":"m","why":"w","up":true,
                     "tags":[{"label":"x","approval":{"kind":1}}]}]}})"),
       Kind::typeMismatch, "opportunities.items[0].tags[0].approval.kind", "String"},
      {"bad message inside a conversation", read<Conversation>,
       Json::parse(R"({"id":"x","title":"t","when":"Today","messages":[)" +
                   with(kMessage, "role", "system").dump() + "]}"),
       Kind::dataCorrupted, "messages[0].role", "system"},
      // Names of plain kinds are exact.
      {"tone with a capital", read<ChartMark>, Json::parse(R"({"value":1,"label":"l","tone":"Accent"})"),
       Kind::dataCorrupted, "tone", "Accent"},
      {"unknown attachment kind", read<Attachment>,
       Json::parse(R"({"name":"a","kind":"pdf","size":"","source":"Device"})"), Kind::dataCorrupted, "kind",
       "pdf"},
      {"unknown check status", read<CloudProof>,
       with(kProof, "checks",
            Json::parse(
                R"([{"id":"i","group":"g","title":"t","detail":"d","status":"passed","source":"device"}])")),
       Kind::dataCorrupted, "checks[0].status", "passed"},
      {"message id that is no UUID", read<Message>, with(kMessage, "id", "not-a-uuid"), Kind::dataCorrupted,
       "id", "UUID"},
      // Numbers that don't fit their field.
      {"colour below zero", read<Slice>, Json::parse(R"({"label":"x","value":1,"hex":-1})"),
       Kind::dataCorrupted, "hex", "UInt32"},
      {"colour above 32 bits", read<Slice>, Json::parse(R"({"label":"x","value":1,"hex":4294967296})"),
       Kind::dataCorrupted, "hex", "UInt32"},
      {"seed with a fraction", read<TokenSpec>,
       Json::parse(R"({"sym":"s","name":"n","price":1,"change":0,"seed":2.5,"stats":[],"marks":[]})"),
       Kind::dataCorrupted, "seed", "Int"},
      {"steps beyond 64 bits", read<Message>, with(kMessage, "steps", Json::parse("9223372036854775808")),
       Kind::dataCorrupted, "steps", "Int"},
      {"pay beyond 64 bits as a double", read<InboxItem>,
       Json::parse(R"({"from":"f","subject":"s","pay":1e300,"calendar":false})"), Kind::dataCorrupted, "pay",
       "Int"},
  };
  // Only DecodingError is caught. An exception of another type would leave the loop, fail the test
  // and keep the later rows from running.
  for (const auto& c : cases) {
    try {
      c.reader(c.input);
      // Reached when the reader returned normally, meaning the malformed body was accepted. The
      // failure is recorded without leaving the loop, so the remaining rows still run.
      ADD_FAILURE() << c.what << ": read " << c.input.dump();
    } catch (const DecodingError& e) {
      // These are EXPECT checks so that one row can report a wrong kind, path and text together.
      EXPECT_EQ(e.kind(), c.kind) << c.what << ": " << e.what();
      EXPECT_EQ(e.pathString(), c.path) << c.what << ": " << e.what();
      // Only a fragment is searched for, so the rest of the sentence can be reworded without
      // touching the table.
      EXPECT_NE(e.description().find(c.inDescription), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

// Covers the three shared bodies only; rows with their own literal JSON have no counterpart here.
// A new shared body needs a line of its own.
TEST(RecordsDecoding, TheBaseBodiesThemselvesRead) {
  // Guards the table above: each case fails because of its one spoiled member.
  EXPECT_NO_THROW(read<Approval>(Json::parse(kApproval)));
  EXPECT_NO_THROW(read<Message>(Json::parse(kMessage)));
  EXPECT_NO_THROW(read<CloudProof>(Json::parse(kProof)));
}

}  // namespace
}  // namespace brisel::core
