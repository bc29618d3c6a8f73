/*
 * Decides whether 32 bytes encode a curve point, on top of a small modular arithmetic kit. Sums
 * and products are brought back below p by fold, which the other operations rely on: they expect
 * operands that are already reduced. isOnCurve never computes x; it only asks whether x^2, derived
 * from y, has a square root.
 */
#include "wallet/solana/Ed25519Curve.h"

#include "wallet/Bytes.h"
#include "platform/Hex.h"

#include <cstdlib>

namespace brisel::wallet::Ed25519Curve {

namespace {

__extension__ typedef unsigned __int128 U128;

// Compares from the top limb down. Equality counts as true, so reducing p itself gives 0 and not
// p.
bool greaterOrEqual(const Limbs& a, const Limbs& b) {
  for (int i = 3; i >= 0; --i) {
    if (a[static_cast<std::size_t>(i)] != b[static_cast<std::size_t>(i)]) {
      return a[static_cast<std::size_t>(i)] > b[static_cast<std::size_t>(i)];
    }
  }
  return true;
}

// a - b for a >= b, no reduction.
Limbs subRaw(const Limbs& a, const Limbs& b) {
  Limbs out{};
  std::uint64_t borrow = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const U128 diff = static_cast<U128>(a[i]) - b[i] - borrow;
    out[i] = static_cast<std::uint64_t>(diff);
    // A negative difference wraps around in 128 bits and leaves the upper half non-zero.
    borrow = (diff >> 64) != 0 ? 1 : 0;
  }
  return out;
}

// Reduces four limbs plus a carry limb: 2^256 = 38 (mod p).
Limbs fold(Limbs v, std::uint64_t carry) {
  // Adding carry * 38 can carry out of the top limb again, hence the loop. What remains is below
  // 2^256 = 2p + 38, so at most two subtractions of p follow.
  while (carry != 0) {
    U128 acc = static_cast<U128>(carry) * 38;
    carry = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      acc += v[i];
      v[i] = static_cast<std::uint64_t>(acc);
      acc >>= 64;
    }
    carry = static_cast<std::uint64_t>(acc);
  }
  while (greaterOrEqual(v, p())) v = subRaw(v, p());
  return v;
}

}  // namespace

const Limbs& p() {
  static const Limbs v = {0xffffffffffffffedULL, 0xffffffffffffffffULL, 0xffffffffffffffffULL,
                          0x7fffffffffffffffULL};
  return v;
}
const Limbs& one() {
  static const Limbs v = {1, 0, 0, 0};
  return v;
}
const Limbs& zero() {
  static const Limbs v = {0, 0, 0, 0};
  return v;
}
// The exponent that inverts by Fermat's little theorem: a^(p-2) = 1/a for non-zero a.
const Limbs& pMinus2() {
  static const Limbs v = subRaw(p(), Limbs{2, 0, 0, 0});
  return v;
}
const Limbs& halfPMinus1() {
  static const Limbs v = [] {
    Limbs m = subRaw(p(), one());
    // Shifts right by one across limbs; each limb takes the lowest bit of the next as its top bit.
    for (std::size_t i = 0; i < 4; ++i) m[i] = (m[i] >> 1) | (i < 3 ? m[i + 1] << 63 : 0);
    return m;
  }();
  return v;
}
const Limbs& d() {
  static const Limbs v = fromBigEndianHex("52036cee2b6ffe738cc740797779e89800700a4d4141d8ab75eb4dca135978a3");
  return v;
}

Limbs fromBigEndianHex(std::string_view text) {
  auto bytes = platform::hexDecode(text);
  // Bad or short text ends the process, so this suits built-in constants such as d(), not outside
  // input.
  if (!bytes || bytes->size() < 32) std::abort();
  const std::size_t offset = bytes->size() - 32;
  Limbs out{};
  for (std::size_t i = 0; i < 32; ++i) {
    // Byte 31 (last) is the least significant.
    const std::size_t bit = (31 - i) * 8;
    out[bit / 64] |= static_cast<std::uint64_t>((*bytes)[offset + i]) << (bit % 64);
  }
  return out;
}

Limbs add(const Limbs& a, const Limbs& b) {
  Limbs out{};
  U128 acc = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    acc += static_cast<U128>(a[i]) + b[i];
    out[i] = static_cast<std::uint64_t>(acc);
    acc >>= 64;
  }
  return fold(out, static_cast<std::uint64_t>(acc));
}

Limbs sub(const Limbs& a, const Limbs& b) {
  if (greaterOrEqual(a, b)) return subRaw(a, b);
  // For a < b this adds p - b, so nothing goes negative: 3 - 5 becomes 3 + (p - 5) = p - 2.
  return add(a, subRaw(p(), b));
}

Limbs mul(const Limbs& a, const Limbs& b) {
  std::array<std::uint64_t, 8> wide{};
  for (std::size_t i = 0; i < 4; ++i) {
    U128 carry = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      // Cannot overflow: (2^64 - 1)^2 + 2 * (2^64 - 1) is exactly 2^128 - 1.
      const U128 t = static_cast<U128>(a[i]) * b[j] + wide[i + j] + carry;
      wide[i + j] = static_cast<std::uint64_t>(t);
      carry = t >> 64;
    }
    wide[i + 4] = static_cast<std::uint64_t>(carry);
  }
  Limbs low{};
  U128 acc = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    acc += static_cast<U128>(wide[i]) + static_cast<U128>(wide[i + 4]) * 38;
    low[i] = static_cast<std::uint64_t>(acc);
    acc >>= 64;
  }
  return fold(low, static_cast<std::uint64_t>(acc));
}

Limbs pow(const Limbs& base, const Limbs& exponent) {
  Limbs result = one();
  for (int bit = 255; bit >= 0; --bit) {
    result = mul(result, result);
    if ((exponent[static_cast<std::size_t>(bit / 64)] >> (bit % 64)) & 1) result = mul(result, base);
  }
  return result;
}

bool isOnCurve(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != 32) return false;
  Limbs y{};
  for (std::size_t i = 0; i < 32; ++i) y[i / 8] |= static_cast<std::uint64_t>(bytes[i]) << ((i % 8) * 8);
  y[3] &= 0x7fffffffffffffffULL;
  while (greaterOrEqual(y, p())) y = subRaw(y, p());

  const Limbs y2 = mul(y, y);
  const Limbs u = sub(y2, one());
  const Limbs v = add(mul(d(), y2), one());
  const Limbs w = mul(u, pow(v, pMinus2()));
  if (w == zero()) return true;
  // Euler's criterion: a non-zero w is a square exactly when w^((p-1)/2) is 1. Zero was accepted
  // above, as x = 0 is a valid root.
  return pow(w, halfPMinus1()) == one();
}

}  // namespace brisel::wallet::Ed25519Curve
