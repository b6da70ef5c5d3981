#include "ports/Ports.h"

namespace folvex {

namespace {

const PortSet kNoPorts;

// The one mutable variable at namespace scope in the station: the way to the port set
// that the composition root owns (a ScopedPorts), for the handlers that reach the
// outside world through Ports().
const PortSet* installed = &kNoPorts;

}  // namespace

const PortSet& Ports() { return *installed; }

ScopedPorts::ScopedPorts(const PortSet& ports) : ports_(ports), previous_(installed) { installed = &ports_; }

ScopedPorts::~ScopedPorts() { installed = previous_; }

}  // namespace folvex
