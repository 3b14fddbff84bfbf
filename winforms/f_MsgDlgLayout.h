// The stored layout of the program's message box (Tfrm_MsgDlg): a borderless form of 340 x 303 (300 wide
// once created, its height computed) in the form colour 9342606, which shows as a one-pixel frame around the
// white body: the title bar, the message panel with the icons, the message and the check box, the detail
// pane, and the button bar. Places are relative to each control's parent; the arranging moves them
// (appcore/MsgDlgRules.h). The titles and button captions are the workflow's (appcore/Texts.h).
#pragma once

#include "winforms/Layout.h"

namespace MsgDlgLayout {

inline constexpr COLORREF White = RGB(255, 255, 255);

inline constexpr TFormLayout Form{.Title = L"标题", .Width = 340, .Height = 303, .Color = 9342606};
inline constexpr int FontSize = 12; // the form's font
inline constexpr TLayoutItem img1{.Width = 340, .Height = 303};
inline constexpr TLayoutItem pnl_body{.Left = 1, .Top = 1, .Width = 338, .Height = 301, .Color = White};

inline constexpr TLayoutItem pnl_title{.Width = 338, .Height = 35};
inline constexpr TLayoutItem Image1{.Width = 338, .Height = 35};
inline constexpr TLayoutItem lblSysTitle{
    .Left = 22, .Top = 7, .Width = 30, .Height = 20, .Caption = L"标题", .FontSize = 15, .Color = White};
inline constexpr TLayoutItem Image2{.Left = 309, .Top = 4, .Width = 26, .Height = 26};

inline constexpr TLayoutItem pnlMsg{.Top = 35, .Width = 338, .Height = 102, .Color = White};
inline constexpr TLayoutItem imgIcon{.Left = 11, .Top = 4, .Width = 48, .Height = 48}; // all four icons
inline constexpr TLayoutItem lblMsg{.Left = 67, .Top = 14, .Width = 30, .Height = 20, .FontSize = 15};
inline constexpr TLayoutItem pnlRemind{
    .Top = 78, .Width = 338, .Height = 24, .Color = White, .Visible = false};
inline constexpr TLayoutItem cbxRemind{.Left = 56, .Width = 17, .Height = 17, .Color = White};
inline constexpr TLayoutItem lblRemind{
    .Left = 72, .Width = 200, .Height = 17, .Caption = L"不再提醒", .FontSize = FontSize};

inline constexpr TLayoutItem pnlDetail{
    .Top = 137, .Width = 338, .Height = 118, .Color = White, .Visible = false};
inline constexpr TLayoutItem Panel3{.Left = 1,
                                    .Top = 1,
                                    .Width = 336,
                                    .Height = 20,
                                    .Caption = L" 详细信息",
                                    .FontSize = FontSize,
                                    .Color = White};
inline constexpr TLayoutItem moInfo{.Left = 1, .Top = 21, .Width = 336, .Height = 96, .FontSize = FontSize};

inline constexpr TLayoutItem pnlButton{.Top = 255, .Width = 338, .Height = 46, .Color = 16249840};
inline constexpr TLayoutItem Image3{.Width = 338, .Height = 46};
// The buttons: hidden until the kind shows them; in this tab order.
inline constexpr TLayoutItem sBtnLeft{
    .Left = 105, .Top = 8, .Width = 67, .Height = 30, .FontSize = FontSize, .Color = White, .Visible = false};
inline constexpr TLayoutItem sBtnCenter{
    .Left = 180, .Top = 8, .Width = 67, .Height = 30, .FontSize = FontSize, .Color = White, .Visible = false};
inline constexpr TLayoutItem sBtnRight{
    .Left = 255, .Top = 8, .Width = 67, .Height = 30, .FontSize = FontSize, .Color = White, .Visible = false};
inline constexpr TLayoutItem sBtnDetail{
    .Left = 17, .Top = 8, .Width = 80, .Height = 30, .FontSize = FontSize, .Color = White, .Visible = false};

} // namespace MsgDlgLayout
