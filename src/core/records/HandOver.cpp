/*
 * Keeps one sink per thread; a scope swaps its own in and puts the previous back, so scopes nest.
 */
#include "core/records/HandOver.h"

#include <utility>

namespace brisel::core {

namespace {
thread_local HandOverSink current;
}  // namespace

HandOverSink handOverSink() { return current; }

HandOverScope::HandOverScope(HandOverSink sink) : previous_(std::exchange(current, std::move(sink))) {}

HandOverScope::~HandOverScope() { current = std::move(previous_); }

}  // namespace brisel::core
