#include "ui/CoinSound.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace brisel::ui {

namespace {

struct Partial {
  double ratio, amplitude, decay;
};
constexpr std::array<Partial, 4> partials{{{1, 1.0, 7}, {2.76, 0.45, 11}, {5.4, 0.22, 16}, {8.93, 0.1, 22}}};

// Adds one strike of fundamental `frequency` from sample `start` to the end of the buffer. Each value
// is worked out in double precision and rounded to float before it is added, so the two strikes sum
// the way the chime was tuned.
void strike(std::vector<float>& buffer, int start, double frequency) {
  for (int i = start; i < static_cast<int>(buffer.size()); ++i) {
    const double t = static_cast<double>(i - start) / CoinSound::sampleRate;
    const double attack = std::min(t / 0.002, 1.0);
    double sum = 0;
    for (const auto& p : partials) {
      sum += p.amplitude * std::sin(2 * std::numbers::pi * frequency * p.ratio * t) * std::exp(-p.decay * t);
    }
    buffer[i] += static_cast<float>(attack * sum * 0.26);
  }
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xff));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xff));
}
void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

std::vector<std::uint8_t> synthesise() {
  std::vector<float> buffer(CoinSound::sampleCount, 0.0f);
  strike(buffer, 0, 1567.98);
  strike(buffer, CoinSound::secondStrike, 2093.0);

  constexpr std::uint32_t dataSize = CoinSound::sampleCount * 2;
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataSize);
  putTag(out, "RIFF");
  put32(out, 36 + dataSize);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, CoinSound::sampleRate);
  put32(out, CoinSound::sampleRate * 2);
  put16(out, 2);
  put16(out, 16);
  putTag(out, "data");
  put32(out, dataSize);
  for (const float sample : buffer) {
    // Full scale is ±32000, a little under the format's limit; the cast truncates toward zero.
    const auto value = static_cast<std::int16_t>(std::clamp(sample, -1.0f, 1.0f) * 32000.0f);
    put16(out, static_cast<std::uint16_t>(value));
  }
  return out;
}

}  // namespace

CoinSound::CoinSound(QObject* parent) : QObject(parent) {}

CoinSound::~CoinSound() {
  if (sink_) sink_->stop();
}

const std::vector<std::uint8_t>& CoinSound::wav() {
  static const std::vector<std::uint8_t> bytes = synthesise();
  return bytes;
}

void CoinSound::play() {
  const auto& bytes = wav();
  // The chime still sounding from the last call ends here.
  if (sink_) sink_->stop();
  sink_.reset();
  buffer_.reset();

  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return;
  QAudioFormat format;
  format.setSampleRate(sampleRate);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  if (!device.isFormatSupported(format)) return;

  buffer_ = std::make_unique<QBuffer>();
  buffer_->setData(reinterpret_cast<const char*>(bytes.data()) + 44,
                   static_cast<qsizetype>(bytes.size() - 44));
  if (!buffer_->open(QIODevice::ReadOnly)) {
    buffer_.reset();
    return;
  }
  sink_ = std::make_unique<QAudioSink>(device, format);
  sink_->setVolume(volume);
  sink_->start(buffer_.get());
  if (sink_->error() != QAudio::NoError) {
    sink_.reset();
    buffer_.reset();
  }
}

}  // namespace brisel::ui
