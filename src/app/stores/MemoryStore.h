#pragma once

#ifndef Q_MOC_RUN
#include "app/stores/MemoryNotes.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#endif

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class Toasts;

// The memory notes file "brisel.md": plain UTF-8, one note per line, an optional "- " or "* " marker
// before each. Read once when the store is built, and written whole and atomically on every save. A
// file damaged in places (a line that is not UTF-8) is read note by note: its bytes are kept aside
// once and every readable note stays. A file that is not notes (not a regular file, larger than
// 64 MiB) is moved aside and reads as no notes; one the system cannot
// read now (EIO, EACCES) is never written over this run. A save that cannot write keeps the new text for this run and says so in an
// error toast, so nobody is told that notes were saved when they were not. Used on the main thread.
class MemoryStore : public QObject, public MemoryNotes {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The memory notes are made by the application.")
  Q_PROPERTY(QString text READ textString NOTIFY textChanged)

 public:
  // `file` is the notes file; none when there is no data folder (then only the text changes).
  MemoryStore(std::optional<std::filesystem::path> file, Toasts& toasts, QObject* parent = nullptr);

  const std::string& text() const { return text_; }
  const std::optional<std::filesystem::path>& url() const { return file_; }

  std::vector<std::string> items() const override;
  bool append(const std::string& note) override;
  void dropDemoSeed() override;
  bool save(const std::string& text) override;

  // How many notes `text` holds (markers are not removed for the count).
  static int lines(const std::string& text);

  // For QML.
  QString textString() const { return QString::fromStdString(text_); }
  Q_INVOKABLE int countLines(const QString& text) const { return lines(text.toStdString()); }

  // The failure toast of a save that could not write.
  static constexpr const char* saveFailedText =
      "Couldn't save your changes. Check free space on this device.";
  // The failure toast of a save over notes that could not be read at start.
  static constexpr const char* unreadableText =
      "Couldn't read your saved notes, so changes aren't saved until Brisel starts again.";

 signals:
  void textChanged();

 private:
  std::optional<std::filesystem::path> file_;
  Toasts& toasts_;
  std::string text_;
  bool writable_ = true;  // false when the file on disk could not be read and must not be replaced
};

}  // namespace brisel::app
