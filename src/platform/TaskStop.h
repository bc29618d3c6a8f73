#pragma once

#include <stop_token>

namespace brisel::platform {

// The stop token of the TaskGroup task running on the calling thread, so that a wait deep inside a
// task (for an answer from the main thread) ends when the task's owner stops it. Outside a task, a
// token that never fires.
std::stop_token currentTaskStop();

}  // namespace brisel::platform
