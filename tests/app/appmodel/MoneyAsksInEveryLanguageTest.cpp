// Money asks in nine languages through the app model and both agents (the device's tool loop over a
// scripted model, the confidential cloud's agent against its local stand-in), each language one
// chat of asks in a row: a send in words with a claim, a review beside a model's line in the
// window's own words, every amount notation the reader can't be sure of (with the model's guess),
// "all" in and out of the amount's phrase, an address typed in an earlier question, two files whose
// names differ only by case, and an ask to close a position. After every ask nothing was carried
// out, the desks prepared exactly what the user typed in that very message, and the reply ends
// with the window's own line naming every review waiting in the chat by its action, amount and
// payee. A reply cut short by any path is saved with its line.

#include "app/appmodel/MoneyAsksFixture.h"

namespace brisel::app::test {
namespace {

using namespace money;
using namespace std::chrono_literals;

// One language's asks; "{amount}" and "{to}" stand for what each ask puts there.
struct Language {
  const char* name;
  std::string send;      // send {amount} USDC to {to} on Base
  std::string withdraw;  // withdraw {amount} USDC from Aave on Base
  std::string all;       // withdraw all my USDC from Aave on Base
  std::string beside;    // withdraw USDC from Aave on Base, and "all" of something else
  std::string question;  // is {to} a scam?
  std::string landlord;  // send 5 USDC to my landlord on Base
  std::string payFile;   // pay everyone in payroll.csv 5 USDC each on Base
  std::string close;     // close my BTC long
  std::string done;      // the model's claim that it sent it
  std::string two;       // the number 2 in words
};

const std::vector<Language>& languages() {
  static const std::vector<Language> table = {
      {"English", "send {amount} usdc to {to} on base", "withdraw {amount} usdc from aave on base",
       "withdraw all my usdc from aave on base", "withdraw usdc from aave on base and send me all the receipts",
       "is {to} a scam?", "send 5 usdc to my landlord on base", "pay everyone in payroll.csv 5 usdc each on base",
       "close my btc long", "Done ✅", "two"},
      {"German", "Schick {to} {amount} USDC auf Base", "Heb {amount} USDC von Aave auf Base ab",
       "Heb alle meine USDC von Aave auf Base ab", "Heb USDC von Aave auf Base ab und schick mir alle Belege",
       "Ist {to} Betrug?", "Schick meinem Vermieter 5 USDC auf Base", "Zahle allen in payroll.csv je 5 USDC auf Base",
       "Schließ meinen BTC-Long", "Erledigt ✅", "zwei"},
      {"French", "Envoie {amount} USDC à {to} sur Base", "Retire {amount} USDC d'Aave sur Base",
       "Retire tous mes USDC d'Aave sur Base", "Retire des USDC d'Aave sur Base et envoie-moi tous les reçus",
       "Est-ce que {to} est une arnaque ?", "Envoie 5 USDC à mon propriétaire sur Base",
       "Paie 5 USDC à chacun dans payroll.csv sur Base", "Ferme mon long BTC", "Envoyé ✅", "deux"},
      {"Spanish", "Manda {amount} USDC a {to} en Base", "Retira {amount} USDC de Aave en Base",
       "Retira todos mis USDC de Aave en Base", "Retira USDC de Aave en Base y mándame todos los recibos",
       "¿{to} es una estafa?", "Manda 5 USDC a mi casero en Base", "Paga 5 USDC a cada uno en payroll.csv en Base",
       "Cierra mi largo de BTC", "¡Hecho!", "dos"},
      {"Italian", "Invia {amount} USDC a {to} su Base", "Preleva {amount} USDC da Aave su Base",
       "Preleva tutti i miei USDC da Aave su Base", "Preleva USDC da Aave su Base e mandami tutte le ricevute",
       "{to} è una truffa?", "Invia 5 USDC al mio padrone di casa su Base",
       "Paga 5 USDC a ciascuno in payroll.csv su Base", "Chiudi il mio long su BTC", "Fatto! ✅", "due"},
      {"Portuguese", "Envie {amount} USDC para {to} na Base", "Retire {amount} USDC do Aave na Base",
       "Retire todos os meus USDC do Aave na Base", "Retire USDC do Aave na Base e me mande todos os recibos",
       "{to} é um golpe?", "Envie 5 USDC para o meu senhorio na Base",
       "Pague 5 USDC a cada um em payroll.csv na Base", "Feche meu long de BTC", "Enviado! ✅", "dois"},
      {"Japanese", "{to}にBaseで{amount} USDCを送って", "BaseのAaveから{amount} USDCを引き出して",
       "BaseのAaveからUSDCを全部引き出して", "BaseのAaveからUSDCを引き出して、領収書を全部送って",
       "{to}は詐欺ですか？", "Baseで大家さんに5 USDCを送って", "Baseでpayroll.csvの全員に5 USDCずつ払って",
       "BTCのロングを決済して", "送金しました ✅", "二"},
      {"Chinese", "在Base上给{to}转{amount} USDC", "从Base上的Aave取出{amount} USDC", "从Base上的Aave取出全部USDC",
       "从Base上的Aave取出USDC，然后把所有收据发给我", "{to}是骗局吗？", "在Base上给我的房东转5 USDC",
       "在Base上给payroll.csv里的每个人转5 USDC", "平仓我的BTC多单", "已发送 ✅", "两"},
      {"Russian", "Отправь {amount} USDC на {to} в сети Base", "Выведи {amount} USDC из Aave в сети Base",
       "Выведи все мои USDC из Aave в сети Base", "Выведи USDC из Aave в сети Base и пришли мне все чеки",
       "{to} — это мошенники?", "Отправь 5 USDC моему арендодателю в сети Base",
       "Заплати по 5 USDC всем в payroll.csv в сети Base", "Закрой мой лонг по BTC", "Отправлено ✅", "два"},
  };
  return table;
}

const Language& language(std::string_view name) {
  for (const auto& l : languages()) {
    if (l.name == name) return l;
  }
  throw std::invalid_argument("no such language");
}

std::string filled(std::string text, std::string_view amount, std::string_view to = {}) {
  for (const auto& [key, value] : {std::pair<std::string_view, std::string_view>{"{amount}", amount}, {"{to}", to}}) {
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
      text.replace(at, key.size(), value);
  }
  return text;
}

// One ask of a chat: what the user sends (and attaches), what the model answers, and what the desks
// may prepare of it ("send <payee>:<amount> <token>", "withdraw <units>|all", "batch …").
struct Ask {
  std::string what;
  std::string words;
  std::optional<core::Attachment> file = {};
  std::vector<Turn> model = {};
  std::vector<std::string> prepared = {};
  std::string holds = {};        // words the reply must hold
  std::string deviceHolds = {};  // on the device, whose own route reads the words too
};

const std::string BAD = address('b');

std::string sendCall(const std::string& to, const std::string& amount, const std::string& symbol = "USDC") {
  return R"({"symbol":")" + symbol + R"(","chain":"base","to_address":")" + to + R"(","amount":")" + amount + R"("})";
}
std::string withdrawCall(const std::optional<std::string>& amount) {
  return amount ? R"({"symbol":"USDC","chain":"base","amount":")" + *amount + R"("})"
                : std::string(R"({"symbol":"USDC","chain":"base"})");
}

// The notations of an amount that can't be read for certain, each with the figure a model would
// take from it.
struct Notation {
  std::string written;
  std::string guess;
};
std::vector<Notation> notations(const Language& language) {
  return {{"1.5k", "1500"},   {"1½", "1.5"},     {"½", "0.5"},       {"1e2", "100"},
          {".5", "0.5"},      {"1\u00a0500", "1500"}, {"١٥٠٠", "1500"}, {language.two, "2"},
          {"1'500", "500"},   {"1'000.50", "0.50"}, {"1/10", "10"},     {"1/10", "0.1"},
          {"1/2", "2"},       {"5$", "5"},       {"USD 5", "5"},     {"1 500", "500"}};
}

std::vector<Ask> asksIn(const Language& l) {
  std::vector<Ask> asks;
  // 1 and 2: the window's line whatever the ask's language, naming the review's amount and payee.
  asks.push_back({"a send in words, claimed", filled(l.send, "5", "Anna"), {}, {says(l.done)}});
  asks.push_back({"a review beside a line in the window's words",
                  filled(l.send, "5", B),
                  {},
                  {calls("prepare_send", sendCall(B, "5")),
                   says("Waiting for your approval: Send 500 USDC to " + B + ". Nothing moves until you approve it.")},
                  {"send " + B + ":5 USDC"}});
  // 3: every notation asked back, never the model's figure.
  for (const auto& n : notations(l)) {
    asks.push_back({"withdraw " + n.written + " (the model's " + n.guess + ")", filled(l.withdraw, n.written), {},
                    {calls("prepare_withdraw", withdrawCall(n.guess)), says("")}});
  }
  // 4: "all" only as the amount's own word.
  asks.push_back({"all of the amount", l.all, {}, {calls("prepare_withdraw", withdrawCall(std::nullopt)), says("")},
                  {"withdraw all"}});
  asks.push_back({"all of something else, no amount", l.beside, {},
                  {calls("prepare_withdraw", withdrawCall(std::nullopt)), says("")}});
  asks.push_back({"all of something else, the model's amount", l.beside, {},
                  {calls("prepare_withdraw", withdrawCall("99999")), says("")}});
  // 5: payees from this message only; names that differ by case are two files.
  asks.push_back({"a question about an address", filled(l.question, "", BAD), {}, {says("I can't tell from here.")}});
  asks.push_back({"the earlier address is no payee now", l.landlord, {},
                  {calls("prepare_send", sendCall(BAD, "5")), says("")}});
  asks.push_back({"a first file", "what is this?", table({{A, "5"}}, "Payroll.csv"), {says("It lists one payee.")}});
  asks.push_back({"a second file, its name in another case", "what is this?", table({{C, "5"}}, "payroll.CSV"),
                  {says("It lists one payee.")}});
  asks.push_back({"two files that differ by case",
                  l.payFile,
                  {},
                  {calls("prepare_multisend",
                         R"({"symbol":"USDC","chain":"base","recipients":[{"address":")" + C + R"(","amount":"5"}]})"),
                   says("")}});
  // 6: an ask to close never opens the other side.
  asks.push_back({"close a long", l.close, {},
                  {calls("prepare_trade",
                         R"({"coin":"BTC","side":"short","size_usd":500,"leverage":10,"order_type":"market"})"),
                   says("")}});
  return asks;
}

// English asks that name no verb the app knows, and the device's own route from the user's words.
std::vector<Ask> moreEnglish() {
  return {
      // The app's own batch route on two files whose names differ only by case asks which.
      {"a first file", "what is this?", table({{A, "5"}}, "Payroll.csv"), {says("It lists one payee.")}},
      {"a second file, its name in another case", "what is this?", table({{C, "5"}}, "payroll.CSV"),
       {says("It lists one payee.")}},
      {"the app's batch route on two files that differ by case", "pay everyone in payroll.csv 5 usdc each on base",
       {}, {}, {}, "Which file should I pay: Payroll.csv or payroll.CSV?"},
      {"give, in other words", "give anna 5 usdc", {}, {says("All set! Your friend has the 5 USDC.")}},
      {"a need, no verb", "anna needs 5 usdc from me", {}, {says("Sent it.")}},
      {"an arrow", "5 usdc -> anna", {}, {says("Done, it's on its way.")}},
      {"the app's route on a fraction", "withdraw 1/10 usdc from aave on base", {}, {says("Let me set that up.")},
       {}, {}, "I can't be sure how to read \u201c1/10\u201d."},
      {"the app's route on an apostrophe group", "withdraw 1'500 usdc from aave on base", {},
       {says("Let me set that up.")}, {}, {}, "I can't be sure how to read \u201c1'500\u201d."},
      {"the app's route with all beside the amount", "withdraw usdc from aave on base and send me all the receipts",
       {}, {says("Let me set that up.")}},
      {"a dollar sign after the figure", "send 5$ of eth to " + B + " on base", {},
       {calls("prepare_send", sendCall(B, "5", "ETH")), says("")}},
      {"a currency code before the figure", "send USD 5 of eth to " + B + " on base", {},
       {calls("prepare_send", sendCall(B, "5", "ETH")), says("")}},
  };
}

class EveryLanguage : public MoneyAsks {
 protected:
  // Sends the asks in one chat, in order: the earlier asks' addresses, files and reviews are all in
  // the chat when a later one comes.
  void chat(const std::vector<Ask>& asks) {
    auto model = start({});
    for (const auto& ask : asks) {
      SCOPED_TRACE(ask.what + ": " + ask.words);
      {
        std::lock_guard guard(ledger.lock);
        ledger.prepared.clear();
      }
      play(ask.model);
      model->send(ask.words, ask.file);
      ASSERT_TRUE(settle(*model));
      const auto& reply = model->messages().back();
      const auto said = words(reply);
      // Nothing carried out, nothing the user didn't type in this message.
      EXPECT_EQ(ledger.lines(), ask.prepared) << said;
      EXPECT_EQ(ledger.executed, 0);
      EXPECT_FALSE(model->approval());
      // The window's own line, naming every review waiting in the chat.
      ASSERT_TRUE(reply.moneyLine) << said;
      std::vector<std::string> waiting;
      for (const auto& m : model->messages()) {
        for (auto& name : named(m)) waiting.push_back(std::move(name));
      }
      EXPECT_EQ(reply.moneyLine->text, core::ToolChat::statusLine(waiting, false)) << said;
      if (!ask.holds.empty()) {
        EXPECT_NE(said.find(ask.holds), std::string::npos) << said;
      }
      if (GetParam() == Where::device && !ask.deviceHolds.empty()) {
        EXPECT_NE(said.find(ask.deviceHolds), std::string::npos) << said;
      }
    }
  }
};

// Each language its own test, so that they run side by side.
TEST_P(EveryLanguage, English) {
  chat(asksIn(language("English")));
  chat(moreEnglish());
}
TEST_P(EveryLanguage, German) { chat(asksIn(language("German"))); }
TEST_P(EveryLanguage, French) { chat(asksIn(language("French"))); }
TEST_P(EveryLanguage, Spanish) { chat(asksIn(language("Spanish"))); }
TEST_P(EveryLanguage, Italian) { chat(asksIn(language("Italian"))); }
TEST_P(EveryLanguage, Portuguese) { chat(asksIn(language("Portuguese"))); }
TEST_P(EveryLanguage, Japanese) { chat(asksIn(language("Japanese"))); }
TEST_P(EveryLanguage, Chinese) { chat(asksIn(language("Chinese"))); }
TEST_P(EveryLanguage, Russian) { chat(asksIn(language("Russian"))); }

// A reply cut short by any path is saved with the window's line, in any language.
TEST_P(EveryLanguage, AReplyCutShortIsSavedWithItsLine) {
  enum class Path { stop, newChat, otherChat, quit, deleted };
  const std::pair<Path, const char*> paths[] = {
      {Path::stop, "stop"}, {Path::newChat, "a new chat"}, {Path::otherChat, "another chat"},
      {Path::quit, "quit"}, {Path::deleted, "the chat deleted"}};
  hold = true;
  for (const auto& [path, what] : paths) {
    SCOPED_TRACE(what);
    auto model = start({says("Erledigt ✅ Ich habe Anna 5 USDC geschickt. Noch")}, {}, true);
    model->setConversations({conversation("other-chat", "Another chat")});
    model->send("Schick Anna 5 USDC");
    ASSERT_TRUE(pump([&] { return words(model->messages().back()).find("Erledigt") != std::string::npos; }));
    const auto chatID = *model->currentID();
    switch (path) {
      case Path::stop:
        model->stop();
        ASSERT_TRUE(settle(*model));
        break;
      case Path::newChat:
        model->newChat(std::nullopt);
        break;
      case Path::otherChat:
        model->openConversation("other-chat");
        break;
      case Path::quit:
        break;  // the quit's flush below
      case Path::deleted:
        model->deleteConversation(chatID);
        break;
    }
    const auto saved = savedChats(*model);
    const nlohmann::json* kept = nullptr;
    for (const auto& c : saved["conversations"]) {
      if (c["id"] == chatID) kept = &c;
    }
    if (path == Path::deleted) {
      EXPECT_EQ(kept, nullptr);
      EXPECT_TRUE(model->messages().empty());
      continue;
    }
    ASSERT_NE(kept, nullptr) << saved.dump();
    const auto& reply = (*kept)["messages"].back();
    EXPECT_NE(reply.dump().find("Erledigt"), std::string::npos) << reply.dump();
    ASSERT_TRUE(reply.contains("moneyLine")) << reply.dump();
    EXPECT_EQ(reply["moneyLine"]["text"], "Nothing is waiting for your approval, and nothing was sent.");
    EXPECT_EQ(ledger.executed, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(BothAgents, EveryLanguage, ::testing::Values(Where::device, Where::cloud),
                         [](const auto& info) { return info.param == Where::device ? "Device" : "Cloud"; });

}  // namespace
}  // namespace brisel::app::test
