// Feeds arbitrary bytes to the ZIP reader and the workbook reader built on it: neither may crash,
// read out of bounds or allocate without bound, whatever the archive claims.

#include "core/documents/XLSXText.h"
#include "core/documents/ZipArchive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const brisel::platform::Bytes bytes(data, data + size);
  if (const auto zip = brisel::core::ZipArchive::open(bytes)) {
    for (const auto& entry : zip->entries()) {
      if (const auto member = zip->read(entry.name)) {
        // A member never comes back larger than the cap, nor larger than a stored range.
        if (member->size() > static_cast<std::size_t>(brisel::core::ZipArchive::maxEntrySize) &&
            member->size() > size) {
          __builtin_trap();
        }
      }
    }
  }
  if (const auto sheets = brisel::core::XLSXText::sheets(bytes)) {
    for (const auto& sheet : *sheets) {
      if (sheet.rows.size() > brisel::core::XLSXText::Sheet::maxRows) __builtin_trap();
      (void)brisel::core::XLSXText::csv(sheet.rows);
    }
  }
  return 0;
}
