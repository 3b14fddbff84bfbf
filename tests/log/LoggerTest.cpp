// The log writer's echo into Qt's display controls (app/f_LogEcho), with the writer's files in a temporary
// folder standing for the program's folder, and real widgets under the offscreen platform. The log file
// itself is tested in tests/appcore.
#include "app/f_LogEcho.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"

using testsupport::ReadFile;

namespace {

// A logger whose clock stands at 2024-03-05 09:05:03.007, echoing into a widget.
class TClockedLogger : public TLogger {
public:
    TClockedLogger(QWidget* Container, const std::string& Folder, const std::string& ProgramFile)
        : TLogger(WidgetLogEcho(Container), Folder, ProgramFile) {}

protected:
    platform::TSystemTime Now() const override {
        platform::TSystemTime When;
        When.Year = 2024;
        When.Month = 3;
        When.Day = 5;
        When.Hour = 9;
        When.Minute = 5;
        When.Second = 3;
        When.Milliseconds = 7;
        return When;
    }
};

class LoggerTest : public ::testing::Test {
protected:
    testsupport::TTempDir FTemp;
    // The program file the logger names its files after; it need not exist.
    std::string FProgram = FTemp.File("setup.exe");
    std::string FDefaultFolder = FTemp.File("Keltrima/Log/");

    std::string LogFile() const { return FDefaultFolder + "setup_20240305.log"; }
};

// Every level is shown, without its tag; below 0 only shown.
TEST_F(LoggerTest, EveryLevelIsShownWithoutItsTag) {
    for (const std::int32_t level : {0, 3, 7, -1}) {
        SCOPED_TRACE("level " + std::to_string(level));
        testsupport::TTempDir folder;
        QPlainTextEdit box;
        TClockedLogger logger(&box, folder.Path() + "/", FProgram);
        logger.Write("m", level);
        EXPECT_EQ(box.toPlainText().toStdString(), "2024/03/05 09:05:03.007 m");
        EXPECT_EQ(platform::PathExists(folder.File("setup_20240305.log")), level >= 0);
    }
}

TEST_F(LoggerTest, AnUnsupportedContainerRaisesOnEveryWriteAndNothingIsWritten) {
    QLabel label;
    TClockedLogger logger(&label, "", FProgram);
    for (std::int32_t level : {0, 3, -1}) {
        SCOPED_TRACE(level);
        try {
            logger.Write("lost", level);
            ADD_FAILURE() << "Write did not raise";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "日志容器类型不支持:QLabel");
        }
    }
    EXPECT_FALSE(platform::PathExists(LogFile()));
    EXPECT_EQ(logger.GetFileName(), "");
    EXPECT_TRUE(label.text().isEmpty());
}

// The text box and the line list clear when the new line's index reaches 1000; the list view when its
// count does, one message earlier.
TEST_F(LoggerTest, ContainerLimits) {
    QPlainTextEdit box;
    QListWidget list;
    QTreeWidget view;
    struct TCase {
        const char* Name;
        QWidget* Container;
        std::function<int()> Lines;
        int KeptAfter; // messages the container still shows in full; the next one clears it
    };
    const TCase cases[] = {
        {"text box", &box, [&] { return box.toPlainText().isEmpty() ? 0 : box.document()->blockCount(); },
         1000},
        {"line list", &list, [&] { return list.count(); }, 1000},
        {"list view", &view, [&] { return view.topLevelItemCount(); }, 999},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TClockedLogger logger(c.Container, "", FProgram);
        for (int i = 1; i <= c.KeptAfter; ++i) {
            logger.Write("message " + std::to_string(i), -1);
        }
        ASSERT_EQ(c.Lines(), c.KeptAfter);
        logger.Write("the one too many", -1);
        EXPECT_EQ(c.Lines(), 0);
        logger.Write("after", -1);
        EXPECT_EQ(c.Lines(), 1);
    }
    EXPECT_EQ(box.toPlainText().toStdString(), "2024/03/05 09:05:03.007 after");
    EXPECT_EQ(list.item(0)->text().toStdString(), "2024/03/05 09:05:03.007 after");
}

