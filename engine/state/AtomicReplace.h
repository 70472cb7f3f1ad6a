#pragma once
// Replacing a file as a whole: a failure never leaves a truncated or
// half-written file behind.

#include <string>
#include <string_view>

namespace quelma {

// Writes Text to a new file beside FileName (synced to the disk), then
// renames it over FileName; through a symbolic link, the file it points to
// is replaced, and an existing file keeps its permissions. Returns "" when
// done, otherwise why it failed (a sentence); the temporary file is removed
// then and any existing file stays as it was.
[[nodiscard]] std::string ReplaceFileWith(const std::string& FileName, std::string_view Text);

} // namespace quelma
