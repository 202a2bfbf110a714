/*
 * Turns skin markup into a tree of controls in a single forward pass over the XML. Create loads a
 * file and CreateFromText takes a string; both go through Build, which runs a SkinReader and adds
 * the root to the parent when that is a container. The reader hands window settings and fonts to
 * the manager as it meets them and builds controls recursively. ReadFont, ReadDefault and
 * ReadControl start on a start element and must leave the stream at its end, or the caller's loop
 * would lose its place among the siblings. Nothing is revisited, so a Default element affects only
 * controls that come after it.
 */
#include "ui/skin/dialog_builder.h"

#include <QByteArray>
#include <QFile>
#include <QXmlStreamReader>
#include <map>
#include <string_view>

#include "ui/skin/attributes.h"
#include "ui/skin/controls.h"
#include "ui/skin/rich_edit.h"

namespace {

// One plain function per class, so that the factory table can hold pointers of a single type.
template <class T>
CControlUI* Make() {
  return new T;
}

std::string ToStd(QStringView text) { return text.toString().toStdString(); }

// Reads one skin document: the <Window> settings, fonts and default
// attribute lists go to the paint manager; the root control is returned.
class SkinReader {
 public:
  SkinReader(QXmlStreamReader& xml, IDialogBuilderCallback* callback, CPaintManagerUI* manager)
      : m_xml(xml), m_callback(callback), m_manager(manager) {}

  // Returns a root that the caller owns and clears `error`, or returns null with the reason in
  // `error`.
  CControlUI* Read(std::string& error) {
    CControlUI* root = nullptr;
    if (m_xml.readNextStartElement()) {
      if (m_xml.name() == QLatin1String("Window")) {
        ReadWindowAttributes();
        while (m_xml.readNextStartElement()) {
          if (m_xml.name() == QLatin1String("Font")) {
            ReadFont();
          } else if (m_xml.name() == QLatin1String("Default")) {
            ReadDefault();
          } else if (root == nullptr) {
            // After an unknown tag root is still null, so the next element gets its turn as the
            // root.
            root = ReadControl();
          } else {
            CPaintManagerUI::ReportUnknown("second root control " + ToStd(m_xml.name()) + " ignored");
            m_xml.skipCurrentElement();
          }
        }
      } else {
        // Without a Window element the outermost element is itself the root control.
        root = ReadControl();
      }
    }
    // The rest of the document must be well-formed too.
    while (!m_xml.atEnd()) m_xml.readNext();
    // Checked only once the reader has reached the end, since a fault behind the root control also
    // rejects the document. The tree built so far is deleted here, and a container takes its
    // children with it.
    if (m_xml.hasError()) {
      delete root;
      error = "line " + std::to_string(m_xml.lineNumber()) + ", column " + std::to_string(m_xml.columnNumber()) + ": " +
              m_xml.errorString().toStdString();
      return nullptr;
    }
    error = root ? "" : "no root control";
    return root;
  }

 private:
  void ReadWindowAttributes() {
    for (const QXmlStreamAttribute& attribute : m_xml.attributes()) {
      const std::string name = ToStd(attribute.name());
      const std::string value = ToStd(attribute.value());
      // Without a manager there is nowhere to put the settings, so they are passed over and
      // unknown ones go unreported.
      if (m_manager == nullptr) continue;
      if (name == "size") {
        const SIZE size = skin::ParseSize(value);
        m_manager->SetInitSize(size.cx, size.cy);
      } else if (name == "caption") {
        m_manager->SetCaptionRect(skin::ParseRect(value));
      } else if (name == "mininfo") {
        const SIZE size = skin::ParseSize(value);
        m_manager->SetMinInfo(size.cx, size.cy);
      } else if (name != "roundcorner" && name != "sizebox" && name != "maxinfo" && name != "showdirty" &&
                 name != "alpha" && name != "bktrans") {
        // The names listed in the condition are accepted without effect, so skins that use them
        // cause no report.
        CPaintManagerUI::ReportUnknown("unknown attribute " + name + " of Window");
      }
    }
  }

  void ReadFont() {
    FontInfo font;
    // The id defaults to the element's place, counted from 0, and the count advances even when an
    // id is given: of three fonts where only the second says id="7", the ids are 0, 7 and 2.
    int id = m_fontCount++;
    bool isDefault = false;
    for (const QXmlStreamAttribute& attribute : m_xml.attributes()) {
      const std::string name = ToStd(attribute.name());
      const std::string value = ToStd(attribute.value());
      if (name == "id") {
        id = skin::ParseInt(value);
      } else if (name == "name") {
        font.name = value;
      } else if (name == "size") {
        font.size = skin::ParseInt(value);
      } else if (name == "bold") {
        font.bold = skin::ParseBool(value);
      } else if (name == "underline") {
        font.underline = skin::ParseBool(value);
      } else if (name == "italic") {
        font.italic = skin::ParseBool(value);
      } else if (name == "default") {
        isDefault = skin::ParseBool(value);
      } else {
        CPaintManagerUI::ReportUnknown("unknown attribute " + name + " of Font");
      }
    }
    // Has to follow the attribute loop, because moving the reader on drops the attributes of the
    // current element.
    m_xml.skipCurrentElement();
    if (m_manager == nullptr) return;
    m_manager->AddFont(id, font);
    if (isDefault) m_manager->SetDefaultFont(font);
  }

