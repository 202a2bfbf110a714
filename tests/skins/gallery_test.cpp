// orvik-skinview --gallery: every skin of a folder rendered to NAME.png.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>

#include "tests/skins/skin_fixture.h"

namespace skintest {
namespace {

// Runs the real tool as a separate process, with its output in a temporary folder that goes with
// the fixture.
class GalleryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // Runs the tool; returns its exit code.
  int Run(const QStringList& args) {
    QProcess tool;
    tool.start(ORVIK_SKINVIEW, args);
    // Up to five minutes, as one run may render a whole folder of skins.
    EXPECT_TRUE(tool.waitForFinished(300000));
    err_ = QString::fromUtf8(tool.readAllStandardError());
    // A crash becomes -1, so it cannot pass for the exit codes 1 and 2 that the tests expect.
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
  }

  QTemporaryDir dir_;
  QString err_;
};

// Builds each skin in this process too and takes the size expected of its picture from there.
TEST_F(GalleryTest, RendersEverySkinAtItsWindowSize) {
  const QString gallery = dir_.filePath("gallery");
  ASSERT_EQ(Run({"--gallery", gallery, QString::fromStdString(SkinDir())}), 0) << err_.toStdString();
  for (const std::string& file : SkinFiles()) {
    const auto skin = BuildSkin(file);
    ASSERT_NE(skin->root, nullptr) << file;
    // Dropping four characters removes the ".xml". A picture that is missing loads as an empty
    // image, so the size check catches it too.
    const QImage shot(gallery + "/" + QString::fromStdString(file).chopped(4) + ".png");
    EXPECT_EQ(shot.size(), QSize(skin->size.cx, skin->size.cy)) << file;
  }
}

// Exit code 1 means that some skin failed while the others were still rendered; 2 means there was
// nothing to render or the arguments do not fit.
TEST_F(GalleryTest, ReportsSkinsThatDoNotLoadAndFoldersWithoutSkins) {
  QFile good(dir_.filePath("good.xml"));
  ASSERT_TRUE(good.open(QIODevice::WriteOnly));
  good.write("<Window size=\"40,20\"><Control bkcolor=\"#FF2A2B2D\"/></Window>");
  // Closing writes out what is buffered, so the tool finds the complete file.
  good.close();
  QFile broken(dir_.filePath("broken.xml"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // Neither element is closed, so the skin cannot be parsed.
  broken.write("<Window size=\"10,10\"><VerticalLayout>");
  broken.close();

  EXPECT_EQ(Run({"--gallery", dir_.filePath("out"), dir_.path()}), 1);
  EXPECT_TRUE(err_.contains("broken.xml")) << err_.toStdString();
  EXPECT_EQ(QImage(dir_.filePath("out/good.png")).size(), QSize(40, 20));
  EXPECT_FALSE(QFile::exists(dir_.filePath("out/broken.png")));

  // The first run's output folder holds only "good.png", which makes it a folder without skins.
  EXPECT_EQ(Run({"--gallery", dir_.filePath("out2"), dir_.filePath("out")}), 2);
  EXPECT_TRUE(err_.contains("no skins")) << err_.toStdString();
  EXPECT_EQ(Run({"--gallery"}), 2);
  // A gallery and a single output file exclude each other.
  EXPECT_EQ(Run({"--gallery", dir_.filePath("out3"), "--out", dir_.filePath("x.png")}), 2);
}

}  // namespace
}  // namespace skintest
