#pragma once
// Delivery of a finished file into a folder that others read and write at the same
// time (a user's inbox, an OCR queue folder): the file appears whole or not at all, and
// never replaces a file that is already there.
#include <functional>
#include <string>

namespace folvex::handoff {

// This computer's name as it stands in the names of temporary files: characters that a
// file system of another kind (exFAT, SMB) may refuse become "_".
std::string HostTag();

// Copies source into folder under a temporary name that no reader takes for a document,
// flushes it to disk and renames it into place without replacing anything. The name
// comes from freeName(), which is asked again whenever the name it gave was taken
// meanwhile (up to 1000 times). Returns the name delivered. Throws StationError when
// the copy or the rename fails; the temporary file is removed then.
std::string DeliverNewFile(const std::string& source, const std::string& folder,
                           const std::function<std::string()>& freeName);

}  // namespace folvex::handoff
