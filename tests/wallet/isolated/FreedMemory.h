#pragma once

// A watch on every block of memory this process gives back to the C library. The test binary that
// links FreedMemory.cpp replaces free() and realloc(): each freed block is searched for the watched
// byte strings while the watch is armed, and every freed block is then zeroed, armed or not, so that
// what a later free finds was written after the watch began, not left over from before it.
//
// Nothing here allocates while the watch runs: hits go into a fixed table.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace brisel::test::freed {

// Watches `secret` as 16-byte pieces (a shorter secret is watched whole), named `label` in the hits.
// A piece found anywhere in a freed block counts, wherever it starts.
// Call before arm(); `label` must outlive the watch (a string literal).
void watch(std::span<const std::uint8_t> secret, const char* label);
void arm();
void disarm();
// Forgets every watched secret and hit.
void reset();

struct Hit {
  std::string label;
  std::size_t blockSize = 0;
};
// What the armed watch found, in the order it was found (call after disarm()).
std::vector<Hit> hits();
// How many blocks were searched while armed: a watch that saw nothing proves nothing.
std::size_t blocksSearched();

}  // namespace brisel::test::freed
