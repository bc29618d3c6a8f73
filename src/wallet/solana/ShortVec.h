#pragma once

// Solana's compact-u16 length prefix ("shortvec"): seven value bits a byte, the lowest group first,
// the top bit set on every byte but the last.

#include "platform/crypto/Digest.h"

#include <cstddef>

namespace brisel::wallet {

// The encoding of `count`; 0 is the single byte 00, 128 is 80 01, 16384 is 80 80 01.
platform::Bytes shortvec(std::size_t count);

// Appends the encoding of `count` to `out`.
void appendShortvec(platform::Bytes& out, std::size_t count);

}  // namespace brisel::wallet
