// End to end over the automation channel: a sample dialog in this process is
// driven through its socket by a client on a worker thread while the UI thread
// runs; the skin preview tool runs as a subprocess.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QProcess>
#include <QTemporaryDir>

#include "ui/automation/automation_server.h"
#include "ui/base/window_impl_base.h"

namespace {

// A skinned window that records what reaches it.
class RecordingWindow : public WindowImplBase {
 public:
  // Both strings are kept as pointers and not copied, so they must outlive the window; the tests
  // here pass string literals.
  RecordingWindow(const char* className, const char* skinFile) : className_(className), skinFile_(skinFile) {}

  std::vector<std::string> clicks;  // names of the clicked controls
  std::vector<WPARAM> keyDowns;
  std::vector<WPARAM> closes;  // wParam of each WM_CLOSE
  bool refuseClose = false;    // WM_CLOSE leaves the window as it is
  // Counts the DUI_MSGTYPE_RETURN notifications that Notify sees.
  int returns = 0;
  // Called from within Notify, so a callback that runs a modal loop keeps Notify on the stack
  // until that loop ends.
  std::function<void(const std::string& name)> onClick;

  // Counts returns, records clicks and drops the other notifications. The click is stored before
  // onClick runs, so the record is complete even while the callback is still blocked in a modal
  // dialog.
  void Notify(TNotifyUI& msg) override {
    if (msg.sType == DUI_MSGTYPE_RETURN) ++returns;
    if (msg.sType != DUI_MSGTYPE_CLICK) return;
    clicks.push_back(msg.pSender->GetName());
    if (onClick) onClick(msg.pSender->GetName());
  }

 protected:
  const char* GetWindowClassName() const override { return className_; }
  // ORVIK_FIXTURES has to expand to a string literal, since the compiler joins it with the folder
  // name.
  std::string GetSkinFolder() override { return ORVIK_FIXTURES "automation/"; }
  std::string GetSkinFile() override { return skinFile_; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_KEYDOWN) keyDowns.push_back(wParam);
    if (msg == WM_CLOSE) {
      // Recorded before the refusal is looked at, so a refused close is counted as well. Returning
      // 0 ends the handling here and the base class does not see the message.
      closes.push_back(wParam);
      if (refuseClose) return 0;
    }
    return WindowImplBase::HandleMessage(msg, wParam, lParam);
  }

 private:
  const char* className_;
  const char* skinFile_;
};

