/*
 * Finds a picture's PNG bytes among the executable's RCDATA resources and decodes them with WIC
 * into a premultiplied 32-bit bitmap. LoadPicture drives it: it fetches the 1x bytes through
 * FindResourceBytes, decodes them once to learn their natural size, and above the design dpi
 * prefers the @2x bytes, decoded to the size the 1x picture takes at that dpi.
 */
#include "winui/Pictures.h"

#include <wincodec.h>

#include <algorithm>
#include <stdexcept>

namespace winui {

namespace {

// Every failed WIC step becomes a std::runtime_error naming that step, so callers see one
// exception type.
void Check(HRESULT result, const char* what) {
    if (FAILED(result))
        throw std::runtime_error(std::string("WIC: ") + what + " failed");
}

// "banner.png" -> "banner@2x.png"
std::wstring TwiceName(const std::wstring& fileName) {
    const std::size_t dot = fileName.rfind(L'.');
    return dot == std::wstring::npos ? fileName + L"@2x"
                                     : fileName.substr(0, dot) + L"@2x" + fileName.substr(dot);
}

} // namespace

TResourceBytes FindResourceBytes(const std::wstring& fileName) {
    std::wstring name = fileName; // the resource script has no "@" in a name
    std::replace(name.begin(), name.end(), L'@', L'_');
    const HMODULE module = ::GetModuleHandleW(nullptr);
    const HRSRC found = ::FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (!found)
        return {};
    const HGLOBAL loaded = ::LoadResource(module, found);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    // A resource that cannot be loaded or locked is reported like a missing one: null data and
    // size 0.
    if (!data)
        return {};
    return {data, static_cast<std::size_t>(::SizeofResource(module, found))};
}

TBitmap32 DecodePicture(const void* data, std::size_t size, int width, int height) {
    TComPtr<IWICImagingFactory> factory;
    Check(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                             factory.OutVoid()),
          "the imaging factory");
    TComPtr<IWICStream> stream;
    Check(factory->CreateStream(stream.Out()), "a stream");
    // The stream reads the resource bytes in place; the cast only meets the API's non-const
    // pointer.
    Check(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)), static_cast<DWORD>(size)),
          "the stream over the bytes");
    TComPtr<IWICBitmapDecoder> decoder;
    Check(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                           decoder.Out()),
          "the decoder");
    TComPtr<IWICBitmapFrameDecode> frame;
    Check(decoder->GetFrame(0, frame.Out()), "the first frame");
    TComPtr<IWICFormatConverter> converter;
    Check(factory->CreateFormatConverter(converter.Out()), "the converter");
    Check(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr,
                                0.0, WICBitmapPaletteTypeCustom),
          "the conversion to premultiplied BGRA");
    IWICBitmapSource* source = converter.Get();
    TComPtr<IWICBitmapScaler> scaler;
    UINT w = 0;
    UINT h = 0;
    Check(source->GetSize(&w, &h), "the picture's size");
    // A scaler is added only when both sizes are positive and differ from the decoded size, so a
    // @2x picture already at the target size is copied unscaled.
    if (width > 0 && height > 0 && (static_cast<UINT>(width) != w || static_cast<UINT>(height) != h)) {
        Check(factory->CreateBitmapScaler(scaler.Out()), "the scaler");
        Check(scaler->Initialize(source, static_cast<UINT>(width), static_cast<UINT>(height),
                                 WICBitmapInterpolationModeFant),
              "the scaling");
        source = scaler.Get();
        w = static_cast<UINT>(width);
        h = static_cast<UINT>(height);
    }
    TBitmap32 picture(static_cast<int>(w), static_cast<int>(h));
    if (picture.Empty())
        throw std::runtime_error("WIC: an empty picture");
    // CopyPixels writes h rows of w * 4 bytes from Row(0) on, so the bitmap's rows are taken to
    // lie one after another at that stride.
    const UINT stride = w * 4;
    Check(source->CopyPixels(nullptr, stride, stride * h, reinterpret_cast<BYTE*>(picture.Row(0))),
          "copying the pixels");
    return picture;
}

TBitmap32 LoadPicture(const std::wstring& fileName, int dpi) {
    const TResourceBytes plain = FindResourceBytes(fileName);
    if (!plain.Data)
        throw std::runtime_error("no picture resource");
    if (dpi == DesignDpi)
        return DecodePicture(plain.Data, plain.Size);
    TBitmap32 natural = DecodePicture(plain.Data, plain.Size);
    // MulDiv rounds; with a design dpi of 96, a 25 x 10 picture at 144 dpi is asked for at 38 x
    // 15.
    const int width = ::MulDiv(natural.Width(), dpi, DesignDpi);
    const int height = ::MulDiv(natural.Height(), dpi, DesignDpi);
    // Below the design dpi no @2x lookup is made and the 1x picture is shrunk; a missing @2x falls
    // back to scaling the 1x picture.
    const TResourceBytes twice = dpi > DesignDpi ? FindResourceBytes(TwiceName(fileName)) : TResourceBytes{};
    if (twice.Data)
        return DecodePicture(twice.Data, twice.Size, width, height);
    return DecodePicture(plain.Data, plain.Size, width, height);
}

} // namespace winui
