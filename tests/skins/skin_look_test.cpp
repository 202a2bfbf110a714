// The skins keep to one palette, define the fonts their rows use, and show
// their texts whole.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetrics>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <set>
#include <string>

#include "tests/skins/skin_fixture.h"
#include "ui/skin/attributes.h"
#include "ui/skin/render.h"

namespace skintest {
namespace {

// The RGB values of the palette of the artwork.
std::set<DWORD> PaletteColours() {
  std::set<DWORD> colours;
  QFile file(ORVIK_PALETTE);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return colours;
  static const QRegularExpression kLine(R"(^\S+\s+#([0-9A-Fa-f]{6})\s)");
  while (!file.atEnd()) {
    const QRegularExpressionMatch match = kLine.match(QString::fromUtf8(file.readLine()));
    if (match.hasMatch()) colours.insert(match.captured(1).toUInt(nullptr, 16));
  }
  return colours;
}

TEST(SkinLookTest, EveryColourIsAPaletteColour) {
  const std::set<DWORD> palette = PaletteColours();
  ASSERT_GT(palette.size(), 10u);
  int checked = 0;
  for (const std::string& skin : SkinFiles()) {
    for (const Element& element : ReadElements(skin)) {
      for (const auto& [name, value] : element.attributes) {
        if (name.find("color") == std::string::npos) continue;
        DWORD argb = 0;
        ASSERT_TRUE(skin::ParseColor(value, argb)) << skin << " " << name << "=" << value;
        EXPECT_TRUE(palette.count(argb & 0xFFFFFF)) << skin << " " << element.tag << " " << name << "=" << value;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 100);
}

// Rows built in code use fonts 1 and 2 (class list), 2 (class detail and
// history) and 2 and 4 (downloads).
TEST(SkinLookTest, PagesDefineTheFontsTheirRowsUse) {
  for (const char* skin : {"class0.xml", "class1.xml", "download.xml", "history.xml"}) {
    const auto built = BuildSkin(skin);
    ASSERT_NE(built->root, nullptr) << skin;
    for (int index : {1, 2, 4}) EXPECT_NE(built->manager.GetFont(index), nullptr) << skin << " font " << index;
  }
}

// `text` fits the room `label` leaves it: on one line unless the label wraps.
void ExpectFits(const BuiltSkin& skin, const CLabelUI& label, const std::string& text, const std::string& where) {
  const QFontMetrics metrics(skin::FontFor(&skin.manager, label.GetFont()));
  const QRect box = skin::ToQRect(skin::Deflate(label.GetPos(), label.GetTextPadding()));
  const QString shown = QString::fromStdString(text);
  const QRect needed = (label.GetTextStyle() & DT_WORDBREAK)
                           ? metrics.boundingRect(QRect(0, 0, box.width(), 10000), Qt::TextWordWrap, shown)
                           : QRect(0, 0, metrics.horizontalAdvance(shown), metrics.height());
  EXPECT_LE(needed.width(), box.width()) << where << ": " << text;
  EXPECT_LE(needed.height(), box.height()) << where << ": " << text;
}

// Every text a skin shows fits its control, except those made to end in an
// ellipsis (names and paths the program puts in).
TEST(SkinLookTest, NoTextOfASkinIsClipped) {
  int checked = 0;
  for (const std::string& file : SkinFiles()) {
    const auto skin = BuildSkin(file);
    ASSERT_NE(skin->root, nullptr) << file;
    ForEachControl(skin->root, [&](CControlUI* control) {
      auto* label = dynamic_cast<CLabelUI*>(control);
      if (label == nullptr || dynamic_cast<CEditUI*>(control) || label->GetText().empty() || !label->IsVisible() ||
          (label->GetTextStyle() & DT_END_ELLIPSIS)) {
        return;
      }
      ExpectFits(*skin, *label, label->GetText(), file);
      ++checked;
    });
  }
  EXPECT_GT(checked, 80);
}

// The longest texts the windows put into controls of a fixed size.
TEST(SkinLookTest, TextsTheWindowsSetFit) {
  const struct {
    const char* skin;
    const char* control;
    const char* text;
  } cases[] = {
      {"login.xml", "warn1", "登陆失败，请重新尝试！"},
      {"class1.xml", "checknum", "已选择999个课程"},
      {"class1.xml", "keshi", "9999"},
      {"class1.xml", "list0", "2017版"},
      {"download.xml", "checknum", "已选择999个课程"},
      {"playerbar.xml", "timelabel", "99:59:59"},
      {"playerbar.xml", "totaltimelabel", "99:59:59"},
      {"playerbar.xml", "ratebtn", "0.8   "},
      {"configure.xml", "xiazairenwushu", "8  "},
      {"busy.xml", "failtext", "课程加载失败，请检查网络后重试"},
      {"busy.xml", "failtext", "协议确认失败，请检查网络后重试"},
      {"busy.xml", "failtext", "课程暂时无法打开，请稍后重试"},
      {"downloadfail.xml", "headline", "下载请求未完成"},
      {"downloadfail.xml", "detail", "没有收到服务器的答复，可能是网络中断或服务器繁忙，请检查网络后重试。"},
  };
  for (const auto& c : cases) {
    const auto skin = BuildSkin(c.skin);
    ASSERT_NE(skin->root, nullptr) << c.skin;
    auto* label = dynamic_cast<CLabelUI*>(skin->manager.FindControl(c.control));
    ASSERT_NE(label, nullptr) << c.skin << ": " << c.control;
    // Failure texts show only when needed, some with the part they are in.
    for (CControlUI* shown = label; shown != nullptr; shown = shown->GetParent()) shown->SetVisible(true);
    skin->root->SetPos({0, 0, skin->size.cx, skin->size.cy});
    ExpectFits(*skin, *label, c.text, std::string(c.skin) + " " + c.control);
  }
}

}  // namespace
}  // namespace skintest
