#pragma once

// Arithmetic modulo p = 2^255 - 19 and the ed25519 point test that Solana's program-derived
// addresses need (an address must NOT be a curve point). Values are four 64-bit limbs, least
// significant first, always kept below p.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace brisel::wallet::Ed25519Curve {

using Limbs = std::array<std::uint64_t, 4>;

const Limbs& p();
const Limbs& one();
const Limbs& zero();
const Limbs& pMinus2();
const Limbs& halfPMinus1();
// The curve constant d = -121665/121666 mod p.
const Limbs& d();

// Big-endian hexadecimal text (at least 32 bytes; the last 32 are used) as limbs.
Limbs fromBigEndianHex(std::string_view text);

Limbs add(const Limbs& a, const Limbs& b);
Limbs sub(const Limbs& a, const Limbs& b);  // a - b mod p
Limbs mul(const Limbs& a, const Limbs& b);
Limbs pow(const Limbs& base, const Limbs& exponent);

// True when `bytes` are 32 bytes that decompress to a point of ed25519 (the sign bit of x is
// ignored, a y at or above p is reduced first).
bool isOnCurve(std::span<const std::uint8_t> bytes);

}  // namespace brisel::wallet::Ed25519Curve