// A plain client of the channel. Reads give up after a while, so a server
// that never answers fails the test instead of hanging it.
class Client {
 public:
  explicit Client(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address was zeroed and at most size - 1 bytes are copied, so the path stays
    // null-terminated.
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    // The 30 seconds apply to each recv call, not to a whole answer; when they run out, recv
    // returns -1 and ReadAnswer gives up.
    timeval limit{30, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
  }
  ~Client() { close(fd_); }
  // The destructor closes the descriptor, so a copy would close the same one a second time.
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Adds no newline, which lets a test send half a request. MSG_NOSIGNAL turns a write to a closed
  // peer into an error return instead of a SIGPIPE that would end the test process.
  void Send(const std::string& bytes) { send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

  // The next answer line, or an empty object when none comes.
  QJsonObject ReadAnswer() {
    size_t end;
    // Looks in the buffer before reading: one recv may bring several answers, and those after the
    // first wait in buffer_ for later calls.
    while ((end = buffer_.find('\n')) == std::string::npos) {
      char chunk[4096];
      const ssize_t n = recv(fd_, chunk, sizeof(chunk), 0);
      // Zero means the server closed the connection, a negative value an error or the time limit.
      // Both end in the empty object.
      if (n <= 0) return {};
      buffer_.append(chunk, static_cast<size_t>(n));
    }
    const std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    // A line that is not a JSON object also comes out as an empty object, so a caller sees it just
    // like a missing answer.
    return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
  }

  // Waits for the answer before returning, so a caller that uses only Ask has one request under
  // way at a time.
  QJsonObject Ask(const std::string& request) {
    Send(request + "\n");
    return ReadAnswer();
  }

 private:
  int fd_;
  // Bytes received but not yet returned; may hold part of a line or several lines.
  std::string buffer_;
};

// Runs `script` on a worker thread while this (the UI) thread handles events.
void WhileUiRuns(const std::function<void()>& script) {
  // Written by the worker and read by the UI thread, hence atomic.
  std::atomic<bool> done = false;
  std::thread worker([&] {
    script();
    // Has to be set before the wake-up is queued. The other way round, the loop could handle the
    // event, still read false and then wait for an event that may not come.
    done = true;
    // Wakes the loop below.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // The worker may still be inside invokeMethod when the loop sees done, and it uses locals of
  // this function, so it must finish before they go.
  worker.join();
}

// Gives an empty string when the answer has no "error" field.
std::string ErrorOf(const QJsonObject& answer) { return answer["error"].toString().toStdString(); }

// The node of the control named `name` in an answer of "tree", or an empty object.
QJsonObject FindInTree(const QJsonObject& node, const QString& name) {
  // Searches depth first with the parent before its children, so the first match in tree order
  // wins.
  if (node["name"] == name) return node;
  // A node without "children" yields an empty array here, which ends the recursion.
  for (const QJsonValue child : node["children"].toArray()) {
    const QJsonObject found = FindInTree(child.toObject(), name);
    if (!found.isEmpty()) return found;
  }
  return {};
}

// Gives each test its own server on a socket in a fresh temporary directory, plus one shown window
// of class "sampledlg". Requests go through Ask, which keeps the UI thread running meanwhile; the
// tests inspect window_ directly once Ask has returned.
class AutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body but still call TearDown.
    ASSERT_TRUE(dir_.isValid());
    socketPath_ = dir_.filePath("channel.sock").toStdString();
    StartAutomationServer(socketPath_.c_str());
    ASSERT_TRUE(window_.Create(nullptr, "示例", WS_OVERLAPPEDWINDOW, 0) != nullptr);
    window_.ShowWindow();
  }
  void TearDown() override {
    // The server stops first, so no request can arrive for a window that is going away. Both calls
    // here may be the second of their kind: SocketIsPrivateToTheUser has already stopped the
    // server and CloseLetsTheWindowDecide has already destroyed the window.
    StopAutomationServer();
    DestroyWindow(window_.GetHWND());
  }

  // Sends the requests one after the other on one connection.
  std::vector<QJsonObject> Ask(const std::vector<std::string>& requests) {
    std::vector<QJsonObject> answers;
    // The script runs on the worker, but answers needs no lock: this thread reads it only after
    // WhileUiRuns has joined the worker. A missing answer is stored as an empty object, so
    // answers[i] always belongs to requests[i].
    WhileUiRuns([&] {
      Client client(socketPath_);
      for (const std::string& request : requests) answers.push_back(client.Ask(request));
    });
    return answers;
  }
  // Two literals in bare braces would match this overload too, because std::string can be built
  // from a pair of pointers, and the call would be ambiguous. Calls with exactly two requests
  // therefore spell out std::vector<std::string>.
  QJsonObject Ask(const std::string& request) { return Ask(std::vector{request}).front(); }

  CControlUI* Control(const char* name) { return window_.PaintManager().FindControl(name); }

  // Declared first and so destroyed last, after the window.
  QTemporaryDir dir_;
  std::string socketPath_;
  RecordingWindow window_{"sampledlg", "sample.xml"};
};

// Compared with whole answers, so a match also means that the answer carries no further field.
const QJsonObject ok{{"ok", true}};

TEST_F(AutomationTest, SocketIsPrivateToTheUser) {
  struct stat st {};
  ASSERT_EQ(stat(socketPath_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  // Read and write for the owner and nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  StopAutomationServer();
  EXPECT_FALSE(QFile::exists(QString::fromStdString(socketPath_)));
}

TEST_F(AutomationTest, WindowsListsEveryWindowWithItsState) {
  RecordingWindow hidden("otherdlg", "modal.xml");
  // Created but not shown, so the list must include hidden windows too.
  hidden.Create(nullptr, "other", WS_OVERLAPPEDWINDOW, 0);

  const QJsonArray windows = Ask("windows")["windows"].toArray();
  ASSERT_EQ(windows.size(), 2);
  const QJsonObject sample = windows[0].toObject();
  EXPECT_EQ(sample["class"], "sampledlg");
  EXPECT_EQ(sample["title"], "示例");
  EXPECT_EQ(sample["visible"], true);
  EXPECT_EQ(sample["enabled"], true);
  // The position is compared with what the window reports, while the size is a fixed 320 by 240.
  RECT rc;
  GetWindowRect(window_.GetHWND(), &rc);
  EXPECT_EQ(sample["x"], rc.left);
  EXPECT_EQ(sample["y"], rc.top);
  EXPECT_EQ(sample["width"], 320);
  EXPECT_EQ(sample["height"], 240);
  EXPECT_EQ(windows[1].toObject()["class"], "otherdlg");
  EXPECT_EQ(windows[1].toObject()["visible"], false);
}

TEST_F(AutomationTest, AddressPicksTheVisibleWindowOrTheNthOfItsClass) {
  RecordingWindow second("sampledlg", "sample.xml");
  second.Create(nullptr, "second", WS_OVERLAPPEDWINDOW, 0);
  // Both windows use the same skin, so the changed title is what tells their answers apart.
  second.PaintManager().FindControl("title")->SetText("second");

  // A bare class name picks the visible window. The number after # counts the windows of the class
  // from 0, hidden ones included, so #1 reaches the second window before it is shown.
  auto answers = Ask({"get sampledlg title", "get sampledlg#1 title", "get sampledlg#0 title"});
  EXPECT_EQ(answers[0]["text"], "欢迎 Welcome");
  EXPECT_EQ(answers[1]["text"], "second");
  EXPECT_EQ(answers[2]["text"], "欢迎 Welcome");

  // With the visibility swapped, the same bare name must now lead to the other window.
  window_.ShowWindow(false);
  second.ShowWindow();
  EXPECT_EQ(Ask("get sampledlg title")["text"], "second");
}

TEST_F(AutomationTest, TreeGivesEveryControlWithItsLayout) {
  const QJsonObject root = Ask("tree sampledlg")["tree"].toObject();
  EXPECT_EQ(root["class"], "VerticalLayoutUI");
  EXPECT_EQ(root["width"], 320);
  const QJsonArray children = root["children"].toArray();
  // Fatal, because the lines below index into the array.
  ASSERT_EQ(children.size(), 6);
  EXPECT_EQ(children[0].toObject()["name"], "title");
  EXPECT_EQ(children[0].toObject()["text"], "欢迎 Welcome");
  const QJsonObject hiddenBox = children[3].toObject();
  EXPECT_EQ(hiddenBox["visible"], false);
  const QJsonObject hiddenBtn = hiddenBox["children"].toArray()[0].toObject();
  EXPECT_EQ(hiddenBtn["name"], "hiddenBtn");
  // The button reports itself invisible because its container is hidden.
  EXPECT_EQ(hiddenBtn["visible"], false);
  // A control without children still carries the field as an empty array; a missing field would
  // not compare equal.
  EXPECT_EQ(hiddenBtn["children"], QJsonArray());
}

TEST_F(AutomationTest, GetReportsTheStateOfAControl) {
  struct Case {
    const char* control;
    const char* field;
    QJsonValue expected;
  };
  // The flags are independent of each other: hiddenBtn is invisible yet enabled, offBtn is visible
  // yet disabled.
  const Case cases[] = {
      {"title", "class", "LabelUI"},     {"title", "visible", true},
      {"title", "text", "欢迎 Welcome"}, {"hiddenBtn", "visible", false},
      {"hiddenBtn", "enabled", true},    {"offBtn", "enabled", false},
      {"offBtn", "visible", true},       {"rememberOpt", "class", "OptionUI"},
      {"rememberOpt", "selected", true}, {"okBtn", "selected", false},
      {"loadBar", "value", 40},          {"okBtn", "value", 0},
      {"okBtn", "userdata", "ok-data"},  {"nameEdit", "class", "EditUI"},
  };
  std::vector<std::string> requests;
  // One request per case, even when a control repeats, so answers and cases share their index.
  for (const Case& c : cases) requests.push_back(std::string("get sampledlg ") + c.control);
  const std::vector<QJsonObject> answers = Ask(requests);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(answers[i][cases[i].field], cases[i].expected) << cases[i].control << " " << cases[i].field;
  }

  // Takes the last but one case, index 12 of 14, which asks for okBtn. Cases added at the end of
  // the table would shift this to another control.
  const QJsonObject okBtn = answers[std::size(cases) - 2];
  const RECT& pos = Control("okBtn")->GetPos();
  EXPECT_EQ(okBtn["x"], pos.left);
  EXPECT_EQ(okBtn["y"], pos.top);
  EXPECT_EQ(okBtn["width"], 80);
  EXPECT_EQ(okBtn["height"], 30);
  EXPECT_EQ(pos.left, 10);

  // Hiding the window alone is enough to make its controls report visible=false; the table above
  // saw the same title as visible.
  window_.ShowWindow(false);
  EXPECT_EQ(Ask("get sampledlg title")["visible"], false);
}

TEST_F(AutomationTest, RepeatedNamesAreAddressedByTheirPlaceInTheTree) {
  // Rows built in code repeat their controls' names.
  auto* root = dynamic_cast<CContainerUI*>(window_.PaintManager().GetRoot());
  ASSERT_NE(root, nullptr);
  // Each row goes into the tree after its label, so "first" precedes "second" in tree order.
  for (const char* text : {"first", "second"}) {
    auto* row = new CHorizontalLayoutUI;
    auto* label = new CLabelUI;
    label->SetName("twin");
    label->SetText(text);
    row->Add(label);
    root->Add(row);
  }
  // A bare name means the first match, the same as #0. With two twins, #2 is past the end and
  // gives an error, and #0 is valid for a name that occurs once as well.
  const std::vector<QJsonObject> answers = Ask({"get sampledlg twin", "get sampledlg twin#0", "get sampledlg twin#1",
                                                "get sampledlg twin#2", "get sampledlg title#0"});
  EXPECT_EQ(answers[0]["text"], "first");
  EXPECT_EQ(answers[1]["text"], "first");
  EXPECT_EQ(answers[2]["text"], "second");
  EXPECT_TRUE(answers[3].contains("error"));
  EXPECT_EQ(answers[4]["text"], "欢迎 Welcome");
}

// 1,000 rows, every tenth a heading ("head") and the others a cell with a
// box ("cell", "box"), each showing its index; the boxes' states live here.
class NumberedRows : public ListRowSource {
 public:
  // Starts with all boxes unchecked. ShowRow copies the state from here because a row control may
  // stand for different indexes over time.
  std::vector<bool> checked = std::vector<bool>(1000);

  int RowCount() const override { return 1000; }
  // Kind 0 is a heading and kind 1 a cell, which makes 100 headings (0, 10, ... 990) and 900
  // cells.
  int RowKind(int index) const override { return index % 10 == 0 ? 0 : 1; }
  // Knows the kind but not the index, so it only builds the controls; ShowRow fills in what
  // depends on the index.
  CControlUI* MakeRow(int kind) override {
    auto* row = new CHorizontalLayoutUI;
    auto* label = new CLabelUI;
    label->SetName(kind == 0 ? "head" : "cell");
    row->Add(label);
    if (kind == 1) {
      auto* box = new CCheckBoxUI;
      box->SetName("box");
      box->SetFixedWidth(20);
      row->Add(box);
    }
    return row;
  }
  void ShowRow(CControlUI* row, int index) override {
    auto* container = dynamic_cast<CContainerUI*>(row);
    // The label is item 0 because MakeRow adds it first.
    container->GetItemAt(0)->SetText(std::to_string(index));
    // A heading has no box, so the cast gives null and the step is skipped.
    if (auto* box = dynamic_cast<CCheckBoxUI*>(container->FindSubControl("box"))) box->SetCheck(checked[index]);
  }
};

TEST_F(AutomationTest, RowsOfAListThatMakesThemAreReachedByTheirPlaceInTheWholeList) {
  auto* root = dynamic_cast<CContainerUI*>(window_.PaintManager().GetRoot());
  ASSERT_NE(root, nullptr);
  NumberedRows rows;
  auto* list = new CListUI;
  list->SetName("numbers");
  list->SetFixedHeight(100);
  root->Add(list);
  // Rows are 20 high, so the list of height 100 shows about five of them at a time.
  list->SetRowSource(&rows, 20);
  // The order matters: the box is read again right after its click, and the later requests bring
  // the list back to the top before the tree is taken. For cell#800, 800 = 88 * 9 + 8, which is
  // the ninth cell after heading 880, row 889.
  const std::vector<QJsonObject> answers =
      Ask({"get sampledlg cell#800", "get sampledlg head#99", "get sampledlg head#100", "click sampledlg box#850",
           "get sampledlg box#850", "get sampledlg box#0", "get sampledlg cell", "tree sampledlg"});
  EXPECT_EQ(answers[0]["text"], "889");  // 9 cells in each ten rows
  EXPECT_EQ(answers[1]["text"], "990");
  EXPECT_TRUE(answers[2].contains("error"));
  EXPECT_EQ(answers[3], ok);
  EXPECT_EQ(answers[4]["selected"], true);
  EXPECT_EQ(answers[5]["selected"], false);  // scrolled back to the top
  // Row 0 is a heading, so the first cell of the list is row 1.
  EXPECT_EQ(answers[6]["text"], "1");
  QJsonObject shown;
  // A std::function, since the lambda has to call itself by name.
  std::function<void(const QJsonObject&)> find = [&](const QJsonObject& control) {
    if (control["name"] == "numbers") shown = control;
    for (const QJsonValue& child : control["children"].toArray()) find(child.toObject());
  };
  find(answers[7]["tree"].toObject());
  EXPECT_EQ(shown["rows"], 1000);
  const QJsonArray made = shown["children"].toArray();
  ASSERT_FALSE(made.isEmpty());
  // Only rows around the view exist as controls, although "rows" gives the full 1,000.
  EXPECT_LT(made.size(), 20);
  // "row" is the index in the whole list, which equals the place among the children only while the
  // list is at the top.
  EXPECT_EQ(made[0].toObject()["row"], 0);
  EXPECT_EQ(made[1].toObject()["children"].toArray()[0].toObject()["text"], "1");
}

TEST_F(AutomationTest, PasswordEditsReportOneStarPerCharacter) {
  RecordingWindow login("logindlg", "password.xml");
  ASSERT_TRUE(login.Create(nullptr, "login", WS_OVERLAPPEDWINDOW, 0) != nullptr);
  login.ShowWindow();
  CControlUI* password = login.PaintManager().FindControl("pwdEdit");
  login.PaintManager().FindControl("userEdit")->SetText("zhang");
  struct Case {
    std::string clear;
    int characters;  // code points: a Chinese character or an emoji is one
  };
  // The last text counts p, a, space, s, s, space, one Chinese character and one emoji, so 8. The
  // emoji takes two UTF-16 units, and a count of those would give 9.
  const Case cases[] = {{"", 0}, {"s3cr3t", 6}, {"密码", 2}, {"pa ss 字😀", 8}};
  for (const Case& c : cases) {
    password->SetText(c.clear);
    const std::vector<QJsonObject> answers = Ask(std::vector<std::string>{"get logindlg pwdEdit", "tree logindlg"});
    const std::string mask(c.characters, '*');
    const QJsonObject tree = answers[1]["tree"].toObject();
    // Both ways to read a control, "get" and "tree", must mask alike.
    for (const QJsonObject& node : {answers[0], FindInTree(tree, "pwdEdit")}) {
      EXPECT_EQ(node["text"].toString().toStdString(), mask) << c.clear;
      EXPECT_EQ(node["password"], true) << c.clear;
    }
    const QJsonObject user = FindInTree(tree, "userEdit");
    EXPECT_EQ(user["text"], "zhang");
    // An ordinary edit leaves the field out instead of sending false.
    EXPECT_FALSE(user.contains("password"));
    // Every string contains the empty one, so the search below would fail for this case.
    if (c.clear.empty()) continue;
    for (const QJsonObject& answer : answers) {
      // Searches the whole serialized answer, so the clear text would be noticed under any field
      // name.
      EXPECT_FALSE(QJsonDocument(answer).toJson().contains(QByteArray::fromStdString(c.clear))) << c.clear;
    }
  }

  // Typed text is masked as well, and the edit still holds it in the clear.
  password->SetText("");
  const auto answers = Ask(std::vector<std::string>{"type logindlg pwdEdit 秘x", "get logindlg pwdEdit"});
  EXPECT_EQ(answers[0], ok);
  EXPECT_EQ(password->GetText(), "秘x");
  EXPECT_EQ(answers[1]["text"], "**");
}

TEST_F(AutomationTest, ClickReachesOnlyControlsThatReact) {
  const auto answers = Ask({"click sampledlg okBtn", "click sampledlg offBtn", "click sampledlg hiddenBtn",
                            "click sampledlg rememberOpt", "get sampledlg rememberOpt"});
  // "ok" says that the click was carried out, not that a control reacted to it; the disabled and
  // the hidden button get the same answer.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(answers[i], ok) << i;
  EXPECT_EQ(window_.clicks, (std::vector<std::string>{"okBtn", "rememberOpt"}));
  // The option is selected when the skin loads, so one click turns it off.
  EXPECT_EQ(answers[4]["selected"], false);
}

TEST_F(AutomationTest, TypeFillsTheEditAndKeysGoToTheFocus) {
  // Everything after the control's name is the text, including the double space. The keys name no
  // control: Backspace reaches the edit because typing left the focus there.
  const auto answers = Ask(
      {"type sampledlg nameEdit 你好  world", "key sampledlg Backspace", "key sampledlg Return", "key sampledlg F5"});
  for (const QJsonObject& answer : answers) EXPECT_EQ(answer, ok);
  // Backspace has removed the final d, and both spaces are still there.
  EXPECT_EQ(Control("nameEdit")->GetText(), "你好  worl");
  EXPECT_EQ(window_.returns, 1);
  // VK_F1 + 4 is the code of F5. It is searched for, since the other keys may have been recorded
  // as well.
  EXPECT_NE(std::find(window_.keyDowns.begin(), window_.keyDowns.end(), VK_F1 + 4), window_.keyDowns.end());
}

TEST_F(AutomationTest, ScreenshotSavesWhatTheWindowShows) {
  const QString file = dir_.filePath("shot.png");
  EXPECT_EQ(Ask("screenshot sampledlg " + file.toStdString()), ok);
  const QImage shot(file);
  ASSERT_EQ(shot.size(), QSize(320, 240));
  // qRgb sets the alpha to 255, so the comparison also requires an opaque pixel.
  EXPECT_EQ(shot.pixel(3, 3), qRgb(0x20, 0x28, 0x30));
  EXPECT_EQ(shot.pixel(50, 85), qRgb(0x30, 0x70, 0xC0));  // okBtn
}

TEST_F(AutomationTest, BadRequestsAreAnsweredWithTheReason) {
  // This second, hidden window of the class gives the cases a sampledlg#1 that exists but is not
  // visible, and a count of 2 for the message about #2.
  RecordingWindow hidden("sampledlg", "sample.xml");
  hidden.Create(nullptr, "hidden", WS_OVERLAPPEDWINDOW, 0);
  RecordingWindow child("panel", "modal.xml");
  // A child window can be found by its class, but "close" accepts top-level windows only.
  ASSERT_TRUE(child.Create(window_.GetHWND(), "panel", WS_CHILD | WS_VISIBLE, 0) != nullptr);
  struct Case {
    std::string request;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"", "empty request"},
      {"frobnicate sampledlg", "unknown command \"frobnicate\""},
      {"get sampledlg", "usage: get CLASS CONTROL"},
      {"get sampledlg title extra", "usage: get CLASS CONTROL"},
      {"type sampledlg nameEdit", "usage: type CLASS CONTROL TEXT"},
      {"get nodlg title", "no window of class \"nodlg\""},
      {"get sampledlg#2 title", "no window \"sampledlg#2\" (2 of that class)"},
      {"get sampledlg#x title", "no window of class \"sampledlg#x\""},
      {"get sampledlg nosuch", "no control \"nosuch\" in window \"sampledlg\""},
      {"key sampledlg Bogus", "unknown key \"Bogus\""},
      {"click sampledlg#1 okBtn", "window \"sampledlg#1\" is not visible"},
      {"close", "usage: close CLASS"},
      {"close sampledlg now", "usage: close CLASS"},
      {"close nodlg", "no window of class \"nodlg\""},
      {"close sampledlg#1", "window \"sampledlg#1\" is not visible"},
      {"close panel", "window \"panel\" is not a top-level window"},
      {"screenshot sampledlg " + dir_.filePath("no/such/dir.png").toStdString(), "cannot write"},
  };
  std::vector<std::string> requests;
  for (const Case& c : cases) requests.push_back(c.request);
  // All requests share one connection, so an error answer must leave it usable for the next
  // request.
  const auto answers = Ask(requests);
  for (size_t i = 0; i < cases.size(); ++i) {
    // Compares only the start of the message, as long as the expected reason, so what follows
    // "cannot write" is left open.
    EXPECT_EQ(ErrorOf(answers[i]).substr(0, cases[i].reason.size()), cases[i].reason) << cases[i].request;
  }
  // None of the refused requests may have reached a window, neither as a click nor as a WM_CLOSE.
  EXPECT_TRUE(window_.clicks.empty());
  for (const RecordingWindow* w : {&window_, &hidden, &child}) EXPECT_TRUE(w->closes.empty());
}

TEST_F(AutomationTest, ClientsAreServedSideBySideFromPartialLines) {
  std::vector<QJsonObject> first;
  QJsonObject second;
  WhileUiRuns([&] {
    Client a(socketPath_);
    Client b(socketPath_);
    // An unfinished line must neither be answered nor hold up the other client, whose request is
    // answered next.
    a.Send("win");
    second = b.Ask("get sampledlg okBtn");
    // Completes "windows" with a carriage return that must not count as part of the command, and
    // starts the next request in the same send. Only the finished line may be answered.
    a.Send("dows\r\nget sampledlg ti");
    first.push_back(a.ReadAnswer());
    a.Send("tle\n");
    first.push_back(a.ReadAnswer());
  });
  EXPECT_EQ(second["name"], "okBtn");
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0]["windows"].toArray().size(), 1);
  EXPECT_EQ(first[1]["name"], "title");
}

