// A scripted main window for the workflow's tests: the user's entries are fields, the questions are answered
// from queues in the order given, and everything the workflow showed or asked is recorded.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "appcore/MainView.h"

struct TAskedQuestion {
    std::string Kind; // "MsgDlg", "FailPrompt" or "PickFolder"
    int MsgKind = -1; // the message box's kind
    std::string Text; // the message, or the folder picker's title
};

class TFakeMainView final : public IMainView {
public:
    // The user's entries.
    TMainPage Page = TMainPage::Start;
    TDownloadLine Line = TDownloadLine::Telecom;
    std::string Folder;
    // The answers, in order. A question without an answer left is dismissed (the message box's 3, the
    // prompt's frClosed, the picker cancelled) and counted in Unexpected.
    std::deque<int> MsgAnswers;
    std::deque<TFailPromptAnswer> PromptAnswers;
    std::deque<std::string> PickedFolders;
    // Runs on every pump of pending messages: what the user does while a download runs.
    std::function<void()> OnPump;

    // What was shown and asked.
    std::vector<TAskedQuestion> Asked;
    int Unexpected = 0;
    std::int64_t Percent = 0;
    std::string ProgressText;
    int ProgressShown = 0;
    std::string SpeedLine;
    bool InstallShown = false;
    int Pumps = 0;
    int ProgressPageShown = 0; // how often the progress page was put up

    TMainPage ActivePage() const override { return Page; }
    TDownloadLine CheckedLine() const override { return Line; }
    std::string FolderText() const override { return Folder; }
    void ShowPage(TMainPage NewPage) override {
        Page = NewPage;
        ProgressPageShown += NewPage == TMainPage::Progress ? 1 : 0;
    }
    void ShowFolderText(const std::string& Text) override { Folder = Text; }
    void ShowProgress(std::int64_t NewPercent, const std::string& Text) override {
        Percent = NewPercent;
        ProgressText = Text;
        ++ProgressShown;
    }
    void ShowSpeedLine(const std::string& Text) override { SpeedLine = Text; }
    void ShowInstall() override { InstallShown = true; }
    void PumpMessages() override {
        ++Pumps;
        if (OnPump) {
            OnPump();
        }
    }
    int ShowMsgDlg(TMsgDlgKind Kind, const std::string& Message) override {
        Asked.push_back({"MsgDlg", Kind, Message});
        return Next(MsgAnswers, 3);
    }
    TFailPromptAnswer ShowFailPrompt() override {
        Asked.push_back({"FailPrompt", -1, ""});
        return Next(PromptAnswers, frClosed);
    }
    std::string PickFolder(const std::string& Title) override {
        Asked.push_back({"PickFolder", -1, Title});
        return Next(PickedFolders, std::string());
    }

private:
    template <class T>
    T Next(std::deque<T>& Answers, T Dismissed) {
        if (Answers.empty()) {
            ++Unexpected;
            return Dismissed;
        }
        T Answer = Answers.front();
        Answers.pop_front();
        return Answer;
    }
};
