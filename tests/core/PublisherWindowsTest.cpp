// The publisher check of the Windows build under Wine, over the test publishers that tests/windows makes at
// test time (scripts/windows-demo-installer.sh, authenticode-material.sh): the demo installer signed by the
// pinned publisher, and the ways a file can fail to be the publisher's. The test root is among the Wine
// prefix's trusted roots; the stranger's root is not. KELTRIMA_AUTHENTICODE_DIR names the material's folder.
#include "platform/win32/WindowsApi.h"

#include "platform/File.h"
#include "platform/LastError.h"
#include "platform/Publisher.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

using platform::TPublisherCheck;

namespace {

std::string MaterialDir() {
    const char* const Dir = std::getenv("KELTRIMA_AUTHENTICODE_DIR");
    return Dir != nullptr ? Dir : "";
}

std::string FirstLine(const std::string& Path) {
    std::ifstream In(Path);
    std::string Line;
    std::getline(In, Line);
    return Line;
}

} // namespace

TEST(WindowsPublisher, OnlyTheSoundSignatureOfThePinnedPublisherPasses) {
    const std::string Dir = MaterialDir();
    ASSERT_FALSE(Dir.empty()) << "KELTRIMA_AUTHENTICODE_DIR is not set: tests/windows sets it";
    const std::optional<platform::TPublisherPin> Pin =
        platform::ParsePublisherPin(FirstLine(Dir + "/pki/publisher.pin"));
    ASSERT_TRUE(Pin) << "no pin in " << Dir;
    ASSERT_TRUE(platform::CanVerifyPublishers());

    testsupport::TTempDir Scratch;
    const struct {
        const char* Name;
        std::string File;
        TPublisherCheck Expected;
        std::optional<int> LastError = std::nullopt; // the code the check leaves, where it tells
    } Cases[] = {
        {"signed by the pinned publisher", Dir + "/variants/signed.exe", TPublisherCheck::Valid,
         platform::ERROR_SUCCESS},
        {"a changed byte under the signature", Dir + "/variants/tampered.exe", TPublisherCheck::BadSignature,
         static_cast<int>(TRUST_E_BAD_DIGEST)},
        {"another publisher under the trusted root", Dir + "/variants/other.exe",
         TPublisherCheck::OtherPublisher},
        {"the pinned key on a chain to an untrusted root", Dir + "/variants/stranger.exe",
         TPublisherCheck::UntrustedChain},
        {"no signature at all", Dir + "/variants/unsigned.exe", TPublisherCheck::Unsigned},
        {"no program at all", Scratch.Write("notes.txt", "not a program"), TPublisherCheck::Unsigned},
        {"no such file", Scratch.File("missing.exe"), TPublisherCheck::Unreadable,
         platform::ERROR_FILE_NOT_FOUND},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(platform::VerifyFilePublisher(C.File, *Pin), C.Expected);
        if (C.LastError) {
            EXPECT_EQ(platform::GetLastError(), *C.LastError);
        }
    }
}

// A file the download still holds open (its write handle, locked beyond its end) can be checked: the check
// opens it for reading beside that handle.
TEST(WindowsPublisher, AFileOpenForWritingIsChecked) {
    const std::string Dir = MaterialDir();
    ASSERT_FALSE(Dir.empty()) << "KELTRIMA_AUTHENTICODE_DIR is not set: tests/windows sets it";
    const std::optional<platform::TPublisherPin> Pin =
        platform::ParsePublisherPin(FirstLine(Dir + "/pki/publisher.pin"));
    ASSERT_TRUE(Pin);
    std::ifstream Signed(Dir + "/variants/signed.exe", std::ios::binary);
    const std::string Bytes((std::istreambuf_iterator<char>(Signed)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(Bytes.empty());
    testsupport::TTempDir Scratch;
    const std::string Name = Scratch.File("Keltrima（山东）（完整安装包）.exe.tmp");
    platform::TFile File;
    ASSERT_TRUE(File.OpenForWrite(Name, platform::TFile::CreateAlways));
    ASSERT_TRUE(File.TryLock());
    ASSERT_TRUE(File.Write(Bytes.data(), Bytes.size()));
    ASSERT_TRUE(File.Flush());
    EXPECT_EQ(platform::VerifyFilePublisher(Name, *Pin), TPublisherCheck::Valid);
}