TEST_F(AutomationTest, ModalWindowOpenedByAClickCanBeDrivenAndClosed) {
  UINT modalResult = 0;
  // The callback blocks in ShowModal until the dialog closes, so the click handler is still
  // running while the next requests are served.
  window_.onClick = [&](const std::string& name) {
    if (name != "openBtn") return;
    RecordingWindow dialog("modaldlg", "modal.xml");
    dialog.onClick = [&](const std::string&) { dialog.Close(5); };
    dialog.Create(window_.GetHWND(), "modal", WS_POPUP, 0);
    modalResult = dialog.ShowModal();
  };
  // The first click has to be answered while the dialog is open. The client waits for each answer
  // before it sends more, so otherwise the request that closes the dialog would not be sent.
  const auto answers = Ask({"click sampledlg openBtn", "get modaldlg closeBtn", "click modaldlg closeBtn", "windows"});
  EXPECT_EQ(answers[0], ok);
  EXPECT_EQ(answers[1]["visible"], true);
  EXPECT_EQ(answers[2], ok);
  EXPECT_EQ(answers[3]["windows"].toArray().size(), 1);
  // The value given to Close comes back from ShowModal.
  EXPECT_EQ(modalResult, 5u);
}

TEST_F(AutomationTest, CloseLetsTheWindowDecide) {
  // The answer tells that the window was asked to close, not that it did: it stays listed and
  // visible.
  window_.refuseClose = true;
  auto answers = Ask(std::vector<std::string>{"close sampledlg", "windows"});
  EXPECT_EQ(answers[0], ok);
  EXPECT_EQ(window_.closes, std::vector<WPARAM>{0});
  ASSERT_EQ(answers[1]["windows"].toArray().size(), 1);
  EXPECT_EQ(answers[1]["windows"].toArray()[0].toObject()["visible"], true);
  EXPECT_TRUE(IsWindowVisible(window_.GetHWND()));

  // Left to the default procedure, the close destroys the window before the answer.
  window_.refuseClose = false;
  answers = Ask(std::vector<std::string>{"close sampledlg", "windows"});
  EXPECT_EQ(answers[0], ok);
  // The vector still holds the refused close from the first part.
  EXPECT_EQ(window_.closes, (std::vector<WPARAM>{0, 0}));
  EXPECT_EQ(answers[1]["windows"].toArray(), QJsonArray());
  EXPECT_FALSE(IsWindow(window_.GetHWND()));
}

