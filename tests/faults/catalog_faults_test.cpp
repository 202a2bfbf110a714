// The catalogue's three requests against every fault: the agreement check of
// a gated class, the course detail of a class, and the cover picture of an
// edition. Each runs on a worker; a bad answer opens nothing and stores
// nothing, and the first two say so on their page with "重试".
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "catalog/class_detail_panel.h"
#include "catalog/class_list_panel.h"
#include "net/service_requests.h"
#include "tests/catalog/catalog_fixture.h"
#include "tests/download/transfer/transfer_fixture.h"
#include "tests/faults/fault_cases.h"
#include "tests/support/busy_mark.h"
#include "tests/support/click_control.h"
#include "tests/support/modal_closer.h"
#include "tests/support/program_sandbox.h"
#include "ui/skin/picture.h"

namespace {

// The faults that spoil JSON answers only: a picture comes through them whole.
bool SpoilsJsonOnly(const FaultCase& fault) {
  static const std::set<std::string> jsonOnly = {"cut JSON", "wrong types", "wrong types deep"};
  return jsonOnly.contains(fault.name);
}

void LogIn() {
  Json::Value answer;
  ASSERT_TRUE(SendServiceRequest(LoginRequest("张 三&x=1", "p@ss w%rd+&=#?/中"), answer));
  ASSERT_TRUE(SendServiceRequest(ClassListRequest(), answer));
  AppSession::Instance().classesDoc = answer;
}

class AgreementFaults : public PageTest<ClassPanel0> {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    ShortenWaits();
    LogIn();
    page_->BuildClassList();
  }
  // The play button of class 11, of a gated group; its agreement is accepted.
  CControlUI* GatedClass() {
    for (int i = 0; i < List()->GetCount(); ++i) {
      if (List()->GetItemAt(i)->GetUserData().find("\"11\"") != std::string::npos) return InRow(i, "goBtn");
    }
    ADD_FAILURE() << "no class 11";
    return nullptr;
  }

  ProgramSandbox sandbox_;
};

TEST_F(AgreementFaults, ABadAnswerSaysSoOverTheListAndOpensNothing) {
  const ModalCloser notices("baoguoxieyi");
  for (const FaultCase& fault : kFaultCases) {
    InjectFault(sandbox_.service().service().faults(), fault, "/study/isprotocol");
    const UiTicker ticker;
    ClickOn(*page_, GatedClass());
    EXPECT_EQ(ShownBusyMark(*page_), nullptr) << fault.name;  // the click returned before the answer
    ASSERT_TRUE(PumpUntil([&] { return BusyMarkText(*page_) == "协议确认失败，请检查网络后重试"; })) << fault.name;
    EXPECT_TRUE(!IsHang(fault) || ticker.ticks() > 1) << fault.name;  // the UI thread turned while held
    EXPECT_TRUE(main_->openedClasses.empty()) << fault.name;
  }
  EXPECT_EQ(notices.Closed(), 0);  // none of them is a refusal
  sandbox_.service().service().faults().Set({});
  ClickControl(ShownBusyMark(*page_), "chongshi");
  ASSERT_TRUE(PumpUntil([] { return !main_->openedClasses.empty(); }));
  EXPECT_EQ(main_->openedClasses, (std::vector<std::string>{"11"}));
  EXPECT_EQ(ShownBusyMark(*page_), nullptr);
}

class ClassPageFaults : public PageTest<ClassPanel1> {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    ShortenWaits();
    LogIn();
    AppSession::Instance().SetUserFolder(sandbox_.WorkFile("user/"));
    std::filesystem::create_directories(sandbox_.WorkFile("user"));
  }
  // The files of the user folder.
  std::set<std::string> UserFiles() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(sandbox_.WorkFile("user"))) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  ProgramSandbox sandbox_;
};

TEST_F(ClassPageFaults, ABadCourseDetailSaysSoAndKeepsTheClassShown) {
  AppSession::Instance().currentClassDoc = ParseJson(R"({"s":10006,"list":[{"myClassId":99}]})");
  const Json::Value shown = AppSession::Instance().currentClassDoc;
  for (const FaultCase& fault : kFaultCases) {
    InjectFault(sandbox_.service().service().faults(), fault, "/study/course/detail/");
    const UiTicker ticker;
    page_->OpenClass("11");
    ASSERT_TRUE(PumpUntil([&] { return BusyMarkText(*page_) == "课程加载失败，请检查网络后重试"; })) << fault.name;
    EXPECT_TRUE(!IsHang(fault) || ticker.ticks() > 1) << fault.name;  // the UI thread turned while held
    EXPECT_EQ(AppSession::Instance().currentClassDoc, shown) << fault.name;
  }
  sandbox_.service().service().faults().Set({});
  ClickControl(ShownBusyMark(*page_), "chongshi");
  ASSERT_TRUE(PumpUntil([] { return ShownBusyMark(*page_) == nullptr; }));
  EXPECT_EQ(AppSession::Instance().currentClassDoc["list"][0]["myClassId"], 11);
}

TEST_F(ClassPageFaults, ABadCoverIsNeitherShownNorKept) {
  MediaServer media({{"cover.jpg", ReadBytes(ORVIK_MEDIA_DIR "cover1.jpg")}});
  Json::Value& current = AppSession::Instance().currentClassDoc;
  current = ParseJson(R"({"s":10006,"list":[{"myClassId":11,"myClassName":"甲班","yearTh":2024}]})");
  current["list"][0]["coverPic"] = media.Url("cover.jpg");
  auto* cover = dynamic_cast<CPictureUI*>(Control("cover"));
  ASSERT_NE(cover, nullptr);
  page_->ShowEdition(0);  // without a fault the cover shows and is kept
  ASSERT_TRUE(PumpUntil([&] { return cover->HasPicture(); }));
  EXPECT_EQ(UserFiles(), std::set<std::string>{"teacherphoto"});
  std::filesystem::remove(sandbox_.WorkFile("user/teacherphoto"));
  for (const FaultCase& fault : kFaultCases) {
    InjectFault(media.faults(), fault, "/media/");
    const int threads = ThreadCount();
    const UiTicker ticker;
    page_->ShowEdition(0);
    ASSERT_TRUE(WaitForWorkers(threads)) << fault.name;
    EXPECT_TRUE(!IsHang(fault) || ticker.ticks() > 1) << fault.name;  // the UI thread turned while held
    const bool whole = SpoilsJsonOnly(fault);
    EXPECT_EQ(cover->HasPicture(), whole) << fault.name;
    EXPECT_EQ(UserFiles(), whole ? std::set<std::string>{"teacherphoto"} : std::set<std::string>{}) << fault.name;
    std::filesystem::remove(sandbox_.WorkFile("user/teacherphoto"));
  }
}

}  // namespace
