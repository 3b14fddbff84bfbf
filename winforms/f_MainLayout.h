// The stored layout of the main window (Tfrm_Main): a borderless form of 620 x 416 at (428, 161), the banner
// with the title buttons, and a page control below it with the start page (TS1), the folder page (TS2) and
// the progress page (TS3). Places are relative to each control's parent. The picture buttons' names are the
// workflow's (appcore/Texts.h).
#pragma once

#include "winforms/Layout.h"

namespace MainLayout {

inline constexpr COLORREF White = RGB(255, 255, 255);
inline constexpr COLORREF Navy = RGB(0, 0, 128);

inline constexpr TFormLayout Form{
    .Title = L"Keltrima", .Left = 428, .Top = 161, .Width = 620, .Height = 416, .Color = White};
inline constexpr TLayoutItem pnlGg{.Width = 620, .Height = 416, .Color = White};
// The banner, which drags the window; the title buttons on it, right-aligned (the hidden close button
// takes no room).
inline constexpr TLayoutItem imgTop{.Width = 620, .Height = 241};
inline constexpr TLayoutItem pnlMinClose{.Left = 539, .Width = 81, .Height = 27};
inline constexpr TLayoutItem btnSmall{.Left = 51, .Width = 30, .Height = 27};
inline constexpr TLayoutItem btnClose{.Left = 21, .Width = 30, .Height = 27, .Visible = false};

// The page control: the rest of the window; its pages are switched by the program only.
inline constexpr TLayoutItem PC{.Top = 241, .Width = 620, .Height = 175, .Color = White};
inline constexpr TLayoutItem Page{.Width = 620, .Height = 175, .Color = White};

// TS1: the start page.
inline constexpr TLayoutItem btnDownloadNow{.Left = 199, .Top = 42, .Width = 215, .Height = 57};
inline constexpr TLayoutItem pnlRdbtn{.Left = 6, .Top = 103, .Width = 153, .Height = 40};
inline constexpr TLayoutItem rdbDX{
    .Left = 6, .Top = 24, .Width = 49, .Height = 17, .Caption = L"电信", .FontSize = 12, .Color = Navy};
inline constexpr TLayoutItem RdbLT{
    .Left = 54, .Top = 24, .Width = 49, .Height = 17, .Caption = L"联通", .FontSize = 12, .Color = Navy};
inline constexpr TLayoutItem labCustom{.Left = 512,
                                       .Top = 127,
                                       .Width = 60,
                                       .Height = 17,
                                       .Caption = L"自定义下载",
                                       .FontSize = 12,
                                       .Color = 9276813,
                                       .Visible = false};
inline constexpr TLayoutItem imgGray{.Left = 576, .Top = 128, .Width = 14, .Height = 15, .Visible = false};

// TS2: the folder page.
inline constexpr TLayoutItem labDirInfo{
    .Left = 43, .Top = 29, .Width = 68, .Height = 19, .Caption = L"保存路径：", .FontSize = 13};
inline constexpr TLayoutItem edtDir{
    .Left = 111, .Top = 27, .Width = 362, .Height = 23, .FontSize = 12, .Color = RGB(128, 128, 128)};
inline constexpr TLayoutItem btnDir{.Left = 482, .Top = 26, .Width = 70, .Height = 26};
inline constexpr TLayoutItem btnDownload{.Left = 208, .Top = 90, .Width = 196, .Height = 50};
inline constexpr TLayoutItem labBack{.Left = 543,
                                     .Top = 122,
                                     .Width = 52,
                                     .Height = 19,
                                     .Caption = L"<<返回",
                                     .FontSize = 13,
                                     .Color = 11893832};

// TS3: the progress page. The bar's track (imgProcessOuter) and fill (imgProcessInner) are one control, the
// fill drawn at the track's place; the speed line under it.
inline constexpr TLayoutItem labProcess{
    .Left = 32, .Top = 18, .Width = 300, .Height = 19, .Caption = L"正在下载（0%）", .FontSize = 13};
inline constexpr TLayoutItem Panel1{.Left = 21, .Top = 38, .Width = 569, .Height = 42, .Color = White};
inline constexpr TLayoutItem imgProcessOuter{.Left = 10, .Top = 6, .Width = 551, .Height = 19};
inline constexpr TLayoutItem labSpeed{
    .Left = 10, .Top = 26, .Width = 551, .Height = 16, .FontSize = 12, .Color = RGB(141, 141, 141)};
inline constexpr TLayoutItem btnInstall{.Left = 209, .Top = 81, .Width = 194, .Height = 48, .Visible = false};

} // namespace MainLayout