TEST_F(AutomationTest, CloseEndsAModalWindowButNotItsDisabledOwner) {
  // Starts at a value other than the expected 0, so a callback that did not run would show.
  UINT modalResult = 99;
  std::vector<WPARAM> dialogCloses;
  window_.onClick = [&](const std::string& name) {
    if (name != "openBtn") return;
    RecordingWindow dialog("modaldlg", "modal.xml");
    dialog.Create(window_.GetHWND(), "modal", WS_POPUP, 0);
    modalResult = dialog.ShowModal();
    // The dialog lives only as long as the callback, so its record is copied out.
    dialogCloses = dialog.closes;
  };
  // The owner is disabled as long as the dialog is modal, so closing it must fail before the
  // dialog is closed.
  const auto answers = Ask({"click sampledlg openBtn", "close sampledlg", "close modaldlg", "windows"});
  EXPECT_EQ(answers[0], ok);
  EXPECT_EQ(ErrorOf(answers[1]), "window \"sampledlg\" is disabled");
  EXPECT_EQ(answers[2], ok);
  EXPECT_EQ(answers[3]["windows"].toArray().size(), 1);
  EXPECT_EQ(modalResult, 0u);
  EXPECT_EQ(dialogCloses, std::vector<WPARAM>{0});
  // The refusal came before any WM_CLOSE was sent to the owner.
  EXPECT_TRUE(window_.closes.empty());
  EXPECT_TRUE(IsWindowEnabled(window_.GetHWND()));
}

