#pragma once
// One key of one section of one INI file: set Path, Section and Key, then get or set
// Value once. Nothing is cached; every read and write goes to the file.
#include <cstdint>
#include <string>

namespace folvex {

class CIniFile {
 public:
  int32_t LastReturnCode() const { return lastReturnCode_; }
  const std::string& Default() const { return default_; }
  void SetDefault(const std::string& value) { default_ = value; }
  const std::string& Path() const { return path_; }
  void SetPath(const std::string& value) { path_ = value; }
  const std::string& Key() const { return key_; }
  void SetKey(const std::string& value) { key_ = value; }
  const std::string& Section() const { return section_; }
  void SetSection(const std::string& value) { section_ = value; }

  // The key's value, cut to 254 characters; Default when it cannot be read.
  std::string Value() const;
  // Writes the text without its NUL characters; LastReturnCode tells the outcome.
  void SetValue(const std::string& text);

 private:
  std::string path_;
  std::string key_;
  std::string section_;
  std::string default_;
  int32_t lastReturnCode_ = 0;
};

}  // namespace folvex
