// The agent's inform page: downloaded, checked and shown instead of an
// update.
#pragma once

namespace zelkor {

bool PerformAutoInform();

} // namespace zelkor
