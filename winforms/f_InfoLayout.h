// The stored layout of the download failure prompt (Tfrm_Info): a borderless form of 413 x 161 at
// (482, 281) with its title bar, the icon and the message, and the bottom bar with the re-download picture
// and the browser link. Places are relative to each control's parent.
#pragma once

#include "winforms/Layout.h"

namespace InfoLayout {

inline constexpr TFormLayout Form{
    .Title = L"提示信息", .Left = 482, .Top = 281, .Width = 413, .Height = 161, .Color = RGB(255, 255, 255)};
// The title bar (a stretched picture, which drags the window) with the title and the close button.
inline constexpr TLayoutItem pnl_Titile{.Width = 413, .Height = 35};
inline constexpr TLayoutItem lblSysTitle{.Left = 17,
                                         .Top = 7,
                                         .Width = 80,
                                         .Height = 21,
                                         .Caption = L"提示信息",
                                         .FontSize = 15,
                                         .Bold = true,
                                         .Color = RGB(255, 255, 255)};
inline constexpr TLayoutItem pnlMinClose{.Left = 332, .Width = 81, .Height = 27};
inline constexpr TLayoutItem btnClose{.Left = 51, .Width = 30, .Height = 27};
inline constexpr TLayoutItem Image1{.Left = 13, .Top = 49, .Width = 60, .Height = 54};
inline constexpr TLayoutItem Label1{.Left = 75,
                                    .Top = 53,
                                    .Width = 329,
                                    .Height = 43,
                                    .Caption = L"在线下载异常，您可以选择重新下载或直接下载安装包安装",
                                    .FontSize = 16};
inline constexpr TLayoutItem pnl_bottom{.Top = 120, .Width = 413, .Height = 41, .Color = 16249840};
inline constexpr TLayoutItem btnReLoad{.Left = 331, .Top = 8, .Width = 66, .Height = 27};
inline constexpr TLayoutItem btnUseIE{.Left = 19, .Top = 15, .Width = 105, .Height = 17};

} // namespace InfoLayout
