#pragma once

namespace brisel::ui {

// Makes the window's type faces (the four Newsreader faces and the two symbol faces) usable by name
// in this process only. A face whose file is missing is skipped; the others still load.
void registerFonts();

}  // namespace brisel::ui
