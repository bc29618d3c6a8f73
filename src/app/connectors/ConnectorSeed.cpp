/*
 * Supplies two fixed catalogues, each built on its first call and handed out by const reference,
 * so a caller may hold that reference while the program runs.
 */
#include "app/connectors/ConnectorSeed.h"

namespace brisel::app {

const std::vector<APIOffer>& ConnectorSeed::apis() {
  // The first text is also what id() returns, so two rows with the same name would share an
  // identity.
  static const std::vector<APIOffer> rows = {
      {"GPT-5", "OpenAI", "$20 credits"},          {"Sonar", "Perplexity", "$0.005 a call"},
      {"Birdeye Pro", "Birdeye", "$49 a month"},   {"Flux", "Black Forest Labs", "$0.03 an image"},
      {"Firecrawl", "Firecrawl", "$0.002 a page"}, {"Query API", "Dune", "$0.01 a query"},
      {"Smart money", "Nansen", "$0.02 a call"},
  };
  return rows;
}

const std::vector<SkillItem>& ConnectorSeed::skills() {
  static const std::vector<SkillItem> rows = {
      {"Browser", "Uses websites for you", "safari"},
      {"Token screener", "Screens new pairs for risks", "scope"},
      {"Quest runner", "Completes airdrop quests", "parachute"},
      {"Research analyst", "Writes token reports", "doc.text.magnifyingglass"},
  };
  return rows;
}

}  // namespace brisel::app