// The preview tool on a skin with an image beside it.
class SkinViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QImage block(8, 8, QImage::Format_RGB32);
    block.fill(qRgb(0xFF, 0, 0));
    ASSERT_TRUE(block.save(dir_.filePath("block.png")));
    WriteFile("view.xml",
              "<Window size=\"200,100\">\n"
              "  <VerticalLayout bkcolor=\"#FF000080\">\n"
              "    <Control name=\"pic\" bkimage=\"block.png\" height=\"40\"/>\n"
              "    <Label name=\"caption\" text=\"预览 &quot;a&quot;\" height=\"30\"/>\n"
              "  </VerticalLayout>\n"
              "</Window>\n");
    // Well-formed up to its end, but neither element is closed.
    WriteFile("broken.xml", "<Window size=\"10,10\"><VerticalLayout>");
  }

  // ASSERT_TRUE returns from the function it stands in, which therefore has to return void. The
  // file is closed when the local QFile goes.
  void WriteFile(const char* name, const char* text) {
    QFile file(dir_.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  // Runs the tool; returns its exit code.
  int Run(const QStringList& args) {
    QProcess tool;
    // The arguments go to the tool as a list without a shell, so paths need no quoting.
    tool.start(ORVIK_SKINVIEW, args);
    EXPECT_TRUE(tool.waitForFinished(120000));
    out_ = QString::fromUtf8(tool.readAllStandardOutput());
    err_ = QString::fromUtf8(tool.readAllStandardError());
    // A crashed tool has no meaningful exit code; -1 matches none that the tests expect.
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
  }

  QTemporaryDir dir_;
  // Output of the latest Run; each call replaces it.
  QString out_;
  QString err_;
};

TEST_F(SkinViewTest, RendersTheSkinAndPrintsItsTree) {
  const QString png = dir_.filePath("view.png");
  ASSERT_EQ(Run({dir_.filePath("view.xml"), "--tree", "--out", png}), 0) << err_.toStdString();
  // Each level is indented by two spaces and "-" stands for a missing name. The brackets hold x,
  // y, width and height, not edges: the caption starts at 40 and is 30 high. Quotes within a text
  // are escaped.
  EXPECT_EQ(out_.toStdString(),
            "VerticalLayoutUI - [0,0,200,100] visible=true enabled=true text=\"\"\n"
            "  ControlUI pic [0,0,200,40] visible=true enabled=true text=\"\"\n"
            "  LabelUI caption [0,40,200,30] visible=true enabled=true text=\"预览 \\\"a\\\"\"\n");
  const QImage shot(png);
  ASSERT_EQ(shot.size(), QSize(200, 100));
  EXPECT_EQ(shot.pixel(100, 20), qRgb(0xFF, 0, 0));
  // The caption ends at 70, so at 90 only the layout's own background shows.
  EXPECT_EQ(shot.pixel(100, 90), qRgb(0, 0, 0x80));
}

TEST_F(SkinViewTest, RejectsBadArgumentsAndSkinsThatDoNotLoad) {
  struct Case {
    QStringList args;
    // Text that must occur somewhere in the error output.
    QString inError;
  };
  const Case cases[] = {
      {{}, "usage:"},
      {{"a.xml", "b.xml"}, "usage:"},
      {{dir_.filePath("view.xml"), "--out"}, "usage:"},
      {{dir_.filePath("view.xml"), "--bogus"}, "usage:"},
      {{dir_.filePath("missing.xml"), "--out", dir_.filePath("x.png")}, "missing.xml: no such file"},
      {{dir_.filePath("broken.xml"), "--out", dir_.filePath("x.png")}, "broken.xml"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), 2) << c.args.join(' ').toStdString();
    EXPECT_TRUE(err_.contains(c.inError)) << err_.toStdString();
  }
  // A failed run must not leave an image behind.
  EXPECT_FALSE(QFile::exists(dir_.filePath("x.png")));
}

}  // namespace
