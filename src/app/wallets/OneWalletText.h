#pragma once

// What one wallet's own page shows of its record: the balance card's label, the address lines with
// their copy toasts and hover help, the backup banner and phrase button, the tabs and the security
// tab's lines; and what the removal dialog says (title, message, buttons, toasts).

#include "core/workspace/UserCalendar.h"
#include "wallet/keys/WalletRecord.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brisel::app {

struct OneWalletText {
  // One copyable address line of the balance card.
  struct AddressLine {
    std::string name;                // "EVM", "Solana", "VESK"
    std::string address;             // whole, for the clipboard
    std::string shown;               // shortAddr's form
    std::string help;                // "Copy EVM address: 0x…"
    std::vector<std::string> logos;  // the networks' logo names, in table order
    friend bool operator==(const AddressLine&, const AddressLine&) = default;
  };

  static constexpr const char* bannerText = "This wallet's recovery phrase isn't backed up. Back it up now.";
  static constexpr const char* securityNote =
      "Every send and every look at your words asks for your wallet password.";

  // "Savings, recovery phrase, 24 words": the name as it is, the rest in lower case.
  static std::string label(const std::string& name, int wordCount);
  static std::string phraseButton(bool backedUp);  // "Back up words" / "Recovery phrase"
  // EVM (the EVM main networks) and Solana always; VESK only while the record has an account (an
  // empty one included).
  static std::vector<AddressLine> addressLines(const wallet::WalletRecord& record);
  static std::string copiedToast(const std::string& lineName);  // "Solana address copied"
  // The tab tags and titles, in order.
  static const std::vector<std::pair<std::string, std::string>>& tabs();
  // Keys, recovery phrase, created (the calendar's abbreviated date, no time) and the three paths.
  static std::vector<std::pair<std::string, std::string>> securityLines(const wallet::WalletRecord& record,
                                                                        const core::UserCalendar& calendar);
  // The labels of the lines drawn in a monospaced face.
  static const std::vector<std::string>& monoKeys();

  // The removal dialog. `name` none while no wallet is bound ("wallet" stands in).
  static std::string removalTitle(const std::optional<std::string>& name);
  // What the wallet holds, then whether it can be brought back. All of it known: "It holds $12.50. "
  // above 0.01 dollars. Some of it unknown (the main networks whose balance couldn't be read, the
  // held tokens without a price): "It holds at least $12.50, but what it holds on Base and Solana
  // is unknown. ", or "What it holds on Base is unknown. " where what is known is worth 0.01
  // dollars or less; a token without a price is "the worth of its FOO".
  static std::string removalMessage(double totalUSD, bool backedUp,
                                    const std::vector<std::string>& unreadNetworks = {},
                                    const std::vector<std::string>& unpriced = {});
  static std::string removeButton(const std::string& name);  // "Remove Savings"
  static std::string removedToast(const std::string& name);  // "Savings removed"
  static std::string removeFromDevice();                     // "Remove from this computer"
  static constexpr const char* backUpFirst = "Back up words first";
};

}  // namespace brisel::app
