#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>
#include <vector>

class QAudioSink;
class QBuffer;

namespace brisel::ui {

// The app's one sound effect: a bright two-note chime, like a coin dropping, synthesised once into an
// in-memory WAV file (44.1 kHz, mono, 16-bit, 0.75 s) and played at 0.55 volume. Each play starts the
// chime again from the beginning and cuts off one still sounding. Without a working audio output it
// stays silent: the caller's own feedback never depends on it.
class CoinSound : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  static constexpr int sampleRate = 44100;
  static constexpr int sampleCount = 33075;  // 0.75 s
  static constexpr int secondStrike = 3087;  // 0.07 s
  static constexpr double volume = 0.55;

  explicit CoinSound(QObject* parent = nullptr);
  ~CoinSound() override;

  // The whole file: a 44-byte PCM header and the samples. Built on first use, then shared read-only.
  static const std::vector<std::uint8_t>& wav();

  Q_INVOKABLE void play();
  // Whether the last play() found an audio output to start on.
  bool playing() const { return sink_ != nullptr; }

 private:
  std::unique_ptr<QBuffer> buffer_;
  std::unique_ptr<QAudioSink> sink_;
};

}  // namespace brisel::ui
