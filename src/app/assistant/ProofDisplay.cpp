/*
 * Turns one cloud proof into the text, symbols and colour names that the views draw. `map` is the
 * entry point that gathers it all: it calls the smaller functions for looks and wording, then
 * builds the lists of facts, grouped checks and measurements. Nothing is kept between calls, so
 * the result depends on the proof, the verify URL and, for the evidence time, the system's locale
 * and time zone.
 */
#include "app/assistant/ProofDisplay.h"

#include "platform/PlatformWords.h"
#include "platform/Text.h"

#include <QDateTime>
#include <QLocale>
#include <QVariantList>

#include <algorithm>
#include <charconv>

namespace brisel::app {

namespace {

using core::CloudProof;

QString q(const std::string& text) { return QString::fromStdString(text); }

QVariantMap fact(const std::string& label, const std::string& value, bool mono) {
  return {{"label", q(label)}, {"value", q(value)}, {"mono", mono}};
}

std::string thisDeviceCapitalised() {
  std::string words(platform::PlatformWords::thisDevice);
  // The test guards the index into an empty string. Only the first byte changes, so words such as
  // "this computer" become "This computer".
  if (!words.empty()) words[0] = platform::asciiUpper(words[0]);
  return words;
}

}  // namespace

std::string ProofDisplay::id(const CloudProof& proof) {
  // Without a reply time there is nothing to append, so two such proofs with the same nonce share
  // an id.
  if (!proof.repliedAt) return proof.nonce;
  char text[64];
  // Without a precision argument, to_chars writes the fewest digits that read back as the same
  // double, and the fixed format rules out an exponent.
  const auto [end, error] = std::to_chars(std::begin(text), std::end(text), proof.repliedAt->unixSeconds(),
                                          std::chars_format::fixed);
  // After an error `end` does not mark usable text, so the digits are taken as empty instead of
  // reading the unwritten buffer.
  std::string seconds(text, error == std::errc() ? end : text);
  // Whole seconds come out without a point: 1700000000 becomes "1700000000.0", while 1700000000.25
  // is left as it is.
  if (seconds.find('.') == std::string::npos) seconds += ".0";
  return proof.nonce + seconds;
}

std::string ProofDisplay::shortModel(std::string_view model) {
  std::string_view last;
  std::size_t start = 0;
  // Equality is allowed because a trailing slash leaves `start` at the size, where substr still
  // gives an empty piece. For "a/b/" the pieces are "a", "b" and "", and since empty ones are
  // ignored the result is "b"; for "//" no piece counts and the whole text is returned.
  while (start <= model.size()) {
    const auto slash = model.find('/', start);
    const auto piece =
        model.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (!piece.empty()) last = piece;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return std::string(last.empty() ? model : last);
}

ProofDisplay::Look ProofDisplay::chipLook(const CloudProof& proof) {
  // Failures are tested first, so one failed check gives red whatever else passed.
  if (!proof.failed().empty()) return {"xmark.shield", "red"};
  if (proof.fullyVerified()) return {"checkmark.shield.fill", "green"};
  return {"checkmark.shield", "text"};
}

ProofDisplay::Look ProofDisplay::headerLook(const CloudProof& proof) {
  if (!proof.failed().empty()) return {"xmark.shield.fill", "red"};
  // The sheet turns green on the enclave's verification, whereas the chip asks for full
  // verification, so one proof can show a plain chip above a green header.
  if (proof.enclaveVerified()) return {"checkmark.shield.fill", "green"};
  return {"checkmark.shield", "text"};
}

std::string ProofDisplay::summary(const CloudProof& proof) {
  const auto count = [&](CloudProof::Status status) {
    return std::count_if(proof.checks.begin(), proof.checks.end(),
                         [&](const CloudProof::Check& c) { return c.status == status; });
  };
  std::string text = std::to_string(count(CloudProof::Status::pass)) + " checks passed";
  // Zero counts are left out of the sentence, except for the passed one: 3 passed, 0 failed and 2
  // skipped reads "3 checks passed, 2 not checked."
  if (const auto failed = count(CloudProof::Status::fail)) text += ", " + std::to_string(failed) + " failed";
  if (const auto skipped = count(CloudProof::Status::skipped)) {
    text += ", " + std::to_string(skipped) + " not checked";
  }
  return text + ".";
}

std::string ProofDisplay::privacy(const CloudProof& proof) {
  const std::string device(platform::PlatformWords::thisDevice);
  // The completion count decides whether a prompt was sent at all; zero means only the attestation
  // ran, so the wording must not speak of a prompt that left.
  if (proof.completions != 0) {
    return "Your prompt left " + device +
           " only after the enclave passed these checks, and only to that enclave over HTTPS. Brisel has no "
           "server and keeps this chat on " +
           device +
           ". VESK's gateway keeps the signed hashes of this exchange so the signature could be fetched.";
  }
  return "Your message was not sent. Attestation needs no key, so " + device +
         " checked the enclave without sending anything about you.";
}

std::string ProofDisplay::source(const CloudProof::Check& check) {
  // A known source wins over the status, so a skipped check that names the device still shows the
  // device. Only a check without a source goes on to the status test below.
  switch (check.source) {
    case CloudProof::Source::device:
      return thisDeviceCapitalised();
    case CloudProof::Source::remote:
      return "NVIDIA";
    case CloudProof::Source::none:
      break;
  }
  return check.status == CloudProof::Status::skipped ? "Not checked" : "";
}

ProofDisplay::Look ProofDisplay::statusLook(CloudProof::Status status) {
  switch (status) {
    case CloudProof::Status::pass:
      return {"checkmark.circle.fill", "green"};
    case CloudProof::Status::fail:
      return {"xmark.circle.fill", "red"};
    case CloudProof::Status::skipped:
      break;
  }
  return {"minus.circle", "faint"};
}

std::string ProofDisplay::timeOfDay(platform::Date date) {
  // Qt wants whole milliseconds, so 1700000000.25 seconds becomes 1700000000250 and any finer
  // fraction is cut off. The resulting QDateTime is in local time.
  const auto at = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(date.unixSeconds() * 1000));
  const QLocale locale = QLocale::system();
  // A pattern such as "h:mm AP" becomes "h:mm:ss AP" below, which keeps the locale's own order and
  // separators.
  QString format = locale.timeFormat(QLocale::ShortFormat);
  // The short style has no seconds in most locales; the evidence time shows them.
  if (!format.contains('s')) format.replace("mm", "mm:ss");
  return locale.toString(at.time(), format).toStdString();
}

QVariantMap ProofDisplay::map(const CloudProof& proof, const std::string& verifyURL) {
  const auto chip = chipLook(proof);
  const auto header = headerLook(proof);
  const std::string headline = proof.headline();

  QVariantList facts{fact("Model", proof.model, false), fact("TEE", proof.tee, false),
                     fact("Nonce", proof.nonce, true)};
  if (proof.modelSigner) facts.push_back(fact("Model signer", *proof.modelSigner, true));
  if (proof.gatewaySigner) facts.push_back(fact("Gateway signer", *proof.gatewaySigner, true));
  // With no completions there is nothing to count signatures for, so the row is left out instead
  // of reading "0 of 0".
  if (proof.completions >= 1) {
    facts.push_back(fact("Signed",
                         std::to_string(proof.signedCompletions) + " of " +
                             std::to_string(proof.completions) + " completions by the model enclave",
                         false));
  }
  facts.push_back(fact("Evidence", timeOfDay(proof.fetchedAt), false));

  // Group names are collected in the order they first appear, which fixes the order of the
  // sections. Checks in groups A, B, A give A with the first and third check, then B with the
  // second; within a group the proof's order is kept.
  std::vector<std::string> names;
  for (const auto& check : proof.checks) {
    if (std::find(names.begin(), names.end(), check.group) == names.end()) names.push_back(check.group);
  }
  QVariantList groups;
  for (const auto& name : names) {
    QVariantList checks;
    for (const auto& check : proof.checks) {
      if (check.group != name) continue;
      const auto look = statusLook(check.status);
      checks.push_back(QVariantMap{{"id", q(check.id)},
                                   {"title", q(check.title)},
                                   {"detail", q(check.detail)},
                                   {"symbol", q(look.symbol)},
                                   {"tone", q(look.tone)},
                                   {"source", q(source(check))}});
    }
    groups.push_back(QVariantMap{{"name", q(name)}, {"checks", checks}});
  }

  QVariantList measurements;
  for (const auto& entry : proof.measurements) {
    // An entry is read as a label and a value; one of another length is skipped, which also keeps
    // the two indexes in range.
    if (entry.size() == 2) measurements.push_back(fact(entry[0], entry[1], true));
  }

  return {{"id", q(id(proof))},
          {"headline", q(headline)},
          {"model", q(proof.model)},
          {"shortModel", q(shortModel(proof.model))},
          {"chipSymbol", q(chip.symbol)},
          {"chipTone", q(chip.tone)},
          {"headerSymbol", q(header.symbol)},
          {"headerTone", q(header.tone)},
          {"summary", q(summary(proof))},
          {"privacy", q(privacy(proof))},
          {"facts", facts},
          {"groups", groups},
          {"measurements", measurements},
          {"hasMeasurements", !proof.measurements.empty()},
          {"accessibleLabel", q(headline + ". Show what was checked")},
          {"verifyURL", q(verifyURL)}};
}

}  // namespace brisel::app
