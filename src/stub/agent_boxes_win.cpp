#include "stub/agent_boxes.h"

#include "stub/agent_descriptors.h"
#include "ui/message_box.h"

namespace zelkor {
namespace {

HWND__* Owner(bool heading) {
    return heading ? kOwnerWithHeading : kOwnerActiveWindow;
}

} // namespace

void AgentErrorBox(const Text& text, bool heading) {
    const AgentInstalledDescriptor installed;
    ShowErrorBox(Owner(heading), text, installed.Error(), installed.CharSet(), installed.BtnText());
}

void AgentNoticeBox(const Text& text, bool heading) {
    const AgentInstalledDescriptor installed;
    ShowAttentionBox(Owner(heading), text, installed.Attention(), 0, installed.CharSet(),
                     installed.BtnText());
}

bool AgentAsk(const Text& text, bool heading) {
    const AgentInstalledDescriptor installed;
    return AskYesNo(Owner(heading), text, installed.Confirm(), installed.CharSet(),
                    installed.BtnText());
}

} // namespace zelkor
