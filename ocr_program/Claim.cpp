#include "ocr_program/Claim.h"

#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "jobs/Delivery.h"

namespace folvex::ocr_program {

namespace {

constexpr const char* kClaimMark = ".ocr-";

}  // namespace

std::string ClaimedName(const std::string& original) {
  return original + kClaimMark + HostTag() + "-" + std::to_string(getpid());
}

std::optional<ClaimName> ParseClaimName(const std::string& name) {
  const size_t mark = name.rfind(kClaimMark);
  if (mark == std::string::npos || mark == 0) return std::nullopt;
  const std::string rest = name.substr(mark + 5);
  const size_t dash = rest.rfind('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 >= rest.size()) return std::nullopt;
  const std::string digits = rest.substr(dash + 1);
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return ClaimName{name.substr(0, mark), rest.substr(0, dash), static_cast<pid_t>(std::stol(digits))};
}

bool Abandoned(const ClaimName& claim) {
  if (claim.host != HostTag() || claim.pid <= 0 || claim.pid == getpid()) return false;
  return kill(claim.pid, 0) != 0 && errno == ESRCH;
}

std::optional<std::string> Claim(const std::string& folder, const std::string& name) {
  const std::optional<ClaimName> earlier = ParseClaimName(name);
  const std::string claimed = ClaimedName(earlier ? earlier->original : name);
  if (::rename((folder + "/" + name).c_str(), (folder + "/" + claimed).c_str()) != 0) return std::nullopt;
  return claimed;
}

}  // namespace folvex::ocr_program
