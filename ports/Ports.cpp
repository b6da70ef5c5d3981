#include "ports/Ports.h"

namespace folvex {

PortSet& Ports() {
  static PortSet ports;
  return ports;
}

}  // namespace folvex
