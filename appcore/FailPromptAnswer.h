// The three answers of the download failure prompt (ShowFailPrompt), the numbers it returns.
#pragma once

enum TFailPromptAnswer : int {
    frClosed = 0,        // the close button, or any other way of closing the prompt
    frUseBrowser = 1,    // fetch the installation package with the web browser
    frDownloadAgain = 2, // download again
};
