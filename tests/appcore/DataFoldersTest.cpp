// Where the downloads and the log go, decided on real folders: a program unpacked into a folder it may
// write, one whose folder is blocked, an installed one, and one where no folder takes the log. The user's
// folders themselves (XDG, the known folders) are the platform's: tests/core.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appcore/f_DataFolders.h"
#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"

namespace {

bool IsFolder(const std::string& Path) {
    platform::TFileAttributeData Data;
    return platform::GetFileAttributesEx(Path, Data) && Data.IsDirectory;
}

// A small world below a temporary folder: "prog/" holds the program, "home/" the user's folders.
class DataFoldersTest : public ::testing::Test {
protected:
    const std::string KMarker = "../share/applications/example.keltrima.Downloader.desktop";

    std::string Home() const { return FRoot.File("home"); }

    TFolderContext Context(const std::string& ProgramDir) const {
        TFolderContext context;
        context.ProgramDir = ProgramDir;
        context.InstalledMarker = KMarker;
        context.UserDownloadDir = Home() + "/Downloads";
        context.UserStateDir = Home() + "/.local/state";
        return context;
    }

    // The program's folder below the root, made, ending in "/".
    std::string ProgramDir(const std::string& Name = "prog") const {
        platform::ForceDirectories(FRoot.File(Name));
        return FRoot.File(Name) + "/";
    }

    // A plain file where a folder is needed: no folder can be made below it, not even by root.
    std::string Blocker(const std::string& Name) const { return FRoot.Write(Name, "in the way"); }

    testsupport::TTempDir FRoot;
};

TEST_F(DataFoldersTest, UnpackedIntoAWritableFolderKeepsBothBesideTheProgram) {
    const std::string prog = ProgramDir();
    const TDataFolders folders = DecideDataFolders(Context(prog));
    EXPECT_EQ(folders.Place, TFolderPlace::BesideProgram);
    EXPECT_EQ(folders.Reason, TFolderReason::Unpacked);
    EXPECT_EQ(folders.SaveDir, prog + "Keltrima/");
    EXPECT_EQ(folders.LogDir, prog + "Keltrima/Log/");
    EXPECT_TRUE(IsFolder(folders.LogDir));
    EXPECT_TRUE(folders.Refused.empty());
    EXPECT_FALSE(platform::PathExists(Home())) << "the user's folders were touched";
    // A folder given without its trailing "/" is the same folder.
    EXPECT_EQ(DecideDataFolders(Context(FRoot.File("prog"))).LogDir, prog + "Keltrima/Log/");
}

TEST_F(DataFoldersTest, AProgramFolderThatCannotTakeTheLogSendsBothToTheUsersFolders) {
    for (const char* blocked : {"Keltrima", "Keltrima/Log"}) {
        SCOPED_TRACE(blocked);
        testsupport::TTempDir fresh; // a program folder of its own for each case
        const std::string dir = fresh.Path() + "/";
        fresh.Write(blocked, "in the way");
        TFolderContext context = Context(dir);
        const TDataFolders folders = DecideDataFolders(context);
        EXPECT_EQ(folders.Place, TFolderPlace::UserFolders);
        EXPECT_EQ(folders.Reason, TFolderReason::ProgramDirNotWritable);
        EXPECT_EQ(folders.LogDir, Home() + "/.local/state/Keltrima/Log/");
        EXPECT_TRUE(IsFolder(folders.LogDir));
        EXPECT_EQ(folders.SaveDir, Home() + "/Downloads/Keltrima/");
        EXPECT_FALSE(platform::PathExists(folders.SaveDir)) << "the save folder is the window's to make";
        EXPECT_EQ(folders.Refused, std::vector<std::string>{dir + "Keltrima/Log/"});
    }
}

TEST_F(DataFoldersTest, AnInstalledProgramUsesTheUsersFoldersEvenWhereItsFolderIsWritable) {
    // The layout of an installed prefix: bin/ with the program, the desktop entry under share/.
    const std::string bin = ProgramDir("prefix/bin");
    FRoot.Write("prefix/share/applications/example.keltrima.Downloader.desktop", "[Desktop Entry]\n");
    EXPECT_TRUE(IsInstalledProgram(Context(bin)));

    const TDataFolders folders = DecideDataFolders(Context(bin));
    EXPECT_EQ(folders.Place, TFolderPlace::UserFolders);
    EXPECT_EQ(folders.Reason, TFolderReason::Installed);
    EXPECT_EQ(folders.LogDir, Home() + "/.local/state/Keltrima/Log/");
    EXPECT_TRUE(folders.Refused.empty());
    EXPECT_FALSE(platform::PathExists(bin + "Keltrima")) << "an installed program wrote into its prefix";

    // The same program copied out of the prefix is an unpacked one again; a front end without a marker
    // never counts as installed.
    const std::string copy = ProgramDir("copy");
    EXPECT_FALSE(IsInstalledProgram(Context(copy)));
    EXPECT_EQ(DecideDataFolders(Context(copy)).Place, TFolderPlace::BesideProgram);
    TFolderContext unmarked = Context(bin);
    unmarked.InstalledMarker.clear();
    EXPECT_FALSE(IsInstalledProgram(unmarked));
}

TEST_F(DataFoldersTest, WithoutADownloadFolderTheUsersFoldersHaveNoSaveFolder) {
    Blocker("prog");
    TFolderContext context = Context(FRoot.File("prog") + "/");
    context.UserDownloadDir.clear();
    const TDataFolders folders = DecideDataFolders(context);
    EXPECT_EQ(folders.Place, TFolderPlace::UserFolders);
    EXPECT_TRUE(folders.SaveDir.empty());
}

TEST_F(DataFoldersTest, NoFolderThatTakesTheLogIsNowhereAndNamesWhatWasTried) {
    const std::string prog = ProgramDir();
    Blocker("prog/Keltrima");
    Blocker("state");
    TFolderContext context = Context(prog);
    context.UserStateDir = FRoot.File("state");
    TDataFolders folders = DecideDataFolders(context);
    EXPECT_EQ(folders.Place, TFolderPlace::Nowhere);
    EXPECT_EQ(folders.Reason, TFolderReason::NoWritableFolder);
    EXPECT_TRUE(folders.SaveDir.empty());
    EXPECT_TRUE(folders.LogDir.empty());
    EXPECT_EQ(folders.Refused,
              (std::vector<std::string>{prog + "Keltrima/Log/", FRoot.File("state") + "/Keltrima/Log/"}));

    // Without any state folder there is only the program's folder to try.
    context.UserStateDir.clear();
    folders = DecideDataFolders(context);
    EXPECT_EQ(folders.Place, TFolderPlace::Nowhere);
    EXPECT_EQ(folders.Refused, std::vector<std::string>{prog + "Keltrima/Log/"});

    // An unknown program folder is not tried at all.
    folders = DecideDataFolders(Context(""));
    EXPECT_EQ(folders.Place, TFolderPlace::UserFolders);
    EXPECT_TRUE(folders.Refused.empty());
}

} // namespace
