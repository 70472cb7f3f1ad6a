#pragma once
// What a state file may hold, and the error its reading or writing throws.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace quelma {

// what() is exactly the text the application shows in its "Debug" box;
// Reason() says why, for the box's detail ("" when nothing more is known).
class EStateFileError : public std::runtime_error {
public:
  explicit EStateFileError(const char* Text, std::string Reason = {})
      : std::runtime_error(Text), FReason(std::move(Reason)) {}
  const std::string& Reason() const { return FReason; }

private:
  std::string FReason;
};

inline constexpr const char* StateLoadErrorText = "Error loading the file.";
inline constexpr const char* StateSaveErrorText = "Error saving the file.";

// Files larger than this are refused when reading: the program never writes
// one above 5 MB (20000 emitters at most), and the parsed document takes
// about ten times the file's size in memory.
inline constexpr std::uintmax_t StateFileMaxBytes = 16u * 1024u * 1024u;

// The largest own thickness ("MS") an emitter is read with; beyond the
// Thickness slider's 50, as files may describe. A spot's radius is at most
// the thickness + 2, so its box stays within 2005 x 2005 pixels: the spot
// work buffers, which grow to the largest box, stay near 16 MB each.
inline constexpr float StateFileMaxThickness = 1000.0f;

// Bounds for the other values read from a file. The program itself never
// writes values beyond them; they keep a hostile file from driving the engine
// into huge spots, integer overflow in the cover arithmetic or endless work.
inline constexpr float StateFileMaxCoordinate = 1.0e6f; // pixels from the origin
inline constexpr float StateFileMaxFall = 1.0e7f;       // ms of delay, or pixels per tick
inline constexpr float StateFileMaxWildness = 100.0f;   // the wildness sliders' range

// A reason for the system's error number: its message as a sentence.
inline std::string SystemErrorText(int Error) {
  return std::generic_category().message(Error) + ".";
}

} // namespace quelma
