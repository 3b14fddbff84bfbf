// A borderless top-level window of the Win32 front end: a popup at its layout's place and size (pixels at
// 96 dpi) scaled to the dpi of its monitor, in its own colour, with its drop shadow (TFormShadow). It lays
// out its controls anew when its dpi changes (WM_DPICHANGED), hands its children's notifications back to
// them, takes part in the dialog keys (Tab, Enter, Space, mnemonics; focus marks and the marked letters'
// underlines once the keyboard is used in it), and can be shown modally. The three windows are built on it.
#pragma once

#include "winui/Control.h"
#include "winui/f_ShadowFrame.h"

#include <functional>
#include <string>

namespace winui {

class TForm : public TControl {
public:
    // exStyle: further extended styles (WS_EX_TOPMOST, WS_EX_TOOLWINDOW for no taskbar button).
    TForm(const std::wstring& title, const RECT& layoutBounds, DWORD exStyle = 0);
    ~TForm() override;

    void SetColor(COLORREF color);
    TFormShadow& Shadow() { return FShadow; }
    // Client size in layout pixels (the form has no border: its whole size).
    void SetClientSize(int width, int height);
    // Centres the form on the work area of its monitor.
    void CenterOnScreen();
    // Moves the form in, as far as needed, to lie whole on the work area of its monitor (as much of it as
    // fits: its top-left corner stays on the area).
    void KeepOnScreen();

    // Shows the form (activated) and switches its shadow on.
    void Show();
    void Hide();
    // Shows the form modally: every other window of the thread is disabled until Close; returns the
    // result given to Close (2 when the system closed it: Alt+F4, WM_CLOSE).
    int ShowModal();
    void Close(int modalResult);
    bool Closed() const { return FClosed; }

    // Keys before the form's controls see them (WM_KEYDOWN and the like); true when taken.
    std::function<bool(const MSG& key)> OnKeyPreview;
    // The form has just been shown (its show handler): by Show, and so by ShowModal before its loop runs.
    std::function<void()> OnShow;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    COLORREF FColor = RGB(255, 255, 255);
    // Which keyboard marks are hidden (UISF_HIDEFOCUS, UISF_HIDEACCEL): the form keeps them itself and
    // answers WM_QUERYUISTATE for its controls, so that they show after keyboard use on every system (Wine
    // keeps no such state).
    UINT FUiState = UISF_HIDEFOCUS | UISF_HIDEACCEL;
    TFormShadow FShadow;
    bool FClosed = false;
    int FModalResult = 0;
    HWND FFocus = nullptr; // the control that had the focus when the form was last deactivated
};

} // namespace winui
