// Forwards the commands of "rosstalk" elements to the control service, on a thread of its own.
#pragma once

#include <string>

#include "send/admission.h"
#include "send/job_thread.h"
#include "send/rosstalk_client.h"

namespace Vellumcore::ZEM {

class control_bridge {
public:
    control_bridge();

    // Drops the commands that are still waiting.
    ~control_bridge() { client_.cancel(); }

    // Does not wait for the service. An element is dropped when too many are waiting already.
    void forward(std::string element);

private:
    void send_command(const std::string& element);

    rosstalk_client client_;
    in_flight_counter waiting_;
    job_thread<std::string> thread_;
};

}  // namespace Vellumcore::ZEM
