#include "stub/agent_cycle.h"
#include "util/debug_log.h"

namespace zelkor {

bool PerformAutoInform() {
    DebugLog("PerformAutoInform() - START ");
    DebugLog("PerformAutoInform() - END FALSE");
    return false;
}

} // namespace zelkor
