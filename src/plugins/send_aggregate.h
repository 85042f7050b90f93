// Stands for every plug-in that takes sent frames: a sender gets one instance, which serves all that accept it.
#pragma once

#include <utility>
#include <vector>

#include "zem/plugin.h"

namespace Vellumcore::ZEM::plugins {

// A frame goes to each plug-in that wants its stream, and is completed once, when the last of them is done with it.
// The sender hears that a tally is on, or a stream wanted, when any plug-in says so. Those two callbacks of the
// sender's run under a lock that keeps them in order, so they must not send.
class send_aggregate final : public plugin_send_interface {
public:
    explicit send_aggregate(std::vector<plugin_send_interface*> plugins) : plugins_(std::move(plugins)) {}

    // False, with a null instance, when no plug-in accepts the sender. The callbacks may run before it returns.
    bool create(send_inst_interface** instance, const plugin_send_settings* settings) override;

    // Null is allowed. No send on the instance may still be running.
    void destroy(send_inst_interface* instance) override;

private:
    const std::vector<plugin_send_interface*> plugins_;
};

}  // namespace Vellumcore::ZEM::plugins
