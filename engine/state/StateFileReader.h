#pragma once
// Reading a state file from the disk (ReadStateText reads the document).

#include <string>

#include "engine/state/StateFile.h"

namespace quelma {

// The reading half of LoadSaveState: false when the file does not exist or
// its document has no "QUELMA_state" root; throws EStateFileError with
// StateLoadErrorText when the file cannot be read or its document is wrong.
bool ReadStateFile(const std::string& FileName, TPartForm& Form, TStyleSettings& Style,
                   const TStateFileOptions& Options);

} // namespace quelma
