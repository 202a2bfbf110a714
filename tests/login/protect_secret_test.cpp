// Passwords in the settings: protected under a key of this user, readable
// back only with that key; a value in the clear is taken as it is.
#include "login/protect_secret.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/store/temp_folder.h"

namespace {

// Each test has a configuration folder of its own.
class ProtectSecretTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1); }
  void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

  std::string KeyFolder() const { return config_ / "orvik-player"; }

  TempFolder config_;
};

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST_F(ProtectSecretTest, RoundTrip) {
  const std::string secrets[] = {"qelo2024", "", "xm@2024 密码", std::string("a\0b", 3), std::string(64, 'x')};
  for (const std::string& secret : secrets) {
    const std::optional<std::string> stored = ProtectSecret(secret);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(IsProtectedForm(*stored));
    EXPECT_TRUE(secret.empty() || stored->find(secret) == std::string::npos);
    EXPECT_EQ(UnprotectSecret(*stored), secret);
  }
}

TEST_F(ProtectSecretTest, SameSecretIsStoredDifferentlyEachTime) {
  EXPECT_NE(ProtectSecret("qelo2024"), ProtectSecret("qelo2024"));
}

TEST_F(ProtectSecretTest, KeyIsMadeOnFirstUseForTheUserOnly) {
  EXPECT_FALSE(std::filesystem::exists(SecretKeyPath()));
  ASSERT_TRUE(ProtectSecret("qelo2024"));
  EXPECT_EQ(SecretKeyPath(), KeyFolder() + "/secret.key");
  EXPECT_EQ(FileBytes(SecretKeyPath()).size(), 32u);
  EXPECT_EQ(ModeOf(KeyFolder()), 0700u);
  EXPECT_EQ(ModeOf(SecretKeyPath()), 0600u);
}

TEST_F(ProtectSecretTest, ReadingMakesNoKey) {
  EXPECT_EQ(UnprotectSecret(std::string(80, 'A')), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(SecretKeyPath()));
}

TEST_F(ProtectSecretTest, OthersLoseAccessToAnExistingKeyAndFolder) {
  ASSERT_TRUE(ProtectSecret("qelo2024"));
  ASSERT_EQ(::chmod(SecretKeyPath().c_str(), 0644), 0);
  ASSERT_EQ(::chmod(KeyFolder().c_str(), 0755), 0);
  const std::optional<std::string> stored = ProtectSecret("qelo2024");
  ASSERT_TRUE(stored);
  EXPECT_EQ(UnprotectSecret(*stored), "qelo2024");
  EXPECT_EQ(ModeOf(SecretKeyPath()), 0600u);
  EXPECT_EQ(ModeOf(KeyFolder()), 0700u);
}

TEST_F(ProtectSecretTest, TamperedValueNeverGivesASecret) {
  const std::string stored = *ProtectSecret("qelo2024");
  std::string flipped = stored;
  flipped[30] = flipped[30] == 'A' ? 'B' : 'A';
  const std::string cases[] = {flipped, stored.substr(0, stored.size() - 4), "AAAA" + stored};
  for (const std::string& tampered : cases) {
    ASSERT_TRUE(IsProtectedForm(tampered)) << tampered;
    EXPECT_EQ(UnprotectSecret(tampered), std::nullopt) << tampered;
  }
}

TEST_F(ProtectSecretTest, ValueOfAnotherKeyNeverGivesASecret) {
  const std::string stored = *ProtectSecret("qelo2024");
  std::filesystem::remove(SecretKeyPath());
  EXPECT_EQ(UnprotectSecret(stored), std::nullopt);  // no key at all
  ASSERT_TRUE(ProtectSecret("other"));               // a new key
  EXPECT_EQ(UnprotectSecret(stored), std::nullopt);
}

TEST_F(ProtectSecretTest, ClearTextValueIsTheSecretItself) {
  // Not Base64, or too short to hold a nonce and a tag.
  for (const std::string clear : {"qelo2024", "xm@2024", "密码", "abcd", "QUJDRA==", "a b c d", ""}) {
    EXPECT_FALSE(IsProtectedForm(clear)) << clear;
    EXPECT_EQ(UnprotectSecret(clear), clear);
  }
}

TEST_F(ProtectSecretTest, UnusableKeyFileProtectsNothing) {
  std::filesystem::create_directories(KeyFolder());
  PutBytes(SecretKeyPath(), "short");
  EXPECT_EQ(ProtectSecret("qelo2024"), std::nullopt);
  EXPECT_EQ(FileBytes(SecretKeyPath()), "short");  // a key file is never overwritten
}

}  // namespace
