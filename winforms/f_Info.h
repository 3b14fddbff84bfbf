// The download failure prompt on Windows: a small modal window shown after a download has failed, offering
// to download again or to fetch the installation package with the web browser. It only reports the choice.
// Its layout: winforms/f_InfoLayout.h.
#pragma once

#include "appcore/FailPromptAnswer.h"
#include "winui/ClickImage.h"
#include "winui/Form.h"
#include "winui/Image.h"
#include "winui/Label.h"
#include "winui/PNGImageButton.h"
#include "winui/SkinPanel.h"

#include <memory>

// Shows a fresh prompt modally and returns the user's choice: frClosed (the close button or any other way
// of closing the window), frUseBrowser or frDownloadAgain.
TFailPromptAnswer ShowFailPrompt();

class Tfrm_Info : public winui::TForm {
public:
    Tfrm_Info();
    ~Tfrm_Info() override;

    TFailPromptAnswer Result() const { return FResult; }

private:
    // Handlers of the stored layout.
    void FormCreate();
    void FormShow();
    void btnReLoadClick();
    void btnUseIEClick();
    void btnCloseClick();
    void pnl_TitileMouseDown();

    TFailPromptAnswer FResult = frClosed;

    std::unique_ptr<winui::TSkinPanel> pnl_Titile, pnlMinClose, pnl_bottom;
    std::unique_ptr<winui::TLabel> lblSysTitle, Label1;
    std::unique_ptr<winui::TPNGImageButtonEx> btnClose;
    std::unique_ptr<winui::TImage> Image1;
    std::unique_ptr<winui::TClickImage> btnReLoad, btnUseIE;
};
