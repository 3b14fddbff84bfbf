// The windows' pictures, carried in the executable's resources: each PNG of app/pictures/ (drawn by
// tools/picturegen) as RCDATA named by its file name, "name.png" drawn for 96 dpi and "name@2x.png" at
// twice the density. A window asks for a picture at its own dpi and gets it at the size it is drawn in
// there, decoded with WIC into a premultiplied 32-bit picture. COM must be initialised on the thread.
#pragma once

#include "winui/Bitmap32.h"
#include "winui/Dpi.h"

#include <cstddef>
#include <string>

namespace winui {

// The picture "name.png" at the dpi given: the 1x drawing at 96 dpi, the 2x drawing at 192, and above 96
// otherwise the 2x drawing scaled smoothly to the dpi (below 96 the 1x one). Throws std::runtime_error
// when the resource is missing or no picture.
TBitmap32 LoadPicture(const std::wstring& fileName, int dpi);

// A PNG (or any picture WIC reads) from bytes, at its own size; scaled to width x height when both are
// above 0. Throws std::runtime_error when the bytes are no picture.
TBitmap32 DecodePicture(const void* data, std::size_t size, int width = 0, int height = 0);

// The bytes of the RCDATA resource of the executable made from a file ("banner@2x.png"); nullptr and 0 when
// there is none.
struct TResourceBytes {
    const void* Data = nullptr;
    std::size_t Size = 0;
};
TResourceBytes FindResourceBytes(const std::wstring& fileName);

} // namespace winui
