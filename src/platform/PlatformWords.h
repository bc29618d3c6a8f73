#pragma once

// The words Brisel's texts use for what this platform has. The assistant's tuned prompts and many of
// the texts were first written for a laptop with a fingerprint reader, a hardware key store and a
// system keychain; this system has none of those. The user approves with the wallet password, keys
// are sealed to a device key wrapped under that password, and small secrets sit in the desktop
// keyring (the Secret Service). Every user-facing text that would name the machine, its approval
// check or its key store takes the word from here, so that what Brisel says stays true and can be
// changed in one place. Stored values (enum cases, JSON fields, keyring accounts) keep their own
// names; only what the user reads comes from this table.

#include <array>
#include <string_view>

namespace brisel::platform {

struct PlatformWords {
  // The user's machine, as in "Nothing left this computer." and "the user's computer".
  static constexpr std::string_view thisDevice = "this computer";
  static constexpr std::string_view device = "computer";

  // The check the user approves money moves with and opens wallet keys with, as in "Nothing moves
  // until you approve it with your wallet password."
  static constexpr std::string_view approvalWord = "your wallet password";
  // The approval word the on-device model's prompt texts were tuned with; the rendered prompt reads
  // approvalWord in its place, so the model never hears of a check this system does not have.
  static constexpr std::string_view tunedApprovalWord = "Face ID";

  // The key that seals recovery phrases on this computer (a P-256 key kept only wrapped under the
  // wallet password), as in "If this device's sealing key was reset, ...". The "AtStart" forms
  // begin a sentence.
  static constexpr std::string_view sealingKey = "sealing key";
  static constexpr std::string_view sealingKeyAtStart = "Sealing key";

  // The desktop's secret store, as in "It was kept in the keyring as ..." and "Keyring read failed".
  static constexpr std::string_view keyring = "keyring";
  static constexpr std::string_view keyringAtStart = "Keyring";

  // How a wallet's secret is protected, as its settings show it: sealed in the wallet folder (the
  // default), or the same sealed form in the keyring when that folder cannot be used.
  static constexpr std::string_view sealedOnDeviceLabel = "Sealed on this computer";
  static constexpr std::string_view keyringLabel = "Keyring (wallet folder unavailable)";

  // The desktop's default web browser, where a page opens outside Brisel, as in "Open in your
  // browser" and "Open Aave in your browser".
  static constexpr std::string_view systemBrowser = "your browser";
  static constexpr std::string_view openInSystemBrowser = "Open in your browser";

  // Words that name hardware or platform features this system does not have. No text the user sees
  // contains one (compared without case, each only as whole words).
  static constexpr std::array<std::string_view, 10> foreignWords = {
      "touch id", "face id", "optic id", "secure enclave", "this mac",
      "mac",      "macos",   "keychain", "biometric",      "safari",
  };
};

}  // namespace brisel::platform
