#pragma once
// The photos and drawings that come with a letter, attached or inline in its
// HTML: JPEG, PNG and GIF parts whose header gives a size within the limits
// (PictureSize.h). A picture that is broken or too big is left out; the rest
// of the letter is not affected.

#include "model/PictureSize.h"

#include <string>
#include <string_view>
#include <vector>

// A Vimlo picture mail (mail/PictureMail.h) names each symbol's picture
// part by the symbol's word and ".png", and ends its Content-ID with
// "@vimlo". Those parts are the letter's symbols, not photos.
inline constexpr std::string_view kSymbolPictureSuffix = ".png";
inline constexpr std::string_view kSymbolPictureIdEnd = "@vimlo";

struct CMailPicture
{
    std::string fileName; // as the part names it; "" when it names none
    std::string bytes;    // the picture file
    CPictureSize size;    // as shown, orientation applied
};

// The most pictures one letter shows, and the largest picture file read.
inline constexpr std::size_t kMaxMailPictures = 12;
inline constexpr std::size_t kMaxPictureFileBytes = 64 * 1024 * 1024;

// The letter's photos and drawings; the pictures of a Vimlo letter's symbols are not among them.
std::vector<CMailPicture> MailPictures(std::string_view mimeHeaders, std::string_view body);

// The pictures of a Vimlo letter's symbols, each with the word it shows
// (Windows-1252, lower case), in the letter's order; at most one per word.
struct CSymbolMailPicture
{
    std::string word;
    std::string png;
};
inline constexpr std::size_t kMaxSymbolMailPictures = 120;
std::vector<CSymbolMailPicture> SymbolMailPictures(std::string_view mimeHeaders, std::string_view body);
// The picture of `word` (any case) among them; null when the letter has none.
const CSymbolMailPicture* FindSymbolMailPicture(const std::vector<CSymbolMailPicture>& pictures,
                                                std::string_view word);
