// The stored layouts of the Win32 windows: one table per window (f_MainLayout.h, f_InfoLayout.h,
// f_MsgDlgLayout.h), each control an entry named as the control, with its place in its parent (pixels at
// 96 dpi: left, top, width, height), its caption, its font and colour and whether it shows at first. The
// windows build their controls from these; the workflow's texts come from appcore/Texts.h instead.
#pragma once

#include "winui/Control.h"

#include <memory>
#include <utility>

// Colours are stored as the layouts give them: the value 0x00BBGGRR (9276813 is grey 141, 141, 141).
struct TLayoutItem {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    const wchar_t* Caption = L"";
    int FontSize = 0; // pixels of "微软雅黑" at 96 dpi; 0: the control's own
    bool Bold = false;
    COLORREF Color = RGB(0, 0, 0); // the text's colour, or the face's for a panel
    bool Visible = true;

    constexpr RECT Bounds() const { return RECT{Left, Top, Left + Width, Top + Height}; }
};

// A window's own entry: its title (the window text), its place on the screen and its client size, its
// colour.
struct TFormLayout {
    const wchar_t* Title = L"";
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    COLORREF Color = RGB(255, 255, 255);

    constexpr RECT Bounds() const { return RECT{Left, Top, Left + Width, Top + Height}; }
};

// Makes a control of a layout entry: T(Parent, its place, Arguments...), with its font and, when the entry
// says so, hidden. The colours are the window's to apply, each as its kind of control takes it.
template <typename T, typename... TArguments>
std::unique_ptr<T> MakeControl(HWND Parent, const TLayoutItem& Item, TArguments&&... Arguments) {
    auto Control = std::make_unique<T>(Parent, Item.Bounds(), std::forward<TArguments>(Arguments)...);
    if (Item.FontSize > 0) {
        Control->SetFont(Item.FontSize, Item.Bold);
    }
    if (!Item.Visible) {
        Control->SetVisible(false);
    }
    return Control;
}
