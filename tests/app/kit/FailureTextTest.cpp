// What the window says for a failure: the program's own errors keep their sentences; a library's own
// text (a JSON reader's, the standard library's, libcurl's) is replaced by the program's sentence for
// it and goes to the log; a refused endpoint setting says so.

#include "app/kit/FailureText.h"

#include "core/json/JsonCoding.h"
#include "platform/EndpointSetting.h"
#include "platform/FailureSentence.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/TransportFailure.h"
#include "support/LibraryText.h"
#include "wallet/JSON.h"
#include "wallet/WalletError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

namespace brisel::app {
namespace {

// Written out here, unlike the generic and wrong-format sentences taken from the program, so a
// change of these two wordings fails the tests.
constexpr std::string_view unreadable = "The server's answer couldn't be read.";
constexpr std::string_view connectionFailed = "The connection to the server failed.";

// Holds a value a failing call would have given, so the call is made for its failure alone.
template <class T>
void keep(T&& value) {
  // Passing a result here counts as using it, so calls marked nodiscard raise no warning, and the
  // reference takes it without a copy.
  static_cast<void>(std::forward<T>(value));
}

// Runs the call and returns what it threw, or null if it returned normally. Catching everything
// lets it hold a plain int too, and the pointer keeps the exception alive after the handler ends.
std::exception_ptr thrown(const std::function<void()>& fail) {
  try {
    fail();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// Each row makes a real failure, then checks the sentence shown, that no library wording is left
// in it, and whether anything was logged. JSON faults get the unreadable sentence, standard
// library ones the generic sentence.
TEST(FailureText, ALibrarysTextIsReplacedAndLogged) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    std::string shown;
    bool logged;  // the original text went to the log
  };
  const std::vector<Case> cases = {
      {"a swap quote that is not JSON", [] { keep(wallet::readJSON("<html>502</html>")); },
       std::string(unreadable), true},
      {"JSON cut off", [] { keep(nlohmann::json::parse(R"({"outAmount": "12)")); }, std::string(unreadable),
       true},
      {"a member of the wrong type",
       [] { keep(nlohmann::json::parse(R"({"a":1})")["a"].get<std::string>()); }, std::string(unreadable),
       true},
      {"a missing member read with at()", [] { keep(nlohmann::json::object().at("routePlan")); },
       std::string(unreadable), true},
      {"an index out of range", [] { keep(std::string("ab").at(5)); }, std::string(platform::genericSentence),
       true},
      {"a number that does not parse", [] { keep(std::stoi("twelve")); },
       std::string(platform::genericSentence), true},
      {"an empty optional", [] { keep(std::optional<int>().value()); },
       std::string(platform::genericSentence), true},
      {"a variant of the other kind",
       [] { keep(std::get<int>(std::variant<int, std::string>(std::string("x")))); },
       std::string(platform::genericSentence), true},
      {"a system error", [] { throw std::system_error(std::make_error_code(std::errc::io_error), "read"); },
       std::string(platform::genericSentence), true},
      {"a file system error", [] { keep(std::filesystem::file_size("/nonexistent/brisel-no-such-file")); },
       std::string(platform::genericSentence), true},
      {"libcurl's own words",
       [] {
         // An HttpError of kind transport or invalidRequest loses its message, while cannotConnect
         // and refusedSetting in the later rows keep theirs. The type alone therefore doesn't
         // decide whether a text passes.
         throw platform::HttpError(platform::HttpError::Kind::transport,
                                   "Failed writing received data to disk/application", 23);
       },
       std::string(connectionFailed), true},
      {"a request the HTTP layer refused",
       [] { throw platform::HttpError(platform::HttpError::Kind::invalidRequest, "invalid URL"); },
       std::string(connectionFailed), true},
      {"a record that would not decode",
       [] {
         // The message names types a user has never heard of, so it is replaced like a library's
         // although the exception is the program's own.
         throw core::DecodingError(core::DecodingError::Kind::typeMismatch,
                                   "Expected to decode String but found number instead.");
       },
       std::string(wrongFormatText), true},
      {"an error without text", [] { throw std::runtime_error(""); }, std::string(platform::genericSentence),
       true},
      // The program's own sentences pass.
      {"the transport's sentence",
       [] {
         // The message is built from the platform's table but expected as literal text, so both
         // the wording and its passing unchanged are checked.
         throw platform::HttpError(
             platform::HttpError::Kind::cannotConnect,
             std::string(platform::transportSentence(platform::TransportFailure::noConnection)));
       },
       "No connection to the server. Check your internet connection.", false},
      {"a refused setting",
       [] {
         throw platform::HttpError(platform::HttpError::Kind::refusedSetting,
                                   platform::refusedSettingText("brisel.market.relay"));
       },
       "The setting brisel.market.relay isn't an http or https address. Correct it in the settings file and "
       "start Brisel again.",
       false},
      {"a wallet error", [] { throw wallet::WalletError::blocked("That wallet is gone."); },
       "That wallet is gone.", false},
      {"a sentence of the program's own", [] { throw std::runtime_error("Quotes aren't available here."); },
       "Quotes aren't available here.", false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const auto error = thrown(row.fail);
    // Stops the test if nothing was thrown, since rethrowing a null pointer further down is
    // undefined.
    ASSERT_TRUE(error);
    // Created after the failure is made, so lines logged while making it don't count, and read
    // before the calls below, which may log the same text again.
    platform::Log::Capture capture;
    const std::string shown = failureText(error);
    EXPECT_EQ(shown, row.shown);
    EXPECT_FALSE(test::hasLibraryText(shown));
    EXPECT_EQ(!capture.lines().empty(), row.logged);
    // The same through the reference, and through the platform's own mapping where it applies.
    try {
      // Rethrowing gives the reference that the other overload takes. It is caught by reference,
      // so the exception keeps its real type and the cast below can recognise it.
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      EXPECT_EQ(failureText(e), row.shown);
      // DecodingError belongs to core, and its sentence is asked only of failureText; the
      // platform's mapping is not held to it.
      if (!dynamic_cast<const core::DecodingError*>(&e)) {
        EXPECT_EQ(platform::failureSentence(e), row.shown);
      }
    }
  }
}

// Neither an int nor an empty pointer has a message to read, so both must end in the generic
// sentence instead of a crash or an empty text.
TEST(FailureText, AThrownValueThatIsNoExceptionGetsThePlainSentence) {
  const auto error = thrown([] { throw 42; });
  EXPECT_EQ(failureText(error), platform::genericSentence);
  EXPECT_EQ(failureText(std::exception_ptr()), platform::genericSentence);
}

// Tests the check itself. If hasLibraryText matched nothing, its use in the table above would pass
// for any sentence, so a real parser message must be caught here.
TEST(FailureText, TheLibraryTextCheckCatchesWhatTheWindowOnceShowed) {
  const auto error = thrown([] { keep(wallet::readJSON("<html>502</html>")); });
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    EXPECT_TRUE(test::hasLibraryText(e.what())) << e.what();
  }
  // The other direction: sentences of the program, one with an apostrophe and a product name, must
  // not be taken for a library's.
  EXPECT_FALSE(test::hasLibraryText(unreadable));
  EXPECT_FALSE(test::hasLibraryText("Couldn't reach Hyperliquid"));
}

}  // namespace
}  // namespace brisel::app
