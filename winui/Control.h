// What every control of the Win32 windows shares. A control owns its child window, which is a system
// control (button, static, edit, progress bar) or a plain window of the front end's own class, taken over by
// a subclass, so that the system keeps supplying keyboard handling, focus, BM_CLICK and what screen readers
// read (MSAA), while the control draws itself. Its place is kept in layout pixels (96 dpi, relative to its
// parent) and applied at the window's dpi; fonts are made for that dpi too. The notifications a parent gets
// about a child (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_CTLCOLOR...) are handed back to the child's control
// by the containers (Reflect), so each control handles its own clicks and drawing.
//
// Handlers (OnClick and the like) may hide or close their window, but must not free the control itself
// while it is handling a message.
#pragma once

#include "winui/Handles.h"

#include <functional>
#include <string>

namespace winui {

class TControl {
public:
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    HWND Handle() const { return FHandle; }
    // The control of a window, or nullptr for a window that is none of ours.
    static TControl* FromHandle(HWND window);

    // Place and size in layout pixels, relative to the parent.
    void SetBounds(int left, int top, int width, int height);
    const RECT& Bounds() const { return FBounds; }
    int Width() const { return FBounds.right - FBounds.left; }
    int Height() const { return FBounds.bottom - FBounds.top; }
    void SetVisible(bool visible);
    bool Visible() const;
    void SetEnabled(bool enabled);
    bool Enabled() const;
    // The window text: the caption that is drawn and that screen readers and tests read.
    void SetText(const std::wstring& text);
    std::wstring Text() const;
    // "微软雅黑" (the embedded font) at a pixel size of the layout; made anew for every dpi.
    void SetFont(int pixelSize, bool bold = false);
    HFONT Font() const { return FFont.Get(); }
    // The dpi the control is laid out for.
    int Dpi() const { return FDpi; }
    // Shows the hand cursor over the control.
    void SetHandCursor(bool hand) { FHandCursor = hand; }
    // True while the mouse is over the control (for controls that track it).
    bool Hovered() const { return FHovered; }
    // A press of any mouse button on the control: WM_LBUTTONDOWN, WM_RBUTTONDOWN or WM_MBUTTONDOWN.
    std::function<void(UINT message)> OnMouseDown;

    // Lays the control out for a new dpi: its place, its font; controls with pictures load them anew.
    virtual void DpiChanged(int dpi);
    // Lays out every control below root (its child windows, at any depth) for the dpi.
    static void ApplyDpi(HWND root, int dpi);
    // For a container's window procedure: hands a notification about a child to that child's control.
    // True when the control took it; result is then the answer.
    static bool Reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // True when the window's focus marks, or the underlines of its marked letters, are to be drawn: once the
    // keyboard was used in its top-level window (the form keeps that state, TForm).
    static bool FocusMarksShown(HWND window);
    static bool AcceleratorsShown(HWND window);
    // A caption as it is drawn: its marked letter underlined once the keyboard was used in the window,
    // else without the mark ("确定(&O)" as "确定(O)"; "&&" is a literal "&" either way). Draw the result with
    // DrawText's format add-on given back in format (DT_NOPREFIX where the mark was taken out).
    static std::wstring CaptionToDraw(HWND window, const std::wstring& caption, UINT& format);
    // Paints what the parent shows beneath the window into dc (the window's client coordinates).
    static void PaintParentBackground(HWND window, HDC dc);
    // Draws the window off screen, over what its parent shows beneath it, and copies that to target in one
    // step (no flicker): draw gets the off-screen picture's device context.
    static void PaintOverParent(HWND window, HDC target, const RECT& client,
                                const std::function<void(HDC)>& draw);

protected:
    TControl() = default;
    // Creates the window (bounds in layout pixels, at the parent's dpi) and takes it over.
    void CreateHandle(const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle,
                      HWND parent, const RECT& bounds);
    // Takes over a window made elsewhere (a top-level form).
    void Attach(HWND window, int dpi);
    // The control's own handling; the default passes the message on to the window's own procedure.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // A notification about this control that its parent received; false leaves it to the parent's default.
    virtual bool Reflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    LRESULT CallDefault(UINT message, WPARAM wParam, LPARAM lParam);
    void Invalidate() const;
    // Tracks the mouse: Hovered(), MouseEnter and MouseLeave.
    void SetTrackHover(bool track) { FTrackHover = track; }
    // Registers a plain window class of the front end's own (its procedure is DefWindowProc; the control's
    // subclass does the work) and returns its name.
    static const wchar_t* PlainClass(const wchar_t* name);

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR self);
    void Place();
    void MakeFont();

    HWND FHandle = nullptr;
    RECT FBounds{};
    int FDpi = 96;
    int FFontSize = 0; // 0: the system's font
    bool FFontBold = false;
    TFontHandle FFont;
    bool FHandCursor = false;
    bool FTrackHover = false;
    bool FHovered = false;
};

// A control that draws all of itself (WM_PAINT and WM_PRINTCLIENT) over its parent's background.
class TPaintedControl : public TControl {
protected:
    // Draws the control into dc, which already shows the parent's background.
    virtual void Paint(HDC dc, const RECT& client) = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

} // namespace winui
