#include "host/bindings.h"

namespace eprom {

std::unique_ptr<CardBinding> make_port_card(const Options& /*options*/, PortBus& /*bus*/) {
  throw StartError("a real card is not supported yet: use --card sim");
}

}  // namespace eprom
