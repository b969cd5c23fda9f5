/*
 * Builds the agent copy image of the running package and the download question text.
 */
#include "net/web_installer.h"

#include "package/trailer.h"
#include "util/numbers.h"
#include "util/switches.h"

namespace zelkor {

Text WebAgentCopyImage(const Text& programBytes) {
    Text image = programBytes;
    // Only the low 32 bits of the logical size count. For a 500000-byte image, logical 495000
    // trims the 5000-byte tail, but logical 480000 leaves all 500000 bytes.
    const uint64_t logicalSize = LogicalSizeOfImage(image) & 0xFFFFFFFFu;
    if (logicalSize < image.size() && image.size() - logicalSize < 10000)
        image.resize(size_t(logicalSize));
    // The trailer's AutoUpdateProg byte: the copy starts as the agent.
    if (image.size() > 5) image[image.size() - 5] = 1;
    return image;
}

Text DownloadQuestion(const Text& question, const Text& sizeItem) {
    int64_t size = 0;
    // A size that does not parse counts as 0, so the question still shows a number.
    if (!ParseSwitchInt(TrimControl(sizeItem), size)) size = 0;
    return ReplaceAll(question, "<SIZE>", FormatMegabytes(double(size)));
}

} // namespace zelkor
