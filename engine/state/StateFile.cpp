/*
 * Sends a state file to the reader or to the writer by its extension, saving through a whole-file
 * replacement.
 */
#include "engine/state/StateFile.h"

#include <exception>

#include "engine/state/AtomicReplace.h"
#include "engine/state/StateFileReader.h"

namespace quelma {

bool HasStateFileExtension(std::string_view FileName) {
  const std::size_t slash = FileName.find_last_of('/');
  const std::size_t dot = FileName.find_last_of('.');
  // A dot before the last slash belongs to a folder name, so "dir.quelma/x" has no extension and
  // is refused.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return false;
  return EqualsNoCase(FileName.substr(dot), StateFileExtension);
}

bool LoadSaveState(const std::string& FileName, bool Save, TPartForm& Form, TStyleSettings& Style,
                   const TStateFileOptions& Options) {
  if (!HasStateFileExtension(FileName))
    return false;
  if (!Save)
    return ReadStateFile(FileName, Form, Style, Options);
  std::string text;
  try {
    // The text is built before the file is touched, so a failure here leaves any existing file
    // unchanged; its message becomes the reason.
    text = WriteStateText(Form, Style, Options);
  } catch (const std::exception& E) {
    throw EStateFileError(StateSaveErrorText, E.what());
  }
  if (std::string reason = ReplaceFileWith(FileName, text); !reason.empty())
    throw EStateFileError(StateSaveErrorText, std::move(reason));
  return true;
}

} // namespace quelma
