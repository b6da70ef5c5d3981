#pragma once
// SANE backends name their paper sources and scan modes in their own words. One table
// maps those names onto what the library knows: flatbed, feeder, feeder with duplex,
// and the three pixel types.
#include <string>

namespace folvex::scanner::library {

enum class SourceKind { None, Flatbed, Feeder, FeederDuplex };
enum class ModeKind { None, BlackWhite, Gray, Color };

// preference ranks names of one kind: the higher, the better the plain choice
// ("ADF Front" before "ADF Back", "Lineart" before "Halftone", "Color" before
// "Color (48 bits)"). None has preference 0.
struct SourceNameMatch {
  SourceKind kind = SourceKind::None;
  int preference = 0;
};
struct ModeNameMatch {
  ModeKind kind = ModeKind::None;
  int preference = 0;
};

SourceNameMatch ClassifySourceName(const std::string& name);
ModeNameMatch ClassifyModeName(const std::string& name);

}  // namespace folvex::scanner::library
