/*
 * Turns Windows paths into local ones through the [PathMap] entries of Setup.ini files.
 * ReadPathMap collects the entries in file order. MapPath normalises both sides to "/", picks the
 * longest prefix that matches at a folder boundary, and joins its mount point to the rest of the
 * path.
 */
#include "inifiles/PathMapping.h"

#include <strings.h>

#include "inifiles/PrivateProfile.h"

namespace folvex::inifiles {

namespace {

std::string WithoutTrailingSlashes(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

// Later files append after earlier ones, so on an equal prefix the earlier file's entry wins in
// MapPath.
std::vector<PathMapEntry> ReadPathMap(const std::vector<std::string>& setupIniFiles) {
  std::vector<PathMapEntry> map;
  for (const std::string& file : setupIniFiles)
    for (auto& [prefix, mount] : GetPrivateProfileSection("PathMap", file)) map.push_back({prefix, mount});
  return map;
}

std::string WithForwardSlashes(std::string text) {
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

MappedPath MapPath(const std::string& path, const std::vector<PathMapEntry>& map) {
  const std::string slashed = WithForwardSlashes(path);
  const PathMapEntry* best = nullptr;
  size_t bestLength = 0;
  for (const PathMapEntry& entry : map) {
    const std::string prefix = WithoutTrailingSlashes(WithForwardSlashes(entry.prefix));
    if (prefix.empty() || prefix.size() > slashed.size()) continue;
    if (strncasecmp(slashed.c_str(), prefix.c_str(), prefix.size()) != 0) continue;
    if (slashed.size() > prefix.size() && slashed[prefix.size()] != '/') continue;  // "scans2" is not "scans"
    // The longest prefix wins; of equal ones the first listed.
    if (best == nullptr || prefix.size() > bestLength) {
      best = &entry;
      bestLength = prefix.size();
    }
  }
  // Without a match the path comes back exactly as given, backslashes included.
  if (best == nullptr) return {path, std::nullopt};
  // "\\docserver\scans\a.tif" with mount "/mnt/scans/" keeps "/a.tif" after the 17-byte prefix,
  // giving "/mnt/scans/a.tif".
  std::string mapped = WithoutTrailingSlashes(best->mountPoint) + slashed.substr(bestLength);
  // A mount point of "/" trims to empty, so an exact match would otherwise give "".
  if (mapped.empty()) mapped = "/";
  return {mapped, *best};
}

bool LooksLikeWindowsPath(const std::string& path) {
  if (path.find('\\') != std::string::npos) return true;
  const bool driveLetter =
      path.size() >= 2 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':';
  // "C:" alone or "C:/x" counts, "C:x" does not.
  return driveLetter && (path.size() == 2 || path[2] == '/');
}

}  // namespace folvex::inifiles
