#include "scanner/library/sane/VendorNames.h"

#include <cctype>
#include <string_view>

#include "base/Text.h"

namespace folvex::scanner::library {

namespace {

// A pattern matches where it starts a word of the name (letter case ignored), so
// "adf" finds "ADF Front" and "gray" finds "Grayscale" and "16bit Gray".
template <typename Kind>
struct Pattern {
  std::string_view text;
  Kind kind;
  int preference;
};

// First match wins: specific words come before the general ones.
constexpr Pattern<SourceKind> kSourcePatterns[] = {
    {"card", SourceKind::None, 0},        // card slots
    {"manual", SourceKind::None, 0},      // single-sheet manual feed trays
    {"transparen", SourceKind::None, 0},  // film and slide units
    {"film", SourceKind::None, 0},
    {"slide", SourceKind::None, 0},
    {"negative", SourceKind::None, 0},
    {"positive", SourceKind::None, 0},
    {"tma", SourceKind::None, 0},
    {"tpu", SourceKind::None, 0},
    {"duplex", SourceKind::FeederDuplex, 2},
    {"flatbed", SourceKind::Flatbed, 2},
    {"flat bed", SourceKind::Flatbed, 2},
    {"platen", SourceKind::Flatbed, 2},
    {"back", SourceKind::Feeder, 1},  // the back side alone
    {"adf", SourceKind::Feeder, 2},
    {"automatic document feeder", SourceKind::Feeder, 2},
    {"document feeder", SourceKind::Feeder, 2},
    {"feeder", SourceKind::Feeder, 2},
    {"sheet", SourceKind::Feeder, 2},
    {"simplex", SourceKind::Feeder, 2},
};

constexpr Pattern<ModeKind> kModePatterns[] = {
    {"color lineart", ModeKind::None, 0},  // one bit a colour channel
    {"color halftone", ModeKind::None, 0},
    {"lineart color", ModeKind::None, 0},
    {"lineart", ModeKind::BlackWhite, 2},
    {"line art", ModeKind::BlackWhite, 2},
    {"binary", ModeKind::BlackWhite, 2},
    {"black & white", ModeKind::BlackWhite, 2},
    {"black and white", ModeKind::BlackWhite, 2},
    {"bw", ModeKind::BlackWhite, 2},
    {"halftone", ModeKind::BlackWhite, 1},
    {"dither", ModeKind::BlackWhite, 1},
    {"gray", ModeKind::Gray, 2},
    {"grey", ModeKind::Gray, 2},
    {"color", ModeKind::Color, 2},
    {"colour", ModeKind::Color, 2},
    {"rgb", ModeKind::Color, 2},
};

bool StartsWordAt(const std::string& name, size_t at) {
  return at == 0 || !std::isalpha(static_cast<unsigned char>(name[at - 1]));
}

bool Matches(const std::string& name, std::string_view pattern) {
  for (size_t at = 0; at + pattern.size() <= name.size(); ++at)
    if (StartsWordAt(name, at) && base::StartsWithIgnoreCase(name.substr(at), std::string(pattern))) return true;
  return false;
}

// A bit count other than 8 or 24 in a mode name ("Color (48 bits)", "16bit Gray",
// "Color36") marks a deeper mode than the plain one.
bool NamesDeepMode(const std::string& name) {
  for (size_t at = 0; at < name.size();) {
    if (!std::isdigit(static_cast<unsigned char>(name[at]))) {
      ++at;
      continue;
    }
    const int bits = static_cast<int>(base::Val(name.substr(at)));
    if (bits != 8 && bits != 24) return true;
    while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at]))) ++at;
  }
  return false;
}

template <typename Kind, size_t N>
std::pair<Kind, int> Classify(const std::string& name, const Pattern<Kind> (&patterns)[N]) {
  for (const auto& pattern : patterns)
    if (Matches(name, pattern.text)) return {pattern.kind, pattern.preference};
  return {Kind::None, 0};
}

}  // namespace

SourceNameMatch ClassifySourceName(const std::string& name) {
  const auto [kind, preference] = Classify(name, kSourcePatterns);
  return {kind, preference};
}

ModeNameMatch ClassifyModeName(const std::string& name) {
  auto [kind, preference] = Classify(name, kModePatterns);
  if (kind != ModeKind::None && NamesDeepMode(name)) preference = 1;
  return {kind, preference};
}

}  // namespace folvex::scanner::library
