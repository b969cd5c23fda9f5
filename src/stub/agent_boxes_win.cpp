#include "stub/agent_boxes.h"

#include "stub/agent_descriptors.h"
#include "ui/message_box.h"
#include "ui/stub_window.h"

namespace zelkor {
namespace {

// Owned by the agent's hidden window, so that the window stays the one
// that other programs find for the agent's process (an unowned box would
// win that choice and swallow the control messages sent while it is up).
struct BoxOwner {
    HWND__* owner;
    Text text;
};

BoxOwner OwnerFor(const Text& text, const Text& title, bool heading) {
    HWND__* const window = MainWindow();
    if (!window) return {heading ? kOwnerWithHeading : kOwnerActiveWindow, text};
    return {window, heading ? WithHeading(title, text) : text};
}

} // namespace

void AgentErrorBox(const Text& text, bool heading) {
    const AgentInstalledDescriptor installed;
    const Text title = installed.Error();
    const BoxOwner box = OwnerFor(text, title, heading);
    ShowErrorBox(box.owner, box.text, title, installed.CharSet(), installed.BtnText());
}

void AgentNoticeBox(const Text& text, bool heading) {
    const AgentInstalledDescriptor installed;
    const Text title = installed.Attention();
    const BoxOwner box = OwnerFor(text, title, heading);
    ShowAttentionBox(box.owner, box.text, title, 0, installed.CharSet(), installed.BtnText());
}

bool AgentAsk(const Text& text, bool heading) {
    const AgentInstalledDescriptor installed;
    const Text title = installed.Confirm();
    const BoxOwner box = OwnerFor(text, title, heading);
    return AskYesNo(box.owner, box.text, title, installed.CharSet(), installed.BtnText());
}

} // namespace zelkor
