#pragma once
// The photos and drawings that come with a letter, attached or inline in its
// HTML: JPEG, PNG and GIF parts whose header gives a size within the limits
// (PictureSize.h). A picture that is broken or too big is left out; the rest
// of the letter is not affected.

#include "model/PictureSize.h"

#include <string>
#include <string_view>
#include <vector>

struct CMailPicture
{
    std::string fileName; // as the part names it; "" when it names none
    std::string bytes;    // the picture file
    CPictureSize size;    // as shown, orientation applied
};

// The most pictures one letter shows, and the largest picture file read.
inline constexpr std::size_t kMaxMailPictures = 12;
inline constexpr std::size_t kMaxPictureFileBytes = 64 * 1024 * 1024;

std::vector<CMailPicture> MailPictures(std::string_view mimeHeaders, std::string_view body);
