#pragma once

#include <QByteArray>

#include <filesystem>

class QQuickItem;
class QQuickWindow;

namespace brisel::ui {

// The fonts of the window's first frame, remembered from one start to the next. A font's first use
// in a thread asks the system's font configuration for that font's settings, about a third of a
// millisecond each, and the home page uses about forty: a start makes the fonts the last start's
// first frame used while the window's QML types still load, so that making the window does not.
namespace WindowFonts {

// The largest list read back, and the longest line of it taken.
inline constexpr qsizetype kMostBytes = 64 * 1024;
inline constexpr qsizetype kLongestLine = 512;

// Every font of the text items at and under `root`, visible or not, one description a line
// (QFont::toString), each once, sorted.
QByteArray describe(QQuickItem* root);

// Makes ready, on this thread, each font that a line of `list` describes as describe() writes it; any
// other line, or one longer than kLongestLine, is skipped. Gives how many were made ready.
int prepare(const QByteArray& list);

// The list in `file`: empty when there is none, it can't be read or it is over kMostBytes.
QByteArray read(const std::filesystem::path& file);

// Writes the fonts under `root` to `file` (replacing it whole) when they differ from `known`; gives
// whether it wrote. A folder that can't be written leaves things as they are.
bool remember(QQuickItem* root, const std::filesystem::path& file, const QByteArray& known);

// Remembers the fonts of `window` once it has drawn its first frame.
void rememberAfterFirstFrame(QQuickWindow& window, std::filesystem::path file, QByteArray known);

}  // namespace WindowFonts
}  // namespace brisel::ui
