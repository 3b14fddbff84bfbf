// Every text of the program's workflow, in one place for both front ends: what the main window refuses and
// asks, the lines it writes to the log, its progress and speed lines, the message box's titles and captions,
// the start-up's failure texts and the log writer's errors, and the names of the picture buttons. The
// windows' other captions stay in their stored layouts. All UTF-8; a Windows front end converts at its edge.
#pragma once

// The application's title.
inline constexpr const char* KTextApplicationTitle = "Keltrima";

// ---- The picture buttons' captions: drawn in their pictures, and the names a screen reader (and a test)
// knows them by. The main window's, the failure prompt's, and the message box's close picture.
inline constexpr const char* KCaptionDownloadNow = "立即下载";
inline constexpr const char* KCaptionDownload = "开始下载";
inline constexpr const char* KCaptionBrowse = "浏览";
inline constexpr const char* KCaptionInstall = "立即安装";
inline constexpr const char* KCaptionCustom = "自定义下载";
inline constexpr const char* KCaptionBack = "返回";
inline constexpr const char* KCaptionMinimise = "最小化";
inline constexpr const char* KCaptionClose = "关闭";
inline constexpr const char* KCaptionBanner = "Keltrima 山东版 完整安装包";
inline constexpr const char* KCaptionProgress = "下载进度";
inline constexpr const char* KCaptionDownloadAgain = "重新下载";
inline constexpr const char* KCaptionUseBrowser = "使用浏览器下载";

// ---- The main window: refusals before a download (information boxes)
inline constexpr const char* KTextNoSaveFolder = "请选择保存路径。";
inline constexpr const char* KTextNoLineChosen = "找不到下载文件。";
inline constexpr const char* KTextUrlNotParsed = "解析URL失败！";
inline constexpr const char* KTextNoFileName = "不存在下载文件！";
inline constexpr const char* KTextOffline = "网络异常，请检查网络后重试！";
inline constexpr const char* KTextCannotOpenInstaller = "无法自动打开下载的文件。";

// ---- The main window: its questions (confirmation boxes)
// Put right after the existing file's path.
inline constexpr const char* KTextReplaceQuestion = "已存在，需要重新下载吗？";
inline constexpr const char* KTextStopQuestion =
    "当前下载还没有完成，如果关闭软件，需要重新下载，确定关闭软件吗？";
// The folder picker's title.
inline constexpr const char* KTextPickFolderTitle = "请选择目录";

// ---- The main window: log lines (before the client's text; a full-width colon and an ASCII one)
inline constexpr const char* KTextLogFail = "下载失败dsFail： ";
inline constexpr const char* KTextLogError = "下载失败dsError: ";

// ---- The progress page: "正在下载(42%)" (ASCII parentheses, unlike the stored caption's) and the speed line
inline constexpr const char* KTextProgressBefore = "正在下载(";
inline constexpr const char* KTextProgressAfter = "%)";
inline constexpr const char* KTextRemaining = "剩余 ";
inline constexpr const char* KTextFinished = "已完成";

// ---- The message box: titles, button captions and the detail button
inline constexpr const char* KTextTitleInformation = "提示信息";
inline constexpr const char* KTextTitleError = "错误信息";
inline constexpr const char* KTextTitleWarning = "警告信息";
inline constexpr const char* KTextTitleConfirm = "确认信息";
inline constexpr const char* KTextCaptionOk = "确定(&O)";
inline constexpr const char* KTextCaptionCancel = "取消";
inline constexpr const char* KTextCaptionYes = "是(&Y)";
inline constexpr const char* KTextCaptionNo = "否(&N)";
inline constexpr const char* KTextShowDetail = "显示详细信息";
inline constexpr const char* KTextHideDetail = "隐藏详细信息";

// ---- The start-up: no folder takes the log (an error box: the message, then the folders as the detail)
inline constexpr const char* KTextStartFailed = "程序初始化失败：";
inline constexpr const char* KTextLogFolderRefused = "无法创建或写入日志文件夹：";

// ---- The log writer's errors
inline constexpr const char* KTextLogFolderError = "日志路径错误，日志类对象不能被创建";
// Followed by the display control's class name.
inline constexpr const char* KTextLogContainerError = "日志容器类型不支持:";
// Followed by the file's path.
inline constexpr const char* KTextLogCannotOpen = "无法打开日志文件 ";
inline constexpr const char* KTextLogHeld = "日志文件被占用 ";
inline constexpr const char* KTextLogCannotWrite = "无法写入日志文件 ";
