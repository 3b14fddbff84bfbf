// The program's own message box on Windows: a skinned, borderless, always-on-top window without a taskbar
// button, sized to its message, with an optional fold-out detail pane and an optional check box. ShowMsgDlg
// is the only way the program asks or tells the user something; the system's message box is never used.
// The rules (kinds, captions, result codes, the width rule, the button places) are appcore's
// (appcore/MsgDlgRules.h); the box measures its texts and draws. Its layout: winforms/f_MsgDlgLayout.h.
#pragma once

#include "appcore/MsgDlgRules.h"
#include "winui/CheckBox.h"
#include "winui/ClickImage.h"
#include "winui/Form.h"
#include "winui/Image.h"
#include "winui/Label.h"
#include "winui/Memo.h"
#include "winui/ModalSpeedButton.h"
#include "winui/SkinPanel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// Shows the box of a kind (TMsgDlgKind) modally and returns which way it was closed (TMsgDlgResult):
//   1  the left button with the check box clear, or any button of the kinds 0 to 2;
//   10 the left button with the check box ticked (kinds 3 to 6);
//   2  the centre button (kind 4 only), whatever the check box;
//   3  the right button with the check box clear, or the box dismissed (Esc, close image, system close);
//   30 the right button with the check box ticked.
// Texts are UTF-8. A detail text that is not blank offers the detail pane; a check-box caption that is not
// blank shows the check box, starting in CheckState. The window is freed before the call returns.
int ShowMsgDlg(std::uint8_t Kind, const std::string& Message, const std::string& Detail = {},
               bool CheckState = false, const std::string& CheckCaption = {});

class Tfrm_MsgDlg : public winui::TForm {
public:
    // Modal results: a button closed the box, or it was dismissed without one.
    static constexpr int mrButton = 1;
    static constexpr int mrDismissed = 2;

    Tfrm_MsgDlg();
    ~Tfrm_MsgDlg() override;

    // Fills and arranges the box for one message: everything ShowMsgDlg does before showing it.
    void Prepare(std::uint8_t Kind, const std::string& Message, const std::string& Detail, bool CheckState,
                 const std::string& CheckCaption);
    // The function result for a modal result of this box.
    int ResultFor(int ModalResult) const;

    std::uint8_t Kind() const { return FKind; }
    bool HasDetail() const { return FHasDetail; }

private:
    // Handlers of the stored layout.
    void FormCreate();
    void FormShow();
    void sBtnLeftClick();
    void sBtnCenterClick();
    void sBtnRightClick();
    void sBtnDetailClick();
    bool FormKeyDown(const MSG& Key); // true when the key was the box's own
    void Image2Click();
    void Image1MouseDown();

    // Arranging.
    void FitMessage();
    void SetupKind();
    void SetFormHeight();
    // Sets the form's size (layout pixels) and docks the panels to it, as their stored anchors say.
    void SetAreaSize(int Width, int Height);
    void AlignControls();
    std::array<winui::TModalSpeedButton*, 4> Buttons() const; // left, centre, right, detail: the tab order

    std::uint8_t FKind = 0;
    bool FHasDetail = false;
    int FResult = 0;
    int FMsgPanelHeight = 0; // the message panel's height, grown by a tall message

    // The pictures behind the frame, the title bar and the button bar are panels with a stretched picture,
    // which hold what stands on them.
    std::unique_ptr<winui::TSkinPanel> img1, pnl_body, pnl_title, Image1, pnlMsg, pnlRemind, pnlDetail,
        Panel3, pnlButton, Image3;
    std::unique_ptr<winui::TLabel> lblSysTitle, lblMsg, lblRemind;
    std::unique_ptr<winui::TClickImage> Image2;
    std::unique_ptr<winui::TImage> imgInfo, imgError, imgWarn, imgConfirm;
    std::unique_ptr<winui::TCheckBox> cbxRemind;
    std::unique_ptr<winui::TMemo> moInfo;
    std::unique_ptr<winui::TModalSpeedButton> sBtnLeft, sBtnCenter, sBtnRight, sBtnDetail;
};
