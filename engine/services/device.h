#pragma once
// Device is the phone-side hardware the game touches: the vibration motor, a folder it may write to
// and the system's URL opener. The backend that creates a Device owns it and installs a non-owning
// pointer in eng::services(). RecordingDevice is what every platform installs for the game: it
// remembers the calls (tests and the state dump read them) and passes each on to a real device when it
// has one (the desktop's haptics and URL opener); without one it does nothing else. It owns its records
// (counts and a window of the recent calls, so a long session stays flat), not the real device, which must
// outlive it.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/recent_record.h"

namespace eng {

class Device {
 public:
  virtual ~Device() = default;

  /// Runs the vibration motor for `seconds` (fractions allowed); devices without one ignore it.
  virtual void vibrate(float seconds) = 0;
  /// A directory the game may write files to (screenshots), always ending in '/'.
  [[nodiscard]] virtual std::string writablePath() const = 0;
  /// Asks the system to open `url` in its browser or store app; returns at once.
  virtual void openUrl(std::string url) = 0;
};

class RecordingDevice final : public Device {
 public:
  /// `writablePath` is answered by writablePath(), with a '/' appended when missing.
  explicit RecordingDevice(std::string writablePath) : writablePath_(std::move(writablePath)) {
    if (writablePath_.empty() || writablePath_.back() != '/') writablePath_ += '/';
  }
  /// Records every call and passes it on to `output`, whose writable folder it answers.
  explicit RecordingDevice(Device& output) : writablePath_(output.writablePath()), output_(&output) {}

  void vibrate(float seconds) override {
    vibrations_.push(seconds);
    if (output_) output_->vibrate(seconds);
  }
  [[nodiscard]] std::string writablePath() const override { return writablePath_; }
  void openUrl(std::string url) override {
    urls_.push(url);
    if (output_) output_->openUrl(std::move(url));
  }

  /// How many times vibrate() was called.
  [[nodiscard]] std::size_t vibrationCount() const { return static_cast<std::size_t>(vibrations_.count()); }
  /// The duration of the recent vibrate() calls in seconds, oldest first (see RecentRecord).
  [[nodiscard]] const std::vector<float>& vibrations() const { return vibrations_.recent(); }
  /// The recent URLs passed to openUrl(), oldest first.
  [[nodiscard]] const std::vector<std::string>& urls() const { return urls_.recent(); }

 private:
  std::string writablePath_;
  Device* output_ = nullptr;
  RecentRecord<float> vibrations_;
  RecentRecord<std::string> urls_;
};

}  // namespace eng
