#pragma once

// The Solana programs a site's transaction is read against: the ones the decoder reads instruction
// by instruction (System, the token programs, Stake, ...), and the well-known apps it names by their
// display name.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::wallet::SolanaPrograms {

inline constexpr std::string_view system = "11111111111111111111111111111111";
inline constexpr std::string_view token = "TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA";
inline constexpr std::string_view token2022 = "TokenzQdBNbLqP5VEhdkAS6EPFLC1PHnBqCXEpPxuEb";
inline constexpr std::string_view computeBudget = "ComputeBudget111111111111111111111111111111";
inline constexpr std::string_view ata = "ATokenGPvbdGVxr1b2hvZbsiqW5xWH25efTNsLJA8knL";
inline constexpr std::string_view memo = "MemoSq4gqABAXKb96qnH8TysNcWxMyWCqXgDLGmfcHr";
inline constexpr std::string_view stake = "Stake11111111111111111111111111111111111111";
// The wrapped-SOL mint (not a program).
inline constexpr std::string_view wsol = "So11111111111111111111111111111111111111112";

// Well-known programs by id: the 22 apps and system programs a review names.
const std::map<std::string, std::string, std::less<>>& known();

// The display name of a program: one of the six above, else its `known` entry, else none.
std::optional<std::string> name(std::string_view program);

}  // namespace brisel::wallet::SolanaPrograms
