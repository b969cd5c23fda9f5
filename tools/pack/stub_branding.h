// The publisher's icon and version information in the stub image of an
// installer. The agent copy that the installer writes is cut from the same
// image, so it carries them too.
#pragma once

#include <string>
#include <vector>

#include "icon_file.h"
#include "version_resource.h"

namespace zelkor {

struct StubBranding {
    // Empty: the stub's own icon stays.
    std::vector<IconImage> icon;
    // Empty: the stub's own version resource stays. Otherwise it is
    // replaced whole, with OriginalFilename from `outputName` unless given.
    VersionStrings versionStrings;
    std::string outputName;
};

// Rewrites the stub's main icon group (the first one, which the shell shows
// and the stub's windows load) with its images, and its version resource.
// The logical size in the DOS header follows the image.
bool BrandStubImage(const std::string& image, const StubBranding& branding, std::string* branded,
                    std::string* error);

// `build --icon FILE --version-info ...`: brands `image` in place when
// either is given; `outPath` names the installer.
bool BrandStubFromOptions(const std::string& iconPath, const VersionStrings& versionStrings,
                          const std::string& outPath, std::string* image, std::string* error);

} // namespace zelkor
