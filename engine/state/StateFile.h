#pragma once
// State files (".quelma"): the style's slider positions and the art (every
// emitter) as an XML document with the root "QUELMA_state". The rooms:
// StateFileReader.cpp and StateFileWriter.cpp for the document,
// StateValueText.h for the texts of single values, StateFileLimits.h for
// what a file may hold and the error, AtomicReplace.h for saving.

#include <functional>
#include <string>
#include <string_view>

#include "engine/state/StateFileLimits.h"
#include "engine/state/StateValueText.h"
#include "quelma/Version.h"

namespace quelma {

class TPartForm;
struct TStyleSettings;

inline constexpr const char* StateFileExtension = ".quelma";

struct TStateFileOptions {
  bool LoadStyle = true;                // "Load style"
  bool LoadArt = true;                  // "Load art"
  std::string DecimalSeparator = ".";   // the user's locale separator
  std::string Version = QUELMA_VERSION; // written as "Version"
  // Shows the file's "Version" text while the engine's FDebug is on. The
  // reading waits for it to return.
  std::function<void(const std::string&)> ShowDebugMessage;
  // After the art: the cover reset. Default: the engine's own reset.
  std::function<void()> ClearFading;
  // Last step of reading: apply the whole style. Default: ApplyStyle(Form,
  // Style). The application passes its own to also set its timer.
  std::function<void()> ApplyStyle;
};

// True when the name ends in ".quelma", in any letter case.
bool HasStateFileExtension(std::string_view FileName);

// Writes (Save) or reads a state file. Returns false when nothing was done
// (another extension, or a file to read that does not exist, or a document
// without a "QUELMA_state" root). Throws EStateFileError with
// StateLoadErrorText / StateSaveErrorText on failure. A failed read keeps
// what was read before the failure (settings, emitters); a failed write
// leaves any existing file as it was.
bool LoadSaveState(const std::string& FileName, bool Save, TPartForm& Form, TStyleSettings& Style,
                   const TStateFileOptions& Options = {});

// The document as text, exactly as saved (CR LF, two-space indentation).
std::string WriteStateText(const TPartForm& Form, const TStyleSettings& Style,
                           const TStateFileOptions& Options = {});

// Reads a document held in memory; same rules and results as reading a file.
bool ReadStateText(std::string_view Text, TPartForm& Form, TStyleSettings& Style,
                   const TStateFileOptions& Options = {});

} // namespace quelma
