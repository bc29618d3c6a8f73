#pragma once

#ifndef Q_MOC_RUN
#include "core/records/CloudProof.h"
#endif

#include <QVariantMap>

#include <string>
#include <string_view>

namespace brisel::app {

// What the proof chip and the proof sheet show of one cloud proof: every text, symbol and colour
// they draw is worked out here, so the views only lay it out.
struct ProofDisplay {
  ProofDisplay() = delete;

  // A shield (or mark) and the theme colour it is drawn in ("red", "green" or "text").
  struct Look {
    std::string symbol;
    std::string tone;
    bool operator==(const Look&) const = default;
  };

  // The proof's identity: its nonce, then the reply time as seconds since 1970 in the shortest exact
  // decimal form (always with a decimal point); the nonce alone without a reply time.
  static std::string id(const core::CloudProof& proof);
  // A model id's last non-empty piece after "/", or the whole id when there is none.
  static std::string shortModel(std::string_view model);
  // The chip's shield: red cross on a failure, green filled when fully verified, plain otherwise.
  static Look chipLook(const core::CloudProof& proof);
  // The sheet's shield: red filled cross on a failure, green filled only when the enclave was
  // verified, plain when checks were skipped or missing (nothing passed, so nothing is vouched for).
  static Look headerLook(const core::CloudProof& proof);
  // "5 checks passed, 1 failed, 2 not checked."
  static std::string summary(const core::CloudProof& proof);
  // What left this computer: the reply's wording, or the check's alone when there was no reply.
  static std::string privacy(const core::CloudProof& proof);
  // Where a check was made: this computer, NVIDIA, "Not checked" for a skipped one, else nothing.
  static std::string source(const core::CloudProof::Check& check);
  static Look statusLook(core::CloudProof::Status status);
  // The time of day in the user's locale, with seconds.
  static std::string timeOfDay(platform::Date date);

  // Everything the views read, as one map: headline, chip and header looks, summary, privacy,
  // facts [{label, value, mono}], groups [{name, checks: [{id, title, detail, symbol, tone,
  // source}]}], measurements [{label, value}], hasMeasurements, model, shortModel, accessibleLabel,
  // verifyURL and id.
  static QVariantMap map(const core::CloudProof& proof, const std::string& verifyURL);
};

}  // namespace brisel::app
