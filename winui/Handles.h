// Owners of Windows handles and COM pointers: each releases what it holds when it goes, moves, and never
// copies. Every handle the front end makes is held by one of these.
#pragma once

#include "winui/Win32.h"

#include <objbase.h>

#include <utility>

namespace winui {

// A handle of type H released by Release()(handle); an empty one holds H{}.
template <typename H, typename Release>
class THandle {
public:
    THandle() = default;
    explicit THandle(H handle) : FHandle(handle) {}
    ~THandle() { Reset(); }
    THandle(THandle&& other) noexcept : FHandle(std::exchange(other.FHandle, H{})) {}
    THandle& operator=(THandle&& other) noexcept {
        if (this != &other)
            Reset(std::exchange(other.FHandle, H{}));
        return *this;
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;

    H Get() const { return FHandle; }
    explicit operator bool() const { return FHandle != H{}; }
    void Reset(H handle = H{}) {
        if (FHandle != H{})
            Release()(FHandle);
        FHandle = handle;
    }
    H Detach() { return std::exchange(FHandle, H{}); }

private:
    H FHandle{};
};

struct TDeleteObject {
    void operator()(HGDIOBJ object) const { ::DeleteObject(object); }
};
struct TDeleteDC {
    void operator()(HDC dc) const { ::DeleteDC(dc); }
};
struct TDestroyWindow {
    void operator()(HWND window) const { ::DestroyWindow(window); }
};
struct TDestroyIcon {
    void operator()(HICON icon) const { ::DestroyIcon(icon); }
};
struct TRemoveFontMemResource {
    void operator()(HANDLE font) const { ::RemoveFontMemResourceEx(font); }
};

using TFontHandle = THandle<HFONT, TDeleteObject>;
using TBitmapHandle = THandle<HBITMAP, TDeleteObject>;
using TBrushHandle = THandle<HBRUSH, TDeleteObject>;
using TPenHandle = THandle<HPEN, TDeleteObject>;
using TMemoryDCHandle = THandle<HDC, TDeleteDC>;
using TWindowHandle = THandle<HWND, TDestroyWindow>;
using TIconHandle = THandle<HICON, TDestroyIcon>;
using TFontResourceHandle = THandle<HANDLE, TRemoveFontMemResource>;

// An object selected into a device context for the owner's lifetime; the previous one comes back after.
class TSelection {
public:
    TSelection(HDC dc, HGDIOBJ object) : FDc(dc), FOld(::SelectObject(dc, object)) {}
    ~TSelection() { ::SelectObject(FDc, FOld); }
    TSelection(const TSelection&) = delete;
    TSelection& operator=(const TSelection&) = delete;

private:
    HDC FDc;
    HGDIOBJ FOld;
};

// BeginPaint and EndPaint of one WM_PAINT.
class TPaint {
public:
    explicit TPaint(HWND window) : FWindow(window) { ::BeginPaint(window, &FPaint); }
    ~TPaint() { ::EndPaint(FWindow, &FPaint); }
    TPaint(const TPaint&) = delete;
    TPaint& operator=(const TPaint&) = delete;
    HDC Dc() const { return FPaint.hdc; }

private:
    HWND FWindow;
    PAINTSTRUCT FPaint{};
};

// The device context of a window's client area (GetDC / ReleaseDC), or of the screen for none.
class TClientDC {
public:
    explicit TClientDC(HWND window) : FWindow(window), FDc(::GetDC(window)) {}
    ~TClientDC() { ::ReleaseDC(FWindow, FDc); }
    TClientDC(const TClientDC&) = delete;
    TClientDC& operator=(const TClientDC&) = delete;
    HDC Dc() const { return FDc; }

private:
    HWND FWindow;
    HDC FDc;
};

// A COM interface pointer: Release when it goes.
template <typename T>
class TComPtr {
public:
    TComPtr() = default;
    ~TComPtr() { Reset(); }
    TComPtr(TComPtr&& other) noexcept : FPointer(std::exchange(other.FPointer, nullptr)) {}
    TComPtr& operator=(TComPtr&& other) noexcept {
        if (this != &other) {
            Reset();
            FPointer = std::exchange(other.FPointer, nullptr);
        }
        return *this;
    }
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;

    T* Get() const { return FPointer; }
    T* operator->() const { return FPointer; }
    explicit operator bool() const { return FPointer != nullptr; }
    // For a call that hands out a new reference.
    T** Out() {
        Reset();
        return &FPointer;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }
    void Reset() {
        if (FPointer)
            FPointer->Release();
        FPointer = nullptr;
    }

private:
    T* FPointer = nullptr;
};

// COM on this thread (single-threaded apartment) for the owner's lifetime, when it was not yet there.
class TComApartment {
public:
    TComApartment() : FResult(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~TComApartment() {
        if (SUCCEEDED(FResult))
            ::CoUninitialize();
    }
    TComApartment(const TComApartment&) = delete;
    TComApartment& operator=(const TComApartment&) = delete;
    // False when the thread was in a multi-threaded apartment already (the calls still work there).
    bool Initialised() const { return SUCCEEDED(FResult); }

private:
    HRESULT FResult;
};

} // namespace winui
