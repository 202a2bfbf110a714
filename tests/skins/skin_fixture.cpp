/*
 * Reads skins from the folder SkinDir() names in two independent ways. BuildSkin runs the dialog
 * builder and lays the control tree out, for tests that ask about positions, kinds or visibility.
 * ReadElements goes through the same XML with Qt's reader and keeps the attributes as written,
 * which ImageFile and IsPlainImage then take apart.
 */
#include "tests/skins/skin_fixture.h"

#include <QFile>
#include <QXmlStreamReader>

#include "ui/skin/attributes.h"

namespace skintest {

const std::vector<std::string>& SkinFiles() {
  static const std::vector<std::string> files = {
      "start.xml",        "login.xml",
      "main.xml",         "class0.xml",
      "class1.xml",       "download.xml",
      "history.xml",      "media.xml",
      "playerbar.xml",    "playerbarplus.xml",
      "configure.xml",    "feedback.xml",
      "guanyu.xml",       "banben.xml",
      "querenxiazai.xml", "otherlogin.xml",
      "baoguoxieyi.xml",  "days7.xml",
      "downloadfail.xml", "deldownload.xml",
      "changedir.xml",    "warnfeedbackblank.xml",
      "usermenu.xml",     "tasknum.xml",
      "playrate.xml",     "playversion.xml",
      "busy.xml",
  };
  return files;
}

std::string SkinDir() { return ORVIK_SKIN_DIR; }

std::unique_ptr<BuiltSkin> BuildSkin(const std::string& file) {
  // The builder is handed the manager's address, so the skin lives on the heap, where that address
  // stays the same when the pointer is returned.
  auto skin = std::make_unique<BuiltSkin>();
  CDialogBuilder builder;
  skin->root = builder.Create(SkinDir() + file, nullptr, nullptr, &skin->manager);
  skin->error = builder.GetLastError();
  // A failed build comes back with its error text but without a size or layout, so callers check
  // root first.
  if (skin->root == nullptr) return skin;
  skin->manager.AttachDialog(skin->root);
  skin->size = skin->manager.GetInitSize();
  skin->root->SetPos({0, 0, skin->size.cx, skin->size.cy});
  return skin;
}

void ForEachControl(CControlUI* control, const std::function<void(CControlUI*)>& visit) {
  visit(control);
  if (auto* container = dynamic_cast<CContainerUI*>(control)) {
    for (int i = 0; i < container->GetCount(); ++i) ForEachControl(container->GetItemAt(i), visit);
  }
}

std::vector<Element> ReadElements(const std::string& file) {
  std::vector<Element> elements;
  QFile in(QString::fromStdString(SkinDir() + file));
  if (!in.open(QIODevice::ReadOnly)) return elements;
  QXmlStreamReader xml(&in);
  while (!xml.atEnd()) {
    // Only start tags count, so nested elements come out as one flat list in document order.
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    Element element{xml.name().toString().toStdString(), {}};
    for (const QXmlStreamAttribute& attribute : xml.attributes()) {
      element.attributes[attribute.name().toString().toStdString()] = attribute.value().toString().toStdString();
    }
    elements.push_back(std::move(element));
  }
  return elements;
}

std::string ImageFile(const std::string& descriptor) {
  // Without "=" the whole text is the path; file='a.png' source='0,0,8,8' gives a.png.
  if (descriptor.find('=') == std::string::npos) return descriptor;
  for (const auto& [name, value] : skin::ParseAttributeList(descriptor)) {
    if (name == "file") return value;
  }
  return {};
}

bool IsPlainImage(const std::string& descriptor) { return descriptor.find('=') == std::string::npos; }

}  // namespace skintest
