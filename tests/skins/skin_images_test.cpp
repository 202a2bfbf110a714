// Every image a skin or a row built in code names is in the built output, at
// the size it is drawn at, with its @2x variant at twice that size.
#include <gtest/gtest.h>

#include <QImage>
#include <QSize>
#include <QString>
#include <string>
#include <vector>

#include "tests/skins/skin_fixture.h"
#include "ui/skin/attributes.h"

namespace skintest {
namespace {

QSize ImageSize(const std::string& file) { return QImage(QString::fromStdString(SkinDir() + file)).size(); }

std::string SharpFile(const std::string& file) { return file.substr(0, file.rfind('.')) + "@2x.png"; }

// The image and its @2x variant exist, the variant twice as large.
void ExpectImagePair(const std::string& file, const std::string& where) {
  const QSize size = ImageSize(file);
  ASSERT_FALSE(size.isEmpty()) << where << ": " << file << " is missing";
  EXPECT_EQ(ImageSize(SharpFile(file)), size * 2) << where << ": " << SharpFile(file);
}

bool IsImageAttribute(const std::string& name) {
  return name.size() >= 5 && name.compare(name.size() - 5, 5, "image") == 0;
}

TEST(SkinImagesTest, EveryImageOfEverySkinExistsAtBothScales) {
  for (const std::string& skin : SkinFiles()) {
    for (const Element& element : ReadElements(skin)) {
      for (const auto& [name, value] : element.attributes) {
        if (IsImageAttribute(name)) ExpectImagePair(ImageFile(value), skin + " " + element.tag + " " + name);
      }
    }
  }
}

// An image drawn whole over a control of a fixed size is made at that size,
// so it is never stretched.
TEST(SkinImagesTest, WholeImagesOfFixedSizeControlsAreMadeAtThatSize) {
  int checked = 0;
  for (const std::string& skin : SkinFiles()) {
    for (const Element& element : ReadElements(skin)) {
      const auto& a = element.attributes;
      QSize size;
      if (a.count("width") && a.count("height")) {
        size = QSize(std::stoi(a.at("width")), std::stoi(a.at("height")));
      } else if (a.count("pos") && a.count("float")) {
        const RECT pos = skin::ParseRect(a.at("pos"));
        size = QSize(pos.right - pos.left, pos.bottom - pos.top);
      }
      // A slider's thumb is drawn at its thumb size.
      const QSize thumb = a.count("thumbsize")
                              ? QSize(skin::ParseSize(a.at("thumbsize")).cx, skin::ParseSize(a.at("thumbsize")).cy)
                              : QSize();
      for (const auto& [name, value] : a) {
        if (!IsImageAttribute(name) || !IsPlainImage(value)) continue;
        const QSize drawn = name.starts_with("thumb") ? thumb : size;
        if (drawn.isEmpty()) continue;
        EXPECT_EQ(ImageSize(value), drawn) << skin << " " << element.tag << " " << name << " " << value;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 20);
}

// The images the rows built in code name, at the sizes the rows give them.
TEST(SkinImagesTest, RowImagesExistAtTheSizeTheRowsDrawThem) {
  const struct {
    const char* file;
    QSize size;
  } images[] = {
      {"img/buttons/btn_play_01.png", {79, 16}},     {"img/buttons/btn_play_02.png", {79, 16}},
      {"img/buttons/button_gone_01.png", {100, 40}}, {"img/buttons/button_gone_02.png", {100, 40}},
      {"img/buttons/c_chose_01.png", {15, 15}},      {"img/buttons/c_chose_02.png", {15, 15}},
      {"img/buttons/c_complete.png", {79, 30}},      {"img/buttons/f_download_01.png", {70, 30}},
      {"img/buttons/f_download_02.png", {70, 30}},   {"img/buttons/d_start_01.png", {16, 16}},
      {"img/buttons/d_start_02.png", {16, 16}},      {"img/buttons/d_stop_01.png", {16, 16}},
      {"img/buttons/d_stop_02.png", {16, 16}},       {"img/buttons/icon16_del_01.png", {16, 16}},
      {"img/buttons/icon16_del_02.png", {16, 16}},   {"img/buttons/icon16_play_01.png", {16, 16}},
      {"img/buttons/icon16_play_02.png", {16, 16}},  {"img/buttons/icon24_read_01.png", {24, 24}},
      {"img/buttons/icon32_empty.png", {24, 24}},    {"img/playbar/d_download_mid.png", {100, 4}},
      {"img/playbar/volume_on_mid.png", {100, 4}},
  };
  for (const auto& image : images) {
    EXPECT_EQ(ImageSize(image.file), image.size) << image.file;
    ExpectImagePair(image.file, "rows");
  }
}

// Tab images the windows put on their tab buttons have the buttons' size.
TEST(SkinImagesTest, TabImagesHaveTheSizeOfTheirTabs) {
  const struct {
    const char* skin;
    const char* tab;
    std::vector<const char*> images;
  } tabs[] = {
      {"download.xml", "yixiazai", {"img/buttons/btn-down-01.png", "img/buttons/btn-down-03.png"}},
      {"download.xml", "zhengzaixiazai", {"img/buttons/btn-downing-01.png", "img/buttons/btn-downing-03.png"}},
      {"class1.xml", "list1", {"img/buttons/btn-old-01.png", "img/buttons/btn-old-03.png"}},
  };
  for (const auto& t : tabs) {
    const auto skin = BuildSkin(t.skin);
    ASSERT_NE(skin->root, nullptr) << t.skin;
    CControlUI* tab = skin->manager.FindControl(t.tab);
    ASSERT_NE(tab, nullptr) << t.tab;
    // list1 is hidden until an edition needs it: measure its fixed size.
    const QSize size(tab->GetFixedWidth(), tab->GetFixedHeight());
    for (const char* image : t.images) {
      EXPECT_EQ(ImageSize(image), size) << t.skin << " " << t.tab << " " << image;
      ExpectImagePair(image, t.skin);
    }
  }
}

}  // namespace
}  // namespace skintest
