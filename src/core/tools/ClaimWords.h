#pragma once

// The words a model uses to say that money moved or that a review is waiting, read from a table of
// verbs and forms per language rather than from one wording each. The reply is first brought to a
// plain form (lower case, one kind of space and apostrophe, no markup, list marks or emoji), then cut
// into sentences and clauses; a clause claims when one language's forms match in it and none of that
// language's negations or conditions stands in it. Every step is linear in the reply's length.

#include <string>
#include <string_view>
#include <vector>

namespace brisel::core {

struct ClaimWords {
  ClaimWords() = delete;

  // Lower case; every kind of space (no-break, thin, ideographic, tabs) one space, runs collapsed;
  // typographic apostrophes plain; zero-width characters, emphasis and code marks, heading and quote
  // marks, list bullets, emoji and other symbols gone. Sentence ends and line breaks stay.
  static std::string normalized(std::string_view reply);

  // The normalized text cut at sentence ends (".", "!", "?", "…", line breaks and the like).
  static std::vector<std::string> sentences(std::string_view normalized);
  // A sentence's clauses, cut at ",", ";", parentheses and dashes.
  static std::vector<std::string> clauses(std::string_view sentence);

  // A clause cut before each English word that joins two parts of it ("so", "and", "but",
  // "because", …), so that a negation in one part can be told from a claim in another.
  static std::vector<std::string> joinedParts(std::string_view clause);

  // A clause's words: runs of letters, digits and marks; an apostrophe ends a word ("i've" reads
  // "i" "ve").
  static std::vector<std::string> words(std::string_view clause);
  // Whether any word could begin a claim of some language: a clause without one claims nothing, so
  // the finer checks skip it.
  static bool mayClaim(const std::vector<std::string>& words);

  // Whether a sentence of the normalized reply claims that money moved (sent, paid, withdrew,
  // bought, delivered; "transfer complete"; "ich habe … überwiesen", "j'ai envoyé", …). Forms that
  // only mean a move where the turn is about one ("it was confirmed", "Completed.") count only when
  // `inMoneyMessage` is set.
  static bool claimsDone(std::string_view normalized, bool inMoneyMessage);
  // Whether a sentence claims that a review was prepared or waits for the user ("I've just prepared
  // it", "awaiting your approval", "bereit zur Freigabe", "prêt pour votre validation", …).
  // The passive form ("it is prepared") counts only when `inMoneyMessage` is set.
  static bool claimsPrepared(std::string_view normalized, bool inMoneyMessage);
  // Whether a sentence states a result that stands now as if a move had made it: a position that is
  // open ("your BTC long is open", "you're now long 0.005 BTC"), money earning ("is now earning 4.5%
  // in Aave"), money back in the wallet. True of a position or deposit the user already had, so it
  // counts only where the turn asked for a move.
  static bool claimsStanding(std::string_view normalized);
};

}  // namespace brisel::core
