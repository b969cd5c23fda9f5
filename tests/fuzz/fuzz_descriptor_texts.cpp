// The texts a downloaded descriptor feeds into the agent: message-box
// markup (its texts and program name), placeholder expansion of its program
// path, and the inform dialog's button address.
#include "environment/path_placeholders.h"
#include "fuzz_check.h"
#include "ui/inform_layout.h"
#include "ui/message_box_text.h"
#include "update/update_cycle.h"

using namespace zelkor;

namespace {

class FixedFolders final : public PlaceholderSource {
  public:
    Text Value(PathValue which) override { return "C:\\F" + IntToText(int(which)); }
    LocalDateTime Now() override { return LocalDateTime{2008, 3, 5, 14, 7, 9}; }
    char DateSeparator() override { return '/'; }
    char TimeSeparator() override { return ':'; }
    Text MonthName(int month) override { return "M" + IntToText(month); }
    Text FullPath(const Text& path) override { return path.substr(0, 4096); }
};

void CheckBoxText(const Text& text) {
    // A run starts before it ends. After nested tags a run may reach past
    // the text's end, which the control cuts off.
    const BoxText box = ParseBoxText(text);
    for (const BoldRun& run : box.boldRuns)
        FUZZ_CHECK(run.start < run.end);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string rest = fuzz::Bytes(data, size);
    const std::string programName = fuzz::TakeLine(rest);
    const std::string path = fuzz::TakeLine(rest);

    // The agent's questions with the descriptor's program name.
    CheckBoxText(rest);
    CheckBoxText(UpdateQuestion(rest, path, programName, true, programName, true));
    CheckBoxText(WithHeading(programName, WithProgramName(rest, programName)));

    // "RunningProcess": the program the agent shuts down and restarts.
    FixedFolders folders;
    const InstallDirs dirs{"C:\\Program Files\\Editor", "C:\\Shared", ""};
    const Text expanded = ExpandPlaceholders(path, "\\", dirs, folders);
    FUZZ_CHECK(expanded.size() <= path.size() * 64 + 4096);

    const Text address = InformButtonAddress(rest);
    FUZZ_CHECK(address.empty() || StartsWith("http://", address, true) ||
               StartsWith("https://", address, true));
    return 0;
}
