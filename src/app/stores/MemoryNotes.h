#pragma once

#include <string>
#include <vector>

namespace brisel::app {

// The long-term memory notes that every chat's context carries (the memory file's store implements
// it). Used on the main thread.
class MemoryNotes {
 public:
  virtual ~MemoryNotes() = default;
  // The notes in file order.
  virtual std::vector<std::string> items() const = 0;
  // Removes the sample notes that early versions put into a new memory file, and saves the rest.
  virtual void dropDemoSeed() = 0;
  // Adds one note at the end and saves. False when the file could not be written.
  virtual bool append(const std::string& note) = 0;
  // Replaces the whole text and writes it. False when the file could not be written; the new text
  // is kept in memory either way.
  virtual bool save(const std::string& text) = 0;
};

}  // namespace brisel::app