TEST_F(LoggerTest, AContainerDestroyedBeforeTheLoggerIsNoLongerShownTo) {
    auto* list = new QListWidget;
    TClockedLogger logger(list, "", FProgram);
    logger.Write("shown", 0);
    delete list;
    logger.Write("file only", 0);
    EXPECT_EQ(ReadFile(LogFile()),
              "09:05:03.007 [Information] shown\r\n09:05:03.007 [Information] file only\r\n");
}

TEST_F(LoggerTest, TheListViewShowsDateAndMessageAndTheLevelsImage) {
    QTreeWidget view;
    QPixmap red(16, 16);
    red.fill(Qt::red);
    QPixmap blue(16, 16);
    blue.fill(Qt::blue);
    view.setProperty("ImageList", QVariant::fromValue(QList<QIcon>{QIcon(red), QIcon(blue)}));
    TClockedLogger logger(&view, "", FProgram);
    logger.Write("zero", 0);
    logger.Write("one", 1);
    logger.Write("three", 3);
    logger.Write("hidden", -1);
    ASSERT_EQ(view.topLevelItemCount(), 4);
    EXPECT_EQ(view.topLevelItem(0)->text(0).toStdString(), "2024/03/05 09:05:03.007");
    EXPECT_EQ(view.topLevelItem(0)->text(1).toStdString(), "zero");
    EXPECT_EQ(view.topLevelItem(0)->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(view.topLevelItem(1)->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_TRUE(view.topLevelItem(2)->icon(0).isNull()); // only two images: none for level 3
    EXPECT_TRUE(view.topLevelItem(3)->icon(0).isNull());
    EXPECT_EQ(view.topLevelItem(3)->text(1).toStdString(), "hidden");
}

// Each message scrolls the control one line down, so a view that follows the log keeps its last line in
// sight.
TEST_F(LoggerTest, EveryMessageScrollsOneLineDown) {
    QPlainTextEdit box;
    QListWidget list;
    QTreeWidget view;
    for (QAbstractScrollArea* area : std::initializer_list<QAbstractScrollArea*>{&box, &list, &view}) {
        SCOPED_TRACE(area->metaObject()->className());
        area->resize(300, 120);
        area->show();
        TClockedLogger logger(area, "", FProgram);
        QScrollBar* bar = area->verticalScrollBar();
        for (int i = 0; i < 40; ++i) {
            logger.Write("line " + std::to_string(i), -1);
            QApplication::processEvents();
        }
        EXPECT_GT(bar->maximum(), 0);
        const int before = bar->value();
        EXPECT_EQ(before, bar->maximum()) << "the last line is out of sight";
        bar->setValue(0);
        logger.Write("one more", -1);
        QApplication::processEvents();
        EXPECT_EQ(bar->value(), bar->singleStep()) << "was at " << before;
    }
}

TEST_F(LoggerTest, AZeroByteCutsTheMessageButKeepsTheLineEnd) {
    QPlainTextEdit box;
    TClockedLogger logger(&box, "", FProgram);
    logger.Write(std::string("before\0after", 12), 0);
    logger.Write("next", 0);
    EXPECT_EQ(ReadFile(LogFile()),
              "09:05:03.007 [Information] before\r\n09:05:03.007 [Information] next\r\n");
    EXPECT_EQ(box.toPlainText().toStdString(),
              "2024/03/05 09:05:03.007 before\n2024/03/05 09:05:03.007 next");
}

// A control's handler that logs while it is being shown a message re-enters the lock on the same thread.
TEST_F(LoggerTest, WriteMayBeReenteredFromTheContainer) {
    QListWidget list;
    TClockedLogger logger(&list, "", FProgram);
    bool inside = false;
    QObject::connect(list.model(), &QAbstractItemModel::rowsInserted, [&] {
        if (!inside) {
            inside = true;
            logger.Write("nested", llNotice);
        }
    });
    logger.Write("outer", llInformation);
    EXPECT_EQ(list.count(), 2);
    // The nested message reached the file first: the outer one was still being shown.
    EXPECT_EQ(ReadFile(LogFile()), "09:05:03.007 [Notice] nested\r\n09:05:03.007 [Information] outer\r\n");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
