/*
 * Builds the resident copy's command line from the forwarded values and splits a monitor request
 * into its window and message numbers.
 */
#include "stub/agent_relaunch.h"

#include "util/lists.h"
#include "util/switches.h"

namespace zelkor {

Text ResidentCopyArgs(const Text& transient, const Text& delay) {
    Text args;
    if (!transient.empty()) args += " /TRANSIENTx=" + transient;
    if (!delay.empty()) args += " /SleepX=" + delay;
    return TrimControl(args);
}

MonitorRequest ParseMonitorRequest(const Text& value) {
    const Text list = ":" + value + ":";
    MonitorRequest request;
    // A part that fails to parse is set back to 0.
    if (!ParseSwitchInt(ListItem(list, 0, Text()), request.window)) request.window = 0;
    if (!ParseSwitchInt(ListItem(list, 1, Text()), request.message)) request.message = 0;
    return request;
}

} // namespace zelkor
