// A Windows icon file (.ico) as the resources it becomes: one icon image
// per size, and the group that lists them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelkor {

struct IconImage {
    // The 12 bytes that the file's directory and the group share: width,
    // height, colours, reserved, planes, bits per pixel, image size.
    std::string entry;
    // A BITMAPINFOHEADER with its pixels and mask, or a PNG file.
    std::string data;
};

// False with a reason for anything but an icon file whose images lie
// within it.
bool ReadIconFile(const std::string& file, std::vector<IconImage>* images, std::string* error);

// The group-icon resource naming image i as icon `firstId` + i.
std::string IconGroupResource(const std::vector<IconImage>& images, uint16_t firstId);

} // namespace zelkor