  void ReadDefault() {
    const QXmlStreamAttributes attributes = m_xml.attributes();
    const std::string tag = ToStd(attributes.value(QLatin1String("name")));
    const std::string list = ToStd(attributes.value(QLatin1String("value")));
    m_xml.skipCurrentElement();
    if (tag.empty()) return;
    // A later list for the same tag replaces the earlier one. The local copy makes defaults work
    // without a manager too.
    m_defaults[tag] = list;
    if (m_manager) m_manager->AddDefaultAttributeList(tag, list);
  }

  const std::string* DefaultsOf(const std::string& tag) const {
    // This document's own list wins, even when it is empty; the manager's is the fallback, and
    // null means no defaults.
    const auto it = m_defaults.find(tag);
    if (it != m_defaults.end()) return &it->second;
    return m_manager ? m_manager->GetDefaultAttributeList(tag) : nullptr;
  }

  // Builds the control at the current start element and its children;
  // an unknown tag is skipped whole.
  CControlUI* ReadControl() {
    const std::string tag = ToStd(m_xml.name());
    // Built-in tags come first, so the callback cannot replace a built-in class.
    CControlUI* control = CDialogBuilder::CreateBuiltinControl(tag);
    if (control == nullptr && m_callback) control = m_callback->CreateControl(tag.c_str());
    if (control == nullptr) {
      CPaintManagerUI::ReportUnknown("unknown tag " + tag);
      m_xml.skipCurrentElement();
      return nullptr;
    }
    // Defaults go in before the element's own attributes so that the element wins: a default
    // width="80" followed by its own width="120" leaves 120.
    if (const std::string* defaults = DefaultsOf(tag)) control->SetAttributeList(defaults->c_str());
    for (const QXmlStreamAttribute& attribute : m_xml.attributes()) {
      control->SetAttribute(ToStd(attribute.name()).c_str(), ToStd(attribute.value()).c_str());
    }
    // Controls from the callback can have children too, provided they derive from CContainerUI.
    auto* container = dynamic_cast<CContainerUI*>(control);
    // Stops at this element's own end tag. Each round uses up one child whole, by recursion or by
    // skipping; an unknown child comes back as null and is not added.
    while (m_xml.readNextStartElement()) {
      if (container == nullptr) {
        CPaintManagerUI::ReportUnknown("children of " + tag + " ignored");
        m_xml.skipCurrentElement();
      } else if (CControlUI* child = ReadControl()) {
        container->Add(child);
      }
    }
    return control;
  }

  QXmlStreamReader& m_xml;
  IDialogBuilderCallback* m_callback;
  CPaintManagerUI* m_manager;
  std::map<std::string, std::string> m_defaults;
  int m_fontCount = 0;
};

CControlUI* Build(const QByteArray& data, IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                  CControlUI* parent, std::string& error) {
  QXmlStreamReader xml(data);
  CControlUI* root = SkinReader(xml, callback, manager).Read(error);
  // Once added, the root belongs to the container and the returned pointer merely refers to it.
  // Otherwise the caller owns the tree.
  if (auto* container = dynamic_cast<CContainerUI*>(parent); root && container) container->Add(root);
  return root;
}

}  // namespace

CControlUI* CDialogBuilder::Create(const std::string& skinFile, const char* type, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CControlUI* parent) {
  // The parts are joined as they are, so a relative name needs a resource path that ends in a
  // separator. The empty check keeps front() off an empty string.
  const std::string path =
      !skinFile.empty() && skinFile.front() == '/' ? skinFile : CPaintManagerUI::GetResourcePath() + skinFile;
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    m_lastError = "cannot open " + path;
    return nullptr;
  }
  return Build(file.readAll(), callback, manager, parent, m_lastError);
}

CControlUI* CDialogBuilder::CreateFromText(const std::string& xml, IDialogBuilderCallback* callback,
                                           CPaintManagerUI* manager, CControlUI* parent) {
  return Build(QByteArray::fromStdString(xml), callback, manager, parent, m_lastError);
}

CControlUI* CDialogBuilder::CreateBuiltinControl(const std::string& tag) {
  static const std::map<std::string, CControlUI* (*)(), std::less<>> factories = {
      {"Control", Make<CControlUI>},
      {"Container", Make<CContainerUI>},
      {"VerticalLayout", Make<CVerticalLayoutUI>},
      {"HorizontalLayout", Make<CHorizontalLayoutUI>},
      {"List", Make<CListUI>},
      {"Label", Make<CLabelUI>},
      {"Text", Make<CTextUI>},
      {"Button", Make<CButtonUI>},
      {"Option", Make<COptionUI>},
      {"CheckBox", Make<CCheckBoxUI>},
      {"Edit", Make<CEditUI>},
      {"RichEdit", Make<CRichEditUI>},
      {"Progress", Make<CProgressUI>},
      {"Slider", Make<CSliderUI>},
      {"Picture", Make<CPictureUI>},
      {"VideoFrame", Make<CVideoFrameUI>},
  };
  // Tags match exactly, including case. Each hit creates a new control that the caller owns.
  const auto it = factories.find(tag);
  return it == factories.end() ? nullptr : it->second();
}
