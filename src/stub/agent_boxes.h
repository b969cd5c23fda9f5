// The agent's boxes, with the titles, captions and character set of the
// installed descriptor's "MsgBox" section. `heading`: the title repeated in
// bold at the top.
#pragma once

#include "util/text.h"

namespace zelkor {

void AgentErrorBox(const Text& text, bool heading);
void AgentNoticeBox(const Text& text, bool heading);
bool AgentAsk(const Text& text, bool heading);

} // namespace zelkor
