// The volume files of a package, seen from any one of its names.
#pragma once

#include <string>

namespace zelkor {

// Where the set's blocks start: FILE.001 for a spanned-media installer
// (which carries no files itself), else FILE.
std::string FirstVolumeOf(const std::string& path);

// One "VolumeFileN:" line per volume, following MoreVolumes, then "Volumes: N".
std::string InspectVolumes(const std::string& path);

} // namespace zelkor
