#pragma once
// Decoding a photo or drawing that came with a letter (JPEG, PNG, GIF's first
// frame), for the screens and dialogs that show one. A letter's picture comes
// from anyone: its declared size is judged before a pixel is decoded, and it is
// decoded straight to the size it is shown at, so that a 30 MB photo never sits
// in memory whole and a hostile file costs at most the limits below.

#include <QImage>
#include <QSize>

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform
{

// The largest picture file read, the most pixels and the longest side a
// picture may declare, and the most memory one decoding may take.
struct CLetterPictureLimits
{
    std::uint64_t maxFileBytes = 64ull * 1024 * 1024;
    std::uint64_t maxPixels = 40'000'000;
    std::uint32_t maxSide = 30'000;
    int maxDecodeMegabytes = 192;
};

// The size the picture is decoded at: `declared` (as stored, before any
// turn) fitted inside `box` with its shape kept, never enlarged, sides
// swapped for the fitting when `quarterTurn` turns it on its side. None when
// the declared size is empty or beyond the limits.
std::optional<QSize> LetterPictureDecodeSize(QSize declared, bool quarterTurn, QSize box,
                                             const CLetterPictureLimits& limits = {});

// Whether the bytes can be a whole picture of a kind we show: a JPEG, PNG or
// GIF signature, and for a JPEG or PNG its end marker (a file cut short is
// shown as nothing, not as half a photo).
bool IsWholeLetterPicture(std::string_view bytes);

// The picture the right way up (EXIF orientation applied), fitted inside
// `box`; null for bytes that are no whole picture within the limits.
QImage DecodeLetterPicture(std::string_view bytes, QSize box, const CLetterPictureLimits& limits = {});

} // namespace platform
